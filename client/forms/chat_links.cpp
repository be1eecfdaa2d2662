// Chat item links (see chat_links.h).

#include "client/forms/chat_links.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/itemtext/item_tip.h"
#include "client/shell/name_table.h"
#include "client/tables/text_tables.h"
#include "client/tables/item_table.h"
#include "client/world/chat_frame.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "client/world/status_bar.h"
#include "engine/platform/byte_reader.h"
#include "engine/platform/input.h"

namespace {

// Turns items into chat links and links back into item records, through one shared state, g_links.
// Form_LinkDraggedItem sets the pending record and its text together, and the chat input can ask
// for that record by its text. Form_EncodeItemLink puts a received record into the ring and writes
// its slot into the text, which Form_ResolveItemLink later parses to find the record again. Slots
// are reused after 1024 links, so an old text then leads to the newer record.
constexpr std::uint32_t kLeftShiftKey = 160;
constexpr std::uint32_t kDragItemKinds = 0x01 | 0x80;

struct ItemLinks {
  std::array<CarriedItem, kItemLinkRingSize> ring{};
  std::uint32_t next = 0;
  CarriedItem pending{};
  char pendingText[kItemLinkPendingBytes] = {};
  char display[kItemLinkDisplayBytes] = {};
};
ItemLinks g_links;

// Null covers a missing record, a missing name and an empty name alike, so callers need one test.
const char* LinkItemName(const CarriedItem& item) {
  const ItemRecord* record = Tbl_GetItemRecord(LoadLe16(item.raw));
  if (record == nullptr) return nullptr;
  const char* name = Text_GetName(record->name);
  return name != nullptr && name[0] != '\0' ? name : nullptr;
}

bool LinkSameText(const char* a, const char* b) { return Text_LowerBig5(a) == Text_LowerBig5(b); }

// The first test keeps an empty pending text from matching when no link is pending.
bool LinkIsPendingText(const char* text) {
  return g_links.pendingText[0] != '\0' && std::strncmp(text, "<<<", 3) == 0 &&
         LinkSameText(text, g_links.pendingText);
}

void LinkClearPending() {
  g_links.pending = CarriedItem{};
  g_links.pendingText[0] = '\0';
}

}  // namespace

std::int32_t Form_EncodeItemLink(char* field, std::int32_t size) {
  if (field == nullptr || size < kItemLinkFieldBytes || field[0] != 0 || field[1] != 0x0A) return 0;
  const std::uint32_t slot = g_links.next;
  // The counter moves on before the name is looked up and wraps from 1023 to 0.
  g_links.next = (g_links.next + 1) % kItemLinkRingSize;
  CarriedItem& stored = g_links.ring[slot];
  // The record must be copied out first, because the formatting below overwrites the same field.
  std::memcpy(stored.raw, field + 2, sizeof stored.raw);
  // Bytes 8 to 11 of the stored record are replaced by its slot number.
  StoreLe32(stored.raw + 8, slot);
  const char* name = LinkItemName(stored);
  if (name == nullptr) return 0;
  Text_FormatSafe(field, static_cast<std::size_t>(size), "<<<[%u]%s>>>", {slot, name});
  return 1;
}

const char* Form_ItemLinkDisplayText(const char* text) {
  if (text == nullptr) return text;
  const char* open = std::strstr(text, "<<<[");
  if (open == nullptr || std::strstr(open + 4, ">>>") == nullptr) return text;
  const char* close = std::strchr(open + 4, ']');
  if (close == nullptr) return text;
  // Keeps everything up to and including "<<<" and goes on behind the "]": "Bob:<<<[12]Sword>>>"
  // becomes "Bob:<<<Sword>>>".
  std::string shown(text, static_cast<std::size_t>(open + 3 - text));
  shown += close + 1;
  char* out = g_links.display;
  const std::size_t kept = Text_Big5Prefix(shown.c_str(), std::min(shown.size(), sizeof g_links.display - 1));
  std::memcpy(out, shown.data(), kept);
  out[kept] = '\0';
  return out;
}

