/*
 * Runs character select: it shows three character slots and carries the chosen one through to the
 * game world. Button commands only set a step; the step functions then send a request or wait, and
 * each reply handler stores its block in the game state, sends the next request and moves the step
 * on. The slots and the choice live behind the CharSel functions, which the panels, models and
 * buttons all read. Up to the game-server address, failures end in step 10 and restart the window.
 * Once the login session is dropped they end in step 28, which leads back to the login window.
 */
#include "client/pregame/components/wnd_char_select.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/shell/upper_hooks.h"
#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/pregame/char_select.h"
#include "client/pregame/components/ui_factory.h"
#include "client/pregame/components/window_manager.h"
#include "client/pregame/components/wnd_secpass.h"
#include "client/pregame/login_server_list.h"
#include "client/pregame/pregame_messages.h"
#include "client/pregame/secpass_boxes.h"
#include "client/script/script_vm.h"
#include "client/shell/saved_settings.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/level_tables.h"
#include "client/tables/stage_table.h"
#include "client/tables/state_helpers.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/world/world.h"
#include "client/world/world_rules.h"
#include "client/world/world_camera.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_bank.h"

using namespace KMWnd;

namespace {

// Byte offsets into GameState where reply blocks land unchanged, so they must follow that
// structure's layout. The army records and channels adjoin: 114336 + 456 = 114792.
constexpr std::int32_t kStateOffset = 122840, kSkillsOffset = 10499, kBagOffset = 16054, kStoreOffset = 43654;
constexpr std::int32_t kMissionsOffset = 93222, kArmyBlockOffset = 98882, kArmyRecordsOffset = 114336;
constexpr std::int32_t kArmyChannelsOffset = 114792, kForceOffset = 115651, kWarOffset = 115659;
constexpr std::int32_t kOwnStageOffset = 2511;
// GameLogin multiplies this by 1000 to compare it with ticks, so a connection may stay pending for
// 30000 ticks.
constexpr std::int32_t kReplyTimeout = 30;    // seconds
constexpr std::int32_t kCheckUidTimeout = 90;  // seconds, 4002
constexpr std::int32_t kConnection = 0;

// A missing text becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string WndCharSelectTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? std::string(t) : std::string();
}

// Copies the bytes instead of casting the pointer, since many offsets here are odd (115651 for
// one) and an unaligned read through a cast is undefined. The caller must make sure that four
// bytes exist at the offset.
std::uint32_t WndCharSelectRd32(const std::uint8_t* p, std::int32_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, p + at, 4);
  return v;
}
std::uint16_t WndCharSelectRd16(const std::uint8_t* p, std::int32_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, p + at, 2);
  return v;
}
void WndCharSelectWr32(std::uint8_t* p, std::int32_t at, std::uint32_t v) { std::memcpy(p + at, &v, 4); }

std::uint8_t* StateBytes() { return reinterpret_cast<std::uint8_t*>(State_GetGameState()); }

// Copies a reply block into the game state at its offset; nothing when it would not fit.
void PutState(std::int32_t offset, const std::uint8_t* data, std::int32_t length) {
  std::uint8_t* s = StateBytes();
  // The signs are tested before the casts, as a negative number would turn into a huge unsigned
  // one. The sum is then formed in size_t, so it cannot overflow a 32-bit integer. A rejected
  // block leaves the state as it was.
  if (s == nullptr || offset < 0 || length < 0 ||
      static_cast<std::size_t>(offset) + static_cast<std::size_t>(length) > sizeof(GameState))
    return;
  std::memcpy(s + offset, data, static_cast<std::size_t>(length));
}

// The record's 15-byte name as a terminated text.
std::string RecordName(const std::uint8_t* record) {
  // The sixteenth byte stays zero, so a name that uses all 15 bytes still ends properly.
  char name[16] = {};
  std::memcpy(name, record + charrec::kName, 15);
  return name;
}

bool FlaggedForDeletion(const std::uint8_t* record) {
  return (WndCharSelectRd32(record, charrec::kFlags) & charrec::kFlaggedForDeletion) != 0;
}

// Two 64-bit numbers of at most 20 characters each and the slash need 41 characters plus the
// terminator, so 64 bytes hold any pair.
std::string Format(const char* format, long long a, long long b) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

// ---- the info panel -------------------------------------------------------------------------

CUIPanelCharInfo::CUIPanelCharInfo(CUIObject* parent, const UIParams& params) : CUIPanel(parent, params) {
  // The window's OnNotify later asks this panel, through its CControlled side, whether it is
  // active before it accepts a click.
  SetController(ControllerOf(parent));
}

