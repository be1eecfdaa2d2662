// The interaction menu (see interaction_menu.h).

#include "client/menu/kit/interaction_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/message.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/table_read.h"
#include "client/world/character_creation.h"
#include "client/world/character_table.h"
#include "client/world/game_state_access.h"
#include "client/world/orders.h"
#include "client/world/status_bar.h"
#include "client/world/world_rules.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_command.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

// Builds one shared pop-up window for several callers and sends the network message or local
// action behind each option. An opener stores the target's name in g_target, opens the window
// through the menu registry, adds options and separators, then runs Layout and places the window.
// A click reaches OnOption, which closes the window and only then runs the option's callback with
// its one number. Because that number is all a callback receives, names come from g_target or
// g_partners, so the target must be set before the click.
std::int32_t Win_ChatRoom_OwnsJoinedRoom();
void Win_ChatRoom_SendInvite(std::int32_t targetId, const char* name);

namespace {

// Both skin tables follow the order of Frame: four corners, then top, right, bottom and left. The
// digits in the names are laid out like a numeric keypad, so 7 is the top left corner and 6 the
// right edge.
constexpr const char* kSkin0[8] = {"Interaction7.SHP", "Interaction9.SHP", "Interaction1.SHP", "Interaction3.SHP",
                                   "Interaction8.SHP", "Interaction6.SHP", "Interaction2.SHP", "Interaction4.SHP"};
constexpr const char* kSkin1[8] = {"Interaction1_007.SHP", "Interaction1_009.SHP", "Interaction1_001.SHP",
                                   "Interaction1_003.SHP", "Interaction1_008.SHP", "Interaction1_006.SHP",
                                   "Interaction1_002.SHP", "Interaction1_004.SHP"};
enum Frame { kTopLeft, kTopRight, kBottomLeft, kBottomRight, kTop, kRight, kBottom, kLeft };
// Marks a queued shape that brings its own clip rectangle. The edges of the frame use it, while
// the corners pass 0 and an all-zero rectangle.
constexpr std::uint32_t kOwnClip = 0x01000000u;

// Carries the name from the opener to callbacks such as Whisper and Block, which are handed
// nothing but an id. That id may be 0, and then the name alone identifies the player.
struct Target {
  char name[64] = {};
  std::int32_t a = 0, b = 0, c = 0;
};
// Process-wide: the interaction target and the recent partners.
Target g_target;
ChatPartnerList g_partners{};

GameState* Gs() { return State_GetGameState(); }
std::uint32_t OwnId() { return Gs() ? static_cast<std::uint32_t>(Gs()->own.head.id) : 0u; }
// Reads at most 15 bytes, because a name that fills its field has no terminator.
std::string Name15(const char* field) { return std::string(field, strnlen(field, 15)); }

// Copies the id from the first four bytes of the first party entry. The result is 0 when there is
// no game state or partySwitch is off, and callers take 0 to mean that there is no party.
std::int32_t PartyLeaderId() {
  const GameState* gs = Gs();
  if (gs == nullptr || gs->partySwitch == 0) return 0;
  std::int32_t id = 0;
  std::memcpy(&id, gs->party[0], 4);
  return id;
}

void Send(std::int32_t code, const void* payload, std::int32_t length) { Net_SendMessage(0, 0, code, payload, length, 0); }

#pragma pack(push, 1)
// The message structs go out byte for byte, so they are packed and the asserts below pin their
// sizes. Here three 4-byte fields and a 15-byte name make 27, where normal alignment would pad to
// 28.
struct MsgFriendCommand {
  std::uint32_t list, operation, targetId;
  char name[15];
};
// Packing puts targetId at offset 19, directly after the 4-byte id and the 15-byte name.
struct MsgInteractionOptionA {
  std::uint32_t ownId;
  char ownName[15];
  std::uint32_t targetId;
};
struct MsgInteractionOptionB {
  std::uint8_t kind;
  std::uint8_t zero1[4];
  std::uint32_t targetId;
  std::uint8_t zero2[8];
};
struct MsgInteractionAsk {
  std::uint16_t kind, answer;
  std::uint32_t id;
};
struct MsgPartyInvite {
  std::uint32_t ownId, targetId;
  std::uint8_t flag;
};
struct MsgPair {
  std::uint32_t first, second;
};
#pragma pack(pop)
static_assert(sizeof(MsgFriendCommand) == 27 && sizeof(MsgInteractionOptionA) == 23);
static_assert(sizeof(MsgInteractionOptionB) == 17 && sizeof(MsgInteractionAsk) == 8);
static_assert(sizeof(MsgPartyInvite) == 9 && sizeof(MsgPair) == 8);

// Needs the target's object in the world and sends the id from its character info, not the number
// passed in. If either lookup fails, nothing is sent.
void SendPartyInvite(std::int32_t target, std::uint8_t flag) {
  SceneObject* o = World_FindCharacterObject(target);
  const WorldCharacter* info = o ? World_GetCharacterInfo(o) : nullptr;
  if (info == nullptr) return;
  const MsgPartyInvite m{OwnId(), static_cast<std::uint32_t>(info->id), flag};
  Send(3057, &m, sizeof m);
}
void InviteWithFlag(std::int32_t target) { SendPartyInvite(target, 1); }
void InviteWithoutFlag(std::int32_t target) { SendPartyInvite(target, 0); }
void SendInteractionRequest(std::int32_t target) {
  // The message has a fixed length of 20 bytes: the target id in the first four and zeros in the
  // rest.
  std::uint8_t m[20] = {};
  const std::uint32_t id = static_cast<std::uint32_t>(target);
  std::memcpy(m, &id, 4);
  Send(3030, m, sizeof m);
}
void FollowTarget(std::int32_t target) { World_SetFollowTarget(target); }
// Serves two lists with one message: AddFriend passes list 1 and Block list 0, both with operation
// 1. The struct starts zeroed, so no stray stack bytes are sent along with a short name.
void SendFriend(std::uint32_t list, std::int32_t target, const char* name) {
  MsgFriendCommand m{};
  m.list = list;
  m.operation = 1;
  m.targetId = static_cast<std::uint32_t>(target);
  Tbl_CopyText(m.name, name ? name : "");
  Send(3070, &m, sizeof m);
}
void AddFriend(std::int32_t target) { SendFriend(1, target, ""); }
// Refuses to block the player, first by id and then by name, since a chat sender may come with id
// 0. An empty target name is not compared, so a target known only by id still goes through.
void Block(std::int32_t target) {
  const GameState* gs = Gs();
  if (static_cast<std::uint32_t>(target) == OwnId() && target != 0) return;
  if (gs != nullptr && std::strncmp(g_target.name, gs->own.head.name, 15) == 0 && g_target.name[0] != '\0') return;
  SendFriend(0, target, g_target.name);
}
void SendOptionA(std::int32_t target) {
  MsgInteractionOptionA m{};
  m.ownId = OwnId();
  if (Gs()) Tbl_CopyText(m.ownName, Name15(Gs()->own.head.name));
  m.targetId = static_cast<std::uint32_t>(target);
  Send(3134, &m, sizeof m);
}
void SendOptionB(std::int32_t target) {
  MsgInteractionOptionB m{};
  m.kind = 21;
  m.targetId = static_cast<std::uint32_t>(target);
  Send(3215, &m, sizeof m);
}
void Ask(std::int32_t target) {
  const MsgInteractionAsk m{0, 0, static_cast<std::uint32_t>(target)};
  Send(3258, &m, sizeof m);
}
void Whisper(std::int32_t target) { Menu_StartWhisper(target, g_target.name); }
// Prefers the name from the character info and falls back to the stored target name when the
// character is not in the world. With neither name no invitation is sent.
void InviteToRoom(std::int32_t target) {
  if (static_cast<std::uint32_t>(target) == OwnId()) return;
  SceneObject* o = World_FindCharacterObject(target);
  const WorldCharacter* info = o ? World_GetCharacterInfo(o) : nullptr;
  const std::string name = info ? Name15(info->name) : std::string(g_target.name);
  if (name.empty()) return;
  Win_ChatRoom_SendInvite(target, name.c_str());
}
void SendPair(std::int32_t code, std::uint32_t first, std::uint32_t second) {
  const MsgPair m{first, second};
  Send(code, &m, sizeof m);
}
// The leader is read when the option is clicked, not when the menu is built, so the message
// carries the leader of that moment.
std::uint32_t Leader() { return static_cast<std::uint32_t>(PartyLeaderId()); }
void PartyD(std::int32_t t) { SendPair(3257, Leader(), static_cast<std::uint32_t>(t)); }
// The order of the two ids belongs to the message code: 3056 and 3139 take the target first, 3257
// and 3058 the leader first. Swapping them would exchange the two players.
void PartyA(std::int32_t t) { SendPair(3056, static_cast<std::uint32_t>(t), Leader()); }
void PartyB(std::int32_t t) { SendPair(3058, Leader(), static_cast<std::uint32_t>(t)); }
void PartyC(std::int32_t t) { SendPair(3139, static_cast<std::uint32_t>(t), Leader()); }
void Notice0(std::int32_t) { Hud_SetNoticeMode(0); }
void Notice1(std::int32_t) { Hud_SetNoticeMode(1); }
void Notice2(std::int32_t) { Hud_SetNoticeMode(2); }
// The value is an index into g_partners, checked against both the count and the array size. The
// name is copied out before it is stored as the target, and the whisper then uses the copy.
void WhisperPartner(std::int32_t index) {
  if (index < 0 || index >= g_partners.count || index >= 20) return;
  const ChatPartnerEntry& e = g_partners.entries[index];
  const std::string name = Name15(e.name);
  Menu_SetInteractionTarget(name.c_str(), 0, 0, 0);
  Menu_StartWhisper(static_cast<std::int32_t>(e.id), name.c_str());
}

bool IsArmyLeader() { return World_IsArmyLeader() != 0; }
// True for the army leader, vice leader or officer. The test for own != 0 keeps a player without
// an id from matching a post whose id is also 0.
bool IsArmyPrivileged() {
  const std::int32_t own = static_cast<std::int32_t>(OwnId());
  return own != 0 && (own == World_GetArmyLeaderId() || own == World_GetArmyViceLeaderId() ||
                      own == World_GetArmyOfficerId());
}

// Builds the caption on the first call and returns the same static buffer from then on, so the
// text tables have to be loaded before the first use. A missing text becomes an empty string.
const char* QuestionCaption() {
  static char caption[128];
  if (caption[0] == '\0') {
    const char* a = Text_GetName(21088);
    const char* b = Text_GetName(20506);
    std::snprintf(caption, sizeof caption, "%s(%d%s)", a ? a : "", 500, b ? b : "");
  }
  return caption;
}

// Kind 0 gets the whole menu; other kinds start at the whisper option. Options are only added
// here, so the caller must run Layout afterwards, which also applies a width changed below.
void BuildCharacterMenu(V38::InteractionMenu* m, std::int32_t target, std::int32_t kind) {
  if (kind == 0) {
    // Without a party both forms of the invitation are offered, with flag 1 and with flag 0.
    // Inside a party only the form with flag 0 remains, under another caption.
    if (PartyLeaderId() == 0) {
      m->AddOptionById(20487, &InviteWithFlag, target);
      m->AddOptionById(20152, &InviteWithoutFlag, target);
    } else {
      m->AddOptionById(20489, &InviteWithoutFlag, target);
    }
    m->AddOptionById(20153, &SendInteractionRequest, target);
    m->AddOptionById(20154, &FollowTarget, target);
    m->AddOptionById(20158, &AddFriend, target);
    if (IsArmyPrivileged()) {
      m->AddOptionById(20160, &SendOptionA, target);
      if (IsArmyLeader() && World_CountArmyChannels() < 10) m->AddOptionById(20828, &SendOptionB, target);
    }
    m->AddSeparator();
  }
  m->AddOptionById(20155, &Whisper, target);
  if (Win_ChatRoom_OwnsJoinedRoom()) m->AddOptionById(20157, &InviteToRoom, target);
  m->AddSeparator();
  m->AddOptionById(20161, &Block, target);
  if (IsArmyLeader()) {
    m->AddSeparator();
    m->AddOptionText(QuestionCaption(), &Ask, target);
    // Makes room for the longer question caption: the default width of 130 becomes 186 for every
    // row.
    m->width += 56;
  }
}

// Closes a menu that may still be open, then opens it with a null context, which makes the
// registry function skip the character options. The result can be null, so each caller tests it.
V38::InteractionMenu* OpenEmpty() {
  Menu_Close(MenuId_Interaction);
  Menu_Open(MenuId_Interaction, nullptr);
  return Menu_GetInteractionMenu();
}

// A negative shape id, as a frame slot holds before a skin is loaded, is passed on as null data
// instead of being looked up.
void QueueShape(std::int32_t shape, std::uint32_t flags, std::int32_t x, std::int32_t y, std::int32_t plane,
                std::int32_t cx1, std::int32_t cy1, std::int32_t cx2, std::int32_t cy2) {
  Menu_QueueShape(shape >= 0 ? Shape_GetData(shape) : nullptr, flags, x, y, plane, cx1, cy1, cx2, cy2);
}

}  // namespace

