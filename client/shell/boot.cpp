/*
 * Brings the client from early start-up to its main loop: archives first, then the splash picture,
 * the engine, tables and scripts, the network and the first scene. One BootState carries what the
 * steps share, such as the mounted flag, data version, system shape ids, scratch block and window
 * title. The steps build on one another, so their order matters: scripts load before their init
 * functions are started, and game tables are read once the engine is up. Later scene changes use
 * the reset functions, and other modules read the boot state through small getters.
 */
#include "client/shell/boot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/upper_hooks.h"
#include "client/net/dispatch.h"
#include "client/net/managed.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/script/script_vm.h"
#include "client/shell/boot_services.h"
#include "client/shell/boot_tables.h"
#include "client/tables/client_flags.h"
#include "client/tables/client_utils.h"
#include "client/shell/engine_hooks.h"
#include "client/shell/name_table.h"
#include "client/shell/entry.h"
#include "client/shell/input_state.h"
#include "client/shell/main_window.h"
#include "client/shell/problem_reports.h"
#include "client/shell/startup.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/world/character_objects.h"
#include "client/world/hud_objects.h"
#include "client/world/process_table.h"
#include "client/world/world.h"
#include "client/world/world_camera.h"
#include "client/tables/game_state.h"
#include "client/tables/state_helpers.h"
#include "engine/image/image.h"
#include "engine/resource/missing_report.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/start/engine_start.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/objects/shape_scripts.h"
#include "engine/resource/level_files.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/window.h"
#include "engine/platform/platform.h"
#include "engine/platform/uninit_buffer.h"
#include "engine/platform/window.h"
#include "engine/resource/bitmap_font.h"
#include "engine/resource/deftext.h"
#include "engine/resource/file_layer.h"
#include "engine/resource/pak.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"

// The system shapes the boot finds by name, in the order of their indexes.
const char* const kBootSystemShapeNames[kBootSystemShapes] = {
    "00SHAPE\\0000NULL.SHP",
    "00SHAPE\\0001ICON.SHP",
    "SHAPE\\Rect01_01.SHP",
    "Shape\\speak01.shp",
    "Shape\\Mag\\CastDelay01.shp",
    "Shape\\Name01.shp",
    "Shape\\Mag\\Hit01_01.SHP",
    "Shape\\Mag\\status01_01.SHP",
    "Shape\\Mag\\status50_01.SHP",
    "Shape\\Menu\\Sys\\Party01_01.SHP",
    "Shape\\Menu\\Sys\\PShop01_01.SHP",
    "Shape\\Menu\\Sys\\PShop21_01.SHP",
    "Shape\\Menu\\Sys\\Bar01_01.SHP",
    "Shape\\Menu\\w0.SHP",
    "Shape\\Menu\\w_dot.SHP",
    "Shape\\Menu\\Team_hp01.SHP",
    "Shape\\Menu\\Sys\\MsgBar01_00.SHP",
    "Shape\\Menu\\DovDie.SHP",
    "Shape\\Menu\\Sys\\dov_sts01.SHP",
    "Shape\\Menu\\flags\\flag01_0001.SHP",
    "Shape\\Menu\\Sys\\UpDownArrow01.SHP",
    "Shape\\NPCBody\\2457\\W01\\W00001.SHP",
    "Shape\\NPCBody\\2458\\W01\\W0001.SHP",
    "Shape\\Menu\\Sys\\TargetBar01_01.SHP",
    "Shape\\Menu\\Sys\\Pilot01_01.SHP",
    "Shape\\Menu\\Sys\\cool_0001.SHP",
    "Shape\\Menu\\MapMsg1.SHP",
    "Shape\\Mag\\status21_01.SHP",
    "Shape\\Mag\\status17_01.SHP",
};

