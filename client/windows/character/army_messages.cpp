// The server's army messages (see army_messages.h).

#include "client/windows/character/army_messages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "client/menu/army_cache.h"
#include "client/menu/bank_store.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/query_bars.h"
#include "client/net/dispatch.h"
#include "client/net/wrong_length.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/windows/character/army_data.h"
#include "client/windows/character/status_messages.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "engine/platform/byte_reader.h"

namespace {

// Takes the server's army messages and turns them into changes of the army block in the game
// state, of the board records and of the army name cache. A typical handler tests the length,
// copies fields out of the raw bytes, changes the state and prints a notice. The window refresh
// comes after that, since it reads the state just written. Two handlers raise a query bar instead,
// and the answer arrives later in a callback that builds the reply.
constexpr std::int32_t kNoticeBytes = 128;
constexpr std::int32_t kInviteSlot = 5, kQuestionSlot = 7, kQuestionKind = 3;
constexpr std::uint16_t kMsgAcceptInvite = 3135, kMsgOptionSet = 3216;
constexpr std::uint16_t kTempWarFlag = 0x1000, kTempWarLevel = 257;

// A fixed name field of the payload as a terminated text.
std::string ArmyFieldName(const std::uint8_t* field) {
  const char* f = reinterpret_cast<const char*>(field);
  // strnlen stops at 15 because a name that fills the field has no terminator. The prefix then
  // drops a half character left at the end.
  return std::string(f, Text_Big5Prefix(f, strnlen(f, 15)));
}

void ArmyNotice(std::int32_t textId, std::initializer_list<FormatArg> args) {
  char out[kNoticeBytes];
  Text_FormatSafe(out, sizeof out, Text_GetName(textId), args);
  Win_Chat_ShowSystemMessage(out);
}

ArmyMemberEntry ReadMemberEntry(const std::uint8_t* at) {
  ArmyMemberEntry e;
  // A byte copy, since the entry need not be aligned for the struct at its place in the payload.
  std::memcpy(&e, at, sizeof e);
  return e;
}

bool ArmyExact(const std::uint8_t* payload, int length, int need) {
  // The last argument asks for exactly this length. Msg_OnArmyList passes false there, because its
  // message grows with the number of entries.
  return Net_LengthFits(payload, length, static_cast<std::size_t>(need), true);
}

// The bank store is shut as well on disbanding and expulsion, but not when the player left.
void ClearArmyAndClose(bool bank) {
  Win_Army_ClearArmy();
  Menu_Close(kMenuArmy);
  if (bank) Menu_CloseBankStore();
}

// Overwrites a 15-byte name field of the cache, cut on a character boundary.
void SetCacheName(char (&field)[15], const std::string& name) {
  // Clearing first leaves zeros behind a shorter name. The copy takes at most 14 bytes, so the
  // last byte stays zero as the terminator.
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name.data(), Text_Big5Prefix(name.c_str(), std::min<std::size_t>(name.size(), sizeof field - 1)));
}

}  // namespace

int Msg_OnArmyMembers(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!ArmyExact(payload, length, kArmyInfoBytes)) return 0;
  const std::int32_t count = static_cast<std::int32_t>(LoadLe32(payload + 4));
  std::uint8_t* block = World_GetArmyBlock();
  // The count is refused before anything is written, so a bad message leaves the stored members as
  // they were.
  if (block == nullptr || count < 1 || count > 50) return 0;
  StoreLe16(block + army_block::kCountAt, static_cast<std::uint16_t>(count));
  // The payload carries 50 slots whatever the count says: (1558 - 8) / 50 gives 31 bytes each.
  // Slots past the count are written too.
  for (std::int32_t i = 0; i < 50; ++i)
    Win_Army_CopyDataFields(*Win_Army_Member(i), ReadMemberEntry(payload + 8 + army_block::kMemberBytes * i));
  Win_Army_RefreshMemberList();
  return 0;
}

int Msg_OnArmyBoardPost(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!ArmyExact(payload, length, kArmyPostUpdateBytes)) return 0;
  ArmyBoardPost post;
  std::memcpy(&post, payload + 4, sizeof post);
  if (State_GetGameState() == nullptr) return 0;
  std::uint8_t* records[4];
  for (std::int32_t i = 0; i < 4; ++i) records[i] = World_GetArmyExtraRecord(i);
  std::int32_t freeRecord = -1;
  // A record whose text starts with a zero byte counts as free, and the first such one is taken.
  for (std::int32_t i = 0; i < 4 && freeRecord < 0; ++i)
    if (records[i][offsetof(ArmyBoardPost, text)] == 0) freeRecord = i;
  if (freeRecord < 0) {
    // With all four taken the oldest falls out: records A, B, C, D and a new post E become B, C,
    // D, E.
    for (std::int32_t i = 0; i < 3; ++i) std::memcpy(records[i], records[i + 1], sizeof post);
    freeRecord = 3;
  }
  std::memcpy(records[freeRecord], &post, sizeof post);
  // The window's own lines take the post at once. Win_Army_Open fills them from the records only
  // while they are empty, so a post kept in the records alone could be missing there.
  Win_Army_InsertBoardPost(post);
  return 0;
}