namespace V38 {

InteractionMenu::InteractionMenu() {
  captionStyle.Init();
  captionStyle.font = 1;
  captionStyle.colour = 1;
  captionStyle.y = 2;
  plane = 399;
  SetSkin(0);
}

// Any value other than 1 loads the first set of frame sprites. Skin 1 also changes the two levels
// that Draw combines for its box.
void InteractionMenu::SetSkin(std::int32_t s) {
  const char* const* names = s == 1 ? kSkin1 : kSkin0;
  for (std::int32_t i = 0; i < 8; ++i) frame[i] = Shape_LookupName((std::string("Shape\\Menu\\V38\\") + names[i]).c_str());
  if (s == 1) {
    backgroundLevel = 0;
    alternativeLevel = 16;
  }
  skin = s;
}

void InteractionMenu::AddRow(Option option) {
  // Each option has its own heap block, because the button handlers capture its address. Stored
  // directly in the vector, options would move when it grows and leave those pointers dangling.
  auto owned = std::make_unique<Option>(std::move(option));
  Option* o = owned.get();
  ButtonDesc d;
  d.soundId = 4;
  d.frames = 1;
  d.shape = -1;
  // A button that could not be made leaves the option in the list, where it still takes up a row
  // but has nothing to click. The new button gets its place and size only from Layout.
  o->button = AddButton(d);
  if (o->button != nullptr)
    RegisterChild(
        o->button, [this, o](std::uint32_t) { return OnOption(o); },
        [this, o](SceneObject* e, std::int32_t, std::int32_t) { return DrawOption(o, e); });
  options_.push_back(std::move(owned));
  rowPointers_.push_back(o);
}

void InteractionMenu::AddOptionById(std::int32_t textId, InteractionCallback callback, std::int32_t value) {
  Option o;
  o.textId = textId;
  o.callback = callback;
  o.value = value;
  AddRow(std::move(o));
}
void InteractionMenu::AddOptionText(const char* text, InteractionCallback callback, std::int32_t value) {
  AddOptionTextEx(text, callback, value, nullptr);
}
void InteractionMenu::AddOptionTextEx(const char* text, InteractionCallback callback, std::int32_t value,
                                      InteractionDrawHook hook) {
  Option o;
  o.text = text ? text : "";
  o.callback = callback;
  o.value = value;
  o.hook = hook;
  AddRow(std::move(o));
}
// A separator is just a null entry among the row pointers, and every walk over the rows has to
// test for it.
void InteractionMenu::AddSeparator() { rowPointers_.push_back(nullptr); }

std::int32_t InteractionMenu::OptionCount() const {
  return static_cast<std::int32_t>(std::count_if(rowPointers_.begin(), rowPointers_.end(), [](Option* o) { return o; }));
}
std::int32_t InteractionMenu::SeparatorCount() const {
  return static_cast<std::int32_t>(rowPointers_.size()) - OptionCount();
}

// Stacks the rows from half a separator below the top and leaves the other half at the bottom,
// hence the extra one in the height. With the default sizes, two options and one separator give 2
// * 30 + 2 * 8 = 76. Call it again after adding rows or changing a size.
void InteractionMenu::Layout() {
  std::int32_t y = separatorHeight / 2;
  for (Option* o : rowPointers_) {
    if (o == nullptr) {
      y += separatorHeight;
      continue;
    }
    if (o->button != nullptr) {
      Menu_SetPos(o->button, 0, y);
      o->button->collideX1 = 0;
      o->button->collideY1 = 0;
      o->button->collideX2 = width;
      o->button->collideY2 = rowHeight;
    }
    y += rowHeight;
  }
  height = OptionCount() * rowHeight + (SeparatorCount() + 1) * separatorHeight;
  // The window never gets smaller than minimumSize; a menu without rows would otherwise be only 8
  // high.
  SetSize(std::max(width, minimumSize), std::max(height, minimumSize));
}

void InteractionMenu::ClampAt(std::int32_t x, std::int32_t y) {
  // The 4 extra pixels leave room for the frame, which is drawn beyond the right and bottom sides.
  // On a screen 1024 wide, a menu of width 130 asked for at x = 950 needs 134 and moves to 890.
  const std::int32_t w = width + 4, h = std::max(height, minimumSize) + 4;
  const std::int32_t sw = Gfx_GetScreenWidth(), sh = Gfx_GetScreenHeight();
  if (x < 0) x = 0;
  if (x + w > sw) x = sw - w;
  if (y < 0) y = 0;
  if (y + h > sh) y = sh - h;
  SetPos(x, y);
}

void InteractionMenu::PlaceAt(std::int32_t x, std::int32_t y) {
  const std::int32_t w = width + 4, h = std::max(height, minimumSize) + 4;
  ClampAt(x - w, y - h / 2);
}

std::int32_t InteractionMenu::OnOption(Option* o) {
  // The option outlives nothing of the window: copy what runs after the close.
  const InteractionCallback callback = o->callback;
  const std::int32_t value = o->value, menuId = o->menuId;
  void* argument = o->menuArgument;
  // Closing first lets the callback open menu 73 again for its own use. From here on neither the
  // option nor the window may be touched, only the copies above.
  Menu_Close(MenuId_Interaction);
  // A callback takes precedence over menuId; the default menuId of -1 opens nothing.
  if (callback != nullptr) callback(value);
  else if (menuId >= 0) Menu_Open(menuId, argument);
  return 1;
}

std::int32_t InteractionMenu::DrawOption(Option* o, SceneObject* e) {
  // Works on a copy, so the hot colour and the pressed look of one row do not carry over to the
  // next.
  MenuLabel l = captionStyle;
  l.width = width;
  l.height = rowHeight;
  l.colour = Menu_IsHot(e) ? 2u : 1u;
  const bool low = Menu_IsPressedOrInactive(e) != 0;
  // A pressed or inactive row is drawn two pixels lower and at half the brightness of a normal
  // one.
  l.y = low ? 3 : 1;
  l.brightness = low ? 8 : 16;
  // A textId of 0 selects the option's own text; any other id is looked up at each draw.
  const char* text = o->textId != 0 ? Text_GetName(o->textId) : o->text.c_str();
  l.DrawText(e, text ? text : "");
  // The hook runs after the caption and gets the option's value, so a caller can add its own
  // drawing to the row.
  if (o->hook != nullptr) o->hook(e, o->value);
  return 1;
}

std::int32_t InteractionMenu::Draw(std::uint32_t) {
  SceneObject* w = object();
  if (w == nullptr) return 1;
  const std::int32_t x1 = w->x, y1 = w->y;
  const std::int32_t x2 = x1 + std::max(width, minimumSize), y2 = y1 + std::max(height, minimumSize);
  const std::uint32_t boxFlags = skin == 1 ? 0x61000000u : 0x41000000u;
  // Skin 1 puts alternativeLevel in the upper half and adds backgroundLevel: 16 and 0 give
  // 0x100000. The other skin uses backgroundLevel as it is.
  const std::uint32_t level = skin == 1 ? static_cast<std::uint32_t>(alternativeLevel << 16) + backgroundLevel
                                        : static_cast<std::uint32_t>(backgroundLevel);
  Menu_FillBox(x1, y1, x2, y2, w->plane, level, boxFlags);
  // At half strength the world's light stripes showed through enough to wash out the hot row's
  // red: the see-through box is laid twice, the world under it at a quarter of its light.
  if (skin != 1) Menu_FillBox(x1, y1, x2, y2, w->plane, level, boxFlags);
  // Repeats the steps of Layout, with the same start and the same row heights. If only one of the
  // two is changed, the separator lines drift away from the buttons.
  std::int32_t y = y1 + separatorHeight / 2;
  for (Option* o : rowPointers_) {
    if (o != nullptr) {
      y += rowHeight;
      continue;
    }
    // The line is the top edge sprite used again, set in the middle of the gap and cut to the
    // width of the menu.
    QueueShape(frame[kTop], kOwnClip, x1, y + separatorHeight / 2, w->plane, x1, y1, x2, y2);
    y += separatorHeight;
  }
  QueueShape(frame[kTop], kOwnClip, x1, y1, w->plane, x1, y1, x2, y2);
  QueueShape(frame[kLeft], kOwnClip, x1, y1, w->plane, x1, y1, x2, y2);
  // The clip reaches 4 pixels past the side, since the right edge starts on x2 and would be cut
  // away entirely otherwise. The bottom edge does the same with y2.
  QueueShape(frame[kRight], kOwnClip, x2, y1, w->plane, x1, y1, x2 + 4, y2);
  QueueShape(frame[kBottom], kOwnClip, x1, y2, w->plane, x1, y1, x2, y2 + 4);
  QueueShape(frame[kTopLeft], 0, x1 - 2, y1 - 2, w->plane, 0, 0, 0, 0);
  QueueShape(frame[kTopRight], 0, x2 + 2, y1 - 2, w->plane, 0, 0, 0, 0);
  QueueShape(frame[kBottomRight], 0, x2 + 2, y2 + 2, w->plane, 0, 0, 0, 0);
  QueueShape(frame[kBottomLeft], 0, x1 - 2, y2 + 2, w->plane, 0, 0, 0, 0);
  return 1;
}

std::int32_t InteractionMenu::OnFrame(std::uint32_t) {
  SetEnabled(true);
  // The upper 16 bits of the mouse word are tested for a press. The window may be gone after the
  // close, so nothing here uses it afterwards.
  if (!IsMouseOverTree() && (g_InputState.mouse & 0xFFFF0000u) != 0) Menu_Close(MenuId_Interaction);
  return 1;
}

}  // namespace V38