namespace {

constexpr const char* kRequiredArchives[] = {"QVNMusc.pak", "QVNData.pak", "QVNData2.pak", "QVNNpc.pak",
                                             "QVNNpc2.pak"};
// An absent archive here is skipped, but one that exists and cannot be mounted fails the whole
// mount.
constexpr const char* kOptionalArchives[] = {"QVNUpd.pak", "QVNUpd2.pak", "QVNUpd3.pak", "QVNUpd4.pak",
                                             "Update.pak", "Update2.pak", "Update3.pak", "Update4.pak"};


// Offsets into the single scratch block that Boot_GetScratch accepts; any other offset gets null.
constexpr std::int32_t kScratchBuffers[] = {0, 10240, 20480, 30720, 40960, 51200, 61440, 30976};
constexpr std::int32_t kSessionScratch = 30720;
constexpr std::int32_t kDrawListBytes = 18000000;
constexpr std::int32_t kObjectPool = 15000;
// Matches the script VM's 32 file slots (kScriptFileSlots).
constexpr std::int32_t kMaxScriptFiles = 32;
constexpr std::int32_t kSceneEntryAppearQuiet = 300;  // frames without appear effects after a scene entry
constexpr std::int32_t kMaxSplashBytes = 32 << 20;
// Together with the two bytes per pixel this bounds the decoded splash to 8192 * 8192 * 2 bytes,
// 128 MB.
constexpr std::int32_t kMaxSplashSide = 8192;

struct BootState {
  bool mounted = false;
  std::uint8_t version[4] = {0, 0, 0, 0};
  // A negative number selects the user picture, any other a numbered one.
  std::int32_t splash = 0;
  std::string splashFile;
  std::int32_t systemShapes[kBootSystemShapes] = {};
  std::unique_ptr<char[]> scratch;
  std::string title;
};

BootState& B() {
  // Built on first use, so no caller depends on the order in which globals are initialised.
  static BootState s;
  return s;
}

// The out-of-memory text of the catalogue lives here: the platform keeps the pointer.
char g_outOfMemoryText[1024];
const char* const kDefaultOutOfMemory = "Memory allocate error. \n\nCheck Windows free disk space please.";

// The boot order is printed so that a run can be followed from its log.
void Step(const char* what, const std::string& detail = {}) {
  std::printf("online: boot: %s%s%s\n", what, detail.empty() ? "" : " ", detail.c_str());
  // Flushed at once, so the last line printed still names the step reached if the process dies in
  // the next one.
  std::fflush(stdout);
}

bool DiskFileExists(const std::string& path) {
  PlatHandle h = Plat_CreateFile(path.c_str(), 0);
  if (h == kPlatInvalidHandle) return false;
  Plat_CloseFile(h);
  return true;
}

// The returned string owns its copy of the path, so it stays usable across later resolves.
std::string Resolved(const char* relative) { return Win_Util_ResolveDataPath(relative); }

// Every value of `key` in the first "BOOT" block of DATA\BOOTUP.TXT, copied before any other
// text is loaded. A missing file is problem 207 (fatal).
std::vector<std::string> BootListValues(const char* key) {
  const std::string path = Resolved("DATA\\BOOTUP.TXT");
  std::vector<std::string> values;
  if (Res_LoadText(path.c_str()) == 0) {
    Text_ReportProblem(207, path.c_str(), nullptr);
    return values;
  }
  const DefinitionBlock block = Res_FindBlock("BOOT", 0);
  // Values are numbered from 1 and the first missing number ends the list. With no BOOT block the
  // loop does not run and the list stays empty.
  for (std::int32_t i = 1; block != 0; ++i) {
    const char* value = Res_GetValue(key, i, block);
    if (value == nullptr) break;
    values.emplace_back(value);
  }
  // Frees the loaded text, which is why the values above were copied into strings.
  Res_FreeTexts();
  return values;
}

void RunInitScript(const char* part, std::int32_t first) {
  char name[64];
  // The part "Attack" gives the function name scBB_Attack_init.
  std::snprintf(name, sizeof name, "%s_%s_%s", "scBB", part, "init");
  Script_CallFunction(0, name, {first, 0, 0, 0});
}

// Loads `count` shapes from `first` on, skipping ids that are none.
void LoadShapes(std::int32_t first, std::int32_t count) {
  // A failed name search gives -1, so LoadShapes(-1, 1) loads nothing.
  for (std::int32_t i = 0; i < count; ++i)
    if (first + i >= 0) Shape_Load(first + i);
}


}  // namespace

// ---- early boot and the archives ------------------------------------------------------------

std::int32_t Boot_EarlyInit() {
  App_InstallEngineHooks();
  Plat_InitDirectories();
  // The fallback text and the error callback are in place before the mount, the first step here
  // that can fail.
  Plat_SetOutOfMemoryText(kDefaultOutOfMemory);
  Plat_SetErrorCallback(Text_ProblemReportCallback);
  App_InitPathBuffer();
  // A negative report keeps the mount quiet, since the failure is shown here with code 203.
  if (!Boot_MountArchives(-1)) {
    Plat_ShowErrorCode(203, nullptr, nullptr);
    return 0;
  }
  Step("archives mounted");
  const std::string catalogue = Resolved("DATA\\ERRORMESSAGE.TXT");
  if (Win_Util_GetFileSize(catalogue.c_str()) > 0) Text_LoadErrorCatalogue(catalogue.c_str());
  if (const char* text = Text_GetErrorMessage(201)) {
    // Copied into the global buffer because the pointer handed over next must outlive this
    // function. Texts over 1023 characters are cut. Without an entry 201 the default text stays in
    // force.
    std::snprintf(g_outOfMemoryText, sizeof g_outOfMemoryText, "%s", text);
    Plat_SetOutOfMemoryText(g_outOfMemoryText);
  }
  Step("error catalogue");
  return 1;
}