// Builds every child once with placeholder values, which Fill replaces as soon as a slot is shown.
// A child that could not be created stays null, and the later methods test for that.
void CUIPanelCharInfo::OnCreate(const UIParams&) {
  SetBackground("Shape\\Menu\\charNoDataFrm.SHP", 0, 0, 0, 0, 0);
  // The texts are white on the slot frame's dark body, as character select's own panels draw them.
  const auto text = [this](const std::string& t, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    CUIText* c = AddText(t, 0, 1, 0);
    if (c != nullptr) {
      c->SetXY(x, y);
      c->SetSize(w, h);
    }
    return c;
  };
  if ((portrait_ = AddHead()) != nullptr) {
    portrait_->SetXY(11, 13);
    portrait_->SetSize(50, 60);
  }
  name_ = text("角色名稱", 62, 13, 122, 18);
  title_ = text("角色官職", 178, 13, 90, 18);
  if ((badge_ = AddShape("Shape\\Menu\\SkillBar_1.SHP")) != nullptr) {
    badge_->SetXY(67, 37);
    // Remembers the first badge picture's number; Fill counts upwards from it to pick the picture
    // for the current value.
    badgeShape_ = badge_->GetShape();
  }
  badgeValue_ = text("0", 67, 47, 40, 20);
  if ((hpBar_ = AddShape("Shape\\Menu\\HP_Bar.SHP")) != nullptr) hpBar_->SetXY(20, 92);
  hpText_ = text("1/1", 41, 92, 194, 15);
  if ((mpBar_ = AddShape("Shape\\Menu\\MP_Bar.SHP")) != nullptr) mpBar_->SetXY(20, 109);
  mpText_ = text("1/1", 41, 109, 194, 15);
  if ((levelBar_ = AddShape("Shape\\Menu\\Lvl_Bar.SHP")) != nullptr) levelBar_->SetXY(46, 137);
  if ((level_ = AddShapeNumber(0, 0.0f, 0, 0)) != nullptr) {
    level_->SetXY(20, 137);
    level_->SetSize(21, 7);
  }
  if ((expPercent_ = AddShapeNumber(0, 0.0f, 2, 0)) != nullptr) {
    expPercent_->SetXY(230, 137);
    expPercent_->SetSize(21, 7);
  }
  const std::int32_t captions[2] = {79, 72};
  const std::int32_t buttonX[2] = {43, 140};
  for (int i = 0; i < 2; ++i) {
    // Neither button has an action on this screen.
    if ((buttons_[i] = AddButton(4, WndCharSelectTextOf(captions[i]), 0)) != nullptr) buttons_[i]->SetXY(buttonX[i], 167);
  }
  labels_[0] = text(WndCharSelectTextOf(20177), 17, 206, 52, 26);
  mapName_ = text("地圖", 72, 210, 130, 18);
  labels_[1] = text(WndCharSelectTextOf(20216), 17, 237, 52, 26);
  jobName_ = text("職業", 72, 241, 130, 18);
  // Left column 61 to 63, right column 64 to 66: record offsets 1884, 1886, 1892 and 1888, 1890, 1894.
  for (int i = 0; i < 6; ++i) {
    // Fills down the left column first: i = 4 gives column 1 and row 1, so text 65 sits at (140,
    // 299) and its value at (195, 303).
    const int column = i / 3, row = i % 3;
    labels_[2 + i] = text(WndCharSelectTextOf(61 + i), column == 0 ? 17 : 140, 268 + 31 * row, 52, 26);
    stats_[i] = text("0", column == 0 ? 72 : 195, 272 + 31 * row, 55, 18);
  }
  // Must come last, as it dims the frame and children made above and switches off the two buttons.
  SetSelected(0);
}

// Sorts the states into an unselected and a selected range and acts only when the panel crosses
// from one to the other. A change within one range, such as normal to disabled, leaves the look
// alone.
void CUIPanelCharInfo::OnStateChange(std::int32_t state) {
  if (state >= ui_state::kNormal && state <= ui_state::kDisabled && selected_) {
    selected_ = 0;
    SetSelected(0);
  } else if (state >= ui_state::kSelected && state <= ui_state::kSelectedDisabled && !selected_) {
    selected_ = 1;
    SetSelected(1);
  }
}

