#pragma once
// Windows still being mended: their visibility findings are recorded in the goldens but do not
// fail a run (see finding_rules.h). One row per window, named as its findings name it.
//
// `sh tools/ui_probe/list_unclean.sh --write BUILD JOBS` rewrites the rows from what every
// scenario finds; a row with a "// kept: reason" comment survives the rewrite.

#include <string_view>

namespace uiprobe {

inline constexpr std::string_view kWindowsBeingMended[] = {
    // BEGIN ROWS
    "menu 2 ProbeDrawnWindow",  // kept: the probe's own window of faults, drawn faulty for the check's tests
    "menu 0",
    "menu 1 MallWindow",
    "menu 10 Board",
    "menu 100 EightGatesRing",
    "menu 101 EightGatesDetail",
    "menu 102 PlayerBoardWindow",
    "menu 103 PlayerDataWindow",
    "menu 109 CollectionPage",
    "menu 109 RefinePage",
    "menu 109 SwapPage",
    "menu 11 TradeSelfWindow",
    "menu 110 SoulUpgradeWindow",
    "menu 12 TradeBagWindow",
    "menu 13 RoomWindow",
    "menu 14 GambleFruit",
    "menu 15 GM_GambleDie",
    "menu 18 NpcShopWindow",
    "menu 2 StatusWindow",
    "menu 20 EquipItemWindow",
    "menu 21 hFormMenuItemKeyEx",
    "menu 22 hForm_Auction",
    "menu 3 BagWindow",
    "menu 31 hFormHermeticSoldier",
    "menu 4 SkillWindow",
    "menu 41 StallSetupWindow",
    "menu 42 StallViewWindow",
    "menu 43 StallVisitWindow",
    "menu 44 SynthesisWindow",
    "menu 45 SynthesisPicker",
    "menu 46 SynthesisPicker",
    "menu 48 CityInfoWindow",
    "menu 51 FlagWindow",
    "menu 52 SongWindow",
    "menu 56 OptionBoard",
    "menu 63 OrgBar",
    "menu 7 ArmyMain",
    "menu 72 BankWindow",
    "menu 8 FriendRoster",
    "menu 85 hForm_Helpex",
    "menu 9 MissionWindow",
    "menu 90 hForm_Baitai",
    "menu 93 hForm_Alchemy",
    "menu 96 StageTimesWindow",
    "menu 98 GeneralsWindow",
    "tooltip",
    "window CLASSID_GAMEASSISTANTPAGE1",
    "window ChannelPage",
    "window InfoPage",
    "window MissionPane",
    "window RoomPageWindow",
    "window agreement",
    "window character select",
    "window hFormMenuCombo",
    "window line pop-up",
    "window login",
    // END ROWS
};

}  // namespace uiprobe