std::int32_t Boot_MountArchive(const char* fileName) {
  if (fileName == nullptr) return -1;
  // The start directory wins. The executable's directory is tried only when the file cannot be
  // opened there, and if it is in neither place the mount is attempted with that second path and
  // reports the failure.
  std::string path = std::string(Plat_GetStartDir()) + fileName;
  if (!DiskFileExists(path)) path = std::string(Plat_GetExeDir()) + fileName;
  return Pak_MountArchive(path.c_str(), 0);
}

std::int32_t Boot_MountArchives(std::int32_t report) {
  BootState& s = B();
  // A second call is a no-op, so Boot_RunGame can ask again after Boot_EarlyInit has already
  // mounted.
  if (s.mounted) return 1;
  // A failed attempt leaves the flag false, so the next one begins by closing whatever that
  // attempt had opened.
  Pak_CloseAllArchives();
  bool ok = true;
  for (const char* name : kRequiredArchives) {
    if (Boot_MountArchive(name) < 0) {
      ok = false;
      break;
    }
  }
  for (std::size_t i = 0; ok && i < sizeof kOptionalArchives / sizeof kOptionalArchives[0]; ++i) {
    // Optional archives are looked for in the start directory only, unlike the required ones.
    const std::string path = std::string(Plat_GetStartDir()) + kOptionalArchives[i];
    if (!DiskFileExists(path)) continue;
    if (Pak_MountArchive(path.c_str(), 0) < 0) ok = false;
  }
  if (!ok) {
    // A report of 0 or more raises problem 203 here, a negative one leaves telling the user to the
    // caller.
    if (report >= 0) Plat_ReportError(203, nullptr, nullptr);
    return 0;
  }
  s.mounted = true;
  return 1;
}

void Boot_UnmountArchives() {
  if (B().mounted) return;
  Pak_CloseAllArchives();
  B().mounted = true;
}

std::int32_t Boot_ArchivesMounted() { return B().mounted ? 1 : 0; }

// ---- version, splash, budget ----------------------------------------------------------------

void Boot_ReadVersion() {
  BootState& s = B();
  // Cleared first, so a missing file or block leaves the version at 0.0.0.0.
  std::memset(s.version, 0, sizeof s.version);
  if (Res_LoadText("@:\\Data\\ver.txt") == 0) return;
  const DefinitionBlock block = Res_FindBlock("ver", 0);
  if (block != 0) {
    const char* keys[4] = {"ver1", "ver2", "ver3", "ver4"};
    // Each part is kept as one byte: 300 in the file would be stored as 44.
    for (int i = 0; i < 4; ++i) s.version[i] = static_cast<std::uint8_t>(Tbl_GetInt(keys[i], 1, block, 0));
  }
  Res_FreeTexts();
}

const std::uint8_t* Boot_GetDataVersion() { return B().version; }

void Boot_SetSplashNumber(std::int32_t n) { B().splash = n; }

const char* Boot_LastSplashFile() { return B().splashFile.c_str(); }

