// The friend roster (see friend_roster.h).

#include "client/menu/friend_roster.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/menu/kit/interaction_menu.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/query_bars.h"
#include "client/net/dispatch.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/resource/shape_names.h"

// Shows the friend list and the black list in one two-tab window and keeps them in step with
// network messages. Creating the window asks for both lists; the reply rebuilds its two row
// vectors, which the list widgets read through raw pointers, and later messages change only the
// states. Moves and deletions are sent and then applied locally at once, without waiting for an
// answer. Message handlers reach the window through one shared pointer and skip it when it is not
// open. Incoming friend requests are answered through a query bar and need no open window.
void Win_ChatRoom_RefreshMembers(void* members);
std::int32_t Win_Mall_SetPromptText(const char* text);

namespace {

enum : int { kAskListCode = 3069, kCommandCode = 3070, kMoveCode = 3071, kAnswerCode = 3081 };
enum : int { kListCode = 4071, kStatesCode = 4072, kRequestCode = 4078 };
// The block starts with 80 friend entries of 19 bytes (0 to 1519) and 20 black-list entries (1520
// to 1899). Parallel arrays follow for the friends: 16-bit maps at 1900, 16-bit levels at 2060 and
// one-byte lines at 2540, which end at 2620.
constexpr int kBlockBytes = 2620, kPartnerBytes = 24, kFriendSlots = 80, kBlackSlots = 20, kEntryBytes = 19;
constexpr std::uint32_t kRightClick = 0x20000u, kFriendRosterLeftClick = 0x40000u;

V38::FriendRoster* g_roster = nullptr;
std::uint8_t g_request[38] = {};  // the last friend request: 36-byte block and the 16-bit value

// Uses g_roster only while the menu registry reports an instance, and otherwise gives null, so the
// handlers leave the window out.
V38::FriendRoster* OpenRoster() { return Menu_GetInstance(MenuId_FriendRoster) != nullptr ? g_roster : nullptr; }

// The source need not be terminated: at most 14 bytes are read, and the cleared buffer supplies
// the final zero. Text_Big5Prefix trims the length so that a double-byte character is not cut in
// half.
void FriendRosterCopyName(char (&out)[15], const std::uint8_t* in, std::size_t bytes) {
  std::memset(out, 0, sizeof out);
  const char* text = reinterpret_cast<const char*>(in);
  std::memcpy(out, text, Text_Big5Prefix(text, strnlen(text, std::min(bytes, sizeof out - 1))));
}
void FriendRosterCopyName(char (&out)[15], const char* in) {
  std::memset(out, 0, sizeof out);
  if (in != nullptr) std::memcpy(out, in, Text_Big5Prefix(in, strnlen(in, sizeof out - 1)));
}

// Copies the bytes because entries are 19 bytes long and so often start at unaligned addresses;
// the second one starts at byte 19.
std::int32_t FriendRosterRead32(const std::uint8_t* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
// Reads unsigned, so 0xffff stays 65535 and matches the map test in GoodFriendItem::Draw; a signed
// read would give -1.
std::int32_t Read16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Gives 0 when there is no game state, which Rebuild treats as having no partner.
std::int32_t PartnerId() {
  const GameState* gs = State_GetGameState();
  return gs != nullptr ? gs->own.partnerId : 0;
}

// Echoes the stored request after the answer: 4 bytes of answer plus 38 of request make 42.
// g_request must therefore be filled before this is called.
void SendAnswer(std::int32_t answer) {
  std::uint8_t p[42] = {};
  std::memcpy(p, &answer, 4);
  std::memcpy(p + 4, g_request, sizeof g_request);
  Net_SendMessage(0, 0, kAnswerCode, p, sizeof p, 0);
}

// Only button 1 accepts; any other result is sent as a refusal.
void OnRequestAnswer(void*, std::int32_t button) { SendAnswer(button == 1 ? 1 : 0); }

V38::MenuLabel Label(std::int32_t textId, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     std::int32_t horizontal) {
  V38::MenuLabel l;
  l.textId = textId;
  l.x = l.homeX = x;
  l.y = l.homeY = y;
  l.width = w;
  l.height = h;
  l.font = 1;
  l.colour = 1;
  l.horizontal = horizontal;
  return l;
}

std::string WithColon(std::int32_t textId) { return std::string(Text_GetName(textId)) + ":"; }

}  // namespace

namespace V38 {

// ---- friend rows ----

std::int32_t GoodFriendItem::OnCreate() {
  // The row has two text lines. At y 4, a holds the caption and b the name; at y 22, c holds the
  // place caption, d the place and e the level.
  SetSize(207, 44);
  icon.x = 8;
  icon.y = 5;
  icon.shape = -1;
  a = Label(29, 25, 4, 50, 16, 1);
  b = Label(0, 75, 4, 130, 16, 0);
  c = Label(20089, 25, 22, 50, 16, 1);
  d = Label(0, 75, 22, 130, 16, 0);
  e = Label(0, 3, 22, 30, 16, 1);
  return 1;
}

// Goes through dataRef on each call instead of keeping an entry pointer, so the row follows the
// list's current data. Null means the row is not bound to an entry.
const FriendEntry* GoodFriendItem::Entry() const {
  if (rowIndex < 0 || dataRef == nullptr || *dataRef == nullptr) return nullptr;
  return static_cast<const FriendEntry*>(*dataRef) + rowIndex;
}

void GoodFriendItem::SetEntry(const void* const* data, std::int32_t index) {
  state = static_cast<const FriendEntry*>(*data)[index].state;
  // Flags and colour are reset first because a reused row may still carry the tint that state 3
  // sets below.
  icon.flags = 0;
  icon.colour = 0;
  switch (state) {
    case 1: icon.shape = Shape_LookupName("Shape\\Menu\\V38\\017_Offline.SHP"); break;
    case 2: icon.shape = Shape_LookupName("Shape\\Menu\\V38\\017_Online.SHP"); break;
    case 3:
      icon.shape = Shape_LookupName("Shape\\Menu\\V38\\017_Online.SHP");
      icon.flags = 0x50000000u;
      icon.colour = 0xffc0u;
      break;
    default: icon.shape = -1; break;
  }
}

void GoodFriendItem::ClearEntry() {
  state = 0;
  icon.shape = -1;
}

std::int32_t GoodFriendItem::Draw(std::uint32_t) {
  const FriendEntry* f = Entry();
  SceneObject* o = object();
  // State 0 marks an empty row, which draws nothing, not even its captions.
  if (f == nullptr || o == nullptr || f->state == 0) return 1;
  if (f->selected) Menu_FillBox(o->x + 4, o->y, o->x + 206, o->y + 42, o->plane, Win_Util_PulseColour());
  MenuPicture::DrawChain(&icon, o);
  // Row 0 belongs to the partner and gets its own caption.
  a.DrawText(o, WithColon(rowIndex == 0 ? 21372 : 29).c_str());
  b.DrawText(o, f->name);
  // State 3 counts as online here; it shares the online picture and differs only in the tint.
  const bool online = f->state == 2 || f->state == 3;
  char text[256];
  if (online)
    std::snprintf(text, sizeof text, "%d", f->level);
  else
    std::snprintf(text, sizeof text, "-");
  e.DrawText(o, text);
  c.DrawText(o, WithColon(20089).c_str());
  if (!online) {
    d.DrawText(o, "---");
  } else if (f->mapId == 0xffff) {
    d.DrawText(o, "***");
  } else {
    // A missing or empty stage name leaves the place blank instead of showing a bare line number.
    const char* stage = World_GetStageName(f->mapId);
    if (stage != nullptr && stage[0] != '\0') {
      std::snprintf(text, sizeof text, "(%d)%s", f->line, stage);
      d.DrawText(o, text);
    }
  }
  return 1;
}

std::int32_t GoodFriendItem::OnFrame(std::uint32_t flags) {
  const std::int32_t r = MenuListItem::OnFrame(flags);
  const FriendEntry* f = Entry();
  if (f == nullptr || f->state == 0) return r;
  // The right button wins if both flags are set: it starts a whisper, while the left button puts
  // the name into the prompt.
  if ((flags & kRightClick) != 0)
    Menu_StartWhisper(f->id, f->name);
  else if ((flags & kFriendRosterLeftClick) != 0)
    Win_Mall_SetPromptText(f->name);
  return r;
}

// ---- black-list rows ----

std::int32_t BadFriendItem::OnCreate() {
  SetSize(207, 22);
  titleLabel = Label(29, 12, 2, 50, 16, 1);
  nameLabel = Label(0, 62, 2, 130, 16, 0);
  return 1;
}

const BlackListEntry* BadFriendItem::Entry() const {
  if (rowIndex < 0 || dataRef == nullptr || *dataRef == nullptr) return nullptr;
  return static_cast<const BlackListEntry*>(*dataRef) + rowIndex;
}

void BadFriendItem::SetEntry(const void* const* data, std::int32_t index) {
  // Only the used flag is copied; Draw and OnFrame read the name and id from the entry itself.
  used = static_cast<const BlackListEntry*>(*data)[index].used;
}
void BadFriendItem::ClearEntry() { used = 0; }

std::int32_t BadFriendItem::Draw(std::uint32_t) {
  const BlackListEntry* b = Entry();
  SceneObject* o = object();
  if (b == nullptr || o == nullptr || b->used == 0) return 1;
  if (b->selected) Menu_FillBox(o->x + 4, o->y, o->x + 206, o->y + 20, o->plane, Win_Util_PulseColour());
  titleLabel.DrawText(o, WithColon(29).c_str());
  nameLabel.DrawText(o, b->name);
  return 1;
}

std::int32_t BadFriendItem::OnFrame(std::uint32_t flags) {
  const std::int32_t r = MenuListItem::OnFrame(flags);
  const BlackListEntry* b = Entry();
  // Unlike a friend row, a black-list row has no left-click action of its own.
  if (b != nullptr && b->used != 0 && (flags & kRightClick) != 0) Menu_StartWhisper(b->id, b->name);
  return r;
}

// ---- the roster ----

FriendRoster::FriendRoster() : friends(81), black(20) { countLabel.Init(); }

FriendRoster::~FriendRoster() {
  // Clears the shared pointer only if it still refers to this window, so destroying an old window
  // cannot drop a newer one.
  if (g_roster == this) g_roster = nullptr;
}

std::int32_t FriendRoster::OnCreate() {
  const std::int32_t built = SmallBaseMenuTab::OnCreate();
  title.textId = 20092;
  leftCaption.textId = 20090;
  rightCaption.textId = 20091;
  ButtonDesc bd;
  bd.soundId = 4;
  bd.frames = 1;
  // Each table line ties a picture and position to the member that receives the button and to its
  // click handler. The ids run 10, 11, 12 in table order.
  const struct {
    const char* file;
    std::int32_t x;
    SceneObject** out;
    std::int32_t (FriendRoster::*click)(std::uint32_t);
  } buttons[] = {{"Shape\\Menu\\V38\\017_ArrowUp.SHP", 44, &upButton, &FriendRoster::OnUp},
                 {"Shape\\Menu\\V38\\017_ArrowDown.SHP", 84, &downButton, &FriendRoster::OnDown},
                 {"Shape\\Menu\\V38\\017_Trash_Can.SHP", 124, &deleteButton, &FriendRoster::OnDelete}};
  std::int32_t id = 10;
  for (const auto& b : buttons) {
    bd.shape = Shape_LookupName(b.file);
    bd.x = b.x;
    bd.y = 463;
    bd.id = id++;
    // If the shape lookup fails, the button gets an explicit size of 30 by 30; otherwise both
    // sizes are passed as 0.
    bd.width = bd.height = bd.shape < 0 ? 30 : 0;
    *b.out = AddButton(bd);
    RegisterChild(*b.out, Click(b.click));
  }
  friendList = Make<MenuList>();
  friendList->Attach(this);
  friendList->SetLayout(&GoodFriendItem_New, nullptr, nullptr, nullptr, 0, 5, 207, 44, 1, 8);
  friendList->Show(30, 84);
  // The list gets a raw pointer into the vector, so friends must keep its 81 rows: the partner in
  // row 0 and 80 friends after it.
  friendList->SetRows(friends.data(), 81, 81);
  friendList->SetBackground("Shape\\Menu\\V38\\017_GoodFriend_BG.SHP", true);
  RegisterChildWindow(friendList, Click(&FriendRoster::OnFriendRowClick));
  blackList = Make<MenuList>();
  blackList->Attach(this);
  blackList->SetLayout(&BadFriendItem_New, nullptr, nullptr, nullptr, 0, 5, 207, 22, 1, 16);
  // The black list starts shifted by hideOffset because the friends are shown first; OnFrame then
  // places both lists according to the tab.
  blackList->Show(30 + hideOffset, 84);
  blackList->SetRows(black.data(), 20, 20);
  blackList->SetBackground("Shape\\Menu\\V38\\018_BadFriend_BG.SHP", true);
  RegisterChildWindow(blackList, Click(&FriendRoster::OnBlackRowClick));
  countLabel.x = countLabel.homeX = 195;
  countLabel.y = countLabel.homeY = 453;
  countLabel.width = 60;
  countLabel.height = 23;
  countLabel.font = 1;
  countLabel.colour = 9;
  countLabel.horizontal = 2;
  // The shared block is emptied before the request goes out, so entries from an earlier list do
  // not linger until FriendRoster_OnList stores the new one.
  if (std::uint16_t* block = World_GetFriendBlock()) std::memset(block, 0, kBlockBytes);
  const std::uint32_t me = static_cast<std::uint32_t>(World_GetPlayerCharId());
  Net_SendMessage(0, GetRequestSerial(), kAskListCode, &me, 4, 0);
  return built;
}

// Leaves out the partner in row 0. Because friends start at row 1, the result is also the index of
// the last friend row, provided the entries have no gaps; SelectFriend and MoveSelected use it
// that way.
std::int32_t FriendRoster::CountFriends() const {
  std::int32_t n = 0;
  for (std::size_t i = 1; i < friends.size(); ++i) n += friends[i].id != 0 ? 1 : 0;
  return n;
}

// Black-list rows start at 0, so the last used row is this count minus one, again provided there
// are no gaps.
std::int32_t FriendRoster::CountBlack() const {
  std::int32_t n = 0;
  for (const BlackListEntry& b : black) n += b.used != 0 ? 1 : 0;
  return n;
}

std::int32_t FriendRoster::Draw(std::uint32_t flags) {
  SmallBaseMenuTab::Draw(flags);
  char text[32];
  if (IsRightTab())
    std::snprintf(text, sizeof text, "%d/%d", CountBlack(), blackCapacity);
  else
    std::snprintf(text, sizeof text, "%d/%d", CountFriends(), friendCapacity);
  countLabel.DrawText(object(), text);
  return 1;
}

std::int32_t FriendRoster::OnFrame(std::uint32_t) {
  SetEnabled(true);
  const bool right = IsRightTab() != 0;
  // Both lists stay alive and are switched by position: the one for the current tab sits at x 30
  // and the other is moved away by hideOffset.
  if (friendList != nullptr) friendList->SetPos(right ? 30 + hideOffset : 30, friendList->GetY());
  if (blackList != nullptr) blackList->SetPos(right ? 30 : 30 + hideOffset, blackList->GetY());
  Hud_ClampWindowPos(object());
  return 1;
}

void FriendRoster::SelectFriend(std::int32_t row) {
  // The test is > and not >= because row 0 is the partner: with 3 friends, rows 0 to 3 can be
  // selected.
  if (row < 0 || row > CountFriends() || static_cast<std::size_t>(row) >= friends.size()) return;
  // Clicking the selected row again clears the selection; otherwise all flags are cleared first,
  // so one row at most is marked.
  if (friends[static_cast<std::size_t>(row)].selected) {
    friends[static_cast<std::size_t>(row)].selected = 0;
    selectedFriend = -1;
    return;
  }
  for (FriendEntry& f : friends) f.selected = 0;
  friends[static_cast<std::size_t>(row)].selected = 1;
  selectedFriend = row;
}

void FriendRoster::SelectBlack(std::int32_t row) {
  // There is no partner row here, so the count itself is already out of range: with 3 entries,
  // rows 0 to 2 can be selected.
  if (row < 0 || row >= CountBlack()) return;
  if (black[static_cast<std::size_t>(row)].selected) {
    black[static_cast<std::size_t>(row)].selected = 0;
    selectedBlack = -1;
    return;
  }
  for (BlackListEntry& b : black) b.selected = 0;
  black[static_cast<std::size_t>(row)].selected = 1;
  selectedBlack = row;
}

std::int32_t FriendRoster::OnFriendRowClick(std::uint32_t) {
  SelectFriend(event().value);
  return 1;
}
std::int32_t FriendRoster::OnBlackRowClick(std::uint32_t) {
  SelectBlack(event().value);
  return 1;
}

std::int32_t FriendRoster::OnUp(std::uint32_t) {
  MoveSelected(IsRightTab() != 0, -1);
  return 1;
}
std::int32_t FriendRoster::OnDown(std::uint32_t) {
  MoveSelected(IsRightTab() != 0, 1);
  return 1;
}

void FriendRoster::MoveSelected(bool onBlack, std::int32_t step) {
  const std::uint32_t serial = GetRequestSerial();
  if (!onBlack) {
    const std::int32_t n = CountFriends();
    const std::int32_t s = selectedFriend;
    // The partner in row 0 cannot be moved, and the first friend cannot move up into that row.
    if (s < 0 || n == 0 || s == 0 || (s == 1 && step < 0)) return;
    // Clamping makes a move past the end a no-op: with 3 friends and row 3 selected, moving down
    // gives clamp(4, 0, 3) = 3, and the next line returns before anything is sent.
    const std::int32_t to = std::clamp(s + step, 0, n);
    if (to == s || to < 1 || static_cast<std::size_t>(to) >= friends.size()) return;
    FriendEntry& a = friends[static_cast<std::size_t>(s)];
    FriendEntry& b = friends[static_cast<std::size_t>(to)];
    // Positions are sent without the partner row, so moving row 2 up sends 1 and 0. The message
    // must be filled before the swap, since a and b are references and would then hold each
    // other's ids.
    const FriendMove m{1, a.id, s - 1, b.id, to - 1};
    Net_SendMessage(0, serial, kMoveCode, &m, sizeof m, 0);
    // Whole entries are swapped, so the selected flag travels with the friend and selectedFriend
    // only has to follow it.
    std::swap(a, b);
    selectedFriend = to;
    if (step < 0) friendList->ScrollUp(); else friendList->ScrollDown();
    friendList->Refresh();
    return;
  }
  const std::int32_t n = CountBlack();
  const std::int32_t s = selectedBlack;
  if (s < 0 || n == 0) return;
  const std::int32_t to = std::clamp(s + step, 0, n - 1);
  if (to == s) return;
  BlackListEntry& a = black[static_cast<std::size_t>(s)];
  BlackListEntry& b = black[static_cast<std::size_t>(to)];
  // The leading 0 names the black list, where friends use 1. Rows are sent as they are because
  // this list has no partner row.
  const FriendMove m{0, a.id, s, b.id, to};
  Net_SendMessage(0, serial, kMoveCode, &m, sizeof m, 0);
  std::swap(a, b);
  selectedBlack = to;
  if (step < 0) blackList->ScrollUp(); else blackList->ScrollDown();
  blackList->Refresh();
}

std::int32_t FriendRoster::OnDelete(std::uint32_t) {
  const bool onBlack = IsRightTab() != 0;
  FriendCommand c{};
  c.operation = 0;
  if (!onBlack) {
    const std::int32_t s = selectedFriend;
    // Row 0 is refused along with "no selection", so the partner cannot be deleted from here.
    if (s <= 0 || static_cast<std::size_t>(s) >= friends.size()) return 1;
    c.list = 1;
    // The id has to be read before the erase, which moves the next friend into row s.
    c.target = friends[static_cast<std::size_t>(s)].id;
    Net_SendMessage(0, GetRequestSerial(), kCommandCode, &c, sizeof c, 0);
    friends.erase(friends.begin() + s);
    // An empty row is added at the end to make up for the erased one, so the vector keeps the 81
    // rows the list expects.
    friends.emplace_back();
    friends.back() = FriendEntry{};
    for (FriendEntry& f : friends) f.selected = 0;
    selectedFriend = -1;
    friendList->SetRows(friends.data(), 81, 81);
    friendList->Refresh();
    return 1;
  }
  const std::int32_t s = selectedBlack;
  // Row 0 is an ordinary entry on this list, so only a negative index means that nothing is
  // selected.
  if (s < 0 || static_cast<std::size_t>(s) >= black.size()) return 1;
  c.list = 0;
  c.target = black[static_cast<std::size_t>(s)].id;
  Net_SendMessage(0, GetRequestSerial(), kCommandCode, &c, sizeof c, 0);
  black.erase(black.begin() + s);
  // Brings the vector back to 20 rows after the erase.
  black.emplace_back();
  for (BlackListEntry& b : black) b.selected = 0;
  selectedBlack = -1;
  blackList->SetRows(black.data(), 20, 20);
  blackList->Refresh();
  return 1;
}

// Rewrites all rows of both lists from a received block and the 24-byte partner record, which
// holds the map at 0, the level at 2, the line at 8 and the name from 9 on. Both selections are
// dropped.
void FriendRoster::Rebuild(const std::uint8_t* block, const std::uint8_t* partner) {
  friends[0] = FriendEntry{};
  const std::int32_t partnerId = PartnerId();
  if (partnerId == 0) {
    // State 1 rather than 0 keeps the row visible, so it can show the placeholder text when there
    // is no partner.
    friends[0].state = 1;
    FriendRosterCopyName(friends[0].name, Text_GetName(21371));
  } else {
    const std::int32_t map = Read16(partner);
    // A nonzero map means online. State 3 is not set here; it can come in through ApplyStates.
    friends[0].state = map != 0 ? 2 : 1;
    friends[0].id = partnerId;
    FriendRosterCopyName(friends[0].name, partner + 9, kPartnerBytes - 9);
    if (friends[0].name[0] == '\0') FriendRosterCopyName(friends[0].name, Text_GetName(21374));
    friends[0].mapId = map;
    friends[0].level = Read16(partner + 2);
    friends[0].line = partner[8];
  }
  for (int i = 0; i < kFriendSlots; ++i) {
    FriendEntry& f = friends[static_cast<std::size_t>(i + 1)];
    // The row is cleared before the id is checked, so a zero id leaves it in state 0 and a friend
    // from the previous list disappears.
    f = FriendEntry{};
    const std::uint8_t* e = block + i * kEntryBytes;
    const std::int32_t id = FriendRosterRead32(e);
    if (id == 0) continue;
    // The parallel arrays share the entry's index: for i = 2 the entry is at 38, the map at 1904,
    // the level at 2064 and the line at 2542.
    const std::int32_t map = Read16(block + 1900 + 2 * i);
    f.state = map != 0 ? 2 : 1;
    f.id = id;
    FriendRosterCopyName(f.name, e + 4, 15);
    f.mapId = map;
    f.level = Read16(block + 2060 + 2 * i);
    f.line = block[2540 + i];
  }
  // The fresh entries carry no selected flag, so the index is reset to match them.
  selectedFriend = -1;
  friendList->Refresh();
  for (int i = 0; i < kBlackSlots; ++i) {
    BlackListEntry& b = black[static_cast<std::size_t>(i)];
    b = BlackListEntry{};
    // The black list follows the friend entries: 80 * 19 = 1520.
    const std::uint8_t* e = block + 1520 + i * kEntryBytes;
    const std::int32_t id = FriendRosterRead32(e);
    if (id == 0) continue;
    b.used = 1;
    b.id = id;
    FriendRosterCopyName(b.name, e + 4, 15);
  }
  selectedBlack = -1;
  blackList->Refresh();
}

// Reads 80 pairs of a 32-bit id and a 32-bit state, 8 bytes each. Pairs with id 0 are unused, and
// ids found in no row are ignored.
void FriendRoster::ApplyStates(const std::uint8_t* pairs) {
  const std::int32_t partnerId = PartnerId();
  for (int i = 0; i < 80; ++i) {
    const std::int32_t id = FriendRosterRead32(pairs + 8 * i), state = FriendRosterRead32(pairs + 8 * i + 4);
    if (id == 0) continue;
    // The search goes on after a partner match because the partner may also be listed as an
    // ordinary friend, and then both rows need the new state.
    if (id == partnerId) friends[0].state = state;
    for (std::size_t row = 1; row < friends.size(); ++row)
      if (friends[row].id == id) {
        friends[row].state = state;
        break;
      }
  }
  friendList->Refresh();
}

}  // namespace V38

V38::MenuListItem* GoodFriendItem_New(void*) { return V38::Make<V38::GoodFriendItem>(); }
V38::MenuListItem* BadFriendItem_New(void*) { return V38::Make<V38::BadFriendItem>(); }

void* Menu_OpenFriendRoster(void*) {
  // Keeps the window 45 pixels from the corner of a centred 1024 by 768 area. At 1280 by 960 that
  // gives 45 + 128 = 173 and 45 + 96 = 141; smaller screens add nothing.
  const std::int32_t x = 45 + std::max(0, (Gfx_GetScreenWidth() - 1024) / 2);
  const std::int32_t y = 45 + std::max(0, (Gfx_GetScreenHeight() - 768) / 2);
  auto* w = V38::Make<V38::FriendRoster>();
  g_roster = w;
  if (w->Show(x, y) == 0) {
    V38::DeleteWindow(w);
    return nullptr;
  }
  w->draggable = 1;
  return w;
}

void Menu_CloseFriendRoster(void* menu) { Menu_CloseV38Window(menu); }
V38::FriendRoster* FriendRoster_Window() { return OpenRoster(); }

int FriendRoster_OnList(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  // The message is exactly 2620 + 24 = 2644 bytes; any other length is refused before the fixed
  // offsets are read.
  if (length != kBlockBytes + kPartnerBytes || payload == nullptr) return 0;
  // The shared block is stored whether or not the roster is open, and before the chat room members
  // are refreshed.
  if (std::uint16_t* block = World_GetFriendBlock()) std::memcpy(block, payload, kBlockBytes);
  Win_ChatRoom_RefreshMembers(nullptr);
  const std::uint8_t* partner = payload + kBlockBytes;
  // A line byte of 255 leaves the stored partner record as it was; an open roster is still rebuilt
  // from the received one.
  if (partner[8] != 255)
    if (GameState* gs = State_GetGameState()) std::memcpy(gs->partner, partner, kPartnerBytes);
  if (V38::FriendRoster* w = OpenRoster()) w->Rebuild(payload, partner);
  return 1;
}

int FriendRoster_OnStates(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  // 640 bytes are the 80 pairs of 8 that ApplyStates walks through. With the window closed, the
  // states are not kept.
  if (length != 640 || payload == nullptr) return 0;
  if (V38::FriendRoster* w = OpenRoster()) w->ApplyStates(payload);
  return 1;
}

int FriendRoster_OnRequest(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (length != 38 || payload == nullptr) return 0;
  // Stored before the option test because the automatic refusal also goes through SendAnswer,
  // which copies g_request.
  std::memcpy(g_request, payload, sizeof g_request);
  // With this option bit set, the request is refused at once and the player is not asked.
  if ((World_GetPlayerOptionFlags() & 1u) != 0) {
    SendAnswer(0);
    return 1;
  }
  // The name need not end inside its block: read it bounded.
  char name[33] = {};
  const char* raw = reinterpret_cast<const char*>(payload + 4);
  std::memcpy(name, raw, Text_Big5Prefix(raw, strnlen(raw, 32)));
  char text[512];
  Text_FormatSafe(text, sizeof text, Text_GetName(20207), {static_cast<const char*>(name)});
  // The reply is sent later from OnRequestAnswer, which takes the request from g_request and not
  // from this payload.
  Dlg_ShowQueryBar(3, text, nullptr, &OnRequestAnswer, 2);
  return 1;
}

void FriendRoster_RegisterHandlers() {
  Menu_SetWindowFunctions(MenuId_FriendRoster, &Menu_OpenFriendRoster, &Menu_CloseFriendRoster);
  Net_RegisterHandler(kListCode, &FriendRoster_OnList, 1);
  Net_RegisterHandler(kStatesCode, &FriendRoster_OnStates, 1);
  Net_RegisterHandler(kRequestCode, &FriendRoster_OnRequest, 1);
}
