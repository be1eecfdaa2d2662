// The rows of upper_hooks.h: each upper folder's service that a lower folder calls, named here
// where every folder may be included, so that the lower folders include nothing above them.

#include "client/shell/upper_hooks.h"

#include "client/assistant/assist_natives.h"
#include "client/assistant/assistant.h"
#include "client/assistant/assistant_pages.h"
#include "client/assistant/settings.h"
#include "client/forms/chat_links.h"
#include "client/forms/chat_log.h"
#include "client/forms/mail_forms.h"
#include "client/forms/notice_buttons.h"
#include "client/menu/shop_entrance.h"
#include "client/pregame/components/window_manager.h"
#include "client/pregame/law_window.h"
#include "client/pregame/login.h"
#include "client/pregame/login_server_list.h"
#include "client/pregame/pregame_session.h"
#include "client/windows/character/army_data.h"
#include "client/windows/character/boards.h"
#include "client/windows/character/boss_info.h"
#include "client/windows/character/chat_rooms.h"
#include "client/windows/character/portrait_services.h"
#include "client/windows/trade/bag_window.h"
#include "client/windows/trade/mall_state.h"
#include "client/windows/trade/npc_services.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/player_board.h"
#include "client/windows/trade/shop_side.h"
#include "client/windows/trade/stall.h"
#include "client/windows/trade/wawa_windows.h"

namespace {

// The windows' records of the character left, in the order the scene entry has always emptied
// them.
void ResetWindowsBeforeEnter() {
  // None of these calls takes an argument or has a result tested, so the sequence always runs to
  // its end. A window that begins to keep records of the current character needs its reset added
  // here; otherwise the character entered would start with what the last one left behind.
  Win_ChatRoom_Reset();
  Win_Army_ResetData();
  // The board records are emptied through five separate calls, so a new board list is not covered
  // until its own reset joins them.
  Win_Board_ResetList58();
  Win_Board_ClearData();
  Win_Board_ResetList60();
  Win_Board_ResetList62();
  Win_Board_ResetData();
  Win_Bag_ResetListScroll();
  Win_Mall_ResetState();
  Win_Stall_ResetAutoStall();
  Win_Stall_ResetBrowse();
  // The wawa slots belong to the character entered; the server sends them again.
  Win_WawaItem_ClearSlots();
}

}  // namespace