void Boot_ShowSplash() {
  // Reads, decodes and draws the picture chosen by Boot_SetSplashNumber. Every failure just
  // returns, so the boot goes on without a picture, and only a file that cannot be opened is noted
  // as missing.
  BootState& s = B();
  char name[64];
  if (s.splash < 0) {
    std::snprintf(name, sizeof name, "SPL\\user_law.jpg");
  } else {
    // The remainder keeps the number to four digits: 0 gives MARK0000.JPG and 12345 gives
    // MARK2345.JPG.
    std::snprintf(name, sizeof name, "SPL\\MARK%04d.JPG", s.splash % 10000);
  }
  // Stored before the file is opened, so Boot_LastSplashFile names the picture tried even when it
  // could not be shown.
  s.splashFile = name;
  PackFileHandle file = Pak_OpenFile(Win_Util_ResolveDataPath(name), 0);
  if (file < 0) {
    Res_NoteMissing(MissingKind::kPicture, name);
    return;
  }
  const std::uint32_t size = Pak_GetFileSize(file);
  plat::UninitVector<std::uint8_t> bytes;  // the read fills it whole or it is dropped
  // 0xFFFFFFFF is treated as a failed size query. The cap keeps a wrong size from causing a huge
  // allocation.
  if (size != 0xFFFFFFFFu && size > 0 && size <= static_cast<std::uint32_t>(kMaxSplashBytes)) {
    bytes.resize(size);
    // A short read would leave uninitialised bytes at the end, so the buffer is emptied and the
    // check after the close gives up.
    if (Pak_ReadFile(file, bytes.data(), size) != static_cast<std::int32_t>(size)) bytes.clear();
  }
  Pak_CloseFile(file);
  if (bytes.empty()) return;

  std::int32_t w = 0, h = 0;
  if (!Img_GetJpegSize(bytes.data(), static_cast<std::int32_t>(bytes.size()), &w, &h)) return;
  // The sides are checked before they are multiplied for the pixel buffer.
  if (w <= 0 || h <= 0 || w > kMaxSplashSide || h > kMaxSplashSide) return;
  plat::UninitVector<std::uint16_t> pixels;  // the decode writes every pixel
  try {
    pixels.resize(static_cast<std::size_t>(w) * h);
  } catch (const std::bad_alloc&) {
    return;
  }
  // Bit 0 comes from the screen's pixel format and bit 1 is always set, so the value is 2 or 3.
  // The colour table below reuses bit 0 so that it matches the decoded pixels.
  const std::int32_t format = (App_GetPixelFormatWord() & 1) | 2;
  if (!Img_DecodeJpeg(0, 0, pixels.data(), w, format)) return;

  const std::int32_t brightness = Win_Util_GetBrightness();
  // At 180 the pixels are drawn as decoded, without a table.
  if (brightness != 180) {
    // One entry for each possible 16-bit pixel value, so the mapping can index with the pixel
    // itself. It writes back into the same buffer.
    std::vector<std::uint16_t> table(65536);
    Gfx_BuildColorTable(brightness, brightness, brightness, table.data(), format & 1);
    Gfx_MapPixels16(pixels.data(), pixels.data(), w, h, table.data());
  }

  std::int32_t sw = 0, sh = 0;
  Gfx_GetScreenSize(&sw, &sh);
  // Centres the picture. A negative position means it is larger than the screen, and that overhang
  // becomes the offset into the source. On a 1024x768 screen a 1280x600 picture gives x = -128, so
  // srcX = 128, x = 0 and dw = min(1152, 1024) = 1024, while y = 84 and dh = 600.
  std::int32_t x = (sw - w) / 2, y = (sh - h) / 2;
  std::int32_t srcX = 0, srcY = 0;
  if (x < 0) {
    srcX = -x;
    x = 0;
  }
  if (y < 0) {
    srcY = -y;
    y = 0;
  }
  const std::int32_t dw = std::min(w - srcX, sw), dh = std::min(h - srcY, sh);
  if (dw <= 0 || dh <= 0) return;
  // Rows are still w pixels apart in the source although only dw of them are drawn, so w is passed
  // on as the stride.
  const std::uint16_t* from = pixels.data() + static_cast<std::size_t>(srcY) * w + srcX;
  Gfx_DrawPixelsBack(from, dw, dh, w, x, y);
  Gfx_DrawPixelsDirect(from, dw, dh, w, x, y);
}

std::uint32_t Boot_ShapeCacheBudgetFor(std::int32_t memoryMb, std::uint64_t physicalBytes) {
  // A non-zero setting overrides the machine's memory. It is held to 60..1000, so 20 becomes 60
  // and gives 61440000 bytes. The top value, 1024000000, still fits the signed int that
  // Boot_RunGame casts it to.
  if (memoryMb != 0) {
    const std::int32_t m = std::clamp(memoryMb, 60, 1000);
    return static_cast<std::uint32_t>(m) * 1024000u;
  }
  // Sixty percent of physical memory, held between 122880000 and 204800000 bytes: 300000000 bytes
  // give 180000000, and 1000000000 bytes give the upper limit.
  const std::uint64_t b = physicalBytes / 100 * 60;
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(b, 122880000u, 204800000u));
}

std::uint32_t Boot_ShapeCacheBudget() {
  // Stays 0 if the query fills nothing in, which leads to the lower limit unless the start-up
  // setting decides.
  std::uint32_t total = 0;
  Plat_GetMemoryStatus(&total, nullptr, nullptr, nullptr);
  return Boot_ShapeCacheBudgetFor(g_Startup.memoryBudgetMb, total);
}