// A null context returns the menu empty for openers that fill it themselves. Otherwise the context
// is read only during the call and no pointer to it is kept, which lets Menu_OpenTargetMenu pass a
// local.
void* Menu_OpenInteractionMenuWindow(void* context) {
  V38::InteractionMenu* m = V38::Open<V38::InteractionMenu>(0, 0);
  if (m == nullptr || context == nullptr) return m;
  const InteractionContext& c = *static_cast<const InteractionContext*>(context);
  BuildCharacterMenu(m, c.targetId, c.kind);
  m->Layout();
  m->PlaceAt(c.x, c.y);
  return m;
}

void Menu_CloseInteractionMenuWindow(void* menu) { Menu_CloseV38Window(menu); }

void Menu_RegisterInteractionWindow() {
  Menu_SetWindowFunctions(MenuId_Interaction, &Menu_OpenInteractionMenuWindow, &Menu_CloseInteractionMenuWindow);
}

V38::InteractionMenu* Menu_GetInteractionMenu() {
  return dynamic_cast<V38::InteractionMenu*>(V38::FindWindow(Menu_GetInstance(MenuId_Interaction)));
}

// An id of 0 is accepted as long as a target name has been set; with neither the call returns 0
// and leaves an open menu alone.
std::int32_t Menu_OpenTargetMenu(std::int32_t x, std::int32_t y, std::int32_t targetId, std::int32_t kind) {
  if (targetId == 0 && g_target.name[0] == '\0') return 0;
  Menu_Close(MenuId_Interaction);
  InteractionContext c{x, y, targetId, kind};
  Menu_Open(MenuId_Interaction, &c);
  return 1;
}

