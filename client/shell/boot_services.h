/*
 * Gives the boot and the scene resets plain function declarations for tables, menus, world, HUD,
 * messages and images, so they can call those areas without seeing their types. Control goes one
 * way: a caller passes a path, an id or a number, and the loaders return nothing, so their results
 * stay with the owners. Most table loaders share the shape void(const char*), which lets
 * boot_tables.cpp keep them as function pointers in one list and run them in its order. A
 * declaration here has to keep the parameter list of its definition, since a mismatch shows up
 * only when linking.
 */
#pragma once
// Services of the neighbouring subsystems that the boot loading and the scene resets call,
// declared as their owners name them and defined in the owners' folders. Every call is made on
// the main thread.

#include <cstdint>

// Declared but not defined here: this header only passes pointers to it, so code that sees nothing
// more cannot read its fields or delete it properly.
struct SceneObject;

// ---- game data tables ----
std::int32_t Tbl_GetInt(const char* key, std::int32_t item, std::int32_t block, std::int32_t defaultValue);
void Tbl_LoadItemTable(const char* path);
// The item loaders have no row in the record-table list of boot_tables.cpp, so
// Boot_LoadRecordTableRow does not reach them.
void Tbl_AddItemTable(const char* path);
void Tbl_LoadStageTable(const char* path);
void Tbl_LoadStageInfo(const char* path);
void Tbl_LoadMagicTable(const char* path);
// In the boot list this runs directly after Tbl_LoadMagicTable, first MAGIC.TXT and then
// MAGIC_EXP.TXT. Keep the base load ahead of the addition.
void Tbl_AddMagicTable(const char* path);
void Tbl_LoadPlayersTable(const char* path);
void Tbl_LoadShopTable(const char* path);
// Called for three rows in the boot list, SHOPDATA2 to SHOPDATA4, after Tbl_LoadShopTable has
// taken SHOPDATA.TXT.
void Tbl_AddShopTable(const char* path);
void Tbl_LoadTeleportTable(const char* path);
void Tbl_LoadExchangeItemTable(const char* path);
void Tbl_LoadExchangeTable(const char* path);
void Tbl_LoadScriptFuncTable(const char* path);
void Tbl_LoadMissionTable(const char* path);
void Tbl_LoadNpcTalkTable(const char* path);
void Tbl_AddNpcTalkTable(const char* path);
void Tbl_LoadScriptTable(const char* path);
void Tbl_LoadLevelUpTable(const char* path);
void Tbl_LoadAttrLevelTable(const char* path);
void Tbl_LoadMatrixTable(const char* path);
void Tbl_LoadAiTable(const char* path);
void Tbl_LoadOfficerTable(const char* path);
void Tbl_LoadCompositeTable(const char* path);
void Tbl_LoadJobUpTable(const char* path);
void Tbl_LoadChangeItemTable(const char* path);
void Tbl_LoadConvertItemTable(const char* path);
void Tbl_LoadSoulSetTable(const char* path);
void Tbl_LoadHistoryTable(const char* path);
void Tbl_LoadSetValueTable(const char* path);
void Tbl_LoadSetItemTable(const char* path);
void Tbl_LoadSetEffectTable(const char* path);
void Tbl_LoadEngineerTypeTable(const char* path);
void Tbl_LoadEngineerSkillTable(const char* path);
// The extra mode argument keeps this from fitting the one-argument loader type of the boot list,
// which reaches it through a small wrapper that passes 0.
void Tbl_LoadDropTable(const char* path, std::int32_t mode);
void Tbl_LoadCityGuardTable(const char* path);
// Runs twice at boot, for ItemModeShop.txt and then for ScoreModeShop.txt, so it has to cope with
// a second call.
void Tbl_LoadItemShopTable(const char* path);
// Boot_LoadRecordTableRow recognises this loader by its address and hands it the row's path
// unresolved.
void Tbl_LoadSetNameTable(const char* path);
void Tbl_LoadEightGates1Table(const char* path);
void Tbl_LoadEightGates2Table(const char* path);
void Tbl_LoadEightGates3Table(const char* path);
void Tbl_LoadEightGates4Table(const char* path);
void Tbl_LoadEightGates5Table(const char* path);
void Tbl_LoadEightGatesNeedTable(const char* path);
void Tbl_LoadEightGatesSetTable(const char* path);
void Tbl_LoadGeneralTable(const char* path);
void Tbl_LoadGeneralSetTable(const char* path);
void Tbl_LoadCardCollectionTable(const char* path);
void Tbl_LoadCardGroupTable(const char* path);
void Tbl_LoadDrawCardTable(const char* path);
void Tbl_LoadBlessTable(const char* path);
void Tbl_LoadBlessProbTable(const char* path);
void Tbl_LoadEquipBookTable(const char* path);
void Tbl_LoadEquipBookAchieveTable(const char* path);
void Tbl_LoadEquipBookActiveTable(const char* path);
void Tbl_LoadExtraTable(const char* path);
// Takes no path. The boot list marks its turn with a row of null pointers, between the extra table
// and the dismantling table.
void Tbl_BindFloorAnimations();
void Tbl_LoadDismantlingTable(const char* path);
void Tbl_LoadStageEffectTable(const char* path);
void Tbl_LoadBattleSkillTable(const char* path);
void Tbl_LoadBattleSkillBookTable(const char* path);
void Tbl_LoadBattleSkillLevelTable(const char* path);
void Tbl_LoadBattleSkillDismantleTable(const char* path);
void Tbl_LoadLight();
void Tbl_RegisterScriptStageGroups();
void Tbl_BuildShuffleTable();
void Tbl_ClearTextRecords();
void Tbl_ClearCooldownMap();
void Tbl_ClearNpcQuestMarkers();
void State_ClearCharacterSlots();
void State_ClearTempStage();

