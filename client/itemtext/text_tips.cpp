// Text tips and the party member hover text (see text_tips.h).

#include "client/itemtext/text_tips.h"

#include <cstring>

#include "client/itemtext/tip_cache.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/stage_table.h"
#include "client/tables/game_hooks.h"
#include "client/tables/safe_format.h"
#include "engine/platform/byte_reader.h"

namespace {

constexpr std::int32_t kWrapWidth = 32, kWrapLimit = 960, kWrapLines = 5;
constexpr std::uint32_t kStageless = 0xFFFF;
constexpr std::size_t kOwnStageAt = 2511;  // the own record's 16-bit stage code

// Appends `format` filled with `args` at the end of the destination's text.
void Append(char* out, std::size_t size, const char* format, std::initializer_list<FormatArg> args) {
  const std::size_t used = std::strlen(out);
  if (used + 1 >= size) return;
  Text_FormatSafe(out + used, size - used, format, args);
}

}  // namespace

void ItemText_ShowTextTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight, const char* text) {
  // The address is the key and the characters are not compared, so a caller that changes its text
  // in place must clear the cache to have it wrapped again.
  const auto key = reinterpret_cast<std::uintptr_t>(text);
  char* tip = ItemText_GetTipText();
  if (!ItemText_IsSameTip(kTipPlainText, key, static_cast<std::uintptr_t>(anchorX),
                          static_cast<std::uintptr_t>(anchorY))) {
    ItemText_StoreTipKey(kTipPlainText, key, static_cast<std::uintptr_t>(anchorX), static_cast<std::uintptr_t>(anchorY));
    // The title and footer of the tip shown before are still in the frame. They have to be emptied
    // before placing, which measures them, and before drawing, which paints them.
    ItemText_BeginTip();
    tip[0] = '\0';
    g_GameHooks.wrapText(tip, text != nullptr ? text : "", kWrapWidth, kWrapLimit, kWrapLines);
    ItemText_PlaceTip(tip, anchorX, anchorY, anchorHeight);
  }
  // Drawing stands outside the test because the tip is painted on each call; when the key matches,
  // the wrapped text and frame from the earlier call are used again.
  ItemText_DrawTip(tip, 1);
}

void ItemText_ShowTitledTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                            std::uintptr_t key1, std::uintptr_t key2, const char* title, const char* body) {
  if (title == nullptr && body == nullptr) return;
  const char* text = body != nullptr ? body : "";
  if (!ItemText_IsSameTip6(kTipTitledText, key1, static_cast<std::uintptr_t>(anchorX),
                           static_cast<std::uintptr_t>(anchorY), key2, 0)) {
    ItemText_StoreTipKey6(kTipTitledText, key1, static_cast<std::uintptr_t>(anchorX),
                          static_cast<std::uintptr_t>(anchorY), key2, 0);
    TipFrame& frame = ItemText_GetTipFrame();
    frame.title[0] = '\0';
    // The length check leaves room for the terminator; a title that is too long leaves the empty
    // string set above. This must be done before placing, as the title adds to the width and
    // height.
    if (title != nullptr && std::strlen(title) < static_cast<std::size_t>(kTipTitleBytes))
      std::memcpy(frame.title, title, std::strlen(title) + 1);
    frame.footer = nullptr;
    if (*text != '\0') {
      ItemText_PlaceTip(text, anchorX, anchorY, anchorHeight);
      // Placing is called here for the sizes. Its centred and screen-limited position is then
      // replaced by the anchor, so the frame starts exactly at that point.
      frame.x = anchorX;
      frame.y = anchorY;
    }
  }
  // The body is drawn from the caller's own pointer, not from a stored copy, so it must be valid
  // on each call. A changed body is measured again only if the keys or the anchor change too.
  ItemText_DrawTip(text, 0);
}

void ItemText_BuildMemberText(char* out, const std::uint8_t* member, const GameState* gs, std::int32_t slot,
                              std::size_t size) {
  if (out == nullptr || size == 0) return;
  out[0] = '\0';
  if (member == nullptr || gs == nullptr || slot < 0 || slot > 9) return;
  const auto* state = reinterpret_cast<const std::uint8_t*>(gs);
  const auto i = static_cast<std::size_t>(slot);
  char name[24] = {};
  // Copies 21 bytes into 24 zeroed ones, so the name is terminated even when the field is full.
  std::memcpy(name, member + 4, 21);
  Append(out, size, "%s", {name});
  const std::uint32_t id = LoadLe32(member);
  // The two tags are tested separately, so a member who is both leader and designee gets both.
  if (id == LoadLe32(state + party_block::kLeader)) Append(out, size, "(@B%s@A)", {Text_GetName(24286)});
  if (id == LoadLe32(state + party_block::kDesignee)) Append(out, size, "(@B%s@A)", {Text_GetName(24493)});
  const char* job = g_GameHooks.jobName(member[25], member[27]);
  if (job != nullptr && *job != '\0') Append(out, size, "#%s:%s", {Text_GetName(20379), job});
  const std::uint32_t stage = LoadLe32(state + party_block::kStages + 4 * i);
  // For stage 0 the text ends here, with the name, tags and job already written.
  if (stage == 0) return;
  if (stage == kStageless) {
    Append(out, size, "#@B%s@A##%s", {Text_GetName(21342), Text_GetName(24246)});
    return;
  }
  const std::uint8_t memberState = state[party_block::kStates + i];
  // The values 0 and 255 give no line; any other is shown as a number.
  if (memberState != 0 && memberState != 255)
    Append(out, size, "#%s:@C%d@A", {Text_GetName(20743), static_cast<std::int32_t>(memberState)});
  char stageName[128] = {};
  Text_FormatSafe(stageName, sizeof stageName, "%s",
                  {Text_GetName(Tbl_GetStageNameId(static_cast<std::int32_t>(stage)))});
  const auto x = static_cast<std::int32_t>(LoadLe32(state + party_block::kPositions + 8 * i));
  const auto y = static_cast<std::int32_t>(LoadLe32(state + party_block::kPositions + 8 * i + 4));
  const std::uint16_t ownStage = LoadLe16(state + kOwnStageAt);
  // The own stage is a 16-bit code, so the member's 32-bit code is cut to the same width before
  // comparing. Coordinates are added when both are on the same stage and the position is known.
  if (x != party_block::kUnknownX && static_cast<std::uint16_t>(stage) == ownStage) {
    // The shift by 6 turns the stored position into units of 64: an x of 640 is shown as 10.
    Append(out, size, "#%s:@B%s@A#%s:@C%d,%d@A##%s",
           {Text_GetName(24244), stageName, Text_GetName(24245), x >> 6, y >> 6, Text_GetName(24246)});
  } else {
    Append(out, size, "#%s:@B%s@A##%s", {Text_GetName(24244), stageName, Text_GetName(24246)});
  }
}