// Shows one slot, or its absence. With no character, panel 0 stays up with the no-data frame while
// the other panels hide completely, so an empty account shows one empty frame and not three.
void CUIPanelCharInfo::Fill(std::int32_t index, const CharSelectSlot* slot) {
  CUIShape* frame = GetBackground();
  if (slot == nullptr || slot->occupied == 0) {
    if (index != 0) {
      SetVisible(0);
      return;
    }
    if (frame != nullptr) frame->SetShapeByName("Shape\\Menu\\charNoDataFrm.SHP");
    SetChildrenVisible(0);
    // Comes after the children are hidden, so the empty frame stays visible even if that call
    // covers the background too.
    if (frame != nullptr) frame->SetVisible(1);
    SetVisible(1);
    return;
  }
  if (frame != nullptr) frame->SetShapeByName("Shape\\Menu\\charSelFrm.SHP");
  SetChildrenVisible(1);
  SetVisible(1);
  const std::uint8_t* r = slot->record;
  // A view of the slot's own bytes, not a copy, so the record must keep the WorldCharacter layout.
  const WorldCharacter* character = reinterpret_cast<const WorldCharacter*>(r);
  if (portrait_ != nullptr) portrait_->ReplacePortrait(Login_GetServerId(), character);
  if (name_ != nullptr) name_->SetText(RecordName(r));
  if (title_ != nullptr) {
    // Eleven bytes go into twelve zeroed ones, which leaves room for the terminator.
    char title[12] = {};
    std::memcpy(title, slot->officerTitle, 11);
    title_->SetText(title);
  }
  // Integer division drives both displays: a value of 1250 shows the number 12 and the badge
  // picture two after the first.
  const std::int32_t soul = WndCharSelectRd16(r, charrec::kSkillBar);
  if (badgeValue_ != nullptr) badgeValue_->SetText(std::to_string(soul / 100));
  if (badge_ != nullptr && badgeShape_ >= 0) badge_->SetShape(badgeShape_ + soul / 500);
  // The field is read as unsigned, turned into a signed 32-bit number and only then widened, so a
  // negative value stays negative instead of becoming about four billion.
  const std::int64_t hp = static_cast<std::int32_t>(WndCharSelectRd32(r, charrec::kHp));
  const std::int64_t hpMax = static_cast<std::int32_t>(WndCharSelectRd32(r, charrec::kHpMax));
  const std::int64_t mp = static_cast<std::int32_t>(WndCharSelectRd32(r, charrec::kMp));
  const std::int64_t mpMax = static_cast<std::int32_t>(WndCharSelectRd32(r, charrec::kMpMax));
  if (hpText_ != nullptr) hpText_->SetText(Format("%lld/%lld", hp, hpMax));
  if (mpText_ != nullptr) mpText_->SetText(Format("%lld/%lld", mp, mpMax));
  // A maximum of 0 shows an empty bar.
  if (hpBar_ != nullptr) hpBar_->SetFill(2, static_cast<float>(CharSel_BarPercent(hp, hpMax)));
  if (mpBar_ != nullptr) mpBar_->SetFill(2, static_cast<float>(CharSel_BarPercent(mp, mpMax)));
  const std::int32_t levelValue = WndCharSelectRd16(r, charrec::kLevel);
  if (level_ != nullptr) level_->SetValue(static_cast<float>(levelValue), 0);
  // A needed experience of 0 shows 0 percent.
  const float percent = static_cast<float>(CharSel_ExpPercent100(r)) / 100.0f;
  // The helper counts in hundredths of a percent: 4567 becomes 45.67, and the number and the level
  // bar both take that same figure.
  if (expPercent_ != nullptr) expPercent_->SetValue(percent, 2);
  if (levelBar_ != nullptr) levelBar_->SetFill(2, percent);
  if (mapName_ != nullptr) {
    // A stage number without a table entry leaves the map name empty.
    const StageRecord* stage = Tbl_GetStageRecord(WndCharSelectRd16(r, charrec::kStage));
    mapName_->SetText(stage != nullptr ? WndCharSelectTextOf(stage->name) : std::string());
  }
  if (jobName_ != nullptr) {
    // The name depends on two record bytes, the job and its variant; a pair without a name shows
    // as empty text.
    const char* job = World_GetJobName(r[charrec::kJob], r[charrec::kJobVariant]);
    jobName_->SetText(job != nullptr ? job : "");
  }
  for (int i = 0; i < 6; ++i)
    if (stats_[i] != nullptr) stats_[i]->SetText(std::to_string(WndCharSelectRd16(r, charrec::kAttributes[i])));
}

// Applies the whole selected or dimmed look at once, from OnCreate for the first look and from
// OnStateChange afterwards. The value is reduced to 0 or 1 first because it is also handed on as
// the buttons' input flag.
void CUIPanelCharInfo::SetSelected(std::uint8_t selected) {
  selected_ = selected ? 1 : 0;
  for (CUIButton* b : buttons_)
    if (b != nullptr) b->SetInputEnabled(selected_);
  const std::uint8_t dim = selected_ ? 0 : 1;
  if (CUIShape* frame = GetBackground()) frame->SetDisabledLook(dim);
  if (portrait_ != nullptr) portrait_->SetDisabledLook(dim);
  for (CUIShape* s : {badge_, hpBar_, mpBar_, levelBar_})
    if (s != nullptr) s->SetDisabledLook(dim);
  for (CUIShapeNumber* n : {level_, expPercent_})
    if (n != nullptr) n->SetDisabledLook(dim);
  // Dimmed at three quarters: at half level a white text's thin strokes stay under 3:1 even on
  // the near-black frame.
  const std::int32_t brightness = selected_ ? 16 : 12;
  for (CUIText* t : {name_, title_, badgeValue_, hpText_, mpText_, mapName_, jobName_})
    if (t != nullptr) t->SetBrightness(brightness);
  for (CUIText* t : labels_)
    if (t != nullptr) t->SetBrightness(brightness);
  for (CUIText* t : stats_)
    if (t != nullptr) t->SetBrightness(brightness);
}

// ---- the window -----------------------------------------------------------------------------

CWndMenuCharSelect::CWndMenuCharSelect(CUIObject* parent, const UIParams& params) : CWndMenuBase(parent, params) {}