int Msg_OnArmyDisbanded(const std::uint8_t*, int, int, const MessageHeader*) {
  ClearArmyAndClose(true);
  Win_Chat_ShowSystemMessageId(20424);
  return 0;
}

int Msg_OnArmyMemberJoined(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!ArmyExact(payload, length, kArmyMemberJoinedBytes)) return 0;
  const ArmyMemberEntry e = ReadMemberEntry(payload + 4);
  const std::int32_t id = e.characterId;
  // For the player's own arrival the member list is left alone, and the notice names the army
  // instead of a member.
  if (id == World_GetPlayerCharId()) {
    ArmyNotice(20426, {World_GetArmyName()});
    return 0;
  }
  // A refused entry ends here, so a repeated message prints no second notice.
  if (!Win_Army_AddMember(e)) return 0;
  ArmyNotice(20425, {ArmyFieldName(payload + 4).c_str()});
  Win_Army_RefreshMemberList();
  return 0;
}

int Msg_OnArmyContribution(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!ArmyExact(payload, length, kArmyContributionBytes)) return 0;
  const std::int32_t id = static_cast<std::int32_t>(LoadLe32(payload + 4));
  const std::string name = ArmyFieldName(payload + 8);
  const std::int32_t amount = static_cast<std::int32_t>(LoadLe32(payload + 23));
  if (ArmyMemberEntry* m = Win_Army_FindMember(id)) {
    const std::int32_t had = m->contribution;
    // The sum is made unsigned, where overflow wraps; between signed numbers it would be
    // undefined. For example 2147483647 plus 1 is stored as -2147483648.
    m->contribution = static_cast<std::int32_t>(static_cast<std::uint32_t>(had) + static_cast<std::uint32_t>(amount));
  }
  if (id == World_GetPlayerCharId())
    ArmyNotice(20543, {amount});
  else
    ArmyNotice(20423, {name.c_str(), amount});
  if (std::uint8_t* block = World_GetArmyBlock())
    StoreLe32(block + army_block::kPointsAt, LoadLe32(block + army_block::kPointsAt) + static_cast<std::uint32_t>(amount));
  return 0;
}

namespace {

// 4114 and 4115: a member left or was sent away; about the player, the army is gone.
void MemberGone(const std::uint8_t* payload, bool expelled) {
  const std::int32_t id = static_cast<std::int32_t>(LoadLe32(payload + 4));
  // When the player is the one gone, the whole army is cleared and there is no list left to
  // update. Leaving prints nothing here; expulsion prints its own line.
  if (id == World_GetPlayerCharId()) {
    ClearArmyAndClose(expelled);
    if (expelled) Win_Chat_ShowSystemMessageId(20421);
    return;
  }
  // An id that is not in the list gives neither a notice nor a refresh.
  if (!Win_Army_RemoveMember(id)) return;
  ArmyNotice(expelled ? 20419 : 20418, {ArmyFieldName(payload + 8).c_str()});
  Win_Army_RefreshMemberList();
}

}  // namespace

int Msg_OnArmyMemberLeft(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (ArmyExact(payload, length, kArmyMemberGoneBytes)) MemberGone(payload, false);
  return 0;
}

int Msg_OnArmyMemberExpelled(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (ArmyExact(payload, length, kArmyMemberGoneBytes)) MemberGone(payload, true);
  return 0;
}

int Msg_OnArmyOfficerSet(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!ArmyExact(payload, length, kArmyOfficerBytes)) return 0;
  const std::int32_t id = static_cast<std::int32_t>(LoadLe32(payload + 4));
  const std::string name = ArmyFieldName(payload + 8);
  const std::int32_t kind = static_cast<std::int32_t>(LoadLe32(payload + 23));
  if (id == World_GetPlayerCharId())
    Win_Chat_ShowSystemMessageId(kind == 0 ? 20422 : 21428);
  else
    ArmyNotice(kind == 0 ? 20420 : 21429, {name.c_str()});
  std::uint8_t* block = World_GetArmyBlock();
  if (block == nullptr) return 0;
  // Kind 0 appoints the vice leader, any other value the officer.
  if (kind == 0) {
    StoreLe32(block + army_block::kViceIdAt, static_cast<std::uint32_t>(id));
    std::memcpy(block + army_block::kViceNameAt, payload + 8, 15);
    // One member holds at most one of the two posts. If member 7 was the officer and becomes vice
    // leader, the vice id turns 7 and the officer id 0.
    if (static_cast<std::int32_t>(LoadLe32(block + army_block::kOfficerIdAt)) == id)
      StoreLe32(block + army_block::kOfficerIdAt, 0);
  } else {
    StoreLe32(block + army_block::kOfficerIdAt, static_cast<std::uint32_t>(id));
    // The reverse case. The stored name is cleared with the id, or the army page would go on
    // showing it for an empty post.
    if (static_cast<std::int32_t>(LoadLe32(block + army_block::kViceIdAt)) == id) {
      StoreLe32(block + army_block::kViceIdAt, 0);
      std::memset(block + army_block::kViceNameAt, 0, 15);
    }
  }
  Win_Army_RefreshMemberList();
  return 0;
}

