// The boot-time registration of every message handler of the client: one table of (code,
// owning subsystem, handler), each handler defined in its owner's folder. This table and the
// start-up's hooks are the places that wire the folders together, so they alone may include a
// folder above their own.

#include "client/net/dispatch.h"
#include "client/net/session.h"
#include "client/world/announcement.h"
#include "client/world/chat_frame.h"
#include "client/world/chat_messages.h"
#include "client/world/chat_requests.h"
#include "client/world/combat_messages.h"
#include "client/world/leaderboards.h"
#include "client/world/party_messages.h"
#include "client/world/presence_messages.h"
#include "client/world/property_messages.h"
#include "client/world/session_messages.h"
#include "client/world/state_blocks.h"
#include "client/world/watch_mode.h"
#include "client/pregame/portrait_frame.h"
#include "client/windows/character/army_messages.h"
#include "client/windows/character/boards.h"
#include "client/windows/character/chat_rooms.h"
#include "client/windows/character/city_windows.h"
#include "client/windows/character/org_war.h"
#include "client/windows/character/player_info.h"
#include "client/windows/character/skill_window.h"
#include "client/windows/character/soldier_messages.h"
#include "client/windows/character/status_messages.h"
#include "client/windows/trade/bag_window.h"
#include "client/windows/trade/bank_window.h"
#include "client/windows/trade/eight_gates.h"
#include "client/windows/trade/exchange_cart.h"
#include "client/windows/trade/incarnation_cards.h"
#include "client/windows/trade/mall_draw.h"
#include "client/windows/trade/mall_state.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/player_trade.h"
#include "client/windows/trade/stall.h"
#include "client/windows/trade/npc_services.h"
#include "client/windows/trade/synthesis.h"
#include "client/windows/trade/wawa_windows.h"
#include "client/forms/form_listeners.h"
#include "client/forms/quiz.h"
#include "client/forms/alchemy_forms.h"