std::int32_t Form_HasItemLink(const char* text) {
  if (text == nullptr) return 0;
  const char* at = std::strstr(text, ":<<<[");
  return at != nullptr && std::strstr(at + 5, ">>>") != nullptr ? 1 : 0;
}

const CarriedItem* Form_ItemLinkRecord(std::uint32_t slot) {
  return slot < static_cast<std::uint32_t>(kItemLinkRingSize) ? &g_links.ring[slot] : nullptr;
}

const CarriedItem* Form_ResolveItemLink(const char* text) {
  if (text == nullptr || std::strncmp(text, "<<<", 3) != 0) return nullptr;
  if (text[3] == '[' && std::strstr(text + 4, ">>>") != nullptr) {
    const char* digits = text + 4;
    if (*digits < '0' || *digits > '9') return nullptr;
    std::uint32_t slot = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits) {
      slot = slot * 10 + static_cast<std::uint32_t>(*digits - '0');
      // Testing after each digit stops a long number before it can overflow: "1024" passes at 102
      // and is refused at 1024.
      if (slot >= static_cast<std::uint32_t>(kItemLinkRingSize)) return nullptr;
    }
    return Form_ItemLinkRecord(slot);
  }
  return LinkIsPendingText(text) ? &g_links.pending : nullptr;
}

const CarriedItem* Form_GetPendingItemLink(const char* text) {
  return text != nullptr && LinkIsPendingText(text) ? &g_links.pending : nullptr;
}

const char* Form_PendingItemLinkText() { return g_links.pendingText; }

void Form_ItemLinkTooltip(std::int32_t x, std::int32_t y, const char* text) {
  if (!Form_HasItemLink(text)) return;
  const CarriedItem* item = Form_ResolveItemLink(std::strstr(text, ":<<<") + 1);
  // Form_ResolveItemLink may also return the pending record, which gets no tooltip here.
  if (item == nullptr || item == &g_links.pending || Tbl_GetItemRecord(LoadLe16(item->raw)) == nullptr) return;
  ItemText_ShowItemTip(x + 17, y, 34, item);
}

void Form_LinkDraggedItem() {
  if (!Plat_IsKeyDown(kLeftShiftKey)) return;
  const DragState& drag = Hud_GetDragState();
  if ((drag.kind & kDragItemKinds) == 0) return;
  // The old pending link is dropped before the source is checked, so a refused drag leaves none
  // behind.
  LinkClearPending();
  const char* name = nullptr;
  if (drag.source == 0 || drag.source == 1 || drag.source == 6 || drag.source == 7) {
    CarriedItem item{};
    if (World_CopyItemRecord(static_cast<std::int32_t>(drag.kind), static_cast<std::int32_t>(drag.source), drag.slot,
                             &item) != 0) {
      g_links.pending = item;
      name = LinkItemName(item);
    }
  }
  std::string input;
  if (name != nullptr) {
    Text_FormatSafe(g_links.pendingText, sizeof g_links.pendingText, "<<<%s>>>", {name});
    // The length is bounded by the input buffer, so the copy stops there even without a
    // terminator.
    const std::string typed(Win_Chat_GetRing().input, ::strnlen(Win_Chat_GetRing().input, kChatInputBytes));
    if (!typed.empty() && typed[0] == '"') {
      // A whisper keeps its addressee: the link replaces what follows the first blank.
      const std::size_t blank = typed.find(' ');
      // With Sword dragged, "Bob hi behind an opening quote turns into "Bob <<<Sword>>>; without a
      // blank the name is set to null, which leads to the refusal below.
      if (blank != std::string::npos) input = typed.substr(0, blank + 1) + g_links.pendingText;
      else name = nullptr;
    } else {
      input = g_links.pendingText;
    }
  }
  if (name == nullptr) {
    LinkClearPending();
    Win_StatusBar_SetChatInput("");
    return;
  }
  Win_StatusBar_SetChatInput(input.c_str());
  Hud_ClearDrag();
}

void Form_ResetItemLinks() { g_links = ItemLinks{}; }