// Lays out three columns 282 apart, at x 20, 302 and 584. Each is 272 wide, so the last ends at
// 856 and just clears the buttons at 857. The buttons step down by 65, the sixth starting at y
// 695.
void CWndMenuCharSelect::OnCreate(const UIParams&) {
  std::int32_t width = 0, height = 0;
  Gfx_GetScreenSize(&width, &height);
  SetSize(width, height);
  const std::int32_t captions[6] = {67, 68, 69, 20463, 20650, 70};
  for (int i = 0; i < 6; ++i) {
    if ((buttons_[i] = AddButton(3, WndCharSelectTextOf(captions[i]), 0)) == nullptr) continue;
    buttons_[i]->SetSize(160, 56);
    buttons_[i]->SetXY(857, 370 + 65 * i);
  }
  for (int i = 0; i < 3; ++i) {
    if ((models_[i] = AddModel()) != nullptr) {
      models_[i]->SetSize(272, 272);
      models_[i]->SetXY(20 + 282 * i, 110);
      // Models stay hidden until RefreshSlots has given them a character.
      models_[i]->SetVisible(0);
    }
    if ((panels_[i] = AddChildOf<CUIPanelCharInfo>(kCharInfoPanelType)) != nullptr) {
      panels_[i]->SetXY(20 + 282 * i, 370);
      // Makes the panel report clicks, which OnNotify turns into a slot choice.
      panels_[i]->AddNotifyMask(1u << ui_event::kClick);
    }
  }
  // Both passcode boxes are created now, centred and dismissed at once, so that a button only has
  // to show them later.
  if ((change_ = AddChildOf<CWndSubChangeSecPass>(kChangeSecPassType)) != nullptr) {
    change_->SetXY((width - change_->GetWidth()) / 2, (height - change_->GetHeight()) / 2);
    change_->Dismiss();
  }
  if ((input_ = AddChildOf<CWndSubInputSecPass>(kInputSecPassType)) != nullptr) {
    input_->SetXY((width - input_->GetWidth()) / 2, (height - input_->GetHeight()) / 2);
    input_->Dismiss();
  }
}

bool CWndMenuCharSelect::OnNotify(const UIEvent& event, CUIObject* source) {
  // Only while the player may act: a slot chosen during the chain would change the id that
  // its later requests carry.
  if (event.code == ui_event::kClick) {
    // A click on the figure counts like one on the panel below it. The null test matters because a
    // panel or model that failed to be created is null as well and would match a null source.
    for (int i = 0; i < 3; ++i)
      if (source != nullptr && (source == panels_[i] || source == models_[i]) &&
          static_cast<const CControlled*>(panels_[i])->IsActive() != 0)
        SelectSlot(i);
  }
  return false;
}

// Wires the buttons and builds the step table that drives the window. Its numbers are labels and
// not strictly the running order: step 14 leads to 34, for example.
void CWndMenuCharSelect::OnFirstOpen() {
  World_ResetBeforeEnter();
  if (buttons_[kEnter] != nullptr) buttons_[kEnter]->SetClickCommand(this, &CWndMenuCharSelect::EnterGame);
  if (buttons_[kCreate] != nullptr) buttons_[kCreate]->SetClickCommand(this, &CWndMenuCharSelect::CreateCharacter);
  if (buttons_[kFifth] != nullptr) buttons_[kFifth]->SetClickCommand(this, &CWndMenuCharSelect::ChangeSecPass);
  if (buttons_[kBack] != nullptr) buttons_[kBack]->SetClickCommand(this, &CWndMenuCharSelect::BackToLogin);
  // Step 1 is the idle step, to which a cancelled passcode box returns. Buttons and panels are
  // tied to it, which is what keeps a slot click from getting through while requests are running.
  for (CUIButton* b : buttons_)
    if (b != nullptr) b->AddStep(1);
  for (CUIPanelCharInfo* p : panels_)
    if (p != nullptr) p->AddStep(1);
  // Has to exceed the highest step used, which is 34. Steps 10 and 28 get no entry: the window
  // rests there while a message box is open, until RestartOnOk or QuitOnOk moves it on.
  SetStepCount(40);
  using W = CWndMenuCharSelect;
  constexpr StepReplyFn kNone = nullptr;
  // An entry gives the step, its function, the awaited reply code with its handler, and three
  // steps to go to when it goes wrong. That is 9 for most steps, and 26 for the waits on the game
  // server.
  SetStepEntry(9, &W::Failed, 0, kNone, 9, 9, 9);
  SetStepEntry(12, &W::WaitSecPassEnter, 0, kNone, 9, 9, 9);
  SetStepEntry(13, &W::WaitSecPassCreate, 0, kNone, 9, 9, 9);
  SetStepEntry(14, &W::FadeToCreate, 0, kNone, 9, 9, 9);
  SetStepEntry(34, &W::OpenCreate, 0, kNone, 9, 9, 9);
  SetStepEntry(15, &W::RequestRecord, 0, kNone, 9, 9, 9);
  // Steps 16 to 23 fetch the character's data one block at a time. Each handler sends the request
  // whose reply the next step awaits, so a new block needs both a table entry and a changed
  // handler before it.
  SetStepEntry(16, &CWndMenuBase::WaitReply, 2033, &W::OnRecord, 9, 9, 9);
  SetStepEntry(17, &CWndMenuBase::WaitReply, 2242, &W::OnStateBlock, 9, 9, 9);
  SetStepEntry(18, &CWndMenuBase::WaitReply, 2029, &W::OnSkills, 9, 9, 9);
  SetStepEntry(19, &CWndMenuBase::WaitReply, 2030, &W::OnBag, 9, 9, 9);
  SetStepEntry(20, &CWndMenuBase::WaitReply, 2031, &W::OnStore, 9, 9, 9);
  SetStepEntry(21, &CWndMenuBase::WaitReply, 2034, &W::OnMissions, 9, 9, 9);
  SetStepEntry(22, &CWndMenuBase::WaitReply, 2118, &W::OnArmy, 9, 9, 9);
  SetStepEntry(23, &CWndMenuBase::WaitReply, 2043, &W::OnAddress, 9, 9, 9);
  SetStepEntry(24, &W::GameLogin, 0, kNone, 9, 9, 9);
  // The game server's replies: the login session is gone, so a time-out or a lost session
  // ends as the other game-server failures do (back to the login window).
  SetStepEntry(25, &CWndMenuBase::WaitReply, 4001, &W::OnGameLogin, 26, 26, 26);
  SetStepEntry(26, &W::GameFailed, 0, kNone, 9, 9, 9);
  // Has no handler, because WaitCheckUid polls and decodes the reply itself.
  SetStepEntry(27, &W::WaitCheckUid, 4002, kNone, 26, 26, 26);
  SetStepEntry(29, &W::GameRefused, 0, kNone, 9, 9, 9);
  SetStepEntry(30, &W::EnterMap, 0, kNone, 9, 9, 9);
  SetStepEntry(31, &W::CloseAfterFade, 0, kNone, 9, 9, 9);
  SetStepEntry(32, &W::BackAfterFade, 0, kNone, 9, 9, 9);
}