// The designated rows must follow the order of the UpperHooks declaration. A row left out still
// compiles and becomes a null pointer, which fails only when a lower folder calls it. Many rows
// share a signature, such as the two login button callbacks, the two shop openers and the NPC
// services, so the compiler cannot notice two of them swapped. In the page arrays entry 0 is page
// 1. The three login states are copied as plain numbers, which lets the automatic login compare
// states without the login's header. The lambdas adapt calls whose shape differs: openSendMail
// passes null for no reply, and assistClearOptionBits touches only the first option word.
const UpperHooks g_UpperHooks = {
    .chosenServerName = &Login_GetChosenServerName,
    .loginLine = &Login_GetLine,
    .setReloginTicket = &Login_SetReloginTicket,
    .selectedCharSlot = &CharSel_GetSelectedSlot,
    .loginServerId = &Login_GetServerId,
    .onServerStatus = &Login_OnServerStatus,
    .showLawWindow = &Login_ShowLawWindow,
    .destroyLawWindow = &Login_DestroyLawWindow,
    .showComponentWindow = &WndMgr_Show,
    .hideComponentWindow = &WndMgr_Hide,
    .showLoginWindow = &Login_ShowLoginWindow,
    .loginWindowState = &Login_GetWindowState,
    .setLoginWindowState = &Login_SetWindowState,
    .loginLinePopup = &Login_GetLinePopup,
    .setLoginAccountAndPassword = &Login_SetAccountAndPassword,
    .loginPopupButton = &Login_ButtonCallback,
    .loginWindowButton = &Login_ButtonCallback2,
    .loginWaitingForInput = kLoginWaitingForInput,
    .loginWaitingForLine = kLoginWaitingForLine,
    .loginShowingMessage = kLoginShowingMessage,

    .assistOptionOn = &Assist_IsOptionOn,
    .assistOptionOn2 = &Assist_IsOptionOn2,
    .assistTargetId = &Assist_GetTargetId,
    .assistSettings = &Assist_GetSettings,
    .autoLoginEntry = &Assist_GetQvConfigEntry,
    .assistTrimWorkingSet = &Assist_TrimWorkingSet,
    .assistCharacterName = &Assist_CurrentCharacterName,
    .assistSaveProfile = &Assist_SaveProfile,
    .assistResetState = &Assist_ResetState,
    .assistReadQvConfig = &Assist_ReadQvConfig,
    .assistLoadProfile = &Assist_LoadProfile,
    .assistSetWindowTitle = &Assist_SetWindowTitle,
    .assistAutoStallOn = [] { return Assist_Settings().autoStallOn == 1; },
    .assistClearOptionBits = [](std::uint32_t bits) { Assist_Settings().optionWord &= ~bits; },
    .assistItemNameText = &Assist_ItemNameText,
    .assistantMenu = &CB_GA_Menu,
    .assistantPageCreate = {&GameAssistant_OnCreatePage1, &GameAssistant_OnCreatePage2, &GameAssistant_OnCreatePage3,
                            &GameAssistant_OnCreatePage4, &GameAssistant_OnCreatePage5},
    .assistantPageClick = {&GameAssistant_OnClickPage1, &GameAssistant_OnClickPage2, &GameAssistant_OnClickPage3,
                           &GameAssistant_OnClickPage4, &GameAssistant_OnClickPage5},

    .toggleBossInfo = &Win_BossInfo_Toggle,
    .npcShopIsCart = [] { return Win_NpcShop_GetShopKind() == kShopKindCart; },
    .resetNpcShopKind = &Win_NpcShop_ResetShopKind,
    .resetWindowsBeforeEnter = &ResetWindowsBeforeEnter,
    .showNpcShop = &Win_NpcShop_Show,
    .showNpcShopWithTabs = &Win_NpcShop_ShowWithTabs,
    .setShopTalkNpc = &Win_NpcShop_SetTalkNpc,
    .resetNpcShopLists = &Win_NpcShop_ResetLists,
    .inNpcShopVisit = &Menu_InNpcShopVisit,
    .escapeNpcShop = &Menu_EscapeNpcShop,
    .openPickList = &Win_PickList_OpenFor,
    .openNpcService25 = &Win_NpcService25_OpenFor,
    .openNpcService26 = &Win_NpcService26_OpenFor,
    .openNpcService27 = &Win_NpcService27_OpenFor,
    .openNpcService28 = &Win_NpcService28_OpenFor,
    .openNpcService29 = &Win_NpcService29_OpenFor,
    .openNpcService38 = &Win_NpcService38_OpenFor,
    .openNpcServiceHub = &Win_NpcServiceHub_OpenFor,
    .pickPortraitFile = &Win_Face_PickImageFile,
    .storeCustomPortrait = &Win_Face_StoreCustomPortrait,
    .drawPortraitEx = &Win_Face_DrawPortraitEx,

    .noticeButtonState = &Form_NoticeButtonState,
    .addNoticeButtons = &Form_AddNoticeButtons,
    .noticeButton1 = &Form_GetNoticeButton1,
    .noticeButton2 = &Form_GetNoticeButton2,
    .openSendMail = [] { return Form_OpenSendMail(nullptr); },
    .openRecvMail = &Form_OpenRecvMail,
    .addChatLine = &Form_AddChatLine,
    .layoutChatLines = &Form_LayoutChatLines,
    .setChatTabBlink = &Form_SetChatTabBlink,
    .encodeItemLink = &Form_EncodeItemLink,
    .itemLinkDisplayText = &Form_ItemLinkDisplayText,
    .hasItemLink = &Form_HasItemLink,
    .pendingItemLink = &Form_GetPendingItemLink,
    .itemLinkTooltip = &Form_ItemLinkTooltip,
};