// ---- boot lists, scripts, tables ------------------------------------------------------------

void Boot_LoadResources() {
  const std::vector<std::string> files = BootListValues("resource");
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Loading a table replaces the current text, so the caller's texts are set aside for each file
    // and put back afterwards.
    Res_SaveTexts();
    const std::string path = Resolved(files[i].c_str());
    // Position in the boot list decides the loader: the first file holds the resource tables, all
    // later ones are name tables.
    if (i == 0) {
      Text_LoadResourceTables(path.c_str());
    } else {
      Text_LoadNameTable(path.c_str());
    }
    Res_RestoreTexts();
  }
  Step("text tables", std::to_string(files.size()));
}

void Boot_LoadScripts() {
  const std::vector<std::string> files = BootListValues("ScriptFile");
  std::int32_t loaded = 0;
  for (const std::string& file : files) {
    // The first file that fails, or a 33rd one, is reported as problem 212 and ends the loading.
    // Files already loaded stay, and the rest of the list is not tried.
    if (loaded >= kMaxScriptFiles || Script_LoadFileAnySlot(file.c_str()) < 0) {
      Text_ReportProblem(212, file.c_str(), nullptr);
      return;
    }
    ++loaded;
  }
  Step("scripts", std::to_string(loaded));
}

void Boot_InitSoundAndScripts() {
  Win_Util_ApplyBrightness();
  Snd_StartSilentBuffer("MUSIC\\NULL.WAV");
  Snd_SetEffectRange(128);
  std::int32_t w = 0, h = 0;
  App_GetWindowSize(&w, &h);
  Gfx_ResizeScreen(w, h);
  Win_View_Reset();
  // Sets the current zoom again now that the screen has been resized and the view reset.
  Win_View_SetZoom(Win_View_GetZoom());
  char work[kPlatMaxPath];
  Win_Util_NextFreeShotName(g_Startup.snapBase, work);
  Text_LoadFonts();
  Step("fonts");
  // The second argument is the row length in bytes: a 16-bit pixel takes two, so a width of 1024
  // gives 2048.
  Gfx_SetRenderTarget(Gfx_GetScreenBits(), w * 2);
  Boot_LoadScripts();
  Win_Face_InitPortraitSlots();
  Hud_InitNoticeQueue();
  Hud_InitCharacterNoticeQueue();
  Tbl_BuildShuffleTable();
  // The init functions live in the files loaded by Boot_LoadScripts, so they can be started only
  // after it.
  RunInitScript("Attack", 3155);
  RunInitScript("Cast", 9501);
  RunInitScript("P", 0x2000000);
  Tbl_ResetNameSlots();
}

std::int32_t Boot_ResolveObjectName(const char* name) {
  // Only names with a dot, meaning file names, are looked up, first among the sound effects and
  // then among the shapes. A name found in neither, a name without a dot and null all end in
  // problem 206 and -1.
  if (name != nullptr && std::strchr(name, '.') != nullptr) {
    std::int32_t id = Snd_FindEffect(name);
    if (id == -1) id = Shape_FindByName(name);
    if (id != -1) return id;
  }
  Text_ReportProblem(206, nullptr, name ? name : "");
  return -1;
}

void Boot_LoadGameTables() {
  BootState& s = B();
  // The block starts zeroed. If the allocation fails the pointer is null and Boot_GetScratch
  // answers null. Calling this again frees the old block, so earlier scratch pointers become
  // invalid.
  s.scratch.reset(new (std::nothrow) char[kBootScratchBytes]());

  // Indexes follow kBootSystemShapeNames, so reordering that list changes what Boot_GetSystemShape
  // returns.
  for (int i = 0; i < kBootSystemShapes; ++i) s.systemShapes[i] = Shape_FindByName(kBootSystemShapeNames[i]);
  const std::int32_t nullShape = s.systemShapes[0];
  Shape_SetUnknownNameId(nullShape);

  std::int32_t first = 0, count = 0;
  if (Shape_FindByPrefix("SHAPE\\CURSOR01_*.SHP", &first, &count)) LoadShapes(first, count);
  LoadShapes(nullShape, 1);
  LoadShapes(s.systemShapes[1], 1);
  LoadShapes(s.systemShapes[2], 1);
  const std::int32_t digits = Shape_FindByName("SHAPE\\Num00_00.SHP");
  // The null shape's id also counts as not found here. Otherwise eleven shapes in a row are loaded
  // from this id on.
  if (digits >= 0 && digits != nullShape) LoadShapes(digits, 11);
  Step("system shapes");

  // Names inside the definitions go through Boot_ResolveObjectName, so the sound and shape names
  // must already be available.
  Res_LoadObjectDefinitions(Win_Util_ResolveDataPath("DATA\\GLOBAL.OBS"), 0x80000000u, Boot_ResolveObjectName);
  Hud_InstallCallbackDefinitions();
  Shape_LoadByName("00SHAPE\\0000NULL.SHP");
  Shape_PushBankState();

  Text_LoadDirtyNames();
  Tbl_LoadLight();

  std::int32_t tables = 0;
  for (const BootTableRow& row : Boot_GetRecordTableRows()) tables += Boot_LoadRecordTableRow(row);
  Step("record tables", std::to_string(tables));
  App_LoadItemLevels(Win_Util_ResolveDataPath("data\\ItemLevel.txt"));

  World_AllocBootBuffer1();
  World_AllocBootBuffer2();
  if (ResEdit_LoadFile() > 0) ResEdit_StopForIdSetError();
  Win_Assistant_Register();  // menu 55 builds its pages from the layouts
}