void CWndMenuCharSelect::OnOpen() {
  ShowBackdrop("Spl\\BG_char.jpg", 1, 1, 394);
  for (int i = 0; i < kCharSelectSlots; ++i) {
    CharSelectSlot* slot = CharSel_GetSlot(i);
    // The title lookup answers for the character in the game state, so each slot's record is
    // loaded there before the title is read. Afterwards the state holds the last slot's record,
    // until OnRecord puts the chosen character there.
    State_SetOwnCharacter(slot->record, sizeof slot->record);
    std::memset(slot->officerTitle, 0, sizeof slot->officerTitle);
    if (const char* title = State_GetOwnOfficerTitle()) std::strncpy(slot->officerTitle, title, sizeof slot->officerTitle - 1);
    slot->record[charrec::kSelectByte] = 1;
    // The flag is only raised here; a record with id 0 leaves it as it stands.
    if (WndCharSelectRd32(slot->record, charrec::kId) != 0) slot->occupied = 1;
  }
  RefreshSlots();
  RefreshButtons();
  MsgClose(-1);
  // A negative stored choice falls back to the first slot. The selection comes after the panels
  // are filled.
  std::int32_t selected = World_GetSelectedCharSlot();
  if (selected < 0) selected = 0;
  SelectSlot(selected);
}

void CWndMenuCharSelect::OnClosed() { WndMgr_Close(window_id::kCharSelect); }

// A serial of -1 stands for no request under way; the failure steps set the same value.
void CWndMenuCharSelect::OnRestart() { serial_ = -1; }

// The buttons follow the choice: an empty slot's create must not stay on (nor an occupied
// slot's enter) once another slot is chosen, or create would overwrite a character.
void CWndMenuCharSelect::SelectSlot(std::int32_t slot) {
  // The choice is stored first because RefreshButtons reads it back. The panels' dimming follows
  // from their state change, through OnStateChange.
  CharSel_SetSelectedSlot(slot);
  for (int i = 0; i < 3; ++i)
    if (panels_[i] != nullptr) panels_[i]->SetState(i == slot ? ui_state::kSelected : ui_state::kNormal, 1);
  RefreshButtons();
}

// Brings the models and panels in line with the slot data. The model of an empty slot is only
// hidden, and it is not given a new character.
void CWndMenuCharSelect::RefreshSlots() {
  for (int i = 0; i < kCharSelectSlots; ++i) {
    CharSelectSlot* slot = CharSel_GetSlot(i);
    if (models_[i] != nullptr) {
      if (slot->occupied) models_[i]->SetCharacter(reinterpret_cast<WorldCharacter*>(slot->record),
                                                   FlaggedForDeletion(slot->record) ? 0 : 1);
      models_[i]->SetVisible(slot->occupied == 1 ? 1 : 0);
    }
    if (panels_[i] != nullptr) panels_[i]->Fill(i, slot);
  }
}

// Sets the four buttons that depend on the chosen slot. A character flagged for deletion allows
// only the fourth, another character allows enter and the third, and an empty slot allows only
// create. Without a valid slot all four are off.
void CWndMenuCharSelect::RefreshButtons() {
  const std::int32_t s = CharSel_GetSelectedSlot();
  const CharSelectSlot* slot = CharSel_GetSlot(s);
  const auto set = [this](int i, bool on) {
    if (buttons_[i] != nullptr) buttons_[i]->SetInputEnabled(on ? 1 : 0);
  };
  if (slot != nullptr && slot->occupied) {
    const bool flagged = FlaggedForDeletion(slot->record);
    set(kEnter, !flagged);
    set(kThird, !flagged);
    set(kFourth, flagged);
    set(kCreate, false);
  } else {
    set(kEnter, false);
    set(kThird, false);
    set(kFourth, false);
    set(kCreate, slot != nullptr);
  }
}

