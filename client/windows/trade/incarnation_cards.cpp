// The incarnation cards' state, bonus lines, logs, requests and handlers (see incarnation_cards.h).

#include "client/windows/trade/incarnation_cards.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "client/net/wrong_length.h"
#include "client/tables/text_tables.h"
#include "client/tables/card_table.h"
#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/windows/trade/bonus_lines.h"
#include "client/windows/trade/enhance_parts.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "engine/platform/os/text.h"
#include "engine/resource/shape_names.h"

namespace {

// Turns the shared window state, the card and text tables and the player's bag into bonus lines,
// preview shape lists, request bytes and log text. A send function finds the needed item in the
// bag, fills a fixed-size buffer and sends it without touching the state. The replies arrive later
// in the handlers, which store npc ids in the state and add lines to the logs. The transform reads
// the selection and the apply reads the last drawn card, so those have to be set before the
// request goes out.
IncarnationState g_incarnation;

constexpr std::int32_t kIncTextGain = 5005298, kIncTextLoss = 5005299;
// Callers that have already broken the line and written the label clear kBonusNewLine from these,
// or the value would land on a line of its own.
constexpr std::uint32_t kIncarnationSigned = kBonusNewLine, kIncarnationUnsignedPercent =
                                                                kBonusPercent | kBonusNoSign | kBonusNewLine;

const char* IncarnationText(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

// Id 0 means an unused label and is skipped without a table lookup.
void IncarnationAppendId(std::string& text, std::int32_t id) {
  if (id != 0) text += IncarnationText(id);
}

// One call adds no more than fits in 512 bytes with the terminator. Many formats come from the
// text table, so the arguments travel as typed values instead of through snprintf.
void IncarnationAppendFormat(std::string& text, const char* format, std::initializer_list<FormatArg> args) {
  char line[512];
  Text_FormatSafe(line, sizeof line, format, args);
  text += line;
}

// The break goes in front of a new line, not behind the old one, so a text built this way neither
// starts nor ends with an empty line.
void IncarnationLineBreak(std::string& text) {
  if (!text.empty()) text += '#';
}

std::uint32_t IncarnationLoad32(const std::uint8_t* p) {
  std::uint32_t v;
  // Copied byte by byte because a payload field need not be aligned for a 32-bit read.
  std::memcpy(&v, p, 4);
  return v;
}

// Writes the low bytes of v, lowest first, and drops the higher ones: 15492 (0x3C84) in two bytes
// becomes 84 3C. The field must lie within N, as the index is not checked.
template <std::size_t N>
void IncarnationPut(std::array<std::uint8_t, N>& m, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) m[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
// A null uid leaves the eight bytes as they are, which is zero in the encoders below because they
// start from a cleared array.
template <std::size_t N>
void IncarnationPutUid(std::array<std::uint8_t, N>& m, std::size_t at, const std::uint8_t* uid) {
  if (uid != nullptr) std::memcpy(m.data() + at, uid, 8);
}

// The comparison suffix of a bonus line against the current incarnation.
void IncarnationCompare(std::string& text, std::int32_t kind, std::int32_t value) {
  const CardCollectionRecord* current = Win_Incarnation_CurrentCard();
  // The selection is a zero-based index while the table is searched by code, hence the + 1.
  const CardCollectionRecord* shown = Tbl_FindCardByCode(g_incarnation.selected + 1);
  const bool same = current != nullptr && shown != nullptr && current->sequence == shown->sequence;
  // For kind 101 the value is a packed skill code, not an amount, so nothing is subtracted; what
  // counts is whether the current card carries the very same code.
  if (kind == 101) {
    if (same) return;
    const bool held =
        current != nullptr && Tbl_FindCardCount(101, static_cast<std::uint16_t>(value), current->bonuses) != 0;
    IncarnationAppendFormat(text, "@%d(%s)", {held ? 2 : 3, IncarnationText(held ? kIncTextLoss : kIncTextGain)});
    return;
  }
  const std::int32_t slot = current != nullptr ? Tbl_FindCardInSlots(kind, current->bonuses) : -1;
  if (!same && slot >= 0) {
    // The stored value is read as signed 16 bits, so 65531 counts as -5. With 30 on the shown card
    // and 45 on the current one the suffix is "@2(", text 5005299 and "15)".
    const std::int32_t theirs = static_cast<std::int16_t>(current->bonuses[slot].value);
    const std::int32_t d = std::abs(value - theirs);
    const bool gain = theirs < value;
    const std::int32_t colour = gain ? 3 : 2;
    const char* word = IncarnationText(gain ? kIncTextGain : kIncTextLoss);
    if (d != 0)
      IncarnationAppendFormat(text, "@%d(%s%d)", {colour, word, d});
    else
      IncarnationAppendFormat(text, "@%d(%s)", {colour, word});
    return;
  }
  // Without a current card, or when it lacks this kind, there is nothing to subtract and the whole
  // value is shown as gained.
  IncarnationAppendFormat(text, "@%d(%s%d)", {3, IncarnationText(kIncTextGain), value});
}

}  // namespace

IncarnationState& Win_Incarnation_State() { return g_incarnation; }
// Assigns into the existing object, so references handed out by Win_Incarnation_State stay valid.
void Win_Incarnation_ResetState() { g_incarnation = IncarnationState{}; }

const std::uint8_t* Win_Incarnation_OwnedBytes() {
  const GameState* gs = State_GetGameState();
  return gs != nullptr ? gs->own.cards : nullptr;
}

std::int32_t Win_Incarnation_OwnedFlag(std::int32_t code) {
  const std::uint8_t* bytes = Win_Incarnation_OwnedBytes();
  // Code 1 is byte 0 and code 1500 is byte 1499; the range test keeps every other code from
  // reading outside the collection.
  if (bytes == nullptr || code < 1 || code > kCardCodes) return 0;
  return bytes[code - 1];
}

const CardCollectionRecord* Win_Incarnation_CurrentCard() {
  // The table's last-slot answer for an unknown code is no card here.
  const GameState* gs = State_GetGameState();
  if (gs == nullptr || gs->own.incarnationCard == 0) return nullptr;
  const CardCollectionRecord* c = Tbl_FindCardByCode(gs->own.incarnationCard);
  return c != nullptr && c->sequence == gs->own.incarnationCard ? c : nullptr;
}

bool Win_Incarnation_HasIncarnation() {
  const GameState* gs = State_GetGameState();
  return gs != nullptr && gs->own.incarnationPresent != 0;
}

bool Win_Incarnation_PurpleOrBetter() {
  const GameState* gs = State_GetGameState();
  // The presence test has to come first: it is false without a game state, which keeps the null
  // pointer from being read.
  return Win_Incarnation_HasIncarnation() && gs->own.incarnationQuality >= 3;
}

const CardCollectionRecord* Win_Incarnation_CardOfNpc(std::uint32_t npcId) {
  if (npcId == 0) return nullptr;
  const std::int32_t code = Tbl_GetCardIndexOfNpc(static_cast<std::int32_t>(npcId));
  // Index 0 means no card shows this npc. It must not reach the lookup, which can answer an
  // unknown code with the table's last slot.
  return code != 0 ? Tbl_FindCardByCode(code) : nullptr;
}

const char* Win_Incarnation_CardName(const CardCollectionRecord* card) {
  return card != nullptr ? IncarnationText(card->name) : "";
}

void Win_Incarnation_AppendValue(std::int32_t value, std::int32_t label1, std::int32_t label2, std::int32_t label3,
                                 std::string& text, std::uint32_t flags) {
  if ((flags & kBonusNewLine) != 0) IncarnationLineBreak(text);
  // The second and third labels count only when the first is set; without it neither they nor the
  // space before the value are written.
  if (label1 != 0) {
    IncarnationAppendId(text, label1);
    IncarnationAppendId(text, label2);
    IncarnationAppendId(text, label3);
    text += ' ';
  }
  if (value < 0) {
    // Widened to 64 bits before negating, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    const std::int64_t magnitude = -static_cast<std::int64_t>(value);
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(magnitude));
    IncarnationAppendFormat(text, "@%d(%s%s", {2, IncarnationText(kIncTextLoss), digits});
    text += (flags & kBonusPercent) != 0 ? "%)" : ")";
    return;
  }
  char digits[10];  // at most nine characters
  // Eight digits with the plus sign or nine without it still show whole.
  std::snprintf(digits, sizeof digits, (flags & kBonusNoSign) != 0 ? "%d" : "+%d", value);
  text += digits;
  if ((flags & kBonusPercent) != 0) text += '%';
}

void Win_Incarnation_AppendBonusLine(std::string& text, std::int32_t kind, std::int32_t value, std::int32_t compare) {
  // The second modulo brings negative kinds into 0..255 as well: 357 becomes 101 and -1 becomes
  // 255.
  const std::int32_t k = ((kind % 256) + 256) % 256;
  const BonusKindRow row = Trade_BonusKindRow(k);
  if (row.format) {
    IncarnationLineBreak(text);
    // Here the first label is itself a format that takes the second label as its argument; the
    // value follows as an unsigned percentage on the same line.
    IncarnationAppendFormat(text, IncarnationText(row.label[0]), {IncarnationText(row.label[1])});
    Win_Incarnation_AppendValue(value, 0, 0, 0, text, kIncarnationUnsignedPercent & ~kBonusNewLine);
  } else if (k == 101) {
    IncarnationLineBreak(text);
    std::int32_t skill = 0, level = 0;
    // The low 16 bits hold both skill and level. The skill's name goes into text 5050024 and the
    // level follows with its sign, such as "+3".
    Tbl_UnpackCardCode(static_cast<std::uint16_t>(value), &skill, &level);
    const char* name = Tbl_GetMagicNameText(skill);
    IncarnationAppendFormat(text, IncarnationText(5050024), {name != nullptr ? name : ""});
    Win_Incarnation_AppendValue(level, 0, 0, 0, text, kIncarnationSigned & ~kBonusNewLine);
  } else if (row.label[0] != 0) {
    Win_Incarnation_AppendValue(value, row.label[0], row.label[1], row.label[2], text, row.flags);
  }
  // Passes the reduced kind, so the comparison looks for the same kind that was printed.
  if (compare == 1) IncarnationCompare(text, k, value);
}

namespace {

bool IncarnationShapeKnown(const char* name) { return Shape_HasName(name); }

// An item's shape number: its `wid`, or the item code when that is 0 (or it has no record).
std::int32_t IncarnationItemShape(std::int32_t code) {
  const ItemRecord* item = Tbl_GetItemRecord(code);
  return item != nullptr && item->wid != 0 ? item->wid : code;
}

// The pose of a weapon's kind: w02 for kind 0, w01 for 1, w03 for 2, w04 for 3.
std::int32_t IncarnationWeaponPose(std::int32_t weapon) {
  const ItemRecord* item = Tbl_GetItemRecord(weapon);
  // A weapon without a record counts as kind 0 and therefore gets pose 2, not the default pose 1.
  switch (item != nullptr ? item->waitType : 0) {
    case 0: return 2;
    case 2: return 3;
    case 3:
      return 4;
    default:
      return 1;
  }
}

// Formats with fewer than three numbers are fine, since printf ignores surplus arguments. The name
// is cut at 95 bytes.
std::string IncarnationShapeName(const char* format, std::int32_t a, std::int32_t b = 0, std::int32_t c = 0) {
  char name[96];
  std::snprintf(name, sizeof name, format, a, b, c);
  return name;
}

}  // namespace

std::vector<std::string> Win_Incarnation_PreviewParts(const CardCollectionRecord* card,
                                                      bool (*exists)(const char* name)) {
  std::vector<std::string> parts;
  if (card == nullptr) return parts;
  if (exists == nullptr) exists = &IncarnationShapeKnown;
  const CharacterRecord* who = Tbl_GetCharacterRecord(card->npcId);
  const std::int32_t body = who != nullptr && who->wid != 0 ? who->wid : card->npcId;
  const std::int32_t weapon = who != nullptr ? who->equip[kEquipWeapon] : 0;
  const std::int32_t horse = who != nullptr ? who->equip[kEquipHorse] : 0;
  const std::int32_t shield = who != nullptr ? who->equip[kEquipShield] : 0;
  // These layers are optional and tested one by one, so a body may have none, some or all of them.
  for (const char* layer : {"Shape\\NPCBody\\%04d\\w01\\w001.shp", "Shape\\NPCBody\\%04d\\w01\\w010001.shp",
                            "Shape\\NPCBody\\%04d\\w01\\w0010001.shp"}) {
    std::string name = IncarnationShapeName(layer, body);
    if (exists(name.c_str())) parts.push_back(std::move(name));
  }
  std::string standing = IncarnationShapeName("Shape\\NPCBody\\%04d\\w01\\w0001.shp", body);
  // This one file decides for the mounted figure too: the mount, item and pose shapes below are
  // added without asking exists. Layers found above are still returned.
  if (!exists(standing.c_str())) return parts;
  if (horse != 0 && card->equipHorse != 0) {
    // The list is the drawing order, so the shield goes in before the horse and the weapon after
    // the body; reordering these changes what covers what.
    if (card->equipShield != 0 && shield != 0)
      parts.push_back(IncarnationShapeName("Shape\\GenShield\\%04d\\w01\\w0001.shp", IncarnationItemShape(shield)));
    parts.push_back(IncarnationShapeName("Shape\\Horse\\%04d\\w01\\w0001.shp", IncarnationItemShape(horse)));
    const bool armed = card->equipWeapon != 0 && weapon != 0;
    const std::int32_t pose = armed ? IncarnationWeaponPose(weapon) : 1;
    // The frame number follows from the pose: 1, 2, 3 and 4 give frames 1, 5, 9 and 13, so pose 2
    // is w02\w0005.shp. The weapon uses the same pair and so matches the body.
    parts.push_back(IncarnationShapeName("Shape\\NPCBody\\%04d\\w%02d\\w%04d.shp", body, pose, pose * 4 - 3));
    if (armed)
      parts.push_back(IncarnationShapeName("Shape\\GenWeapon\\%04d\\w%02d\\w%04d.shp", IncarnationItemShape(weapon),
                                           pose, pose * 4 - 3));
    return parts;
  }
  // On foot the card's weapon and shield settings play no part.
  parts.push_back(std::move(standing));
  return parts;
}

std::int32_t Win_Incarnation_MaterialOfRank(std::int32_t rank) {
  // Rank 6 gives 15606, the soul swap's own item. Refine kinds count from 1 instead, so kind 1 is
  // the material of rank 0.
  return rank >= 0 && rank <= 6 ? kCardMaterialFirst + rank : 0;
}

void Win_Incarnation_AppendLog(std::string& log, const std::string& text) {
  constexpr std::size_t room = kIncarnationLogBytes - 1;
  log += text;
  // Each round removes at least one byte, so the loop ends. A log that starts with "#" loses just
  // that character in the first round and its oldest real line in the next.
  while (log.size() > room) {
    const std::size_t cut = log.find('#');
    // With no break left, or just one at the very end, dropping a line would empty the log, so the
    // front of the text is kept instead.
    if (cut == std::string::npos || cut + 1 >= log.size()) {
      log.resize(Text_Big5Prefix(log.data(), room));
      break;
    }
    log.erase(0, cut + 1);
  }
}

std::int32_t Win_Incarnation_LogLines(const std::string& log) {
  if (log.empty()) return 0;
  // Breaks plus one: "a#b" has two lines, while "#a#b" has three, because the empty piece before a
  // leading "#" counts.
  std::int32_t n = 1;
  for (char c : log) n += c == '#' ? 1 : 0;
  return n;
}

void Win_Incarnation_RebuildRefineLog() {
  IncarnationState& s = g_incarnation;
  s.refineLog.clear();
  if (s.resultCount != 0) {
    std::string text = os::Big5("你煉化出:");
    for (std::uint32_t npc : s.results) {
      if (npc == 0) continue;
      // The heading has no break, so the first name shares its line; each name then closes its own
      // line. An id without a card leaves an empty line.
      IncarnationAppendFormat(text, "%s#", {Win_Incarnation_CardName(Win_Incarnation_CardOfNpc(npc))});
    }
    Win_Incarnation_AppendLog(s.refineLog, text);
  }
  // Added with or without results, so an empty list shows this text alone.
  Win_Incarnation_AppendLog(s.refineLog, IncarnationText(5005432));
}

void Win_Incarnation_SwapLine(const char* line) {
  Win_Chat_ShowSystemMessage(line);
  Win_Incarnation_AppendLog(g_incarnation.swapLog, std::string("#") + line);
  g_incarnation.logChanged = true;
}

void Win_Incarnation_ClearResults(bool drawnToo) {
  g_incarnation.results.fill(0);
  g_incarnation.resultCount = 0;
  g_incarnation.refineLog.clear();
  g_incarnation.swapLog.clear();
  // SendApply sends this id, so pass false while the drawn card must remain available to apply.
  if (drawnToo) g_incarnation.lastDrawn = 0;
}

// ---- requests ----

std::array<std::uint8_t, 22> Win_Incarnation_EncodeOption(std::uint32_t charId, bool on) {
  std::array<std::uint8_t, 22> m{};
  IncarnationPut(m, 2, charId, 4);
  // On is 1 and off is 2, so neither equals the zero that the transform form of the same message
  // leaves at this place.
  IncarnationPut(m, 6, on ? 1 : 2, 2);
  return m;
}

std::array<std::uint8_t, 22> Win_Incarnation_EncodeTransform(std::int32_t cardIndex, std::uint32_t charId,
                                                             const std::uint8_t* itemUid, std::uint32_t bagSlot) {
  std::array<std::uint8_t, 22> m{};
  // The index goes out zero-based: card code 1 is sent as 0.
  IncarnationPut(m, 0, static_cast<std::uint32_t>(cardIndex), 2);
  IncarnationPut(m, 2, charId, 4);
  IncarnationPut(m, 8, kIncarnationJade, 2);
  IncarnationPutUid(m, 10, itemUid);
  IncarnationPut(m, 18, bagSlot, 4);
  return m;
}

std::array<std::uint8_t, 22> Win_Incarnation_EncodeRefine(std::uint32_t charId, std::int32_t count, std::int32_t kind,
                                                          const std::uint8_t* itemUid, std::uint32_t bagSlot) {
  std::array<std::uint8_t, 22> m{};
  IncarnationPut(m, 0, charId, 4);
  IncarnationPut(m, 4, static_cast<std::uint32_t>(count), 2);
  IncarnationPut(m, 6, static_cast<std::uint32_t>(kind), 2);
  // The item number follows from the kind: kind 1 is 15600 and kind 5 is 15604.
  IncarnationPut(m, 8, static_cast<std::uint32_t>(kCardMaterialFirst - 1 + kind), 2);
  IncarnationPutUid(m, 10, itemUid);
  IncarnationPut(m, 18, bagSlot, 4);
  return m;
}

std::array<std::uint8_t, 20> Win_Incarnation_EncodeSwap(std::uint32_t charId, std::int32_t count,
                                                        const std::uint8_t* itemUid, std::uint32_t bagSlot) {
  std::array<std::uint8_t, 20> m{};
  IncarnationPut(m, 0, charId, 4);
  IncarnationPut(m, 4, static_cast<std::uint32_t>(count), 2);
  // This form has no kind field, so the item number, uid and slot each sit two bytes earlier than
  // in the refine request.
  IncarnationPut(m, 6, kCardSwapItem, 2);
  IncarnationPutUid(m, 8, itemUid);
  IncarnationPut(m, 16, bagSlot, 4);
  return m;
}

std::array<std::uint8_t, 8> Win_Incarnation_EncodeApply(std::uint32_t charId, std::uint32_t npcId) {
  std::array<std::uint8_t, 8> m{};
  IncarnationPut(m, 0, charId, 4);
  IncarnationPut(m, 4, npcId, 4);
  return m;
}

void Win_Incarnation_SendOption(bool on) {
  const auto m = Win_Incarnation_EncodeOption(static_cast<std::uint32_t>(World_GetPlayerCharId()), on);
  Trade_SendRequest(kMsgIncarnationRequest, m.data(), static_cast<int>(m.size()));
}

bool Win_Incarnation_SendTransform() {
  const std::int32_t slot = World_FindCarriedItem(1, kIncarnationJade);
  // A selection of -1 has to stop here, as it would go out as index 65535.
  if (slot < 0 || g_incarnation.selected < 0) return false;
  const auto m = Win_Incarnation_EncodeTransform(g_incarnation.selected,
                                                 static_cast<std::uint32_t>(World_GetPlayerCharId()),
                                                 World_GetItemUid(1, slot), static_cast<std::uint32_t>(slot));
  Trade_SendRequest(kMsgIncarnationRequest, m.data(), static_cast<int>(m.size()));
  return true;
}

void Win_Incarnation_SendRefine(std::int32_t kind) {
  const std::int32_t code = kCardMaterialFirst - 1 + kind;
  const std::int32_t slot = World_FindCarriedItem(1, code);
  // Only a missing item stops the request; the count is sent as held, without comparing it with
  // kCardRefineNeed.
  if (slot < 0) return;
  const auto m = Win_Incarnation_EncodeRefine(static_cast<std::uint32_t>(World_GetPlayerCharId()),
                                              World_CountBagItem(code), kind, World_GetItemUid(1, slot),
                                              static_cast<std::uint32_t>(slot));
  Trade_SendRequest(kMsgCardRefine, m.data(), static_cast<int>(m.size()));
}

bool Win_Incarnation_SendSwap() {
  const std::int32_t slot = World_FindCarriedItem(1, kCardSwapItem);
  const std::int32_t count = World_CountBagItem(kCardSwapItem);
  // Nine held items send nothing; with ten or more the whole count goes out, not just the ten
  // needed.
  if (slot < 0 || count < kCardSwapNeed) return false;
  const auto m = Win_Incarnation_EncodeSwap(static_cast<std::uint32_t>(World_GetPlayerCharId()), count,
                                            World_GetItemUid(1, slot), static_cast<std::uint32_t>(slot));
  Trade_SendRequest(kMsgCardSwap, m.data(), static_cast<int>(m.size()));
  return true;
}

void Win_Incarnation_SendApply() {
  const auto m = Win_Incarnation_EncodeApply(static_cast<std::uint32_t>(World_GetPlayerCharId()),
                                             g_incarnation.lastDrawn);
  Trade_SendRequest(kMsgCardApply, m.data(), static_cast<int>(m.size()));
}

// ---- handlers ----

int Win_Incarnation_OnRefineResult(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 4, false)) return 0;
  IncarnationState& s = g_incarnation;
  const std::uint32_t npc = IncarnationLoad32(payload);
  // Lowered first, so it ends up true only when this message put a card into the list.
  s.logChanged = false;
  // After a press of the swap page's buttons a refine starts a fresh list.
  if (s.swapThrottle > 1) {
    s.results.fill(0);
    s.resultCount = 0;
  }
  if (npc != 0) {
    // Takes the first empty slot and makes the count its position plus one. With all 200 slots
    // full the card is not listed and the flag stays false.
    for (std::int32_t i = 0; i < kCardRefineResults; ++i) {
      if (s.results[static_cast<std::size_t>(i)] != 0) continue;
      s.results[static_cast<std::size_t>(i)] = npc;
      s.resultCount = i + 1;
      s.logChanged = true;
      break;
    }
  }
  // Runs for npc id 0 as well, so the log also follows a list that was just emptied.
  Win_Incarnation_RebuildRefineLog();
  return 0;
}

