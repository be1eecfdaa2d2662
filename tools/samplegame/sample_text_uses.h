#pragma once
// The text ids that more than one window draws, with every window that draws each and the one
// text the sample game fills for all of them. An id filled for one of its windows reads wrong in
// the others (a leave button captioned with a party command, a picker titled as another window):
// a test reads each of these from the built game and checks it is this text, so a later change
// made for one window has to look at the others listed here.

namespace samplegame {

struct SharedTextUse {
  int id;
  const char* drawnBy;  // every window (or message) that shows the id
  const char* text;     // UTF-8; the sample game holds it in Big5
};

inline constexpr SharedTextUse kSharedTextUses[] = {
    {20224, "party-member menu (leave the party, 3056); exchange cart's and the kind-16 NPC shop's leave button",
     "離開"},
    {20458, "status bar's recipe button tip and system menu row (menu 46); recipe picker's title", "合成配方"},
    {20078, "character select's refusal box when the game server refuses the client (4001 not 0), both families",
     "遊戲伺服器拒絕了這個版本的連線。"},
    {20079, "chat rooms: create page's name label; room list's name column", "房間名稱"},
    {20080, "chat rooms: create page's capacity label; room list's count column; organisation-war count label",
     "人數"},
    {20081, "chat rooms: create page's option check box", "公開"},
    {20394, "army window: privilege row 0 (from army level 1)", "招收團員"},
    {5005115, "shortcut window's button 6 tip; battle skills window's title (menu 104)", "戰技"},
    {5000413, "shortcut window's button 7 tip; generals window's title (menu 98)", "武將"},
    {5005418, "shortcut window's button 8 tip; incarnation cards' title (menu 109); item mall's draw tab", "化身卡"},
    {5005498, "shortcut window's button 9 tip; soul upgrade window's title (menu 110)", "靈魂升級"},
    {5005309, "shortcut window's button 4 tip (the button does nothing)", "尚未開放"},
    {5005100, "wawa panel title (menu 84); enhancement slot kind 25's tip", "外觀設定"},
    {5005106, "wawa panel title (menu 83); enhancement slot kind 14's tip", "換裝"},
    {1, "every missing text; the shortcut window's ten button captions (icons with tips of their own); a "
        "skill or formation without a name", ""},
    {29, "character creation's name-box label, both families; friend roster's name header", "名稱"},
    {20008, "character creation's points label, both families; character window's title and tip; another "
            "player's panel title; the wawa ability window's title", "屬性"},
    {20001, "system menu's option \"off\" buttons; the close buttons of menus and the portrait frame", "關閉"},
    {20506, "officer-title window's honour label; the army question's cost unit (500), as menu caption and as "
            "the asked player's question", "聲望"},
    {20126, "warehouse keeper's service title: the bank store's title (without the bag open), the mail-sending "
            "and mail-receiving forms' captions", "倉庫與郵件"},
    {20507, "chat's shout channel without shout points; officer title without the honour; organisation role "
            "without the character value", "點數不足。"},
};

}  // namespace samplegame