// ---- button actions ----

void CWndMenuCharSelect::EnterGame(CUIComponentBase*) {
  // With a passcode state other than 0 the box is shown and step 12 watches for its answer;
  // otherwise the data requests start at step 15.
  if (CharSel_GetSecPassState() != 0 && input_ != nullptr) {
    SetStep(12);
    input_->Show();
  } else {
    SetStep(15);
  }
}

void CWndMenuCharSelect::CreateCharacter(CUIComponentBase*) {
  // Takes the same route as EnterGame, but through step 13 to the fade in step 14.
  if (CharSel_GetSecPassState() != 0 && input_ != nullptr) {
    SetStep(13);
    input_->Show();
  } else {
    SetStep(14);
  }
}

void CWndMenuCharSelect::ChangeSecPass(CUIComponentBase*) {
  if (change_ != nullptr) change_->Show();
}

void CWndMenuCharSelect::BackToLogin(CUIComponentBase*) {
  // Sends directly and not through Request, since no reply is awaited: the window goes straight to
  // step 32, which waits for the fade started here.
  serial_ = static_cast<std::int32_t>(Net_NextSerial());
  Win_View_StartFadeOut(2);
  const auto m = pregame::EncodeCharacterIdRequest(0);
  Net_SendMessage(kConnection, static_cast<std::uint32_t>(serial_), 2006, &m, sizeof m, 0);
  SetStep(32);
}

void CWndMenuCharSelect::RestartOnOk() {
  // The step test makes a late or repeated answer harmless once the window has moved on.
  if (GetStep() == 10) Restart();
}

void CWndMenuCharSelect::QuitOnOk() {
  if (GetStep() != 28) return;
  Win_View_StartFadeOut(2);
  SetStep(32);
  // Needed where the game server has answered or timed out and its connection is still open, as
  // after a refused login.
  Net_Disconnect();
}

// ---- requests ----

void CWndMenuCharSelect::Request(std::int32_t code, std::int32_t replyCode, const void* payload, std::int32_t length) {
  // One new serial goes into both calls so that the reply can be matched to this request. The
  // reply is registered before sending, so even a quick answer finds its entry.
  serial_ = static_cast<std::int32_t>(Net_NextSerial());
  Net_ExpectReply(kConnection, replyCode, static_cast<std::uint32_t>(serial_), 1);
  Net_SendMessage(kConnection, static_cast<std::uint32_t>(serial_), code, payload, length, 0);
}

// Builds the request from the slot's own characterId and not from the id inside the record;
// without a slot it sends 0.
void CWndMenuCharSelect::RequestById(std::int32_t code, std::int32_t replyCode) {
  const CharSelectSlot* slot = CharSel_GetSlot(CharSel_GetSelectedSlot());
  const auto m = pregame::EncodeCharacterIdRequest(slot != nullptr ? slot->characterId : 0);
  Request(code, replyCode, &m, sizeof m);
}

// Uses the typed passcode once. The buffer is wiped as soon as the message is built, so a repeated
// call would encode an empty one. The message is wiped only after Request has read it.
void CWndMenuCharSelect::SendGameServerRequest() {
  char* secret = CharSel_GetSecPassBuffer();
  auto m = pregame::EncodeGameServerRequest(App_GetSelectedCharId(), secret);
  pregame::WipeSecret(secret, 21);
  Request(2042, 2043, &m, sizeof m);
  pregame::WipeSecret(&m, sizeof m);
}

// ---- steps ----

void CWndMenuCharSelect::Failed(std::int32_t) {
  // Forgetting the serial and moving to step 10 makes the window wait for the answer to the box,
  // which then restarts it.
  serial_ = -1;
  MsgOk(23, &CWndMenuCharSelect::RestartOnOk);
  SetStep(10);
}

void CWndMenuCharSelect::WaitSecPassEnter(std::int32_t) {
  // The answer stays with the window after it has closed itself.
  const std::int32_t result = input_ != nullptr ? input_->GetResultCode() : kResultCancel;
  // An accepted passcode goes on, and no answer from an open box keeps waiting. Anything else,
  // including a box closed without an answer, returns to idle. A missing box counts as a cancel,
  // and that ends the test before the null pointer would be used.
  if (result == kResultOk) SetStep(15);
  else if (result != kResultNone || input_->GetLifeState() == life_state::kClosed) SetStep(1);
}

void CWndMenuCharSelect::WaitSecPassCreate(std::int32_t) {
  const std::int32_t result = input_ != nullptr ? input_->GetResultCode() : kResultCancel;
  if (result == kResultOk) SetStep(14);
  else if (result != kResultNone || input_->GetLifeState() == life_state::kClosed) SetStep(1);
}

void CWndMenuCharSelect::FadeToCreate(std::int32_t) {
  // The fade starts before the step changes, because OpenCreate takes a fade state of 0 to mean
  // that the screen is already dark.
  Win_View_StartFadeOut(2);
  SetStep(34);
}

