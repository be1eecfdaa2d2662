// Least form of the chat-log form the chat frame feeds, until the form lands: lines are dropped
// and the view is the status bar's own ring (so the bar keeps its scroll bar itself), the bar
// draws its own rows, and there is no pending item link. A received item link becomes the link
// text "<<<[n]name>>>" with a running number and the item's name (the link ring comes with the
// form), and a line shows as it is. Weak, so the real form replaces it.

#include <cstdint>
#include <cstring>

#include "client/shell/text_tables.h"
#include "client/tables/item_table.h"
#include "client/world/safe_format.h"

#include "engine/platform/neighbour_calls.h"

struct SceneObject;

QV_WEAK std::int32_t Form_AddChatLine(const char*, std::int32_t, SceneObject*) { return 0; }
QV_WEAK std::int32_t Form_LayoutChatLines(SceneObject*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  return 0;
}
QV_WEAK const char* Form_GetPendingItemLink(const void** item) {
  if (item) *item = nullptr;
  return nullptr;
}

// `field` holds the link form (a zero byte, 10, a 138-byte item whose code is its first word);
// rewritten in place as the link text. 0 when it is no link form.
QV_WEAK std::int32_t Form_EncodeItemLink(char* field, std::int32_t size) {
  static std::uint32_t next = 0;
  if (field == nullptr || size < 2 + 138 || field[0] != 0 || field[1] != 10) return 0;
  std::uint16_t code;
  std::memcpy(&code, field + 2, sizeof code);
  const ItemRecord* item = Tbl_GetItemRecord(code);
  const char* name = item != nullptr ? Text_GetName(item->name) : nullptr;
  Text_FormatSafe(field, static_cast<std::size_t>(size), "<<<[%u]%s>>>", {next++ % 1024u, name ? name : ""});
  return 1;
}
QV_WEAK const char* Form_ItemLinkDisplayText(const char* text) { return text; }