// ---- the game run ---------------------------------------------------------------------------

void Boot_RunGame() {
  BootState& s = B();
  // Starts with no assistant character chosen.
  g_UpperHooks.assistCharacterName()[0] = 0;
  Pak_InstallFileCallbacks();
  Res_SetIncludeDir("@:\\DATA\\");
  // Report 0 lets a failed mount raise its own problem message. After a successful Boot_EarlyInit
  // the call returns at once.
  Boot_MountArchives(0);
  Boot_ReadVersion();
  char version[48];
  std::snprintf(version, sizeof version, "%u.%u.%u.%u", s.version[0], s.version[1], s.version[2], s.version[3]);
  Step("data version", version);

  Plat_SetCodePage(0);
  Gfx_SetFixedWidthText(1);
  // The layout is set before the splash, which is drawn long before the engine starts.
  Boot_LayoutView();

  App_ClearPaintRefresh();
  Boot_SetSplashNumber(0);
  Boot_ShowSplash();
  App_SetPaintRefresh();
  Plat_PumpMessages();
  Step("splash", s.splashFile);

  Gfx_SetDrawListOption(0);
  Plat_AllowClose();
  Gfx_EnableModeFallback();
  Snd_Startup("@:\\", "WAV\\");
  Step("sound");

  const std::string shapeNames = Resolved("DATA\\SHAPENAME.TBL");
  // Takes the draw list size, shape names, cache budget, object pool size and the process table.
  // If it fails, the run ends before any table or script is loaded.
  if (!Gfx_InitEngine(kDrawListBytes, "@:\\", shapeNames.c_str(), static_cast<int>(Boot_ShapeCacheBudget()),
                      App_GetPixelFormatWord(), kObjectPool,
                      const_cast<ObjectProcessFn*>(World_GetProcessTable()))) {
    Step("the engine could not start");
    return;
  }
  Step("engine");

  if (os::HasMainWindow()) os::Focus();
  Plat_PumpMessages();
  Plat_SetRunInBackground();
  // Typed Chinese comes from the desktop's input method: there is no IME state to mirror.
  App_SetImeActive(0);

  Boot_LoadResources();
  Shape_LoadShapeDefs(Win_Util_ResolveDataPath("DATA\\ShapeAutoSet.txt"));
  Tbl_LoadItemTable(Win_Util_ResolveDataPath("DATA\\ITEM.TXT"));
  Tbl_AddItemTable(Win_Util_ResolveDataPath("DATA\\ITEM2.TXT"));
  // The script host has to be ready before Boot_InitSoundAndScripts loads files and starts their
  // init functions.
  Script_InitHost();
  Step("script host");
  Boot_InitSoundAndScripts();
  Boot_LoadGameTables();
  Obj_InitPriorityRects(500);

  Net_SetCompressionMode(1);
  Net_Init(5000, 2);
  Net_AllocReplySlots();
  // By now the engine, sound and scripts are running, so a failure shuts the run down before
  // leaving.
  if (!Net_RegisterAllHandlers()) {
    Step("message handlers could not be registered");
    App_ShutdownRun();
    return;
  }
  Step("message handlers");

  char title[160];
  std::snprintf(title, sizeof title, "%s SVN:%u GAME:%u.%u.%u.%u", App_GetWindowTitle(), kBootBuildNumber,
                s.version[0], s.version[1], s.version[2], s.version[3]);
  // Kept in the boot state so that Boot_GetWindowTitle can return a pointer after the local buffer
  // is gone.
  s.title = title;
  Plat_SetWindowTitle(title);
  Step("title", title);

  Menu_Init();
  World_SetFrameCallback(World_InitFrameState);
  Plat_PumpMessages();
  App_ReadCapsLockFromKeyboard();
  App_ResetInput();
  App_ClearPaintRefresh();

  Boot_PrepareWorld();
  Step("first scene");
  App_RunMainLoop();
}