void CWndMenuCharSelect::OpenCreate(std::int32_t) {
  // The step stays at 34 and comes back here until the fade has ended.
  if (Gfx_GetFadeState() != 0) return;
  // The slot keeps its id apart from the record; it is copied into the record before the creation
  // window opens.
  if (CharSelectSlot* slot = CharSel_GetSlot(CharSel_GetSelectedSlot())) WndCharSelectWr32(slot->record, charrec::kId, slot->characterId);
  Win_View_StartFadeIn(2);
  WndMgr_Show(window_id::kCharCreate, 1);
  Close(kResultNone, nullptr, 0);
}

void CWndMenuCharSelect::RequestRecord(std::int32_t) {
  // Checked before the first request of the chain, so a lost connection is reported at once and
  // not after a time-out.
  if (Net_IsConnected() == 0) {
    MsgOk(24, &CWndMenuCharSelect::RestartOnOk);
    SetStep(10);
    return;
  }
  RequestById(2028, 2033);
  SetStep(16);
}

void CWndMenuCharSelect::OnRecord(const std::uint8_t* data, std::int32_t length) {
  // A reply of another length is dropped without changing the step, so nothing is stored and the
  // window goes on waiting. The handlers for the other data blocks do the same.
  if (length != pregame::kCharacterRecordBytes) return;
  State_SetOwnCharacter(data, static_cast<std::size_t>(length));
  RequestById(2241, 2242);
  if (char* name = g_UpperHooks.assistCharacterName()) {
    const std::string chosen = RecordName(data);
    // The hook's buffer must hold at least 64 bytes. Clearing it first also supplies the
    // terminator, as the name has at most 15 characters.
    std::memset(name, 0, 64);
    std::memcpy(name, chosen.c_str(), chosen.size());
    g_UpperHooks.assistLoadProfile(name);
  }
  g_UpperHooks.assistSetWindowTitle();
  SetStep(17);
}

void CWndMenuCharSelect::OnStateBlock(const std::uint8_t* data, std::int32_t length) {
  if (length != pregame::kStateDataBytes) return;
  PutState(kStateOffset, data, length);
  // Request and reply codes do not run in step: 2022 is answered by 2029, 2023 by 2030, 2024 by
  // 2031 and 2026 by 2034.
  RequestById(2022, 2029);
  SetStep(18);
}

void CWndMenuCharSelect::OnSkills(const std::uint8_t* data, std::int32_t length) {
  if (length != pregame::kSkillDataBytes) return;
  PutState(kSkillsOffset, data, length);
  RequestById(2023, 2030);
  SetStep(19);
}

void CWndMenuCharSelect::OnBag(const std::uint8_t* data, std::int32_t length) {
  if (length != pregame::kBagDataBytes) return;
  PutState(kBagOffset, data, length);
  RequestById(2024, 2031);
  SetStep(20);
}

void CWndMenuCharSelect::OnStore(const std::uint8_t* data, std::int32_t length) {
  if (length != pregame::kStoreDataBytes) return;
  PutState(kStoreOffset, data, length);
  RequestById(2026, 2034);
  SetStep(21);
}

void CWndMenuCharSelect::OnMissions(const std::uint8_t* data, std::int32_t length) {
  if (length != pregame::kMissionDataBytes) return;
  PutState(kMissionsOffset, data, length);
  const std::uint8_t* record = App_GetSelectedCharacter();
  // Only a character whose army value is not 0 asks for the army block. For the others step 22 is
  // skipped and the game-server address is requested straight away.
  if (record != nullptr && WndCharSelectRd32(record, charrec::kArmyValue) != 0) {
    RequestById(2117, 2118);
    SetStep(22);
  } else {
    SendGameServerRequest();
    SetStep(23);
  }
}

void CWndMenuCharSelect::OnArmy(const std::uint8_t* data, std::int32_t length) {
  if (length != pregame::kExtraDataBytes) return;
  // One reply holds three blocks, at bytes 0, 1654 and 2110, which go to separate places in the
  // state. The copies read 2460 bytes in all, so the length test has to stand before them.
  PutState(kArmyBlockOffset, data, 1654);
  PutState(kArmyRecordsOffset, data + 1654, 456);
  PutState(kArmyChannelsOffset, data + 1654 + 456, 350);
  // Sets the lowest bit of the player's own entry and keeps the others, so 6 becomes 7. It follows
  // the copies so that they cannot overwrite it.
  if (std::uint8_t* member = World_FindArmyMember(World_GetPlayerCharId())) WndCharSelectWr32(member, 26, WndCharSelectRd32(member, 26) | 1u);
  SendGameServerRequest();
  SetStep(23);
}