std::int32_t Menu_OpenPartyMemberMenu(std::int32_t x, std::int32_t y, std::int32_t memberId, std::int32_t isLeader,
                                      const char* memberName) {
  (void)isLeader;  // the player's own leadership decides, from the party block
  // The name has to be stored before the check below and before any option can be clicked, because
  // both read it from g_target.
  Menu_SetInteractionTarget(memberName, 0, 0, 0);
  if (memberId == 0 && g_target.name[0] == '\0') return 0;
  V38::InteractionMenu* m = OpenEmpty();
  if (m == nullptr) return 0;
  // PartyLeaderId is also tested against 0, so that a player without an id and without a party
  // does not count as leader.
  const bool leader = PartyLeaderId() != 0 && static_cast<std::uint32_t>(PartyLeaderId()) == OwnId();
  m->AddOptionById(20155, &Whisper, memberId);
  if (leader) m->AddOptionById(24491, &PartyD, memberId);
  m->AddSeparator();
  m->AddOptionById(20224, &PartyA, memberId);
  if (leader) {
    m->AddOptionById(20222, &PartyB, memberId);
    m->AddSeparator();
    m->AddOptionById(20223, &PartyC, memberId);
  }
  m->Layout();
  m->PlaceAt(x, y);
  return 1;
}