void Boot_LayoutView() {
  Win_Hud_LayoutForScreen();
  Win_View_ApplyViewMode(0);
  Hud_UpdateLayout();
  // One fifth of the greatest zoom is the starting value.
  Win_View_SetZoom(kViewMaxZoom / 5);
}

void Boot_PrepareWorld() {
  // The client's own draws (character facings, weather, scripts' random numbers) differ from
  // run to run; a test that needs them fixed seeds the pair itself first.
  App_SeedRandom();
  Win_Util_SetGameClock(0);
  // The search buffers are allocated here, just before the main loop begins.
  Path_AllocSearchBuffers();
  Snd_SetMusicResume(nullptr);
  App_ClearScriptBits();
  // The clock words of the game time: a new run has seen no server time yet.
  if (GameState* g = State_GetGameState()) g->gameTime[0] = g->gameTime[1] = g->gameTime[2] = 0;
  World_SetFollowTarget(0);
  State_ResetSignalMusic();
  Tbl_ClearTextRecords();
}

// ---- resets between scenes ------------------------------------------------------------------

void Boot_ResetSession() {
  // The pending world object is the active edit group: no keyboard input goes to the edit boxes
  // of the scene that ends.
  Menu_SetActiveEditGroup(nullptr);
  Menu_Shutdown();
  Menu_FreeAllUiRecords();
  Net_ResetSessionBoxes();
  // Connections are closed before the character tables are cleared.
  Net_GetConnectManager().CloseAll();
  World_ClearSoldierFightStates();
  State_ClearCharacterSlots();
  Win_Face_ReleaseUnkept();
  World_ResetCharacterTable();
  Win_Util_ForgetClickEffect();
  World_SetNpcTalk(0, 0);
  Win_NpcShop_SetTalkNpc(-1, -1);
  Msg_ResetCounters();
  // Read once and used twice, so both start-scene parts agree even if a reset in between changes
  // the scene state.
  const bool startScene = World_GetSceneState().currentScene == 0;
  if (startScene) {
    // Empties the session text by ending it at its first character. The block may be absent, hence
    // the check.
    if (char* text = Boot_GetScratch(kSessionScratch)) text[0] = 0;
    DevFlags &= ~dev_flags::kAuto;
    World_ClearWarNotices();
    Tbl_ClearCooldownMap();
    Tbl_ClearNpcQuestMarkers();
    State_ClearTempStage();
  }
  Gfx_ClearScreenEffect();
  App_ResetScreenEffectState();
  // Keeps the connection-loss warning flag and clears all other client flags.
  ClientStateFlags &= client_state::kWarnOnConnectionLoss;
  App_ClearWorldFlags(0xFFFFFFFFu);
  App_SetSceneWord(0);
  World_ResetOrders();
  Login_ForgetPictureSurfaces();
  Win_View_ClearScroll();
  Gfx_SetCamera(0, 0);
  Shape_FreeDynamic(0);
  Snd_ReleaseEffects();
  World_SetAppearQuiet(kSceneEntryAppearQuiet);
  Tbl_ClearTextRecords();
  Win_Bag_ClearPendingUse();
  Gfx_StopFade();
  Obj_ResetPool();
  if (startScene) {
    // The profile is saved under the character's name, so this must come before the name is
    // emptied.
    g_UpperHooks.assistSaveProfile(g_UpperHooks.assistCharacterName());
    g_UpperHooks.assistCharacterName()[0] = 0;
    Msg_UnloadServerScript();
  }
  // Runs on every scene change, after the profile has been saved when the start scene is entered.
  g_UpperHooks.assistResetState();
  World_ClearMinimapTarget();
}

void Boot_ResetScripts() {
  // Runs are ended before the shapes and the level they may be using are freed.
  Script_EndAllRuns();
  Shape_FreeDynamic(0);
  Gfx_FreeLevel();
}

// ---- state read by other modules ------------------------------------------------------------