// ---- menu framework ----
struct EditGroup;
void Menu_Init();
SceneObject* Menu_Open(std::int32_t id, void* argument);
void Menu_Close(std::int32_t id);
EditGroup* Menu_GetEditGroup(const SceneObject* window);
void Menu_SetActiveEditGroup(EditGroup* group);
void Menu_Shutdown();
void Menu_FreeAllUiRecords();

// ---- world scene, HUD and game state ----
using WorldFrameCallback = void (*)();
// A plain function pointer without a context argument: a lambda that captures cannot be passed, so
// a callback has to find its state elsewhere.
void Win_Hud_LayoutForScreen();
void Win_View_ApplyViewMode(std::int32_t mode);
void Hud_UpdateLayout();
std::int32_t Win_StatusBar_GetMode();
void Win_StatusBar_SetMode(std::int32_t mode);
void Win_View_Reset();
void Win_View_SetZoom(std::int32_t step);
std::int32_t Win_View_GetZoom();
void Win_View_ClearScroll();
void Win_Util_ApplyBrightness();
std::int32_t Win_Util_GetBrightness();
// Neither buffer comes with a length, so the caller alone is responsible for giving out enough
// room for the name.
std::int32_t Win_Util_NextFreeShotName(char* base, char* out);
void Win_Util_SetGameClock(std::int32_t value);
void Win_Util_ForgetClickEffect();
// Boot_LoadRecordTableRow passes the result straight to a loader and neither stores nor frees it.
const char* Win_Util_ResolveDataPath(const char* relative);
std::int32_t Win_Util_GetFileSize(const char* name);
void World_SetFrameCallback(WorldFrameCallback callback);
void World_InitFrameState();
void World_AllocBootBuffer1();
void World_AllocBootBuffer2();
void World_SetFollowTarget(std::int32_t target);
void World_ClearSoldierFightStates();
void World_ResetCharacterTable();
void World_SetNpcTalk(std::int32_t npcId, std::int32_t talkId);
void World_ResetOrders();
void World_ClearMinimapTarget();
void Path_AllocSearchBuffers();
void Msg_ResetCounters();
void Msg_ResetStallPeeks();
void Msg_UnloadServerScript();

// ---- pre-game screens, item texts, forms, trade and character windows, assistant ----
void Login_ForgetPictureSurfaces();
void State_InitRecentNames();
// Reads the layout file and the id sets: -1 no layout file, 1 an id-set error to stop on.
std::int32_t ResEdit_LoadFile();
// Belongs to the result 1 of ResEdit_LoadFile; the result -1, no layout file, is a different case.
void ResEdit_StopForIdSetError();
void Win_Assistant_Register();
void Win_Bag_ClearPendingUse();
void Win_NpcShop_SetTalkNpc(std::int32_t npc, std::int32_t talk);
void Win_Face_InitPortraitSlots();
// The HUD's notice queues (client/world/hud_notices.h).
void Hud_InitNoticeQueue();
void Hud_InitCharacterNoticeQueue();
void Win_Face_ReleaseUnkept();
void Assist_ResetState();

// ---- client shell and scripting services of other modules ----
void Script_InitHost();

// ---- engine services of other modules ----
std::int32_t Img_GetJpegSize(const void* data, std::int32_t size, std::int32_t* width, std::int32_t* height);
// Unlike Img_GetJpegSize, this takes no source data, and it receives a row pitch but no output
// size. The caller has to provide an output buffer large enough for the whole picture.
std::int32_t Img_DecodeJpeg(std::int32_t ignored1, std::int32_t ignored2, void* output, std::int32_t pitch,
                            std::int32_t format);
