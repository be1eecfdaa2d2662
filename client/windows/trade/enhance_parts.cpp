// Shared parts of the enhancement windows (see enhance_parts.h).

#include "client/windows/trade/enhance_parts.h"

#include <algorithm>
#include <cstring>

#include "client/itemtext/item_icons.h"
#include "client/net/dispatch.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/item_table.h"
#include "client/world/chat_frame.h"
#include "client/world/world_requests.h"
#include "engine/objects/scene_object.h"

// Lets callers work from bare text ids and item codes by joining the text and item tables to the
// chat, the icon drawing and the connection. Failed lookups end in an empty string, no icon or 0.
void Trade_ShowSystemText(std::int32_t textId, std::initializer_list<FormatArg> args) {
  const char* format = Text_GetName(textId);
  char line[512];
  Text_FormatSafe(line, sizeof line, format != nullptr ? format : "", args);
  Win_Chat_ShowSystemMessage(line);
}

const char* Trade_ItemName(std::int32_t code) {
  const std::int32_t id = Tbl_GetItemNameId(code);
  const char* name = id != 0 ? Text_GetName(id) : nullptr;
  return name != nullptr ? name : "";
}

// The icon routine takes a carried item, so a zeroed one is built with only the code and a count
// of 1. Its code field is two bytes, hence the limit of 0xFFFF.
void Trade_PaintItemCode(SceneObject* window, std::int32_t code, std::int32_t x, std::int32_t y) {
  if (window == nullptr || code <= 0 || code > 0xFFFF || Tbl_GetItemRecord(code) == nullptr) return;
  CarriedItem item{};
  const auto c = static_cast<std::uint16_t>(code), one = static_cast<std::uint16_t>(1);
  std::memcpy(item.raw + carried::kCode, &c, 2);
  std::memcpy(item.raw + carried::kCount, &one, 2);
  ItemText_DrawItemIcon(&item, window->x + x, window->y + y, window->plane);
}

// Rounds down: 1 of 3 gives 33. A value past the need stays at 100, a negative one at 0.
std::int32_t Trade_BarPercent(std::int64_t value, std::int64_t need) {
  if (need <= 0) return 0;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value * 100 / need, 0, 100));
}

// Multiplying first keeps small values: 7 x 50 / 100 gives 3, while 7 / 100 first would give 0.
std::int64_t Trade_Scale(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  return denominator == 0 ? 0 : numerator * value / denominator;
}

void Trade_SendRequest(int code, const void* payload, int length) {
  World_SendRequestSerial(Net_NextSerial(), code, payload, length, 0);
}