void Menu_RegisterV38Handlers();
int Msg_OnNpcDialog(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnNpcDialogPage(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);

namespace {

// The window handlers of the menus are registered right after this code.
constexpr std::int32_t kV38AfterCode = 4097;

const HandlerRow kHandlerRows[] = {
    {0, 2, &Net_OnConnectionStatus},  // MsgConnectionEvent
    {2003, 2, kNetReplySlot},  // MsgLoginResult
    {2004, 2, kNetReplySlot},  // MsgLoginTicket
    {2009, 2, kNetReplySlot},  // MsgCharacterList
    {2011, 2, kNetReplySlot},  // MsgCharacterCreateResult
    {2017, 2, kNetReplySlot},  // MsgCharSlotCommandResult
    {2019, 2, kNetReplySlot},  // MsgCreateChoiceResult
    {2021, 2, kNetReplySlot},  // MsgCreateAttributesResult
    {2029, 2, kNetReplySlot},  // MsgSkillData
    {2030, 2, kNetReplySlot},  // MsgBagData
    {2031, 2, kNetReplySlot},  // MsgStoreData
    {2032, 2, kNetReplySlot},  // MsgPolledReply2032
    {2033, 2, kNetReplySlot},  // MsgCharacterData
    {2034, 2, kNetReplySlot},  // MsgMissionData
    {2035, 2, kNetReplySlot},  // MsgPolledReply2035
    {2043, 2, kNetReplySlot},  // MsgGameServerAddress
    {2045, 2, kNetReplySlot},  // MsgCreateFlagResult
    {2118, 2, kNetReplySlot},  // MsgExtraData
    {2122, 2, kNetReplySlot},  // MsgCharSlotFlagResetResult
    {2142, 2, kNetReplySlot},  // MsgServerGroupResult
    {2151, 2, kNetReplySlot},  // MsgSecPassResult
    {2242, 2, kNetReplySlot},  // MsgStateData
    {4001, 2, kNetReplySlot},  // MsgGameLoginResult
    {4002, 2, kNetReplySlot},  // MsgCheckUidResult
    {4003, 2, kNetReplySlot},  // MsgLogoutResult
    {4077, 2, kNetReplySlot},  // MsgSystemPageResult
    {8, 5, &Msg_OnServerStatus},  // MsgServerStatus
    {167, 5, &Msg_OnSequenceReset},  // MsgSequenceReset
    {2005, 5, &Msg_OnDisconnectReason},  // MsgForceLogout
    {2007, 5, &Msg_OnCaptionNotice},  // MsgCaptionNotice
    {2041, 5, &Msg_OnFaceChange},  // MsgFaceData
    {2171, 5, &Msg_OnServerScript},  // MsgServerScript
    {2172, 5, &Msg_OnServerScriptOff},  // MsgServerScriptEnd
    {2213, 5, &Msg_OnSessionEnd},  // MsgSessionEnd
    {2223, 5, &Msg_OnPendingArmyBlock},  // MsgMagicData
    {3254, 5, &Msg_OnNameTextNotice},  // MsgNameTextNotice
    {4006, 5, &Msg_OnEnterWorld},  // MsgChangeMap
    {4007, 5, &Msg_OnChangeMap},  // MsgChangeMapPos
    {4008, 5, &Msg_OnWalk},  // MsgSWalk
    {4009, 5, &Msg_OnFixPos},  // MsgSFixPos
    {4010, 5, &Msg_OnAttack},  // MsgSAttack
    {4011, 5, &Msg_OnCast},  // MsgSCast
    {4012, 5, &Msg_OnStartMagic},  // MsgSStartMagic
    {4013, 5, &Msg_OnObjectStop},  // MsgObjectStop
    {4014, 5, &Msg_OnHurt},  // MsgSHurt
    {4015, 5, &Msg_OnDie},  // MsgSDie
    {4016, 5, &Msg_OnResurrect},  // MsgSResurrect
    {4017, 5, &Msg_OnCrouch},  // MsgSCrouch
    {4018, 5, &Msg_OnIn},  // MsgSIn
    {4019, 5, &Msg_OnOut},  // MsgSOut
    {4020, 5, &Msg_OnCharacterUpdate},  // MsgObjectLook
    {4021, 5, &Msg_OnOwnStats},  // MsgPlayerVitals
    {4022, 5, &Msg_OnPropertyList},  // MsgPropertyUpdate
    {4044, 5, &Msg_OnChannelMsg},  // MsgSChannelMsg
    {4059, 5, &Msg_OnPartyJoin},  // MsgPartyFormed
    {4060, 5, &Msg_OnPartyInvite},  // MsgPartyInvitePrompt
    {4061, 5, &Msg_OnPartyMemberAdd},  // MsgPartyMemberAdd
    {4062, 5, &Msg_OnPartyMemberLeave},  // MsgPartyMemberChange
    {4083, 5, &Msg_OnUseItemEffect},  // MsgObjectAction
    {4084, 5, &Msg_OnCharacterFlags},  // MsgObjectFlags
    {4086, 5, &Msg_OnPartyMemberInfo},  // MsgPartyMemberInfo
    {4087, 5, &Msg_OnSystemFlagNotice},  // MsgSystemFlagNotice
    {4089, 5, &Msg_OnNpcDialog},  // MsgNpcDialog
    {4090, 5, &Msg_OnNpcDialogPage},  // MsgNpcDialogPage
    {4098, 5, &Msg_OnFaceSymbol},  // MsgFaceSymbol
    {4100, 5, &Msg_OnBlock1060},  // MsgMissionDataUpdate
    {4101, 5, &Msg_OnBlock1980},  // MsgPlayerBlock1980
    {4107, 5, &Msg_OnSpBroadcast},  // MsgSpBroadcast
    {4121, 5, &Msg_OnPartyMemberPos},  // MsgPartyMemberPos
    {4122, 5, &Msg_OnInList},  // MsgSInPlayers
    {4126, 5, &Msg_OnGainNotice},  // MsgValuesNotice
    {4127, 5, &Msg_OnEnergy},  // MsgPlayerValue2476
    {4128, 5, &Msg_OnHpMp},  // MsgPlayerVitalsB
    {4129, 5, &Msg_OnPartyMemberState},  // MsgPartyMemberState
    {4136, 5, &Msg_OnWorldTotal},  // MsgPopulationInfo
    {4138, 5, &Msg_OnPartyList},  // MsgPartyList
    {4139, 5, &Msg_OnAnnouncementData},  // MsgAnnouncementData
    {4140, 5, &Msg_OnCityOwner},  // MsgRecordValueUpdate
    {4142, 5, &Msg_OnForceTable},  // MsgStateBlock474
    {4143, 5, &Msg_OnForceValue},  // MsgStateBlockValue
    {4144, 5, &Msg_OnForceRecord},  // MsgStateBlockEntry
    {4152, 5, &Msg_OnNpcPrompt},  // MsgNpcPrompt
    {4157, 5, &Msg_OnWatchStream},  // MsgWatchStream
    {4163, 5, &Msg_OnArmyChannels},  // MsgExtraDataB
    {4165, 5, &Msg_OnArmyData},  // MsgExtraDataUpdate
    {4174, 5, &Msg_OnObjectValues},  // MsgObjectValues
    {4175, 5, &Msg_OnScreenText},  // MsgObjectEffect
    {4176, 5, &Msg_OnTimedBlock},  // MsgPlayerBlock36
    {4178, 5, &Msg_OnListNotice},  // MsgListNotice
    {4179, 5, &Msg_OnPartyOption},  // MsgPartyNotice
    {4180, 5, &Msg_OnInteractionAsk},  // MsgInteractionAskPrompt
    {4196, 5, &Msg_OnMapBoundBlock},  // MsgPlayerBlock100
    {4197, 5, &Msg_OnMapBoundEntry},  // MsgPlayerBlockEntry
    {4198, 5, &Msg_OnQuestionBox},  // MsgQuestionBox
    {4200, 5, &Msg_OnCooldownList},  // MsgPathPoints
    {4202, 5, &Msg_OnEnterWorldEx},  // MsgChangeMapEx
    {4205, 5, &Hud_OnLeaderboard},  // MsgLeaderboardRefresh, the answer
    {4206, 5, &Msg_OnStateRecord208},  // MsgPlayerBlock208
    {4208, 5, &Msg_OnStateRecord2110},  // MsgStateDataUpdate
    {4209, 5, &Msg_OnSystemTextNotice},  // MsgSystemTextNotice
    {2037, 6, &CharSel_OnFaceChanged},  // MsgFaceChanged
    {2039, 6, &CharSel_OnFaceCleared},  // MsgFaceCleared
    {3243, 8, &Form_ListenerHandler},  // MsgHermeticSoldierData
    {3245, 8, &Form_ListenerHandler},  // MsgMailFormReply3
    {3247, 8, &Form_ListenerHandler},  // MsgMailFormReply4
    {3248, 8, &Form_ListenerHandler},  // MsgMailFormReply5
    {3250, 8, &Form_ListenerHandler},  // MsgMailFormReply6
    {3269, 8, &Quiz_OnInvite},  // MsgQuizInvite
    {3271, 8, &Quiz_OnStatus},  // MsgQuizStatus
    {3272, 8, &Quiz_OnQuestion},  // MsgQuizQuestion
    {3274, 8, &Quiz_OnRanking},  // MsgQuizRanking
    {3275, 8, &Quiz_OnPrize},  // MsgQuizPrize
    {3280, 8, &Form_OnAlchemyResult},  // MsgAlchemyRequest
    {4173, 8, &Form_ListenerHandler},  // MsgItemKeyData
    {4183, 8, &Form_ListenerHandler},  // MsgAuctionReply7
    {4185, 8, &Form_ListenerHandler},  // MsgAuctionReply9
    {4187, 8, &Form_ListenerHandler},  // MsgAuctionReply10
    {4189, 8, &Form_ListenerHandler},  // MsgAuctionReply8
    {4192, 8, &Form_ListenerHandler},  // MsgAuctionReply11
    {4194, 8, &Form_ListenerHandler},  // MsgAuctionReply12
    {3262, 9, &MsgMallQuotas},
    {3291, 9, &Win_StageTimes_OnData},  // MsgStageTimeList
    {3297, 9, &Win_EightGates_OnState},  // MsgEightGatesState
    {3299, 9, &Win_EightGates_OnResult},  // MsgEightGatesResult
    {3300, 9, &Win_EightGates_OnTimer},  // MsgEightGatesTimer
    {3316, 9, &MsgMallDrawResult},  // MsgMallDrawResult
    {3318, 9, &Win_Incarnation_OnRefineResult},  // MsgCardRefined
    {3320, 9, &Win_Incarnation_OnApplyResult},  // MsgCardApplyResult
    {3322, 9, &Win_Incarnation_OnSwapResult},  // MsgCardSwapResult
    {4028, 9, &MsgShopList},  // MsgShopList
    {4029, 9, &Win_Bag_OnItemPairUpdate},  // MsgItemPairUpdate
    {4030, 9, &MsgMoneyUpdate},  // MsgMoneyUpdate
    {4031, 9, &MsgMoneyUpdate},  // MsgMoneyUpdateB
    {4032, 9, &MsgTradeRequested},  // MsgTradeRequested
    {4033, 9, &MsgTradeStart},  // MsgTradeStart
    {4034, 9, &MsgTradeAnswer},  // MsgTradeOfferUpdate
    {4035, 9, &MsgTradePartnerOffer},  // MsgTradePartnerOffer
    {4036, 9, &MsgTradeEnd},  // MsgTradeEnd
    {4037, 9, &MsgTradeDone},  // MsgTradeDone
    {4068, 9, &Win_Bag_OnBagDataUpdate},  // MsgBagDataUpdate
    {4079, 9, &MsgItemSlotUpdate},  // MsgItemSlotUpdate
    {4080, 9, &Win_Bag_OnItemUsed},  // MsgItemUsed
    {4082, 9, &MsgMagicLearnedNotice},  // MsgMagicLearnedNotice
    {4096, 9, &Win_Bag_OnSGetItem},  // MsgSGetItem
    {4097, 9, &MsgAltKeyTable},  // MsgAltKeyTable
    {4102, 9, &MsgStallData},  // MsgStallData
    {4103, 9, &MsgStallClosed},  // MsgStallClosed
    {4104, 9, &MsgStallEntries},  // MsgStallEntries
    {4106, 9, &MsgObjectEmote},  // MsgObjectEmote
    {4123, 9, &Msg_OnCraftSlots},  // MsgLearnedRecipes
    {4124, 9, &Msg_OnCraftNotice},  // MsgCraftNotice
    {4130, 9, &Msg_OnNpcServiceResultA},  // MsgNpcServiceResultA
    {4131, 9, &Msg_OnNpcServiceResultB},  // MsgNpcServiceResultB
    {4132, 9, &Msg_OnNpcServiceResultC},  // MsgNpcServiceResultC
    {4150, 9, &MsgCloseWindows},  // MsgCloseWindows
    {4166, 9, &MsgMallStorage},  // MsgMallEntries
    {4181, 9, &Win_WawaItem_OnData},  // MsgWawaItemData
    {4203, 9, &MsgStoreDataUpdate},  // MsgStoreDataUpdate
    {4210, 9, &MsgShopCartResult},  // MsgShopCartResult
    {3281, 10, &Msg_OnBoardListCompressed},  // MsgBoardListCompressed
    {3306, 10, &Win_PlayerData_OnSummary},  // MsgPlayerInfoSlot
    {3307, 10, &Win_PlayerData_OnRecord},  // MsgPlayerInfoRecord
    {4025, 10, &Win_Skill_OnSkillLearned},  // MsgSkillLearned
    {4026, 10, &Win_Skill_OnSkillTables},  // MsgSkillDataUpdate
    {4027, 10, &Win_Skill_OnSkillTables},  // MsgSkillDataUpdateB
    {4045, 10, &Win_ChatRoom_OnLine},  // MsgSChat
    {4046, 10, &Win_Base_OnItemQuadUpdate},  // MsgItemQuadUpdate
    {4047, 10, &Win_Base_OnStatusUpdate},  // MsgCharacterStatusUpdate
    {4052, 10, &Win_ChatRoom_OnList},  // MsgChatRoomList
    {4053, 10, &Win_ChatRoom_OnState},  // MsgChatRoomState
    {4054, 10, &Win_ChatRoom_OnMembers},  // MsgChatRoomMembers
    {4055, 10, &Win_ChatRoom_OnResult},  // MsgChatRoomResult
    {4056, 10, &Win_ChatRoom_OnInvited},  // MsgChatRoomInvited
    {4057, 10, &Win_ChatRoom_OnMemberJoined},  // MsgChatRoomMemberJoined
    {4058, 10, &Win_ChatRoom_OnMemberLeft},  // MsgChatRoomMemberLeft
    {4063, 10, &Win_Base_OnCharacterRecord},  // MsgCharacterRecord
    {4081, 10, &Win_Skill_OnSkillTables},  // MsgSkillDataUpdateC
    {4092, 10, &Win_Soldier_OnFormation},  // MsgSoldierValueA
    {4093, 10, &Win_Soldier_OnAiMode},  // MsgSoldierValueB
    {4094, 10, &Win_Soldier_OnSoldierBlock},  // MsgSoldierData
    {4095, 10, &Win_Soldier_OnSoldierEntry},  // MsgSoldierEntry
    {4105, 10, &Win_Soldier_OnNotice},  // MsgSoldierNotice
    {4108, 10, &Msg_OnArmyMembers},  // MsgArmyInfo
    {4109, 10, &Msg_OnArmyListPage},  // MsgArmyMemberList
    {4110, 10, &Msg_OnArmyBoardPost},  // MsgArmyTitles
    {4111, 10, &Msg_OnArmyDisbanded},  // MsgArmyDisbanded
    {4112, 10, &Msg_OnArmyMemberJoined},  // MsgArmyMemberChanged
    {4113, 10, &Msg_OnArmyContribution},  // MsgArmyMemberAdded
    {4114, 10, &Msg_OnArmyMemberLeft},  // MsgArmyMemberRemoved
    {4115, 10, &Msg_OnArmyMemberExpelled},  // MsgArmyMemberKicked
    {4116, 10, &Msg_OnArmyOfficerSet},  // MsgArmyRankChanged
    {4117, 10, &Msg_OnArmyMemberStatus},  // MsgArmyItem
    {4118, 10, &Msg_OnArmyRecord},  // MsgArmyRecord
    {4119, 10, &Msg_OnArmyBoardPosts},  // MsgArmyRecordB
    {4120, 10, &Msg_OnArmyInvite},  // MsgArmyInvite
    {4137, 10, &Msg_OnOfficerListRefresh},  // MsgCityPurchaseList
    {4141, 10, &Msg_OnArmyList},  // MsgArmyList
    {4145, 10, &Msg_OnBoardRanking},  // MsgBoardRanking
    {4147, 10, &Msg_OnCityData},  // MsgCityGateData
    {4148, 10, &Msg_OnCityOwnerNotice},  // MsgCityNotice
    {4149, 10, &Msg_OnCityTaxNotice},  // MsgCityNoticeB
    {4151, 10, &Win_Soldier_OnNoticeB},  // MsgSoldierNoticeB
    {4154, 10, &Msg_OnBoardText},  // MsgBoardText
    {4155, 10, &Win_OrgWar_OnChoiceList},  // MsgOrgChoiceList
    {4156, 10, &Win_OrgWar_OnChoiceRefresh},  // MsgOrgChoiceRefresh
    {4161, 10, &Msg_OnBoardListB},  // MsgBoardListB
    {4162, 10, &Msg_OnBoardListC},  // MsgBoardListC
    {4164, 10, &Msg_OnArmyQuestion},  // MsgArmyNotice
    {4168, 10, &Win_OrgPvp_OnList},  // MsgOrgWarList
    {4169, 10, &Win_OrgPvp_OnInfo},  // MsgOrgWarInfo
    {4170, 10, &Win_OrgPvp_OnRecords},  // MsgOrgWarRecord
    {4171, 10, &Win_OrgPvp_OnState},  // MsgOrgWarState
    {4172, 10, &Win_OrgPvp_OnTable},  // MsgOrgWarTable
    {4204, 10, &Msg_OnArmyStatB},  // MsgArmyOnlineNotice
    {4212, 10, &Msg_OnFaithWindowToggle},  // MsgFaithWindowToggle
};
static_assert(sizeof kHandlerRows / sizeof kHandlerRows[0] == 215);

}  // namespace

const HandlerRow* Net_GetHandlerRows(std::int32_t* count) {
  if (count) *count = static_cast<std::int32_t>(sizeof kHandlerRows / sizeof kHandlerRows[0]);
  return kHandlerRows;
}

int Net_RegisterAllHandlers() {
  for (const HandlerRow& row : kHandlerRows) {
    if (Net_RegisterHandler(row.code, row.handler, 1) == 0) return 0;
    if (row.code == kV38AfterCode) Menu_RegisterV38Handlers();
  }
  return 1;
}