int Msg_OnArmyMemberStatus(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!ArmyExact(payload, length, kArmyMemberStatusBytes)) return 0;
  const ArmyMemberEntry e = ReadMemberEntry(payload + 4);
  const std::uint16_t status = e.status, level = e.level;
  // In this stage an entry with the flag set does not reach the member list: it gives a notice at
  // level 257 and nothing otherwise.
  if (State_InTempWarStage() != 0 && (status & kTempWarFlag) != 0) {
    if (level == kTempWarLevel) ArmyNotice(5000107, {ArmyFieldName(payload + 4).c_str()});
    return 0;
  }
  ArmyMemberEntry* m = Win_Army_FindMember(e.characterId);
  if (m == nullptr) return 0;
  // Taken before the copy below, which writes into the same entry.
  const std::uint16_t had = m->status;
  Win_Army_CopyDataFields(*m, e);
  // The notice marks a change from no status at all to one with bit 1. A member going from 0 to 1
  // is announced, one going from 2 to 1 is not.
  if (had == 0 && (status & 1) != 0) ArmyNotice(5000107, {Win_Army_Name(m->name)});
  m->status = status;
  Win_Army_RefreshMemberList();
  return 0;
}

int Msg_OnArmyRecord(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!ArmyExact(payload, length, kArmyRecordBytes)) return 0;
  std::uint8_t* block = World_GetArmyBlock();
  if (block == nullptr) return 0;
  // The record replaces the whole block, members, points and posts together, which is why both
  // page refreshes follow.
  std::memcpy(block, payload + 4, army_block::kBytes);
  const std::int32_t me = World_GetPlayerCharId();
  // Every slot, as the record came: the count need not cover the player's own entry.
  for (std::int32_t i = 0; i < 50; ++i) {
    ArmyMemberEntry* m = Win_Army_Member(i);
    const std::int32_t id = m->characterId;
    // The player's own entry is marked with a bit that the member page shows as online, whatever
    // the record said; the other bits are kept.
    if (id == me) m->status = static_cast<std::uint16_t>(m->status | 1);
  }
  Win_Army_RefreshPrivileges();
  Win_Army_RefreshMemberList();
  return 0;
}

int Msg_OnArmyBoardPosts(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!ArmyExact(payload, length, kArmyPostListBytes)) return 0;
  // The records fill bytes 4 to 460 at 114 bytes each. The window's board lines are not touched
  // here.
  for (std::int32_t i = 0; i < 4; ++i)
    if (std::uint8_t* r = World_GetArmyExtraRecord(i)) std::memcpy(r, payload + 4 + sizeof(ArmyBoardPost) * i, sizeof(ArmyBoardPost));
  return 0;
}

int Msg_OnArmyInvite(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!ArmyExact(payload, length, kArmyInviteBytes)) return 0;
  // This number rides in the callback's context pointer. It is a plain value and no address, so
  // nothing has to be freed, and the answer turns it back into 32 bits.
  const std::int32_t value = static_cast<std::int32_t>(LoadLe32(payload + 8));
  char text[kNoticeBytes];
  Text_FormatSafe(text, sizeof text, Text_GetName(20427),
                  {ArmyFieldName(payload + 12).c_str(), ArmyFieldName(payload + 27).c_str()});
  Dlg_ShowQueryBar(kQuestionKind, text, reinterpret_cast<void*>(static_cast<std::intptr_t>(value)), &Win_Army_OnInviteAnswer,
                   kInviteSlot);
  return 0;
}