int Win_Incarnation_OnSwapResult(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 12, false)) return 0;
  IncarnationState& s = g_incarnation;
  // Stored before the card is looked up: an id that no card shows still becomes the one to apply,
  // and just the log line is skipped.
  s.lastDrawn = IncarnationLoad32(payload);
  const std::uint32_t form = IncarnationLoad32(payload + 8);
  const CardCollectionRecord* card = Win_Incarnation_CardOfNpc(s.lastDrawn);
  if (card == nullptr) return 0;
  char line[512];
  // A nonzero form names the card alone. Zero also names the material of the card's rank, so a
  // rank 2 card names item 15602.
  if (form != 0)
    Text_FormatSafe(line, sizeof line, IncarnationText(5005438), {Win_Incarnation_CardName(card)});
  else
    Text_FormatSafe(line, sizeof line, IncarnationText(5005439),
                    {Win_Incarnation_CardName(card), Trade_ItemName(Win_Incarnation_MaterialOfRank(card->rank))});
  Win_Incarnation_AppendLog(s.swapLog, std::string("#") + line);
  s.logChanged = true;
  return 0;
}

int Win_Incarnation_OnApplyResult(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 4, false)) return 0;
  IncarnationState& s = g_incarnation;
  s.lastDrawn = IncarnationLoad32(payload);
  if (s.lastDrawn == 0) return 0;
  // The first name comes from the game state as it stands when the reply arrives; this handler
  // does not update the current incarnation itself.
  const CardCollectionRecord* current = Win_Incarnation_CurrentCard();
  const CardCollectionRecord* next = Win_Incarnation_CardOfNpc(s.lastDrawn);
  if (current == nullptr || next == nullptr) return 0;
  char line[512];
  Text_FormatSafe(line, sizeof line, IncarnationText(5005437),
                  {Win_Incarnation_CardName(current), Win_Incarnation_CardName(next)});
  Win_Incarnation_AppendLog(s.swapLog, std::string("#") + line);
  s.logChanged = true;
  return 0;
}