void Menu_OpenChatSenderMenu(std::int32_t x, std::int32_t y, std::int32_t senderId, const char* senderName) {
  Menu_SetInteractionTarget(senderName, 0, 0, 0);
  V38::InteractionMenu* m = OpenEmpty();
  if (m == nullptr) return;
  if (senderId != 0 || g_target.name[0] != '\0') {
    const GameState* gs = Gs();
    // The player's own line is recognised by id or, when the message came without one, by name.
    // Whisper and block are then left out and only the notice modes remain.
    const bool self = (senderId != 0 && static_cast<std::uint32_t>(senderId) == OwnId()) ||
                      (gs != nullptr && g_target.name[0] != '\0' && std::strncmp(g_target.name, gs->own.head.name, 15) == 0);
    if (!self) {
      m->AddOptionById(20155, &Whisper, senderId);
      m->AddSeparator();
      m->AddOptionById(20161, &Block, senderId);
    }
    m->AddSeparator();
  }
  m->AddOptionById(20512, &Notice0, 0);
  m->AddOptionById(20513, &Notice1, 0);
  m->AddOptionById(20514, &Notice2, 0);
  m->width += 32;
  m->Layout();
  m->PlaceAt(x, y);
}

void Menu_OpenRecentChatMenu() {
  Menu_Close(MenuId_Interaction);
  if (g_partners.count <= 0) return;
  V38::InteractionMenu* m = OpenEmpty();
  if (m == nullptr) return;
  m->width = 150;
  // Runs from the oldest partner to entry 0, so the most recent one ends up at the bottom. The
  // value is the index in g_partners, not the position in the menu.
  for (std::int32_t i = std::min<std::int32_t>(g_partners.count, 20) - 1; i >= 0; --i)
    m->AddOptionText(Name15(g_partners.entries[i].name).c_str(), &WhisperPartner, i);
  m->Layout();
  const std::int32_t w = m->width + 4;
  // The anchor is meant for 1024 x 768 and moves with the extra size of a larger screen. At 1024 x
  // 768 a menu 150 wide lands at x = 725 - 154 = 571, and the start at y = 748 is pushed up until
  // the menu fits.
  m->ClampAt(725 + std::max(0, Gfx_GetScreenWidth() - 1024) - w, 748 + std::max(0, Gfx_GetScreenHeight() - 768));
}