void Win_Army_OnInviteAnswer(void* context, std::int32_t button) {
  // Any other button ends the invitation without a message to the server.
  if (button != 1) return;
  // Zeroed first, since the gaps at 19 to 22 and 26 to 30 are sent as they are.
  std::uint8_t m[36] = {};
  const char* name = World_GetPlayerName();
  // At most 14 bytes, so byte 14 stays zero and ends the name.
  if (name != nullptr) std::memcpy(m, name, Text_Big5Prefix(name, strnlen(name, 14)));
  StoreLe32(m + 15, static_cast<std::uint32_t>(World_GetPlayerCharId()));
  StoreLe16(m + 23, static_cast<std::uint16_t>(World_GetPlayerLevel()));
  m[25] = static_cast<std::uint8_t>(World_GetPlayerJob());
  m[31] = static_cast<std::uint8_t>(World_GetPlayerForce());
  StoreLe32(m + 32, static_cast<std::uint32_t>(reinterpret_cast<std::intptr_t>(context)));
  Win_Base_Send(kMsgAcceptInvite, Net_NextSerial(), m, sizeof m);
}

int Msg_OnArmyList(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 8, false)) return 0;
  const std::uint32_t said = LoadLe32(payload + 4);
  // The test above keeps length - 8 from going negative. A message of 110 bytes has room for 102 /
  // 34 = 3 entries, so a stated count of 10 is cut to 3.
  const std::uint32_t present = static_cast<std::uint32_t>(length - 8) / kArmyCacheEntryBytes;
  std::uint32_t n = said < present ? said : present;
  if (n > static_cast<std::uint32_t>(kArmyCacheListMax)) n = kArmyCacheListMax;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* e = payload + 8 + kArmyCacheEntryBytes * i;
    const std::uint32_t id = LoadLe32(e);
    const std::string army = ArmyFieldName(e + 4), leader = ArmyFieldName(e + 19);
    // A known id has its names overwritten in place, so an army listed in two messages keeps one
    // entry.
    if (ArmyCacheEntry* c = Menu_FindArmyEntry(id)) {
      SetCacheName(c->firstName, army);
      SetCacheName(c->secondName, leader);
    } else {
      Menu_AddArmyEntry(id, army.c_str(), leader.c_str());
    }
  }
  return 0;
}

int Msg_OnArmyQuestion(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!ArmyExact(payload, length, kArmyQuestionBytes)) return 0;
  char text[kNoticeBytes];
  // The names start at 0 and 15; this message has no four bytes in front of them.
  Text_FormatSafe(text, sizeof text, Text_GetName(20830),
                  {ArmyFieldName(payload).c_str(), ArmyFieldName(payload + 15).c_str()});
  Dlg_ShowQueryBar(kQuestionKind, text, nullptr, &Win_Army_OnQuestionAnswer, kQuestionSlot);
  return 0;
}

void Win_Army_OnQuestionAnswer(void*, std::int32_t button) {
  std::uint8_t m[4] = {};
  // Refusal is sent too, as 0, while a refused invitation sends nothing.
  StoreLe32(m, button == 1 ? 1 : 0);
  Win_Base_Send(kMsgOptionSet, Net_NextSerial(), m, sizeof m);
}

int Msg_OnArmyStatB(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!ArmyExact(payload, length, kArmyStatBytes)) return 0;
  // Two bytes go into the block; bytes 6 and 7 are not read. The chat line below is printed even
  // without a block.
  if (std::uint8_t* block = World_GetArmyBlock()) std::memcpy(block + army_block::kStatBAt, payload + 4, 2);
  const std::int32_t amount = static_cast<std::int32_t>(LoadLe32(payload + 8));
  const std::string shown = std::to_string(amount);
  Win_Chat_AddFormattedLine(0x80000000u, 0, "", payload[12] == 0 ? 5000125 : 5000129, shown.c_str());
  return 0;
}

int Msg_OnFaithWindowToggle(const std::uint8_t*, int, int, const MessageHeader*) {
  if (Menu_GetInstance(kMenuFaith) != nullptr)
    Menu_Close(kMenuFaith);
  else
    Menu_Open(kMenuFaith, nullptr);
  return 0;
}

int Msg_OnArmyListPage(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!ArmyExact(payload, length, kArmyListPageBytes)) return 0;
  ArmyWindowData& d = Win_Army_Data();
  d.firstIndex = static_cast<std::int32_t>(LoadLe32(payload + 4));
  std::uint32_t n = LoadLe32(payload + 8);
  // The cap keeps the copy inside d.rows. On a short page the entries behind it keep what an
  // earlier page left there.
  if (n > static_cast<std::uint32_t>(kArmyListRows)) n = kArmyListRows;
  std::memcpy(d.rows, payload + 16, sizeof(ArmyListEntry) * n);
  d.total = static_cast<std::int32_t>(LoadLe32(payload + 12));
  Win_Army_RefreshListPage();
  // Cleared last, once rows, index and total belong together. From here on Win_Army_PageList may
  // ask for another page.
  d.pending = false;
  return 0;
}