void CWndMenuCharSelect::OnAddress(const std::uint8_t* data, std::int32_t length) {
  pregame::GameServerAddress address;
  if (!pregame::DecodeGameServerAddress(data, length, &address)) return;
  // Kept in the window because the decoded address is gone by the time OnGameLogin needs this
  // value for request 3002.
  gameServerValue_ = address.gameServerValue;
  Script_CallFunction(0, "scBB_SetType", {static_cast<std::int32_t>(address.serverType), 0, 0, 0});
  // The login session ends before the new connection is made, since both use the same default
  // connection. From here on a failure cannot go back to character select.
  Net_Disconnect();
  // The port is checked before it is narrowed to int: 0 or 70000 is refused without trying to
  // connect.
  if (address.port == 0 || address.port > 65535 || Net_Connect(address.host, static_cast<int>(address.port)) == 0) {
    // The login session is already gone: the answer leads back to the login window.
    serial_ = -1;
    MsgOk(20073, &CWndMenuCharSelect::QuitOnOk);
    SetStep(28);
    return;
  }
  // The connection completes on a later frame: step 24 waits for it.
  connectStart_ = Plat_GetTicks();
  // Step 24 measures its time limit from the start time stored just before.
  SetStep(24);
}

void CWndMenuCharSelect::GameLogin(std::int32_t) {
  if (Net_IsConnected() != 1) {
    const Connection* c = Net_GetDefaultConnection();
    // Without a socket or its event record nothing is pending, so a connection that has already
    // failed is reported at once instead of after 30 seconds.
    const bool pending = c != nullptr && c->socket >= 0 && c->networkEvent != nullptr && c->networkEvent->connectPending;
    if (pending && static_cast<std::int32_t>(Plat_GetTicks() - connectStart_) < kReplyTimeout * 1000) return;
    // No game server: the login session is gone too, so the answer leads back to the login window.
    Net_Disconnect();
    serial_ = -1;
    MsgOk(24, &CWndMenuCharSelect::QuitOnOk);
    SetStep(28);
    return;
  }
  // This message carries no character data; the id follows in request 3002, once the server has
  // accepted the login.
  const auto m = pregame::EncodeGameLogin();
  Request(3001, 4001, &m, sizeof m);
  SetStep(25);
}

void CWndMenuCharSelect::OnGameLogin(const std::uint8_t* data, std::int32_t length) {
  std::uint32_t result = 0;
  if (!pregame::DecodeGameLoginResult(data, length, &result)) return;
  // Here 0 means success. Reply 4002 uses the opposite sense, where 0 is the refusal.
  if (result != 0) {
    serial_ = -1;
    MsgOk(20078, &CWndMenuCharSelect::QuitOnOk);
    SetStep(28);
    return;
  }
  const auto m = pregame::EncodeCheckUid(App_GetSelectedCharId(), gameServerValue_);
  Request(3002, 4002, &m, sizeof m);
  SetStep(27);
}

// Reached when a wait on the game server times out or loses its connection. GameRefused handles a
// clear refusal and differs only in the text shown.
void CWndMenuCharSelect::GameFailed(std::int32_t) {
  MsgOk(23, &CWndMenuCharSelect::QuitOnOk);
  serial_ = -1;
  SetStep(28);
}

void CWndMenuCharSelect::GameRefused(std::int32_t) {
  MsgOk(24, &CWndMenuCharSelect::QuitOnOk);
  serial_ = -1;
  SetStep(28);
}

void CWndMenuCharSelect::WaitCheckUid(std::int32_t) {
  // As WaitReply, with the longer time-out of the game-server login.
  if (Net_IsConnected() == 0) {
    SetStep(26);
    return;
  }
  const std::uint8_t* data = nullptr;
  int length = 0;
  // A result of -1 is a failure and 1 means that a reply is there; any other value means that
  // nothing has come yet, and the step runs again.
  const int polled = Net_PollReply(kConnection, 4002, &data, &length, kCheckUidTimeout);
  if (polled == -1) {
    SetStep(26);
    return;
  }
  if (polled != 1) return;
  pregame::CheckUidResult result;
  // A reply that cannot be decoded leaves the step at 27, and the state is not touched.
  if (!pregame::DecodeCheckUidResult(data, length, &result)) return;
  if (result.result == 0) {
    SetStep(29);
    return;
  }
  State_SetGameTime(static_cast<std::int32_t>(result.serverTime), 1);
  // Two separate 32-bit values are written, at 115651 and 115659; the four bytes between them keep
  // their contents.
  WndCharSelectWr32(StateBytes(), kForceOffset, result.state115651);
  WndCharSelectWr32(StateBytes(), kWarOffset, result.state115659);
  SetStep(30);
}

void CWndMenuCharSelect::EnterMap(std::int32_t) {
  // The target map comes from the own character's stage in the game state, so this step relies on
  // the record having been loaded earlier.
  const std::int32_t map = WndCharSelectRd16(StateBytes(), kOwnStageOffset);
  World_RequestScene(map, map);
  App_SetAnnouncement(Cfg_GetAnnouncementSlot());
  SetStep(31);
}

void CWndMenuCharSelect::CloseAfterFade(std::int32_t) {
  // Closes the window only when no fade is running, and until then the step repeats.
  if (Gfx_GetFadeState() != 0) return;
  Close(kResultNone, nullptr, 0);
}

void CWndMenuCharSelect::BackAfterFade(std::int32_t) {
  // Serves both BackToLogin and QuitOnOk, which start the fade-out before they set step 32. The
  // login window is shown before the screen fades in, so the player never sees an empty one.
  if (Gfx_GetFadeState() != 0) return;
  WndMgr_Show(window_id::kLogin, 1);
  Win_View_StartFadeIn(2);
  Close(kResultNone, nullptr, 0);
}