// Rebuilds the list with the new partner in front and the others behind in their old order. A
// partner who is already listed moves to the front and takes the new id, since the name is the
// key. With 20 different names stored, a new one drops the oldest.
void Menu_AddRecentChatPartner(std::int32_t id, const char* name) {
  const ChatPartnerList old = g_partners;
  g_partners = ChatPartnerList{};
  g_partners.entries[0].id = static_cast<std::uint32_t>(id);
  Tbl_CopyText(g_partners.entries[0].name, name ? name : "");
  g_partners.count = 1;
  for (std::int32_t i = 0; i < std::min<std::int32_t>(old.count, 20) && g_partners.count < 20; ++i) {
    const ChatPartnerEntry& e = old.entries[i];
    // Compares all 15 bytes, so the bytes after a short name must match as well. Entries without a
    // name are dropped here.
    if (e.name[0] == '\0' || std::memcmp(e.name, g_partners.entries[0].name, 15) == 0) continue;
    g_partners.entries[g_partners.count++] = e;
  }
}

const ChatPartnerList& Menu_GetChatPartners() { return g_partners; }
void Menu_ClearChatPartners() { g_partners = ChatPartnerList{}; }

// Takes x and y as the top left corner without moving the menu onto the screen. The menu starts
// empty and grows with each option the caller adds.
V38::InteractionMenu* Menu_OpenInteractionMenu(std::int32_t x, std::int32_t y, std::int32_t width,
                                               std::int32_t rowHeight, std::int32_t skin) {
  V38::InteractionMenu* m = OpenEmpty();
  if (m == nullptr) return nullptr;
  m->SetSkin(skin);
  m->SetPos(x, y);
  m->width = width;
  m->rowHeight = rowHeight;
  m->Layout();
  return m;
}