std::int32_t Boot_GetSystemShape(std::int32_t index) {
  // Before Boot_LoadGameTables each valid index answers 0. An index outside the table gives -1.
  return index >= 0 && index < kBootSystemShapes ? B().systemShapes[index] : -1;
}

char* Boot_GetScratch(std::int32_t offset) {
  BootState& s = B();
  if (!s.scratch) return nullptr;
  // Accepts exact starts only: 30720 gives a pointer, 30721 gives null. The pointer belongs to the
  // boot state and must not be freed.
  for (std::int32_t at : kScratchBuffers)
    if (at == offset) return s.scratch.get() + offset;
  return nullptr;
}

const char* Boot_GetWindowTitle() { return B().title.c_str(); }

void Boot_CopyOpaquePixels(const std::uint16_t* picture, std::int32_t width, std::int32_t height,
                           std::uint16_t* buffer, std::int32_t bufferWidth) {
  // A buffer narrower than the picture is refused because its rows would run into the next ones.
  // The caller must provide at least height rows, as the height of the buffer is not known here.
  if (picture == nullptr || buffer == nullptr || width <= 0 || height <= 0 || bufferWidth < width) return;
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint16_t p = picture[static_cast<std::size_t>(y) * width + x];
      // Zero is the transparent value and leaves the buffer's pixel as it was.
      if (p != 0) buffer[static_cast<std::size_t>(y) * bufferWidth + x] = p;
    }
}

std::string Boot_SplashTileName(std::int32_t piece) {
  struct Range {
    std::int32_t first, last;
    char kind;
    std::int32_t number;  // file number of the first piece
  };
  // Piece 7 falls in 5..13, so its number is 7 - 5 + 3 = 5 and the name is SPL\m_05.tga. Piece 35
  // gives SPL\c_12.tga, and pieces below 1 or above 35 give the empty text.
  static constexpr Range kRanges[] = {{1, 4, 's', 1}, {5, 13, 'm', 3}, {14, 23, 'l', 1}, {24, 35, 'c', 1}};
  for (const Range& r : kRanges) {
    if (piece < r.first || piece > r.last) continue;
    char name[24];
    std::snprintf(name, sizeof name, "SPL\\%c_%02d.tga", r.kind, static_cast<int>(piece - r.first + r.number));
    return name;
  }
  return "";
}

std::int32_t Boot_DrawSplashTile(std::int32_t piece, std::int32_t x, std::int32_t y, std::int32_t bufferWidth,
                                 std::int32_t bufferHeight, std::uint16_t* buffer) {
  constexpr std::uint16_t kKey = 0x07E0;
  const std::string name = Boot_SplashTileName(piece);
  if (name.empty() || buffer == nullptr || bufferWidth <= 0 || bufferHeight <= 0) return 0;
  const char* path = Win_Util_ResolveDataPath(name.c_str());
  std::int32_t w = 0, h = 0;
  // The product is formed in 64 bits so that large header values cannot wrap past the limit, and
  // it is checked before the allocation.
  if (!Img_ReadTgaHeader(path, &w, &h) || w <= 0 || h <= 0 || static_cast<std::int64_t>(w) * h > kTgaMaxPixels)
    return 0;
  std::vector<std::uint16_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  if (Img_LoadTga(path, pixels.data(), App_GetPixelFormatWord() & 1, 0) == nullptr) return 0;
  for (std::int32_t row = 0; row < h; ++row) {
    // Computed in 64 bits so that a position near the int32 limit cannot overflow. Rows and
    // columns outside the buffer are skipped: with y = -3 the first visible row is row 3.
    const std::int64_t by = static_cast<std::int64_t>(y) + row;
    if (by < 0 || by >= bufferHeight) continue;
    for (std::int32_t col = 0; col < w; ++col) {
      const std::int64_t bx = static_cast<std::int64_t>(x) + col;
      if (bx < 0 || bx >= bufferWidth) continue;
      const std::uint16_t p = pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + static_cast<std::size_t>(col)];
      // Pixels equal to kKey are transparent and keep what the buffer holds.
      if (p != kKey) buffer[static_cast<std::size_t>(by) * static_cast<std::size_t>(bufferWidth) + static_cast<std::size_t>(bx)] = p;
    }
  }
  // Answers 1 once the picture was loaded, even when it lay wholly outside the buffer.
  return 1;
}

void Boot_CallHwMagic() { Script_CallFunction(0, "scDoHWMagic"); }

// Replacing the state frees the scratch block and clears the mounted flag without closing
// archives. The next Boot_MountArchives closes them before mounting again.
void Boot_ResetForTests() { B() = BootState{}; }