std::int32_t Menu_AddInteractionOption(V38::InteractionMenu* menu, const char* caption, InteractionCallback callback,
                                       std::int32_t value) {
  return Menu_AddInteractionOptionEx(menu, caption, callback, value, nullptr);
}

std::int32_t Menu_AddInteractionOptionEx(V38::InteractionMenu* menu, const char* caption,
                                         InteractionCallback callback, std::int32_t value, InteractionDrawHook hook) {
  if (menu == nullptr) return 0;
  menu->AddOptionTextEx(caption, callback, value, hook);
  // Runs after every option, so the new button has its place and the window its height without a
  // closing call by the caller. The position stays as it was.
  menu->Layout();
  return 1;
}

void Menu_CloseInteractionMenu() { Menu_Close(MenuId_Interaction); }
std::int32_t Menu_CloseInteractionMenuNow() {
  Menu_Close(MenuId_Interaction);
  return 1;
}

void Menu_SetInteractionTarget(const char* name, std::int32_t a, std::int32_t b, std::int32_t c) {
  // Clears the old target first, so name must not point into g_target itself: it would be empty
  // before the copy.
  g_target = Target{};
  Tbl_CopyText(g_target.name, name ? name : "");
  g_target.a = a;
  g_target.b = b;
  g_target.c = c;
}

const char* Menu_GetInteractionTargetName() { return g_target.name; }

// The live character's name wins over the one passed in, which serves for players who are not in
// the world. Returns 0 when neither gives a name, and the chat input is then left alone.
std::int32_t Menu_StartWhisper(std::int32_t id, const char* name) {
  std::string who;
  if (SceneObject* o = World_FindCharacterObject(id))
    if (const WorldCharacter* info = World_GetCharacterInfo(o)) who = Name15(info->name);
  if (who.empty() && name != nullptr) who = name;
  if (who.empty()) return 0;
  // Fills the input with a quotation mark, the name and a space, leaving the message to be typed
  // after it.
  Win_StatusBar_SetChatInput(("\"" + who + " ").c_str());
  return 1;
}
