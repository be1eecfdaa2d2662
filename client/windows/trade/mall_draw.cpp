// The item mall's card draw and its result panel (see mall_draw.h).

#include "client/windows/trade/mall_draw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/menu/kit/control_desc.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_driver.h"
#include "client/net/wrong_length.h"
#include "client/tables/text_tables.h"
#include "client/tables/card_table.h"
#include "client/tables/carried_items.h"
#include "client/tables/own_state_words.h"
#include "client/windows/trade/enhance_parts.h"
#include "client/windows/trade/incarnation_cards.h"
#include "client/windows/trade/incarnation_parts.h"
#include "client/windows/trade/mall_window.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "engine/objects/scene_object.h"
#include "engine/platform/byte_reader.h"
#include "engine/platform/os/text.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// Runs a ticket draw from the button press to the card reveal, with its state kept in the single
// g_draw. Win_MallDraw_Prepare checks the gap and the tickets, fills the request and opens the
// confirmation, whose yes sends it; Win_MallDraw_Repeat sends the kept request again. The answer
// arrives in MsgMallDrawResult, which decodes it, writes the chat line, switches the view to the
// result and starts phase 1. Win_MallDraw_DrawResult then moves the animation on as it draws, so
// phases 2 and 3 are reached only while that panel is being drawn.
constexpr std::int32_t kTextTooSoon = 5005354, kTextPool1Short = 24484, kTextPool2Short = 5005363,
                       kTextAskDraw = 5005364, kTextDrawOne = 5005359, kTextDrawTen = 5005361;
constexpr std::int32_t kFlashFrames = 34, kBackFrames = 14, kShineFrames = 44, kGachaFrames = 44;
constexpr std::uint32_t kStepMs = 5, kShineStepMs = 105, kGachaStepMs = 65;
constexpr std::uint32_t kDarkFlags = 0x50000000u, kDarkColour = 0xFFFF;
// Ten 32-bit card ids followed by ten 32-bit values: 10 * 4 + 10 * 4 = 80. It must stay in step
// with kMallDrawMaxCards and the reads in Win_MallDraw_DecodeResult.
constexpr std::size_t kResultBytes = 80;

// Phase, frame and the positions belong to the result held beside them: MsgMallDrawResult sets
// them together, and the drawing indexes posX and posY by the card's place in the result.
struct MallDrawState {
  MsgMallDrawRequest request{};
  std::uint32_t nextAllowed = 0;
  bool timed = false;  // a request was prepared in this run
  MallDrawResult result;
  std::int32_t view = 0;
  std::int32_t phase = 0, frame = 0;
  std::uint32_t frameTimer = 0;
  // Scattered places of the flashes, used in phase 1 alone; the later phases draw on fixed
  // positions.
  std::int32_t posX[kMallDrawMaxCards] = {}, posY[kMallDrawMaxCards] = {};
  std::int32_t rulesOwner = -1;
};
MallDrawState g_draw;

// Answers an empty string for an unknown text id, so callers can pass the result straight to
// formatting and drawing.
const char* DrawText(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

std::uint32_t DrawNow() { return Plat_GetTicks(); }

// The signed difference keeps the comparison right when the tick counter wraps: with nextAllowed
// at 500 just past the wrap and the clock still 1000 ticks short of it, the difference is -1500,
// so it is still too soon. The timed flag is needed because a nextAllowed of 0 would otherwise
// look like a future time for half of the counter's range.
bool TooSoon() { return g_draw.timed && static_cast<std::int32_t>(DrawNow() - g_draw.nextAllowed) < 0; }

void ArmGap() {
  g_draw.timed = true;
  g_draw.nextAllowed = DrawNow() + kMallDrawGapMs;
}

void SendKept() { Trade_SendRequest(kMsgMallDraw, &g_draw.request, static_cast<int>(sizeof g_draw.request)); }

struct CardLook {
  std::int32_t icon = 0, rank = 0, name = 0;
  char face[48] = {};
};

// Gathers what a card's drawing needs from its npc id. The face file is named after the icon
// number first; if no such shape is known, the name is built from the card id in the NPC folder
// instead. That second name is not checked here.
CardLook LookOf(std::uint32_t cardId) {
  CardLook c;
  Tbl_GetCardInfoOfNpc(static_cast<std::int32_t>(cardId), &c.icon, &c.rank, &c.name);
  std::snprintf(c.face, sizeof c.face, "Shape\\Face\\%03d.shp", c.icon);
  if (!Shape_HasName(c.face)) std::snprintf(c.face, sizeof c.face, "Shape\\Face\\NPC\\%03d.shp", cardId);
  return c;
}

// Frame `frame` of a shape file at (x, y) of the element.
void DrawFrame(SceneObject* o, const char* file, std::int32_t frame, std::int32_t x, std::int32_t y) {
  // A file's frames have consecutive shape ids, so the frame is simply added to the first id.
  // Nothing limits it here: the caller must keep the frame within the file. A file that is not
  // found draws nothing.
  const ShapeId id = Shape_LookupName(file);
  if (id >= 0) Menu_DrawShape(o, id + frame, x, y, 0, 0, 0, 100, 100);
}

void DrawFace(SceneObject* o, const char* face, std::int32_t x, std::int32_t y, bool dark) {
  if (!dark) {
    Menu_DrawShapeFile(o, face, x, y, 0);
    return;
  }
  // The dark form goes through the draw queue, which is given screen positions, so the element's
  // own origin is added here; the normal form above passes positions relative to the element.
  const ShapeId id = Shape_LookupName(face);
  if (id >= 0) Menu_QueueShape(Shape_GetData(id), kDarkFlags, o->x + x, o->y + y, o->plane, 0, 0, 0, 0, kDarkColour);
}

// Ranks 1 to 4 have a shine; for another rank the answer is null and the callers leave the shine
// out.
const char* ShineOf(std::int32_t rank) {
  switch (rank) {
    case 1: return "Shape\\Mag\\ks\\card\\G0001.SHP";
    case 2: return "Shape\\Mag\\ks\\card\\B0001.SHP";
    case 3: return "Shape\\Mag\\ks\\card\\P0001.SHP";
    case 4: return "Shape\\Mag\\ks\\card\\Y0001.SHP";
    default: return nullptr;
  }
}

void DrawName(SceneObject* o, std::int32_t nameId, std::int32_t x, std::int32_t y) {
  // Black, as the collection writes the names on the same rank frames (white read 1.1:1 on
  // the green one).
  Menu_DrawText(o, DrawText(nameId), x, y, 92, 18, 1, 0, 9, 0, kAlignCentre, 0, 16);
}

// One step of the animation's frame counter on the frame timer.
void StepFrame(std::uint32_t stepMs) {
  // At most one frame is taken per call, and the next is timed from now, not from the previous due
  // time. After a stall the animation therefore goes on from where it was instead of skipping
  // frames to catch up.
  const std::uint32_t now = DrawNow();
  if (static_cast<std::int32_t>(now - g_draw.frameTimer) < 0) return;
  ++g_draw.frame;
  g_draw.frameTimer = now + stepMs;
}

// Moves phase 1 to 2 after 34 frames and phase 2 to 3 after 14, starting each again at frame 0.
// Phase 3 has no end: its frame runs 0 to 43 and round again until a new result or a reset. Phase
// 0 is left alone.
void Advance() {
  MallDrawState& s = g_draw;
  if (s.phase == 1 || s.phase == 2) {
    StepFrame(kStepMs);
    const std::int32_t length = s.phase == 1 ? kFlashFrames : kBackFrames;
    if (s.frame >= length) {
      // The frame has to go back to 0 with the phase change, as the next phase uses the same
      // counter to pick frames from a different shape file.
      s.frame = 0;
      ++s.phase;
    }
  } else if (s.phase == 3) {
    StepFrame(kShineStepMs);
    s.frame %= kShineFrames;
  }
}

// Draws a lone card in the middle of the panel: the flash at its random place, then the card back
// with its effect, then the open card. Unlike the reveal of several cards, a value other than 0
// still shows the normal face here.
void DrawOneCard(SceneObject* o) {
  const MallDrawState& s = g_draw;
  if (s.phase == 1) {
    DrawFrame(o, "Shape\\Mag\\ks\\F0001.SHP", s.frame, s.posX[0], s.posY[0]);
    return;
  }
  if (s.phase == 2) {
    Menu_DrawShapeFile(o, "Shape\\Menu\\itemMallCard.SHP", 314, 213, 0);
    DrawFrame(o, "Shape\\Mag\\ks\\L0001.SHP", s.frame, 352, 262);
    return;
  }
  const CardLook c = LookOf(s.result.cards[0]);
  Menu_DrawShapeFile(o, Trade_CardRankFrame(c.rank), 314, 213, 0);
  DrawFace(o, c.face, 331, 222, s.result.values[0] == 0);
  DrawName(o, c.name, 310, 286);
  if (const char* shine = ShineOf(c.rank)) DrawFrame(o, shine, s.frame, 314, 213);
}

// Lays the cards out five to a row, 94 apart across and 107 down. Card 7 (counted from 0) gets x =
// 192 + 94 * 2 = 380 and y = 213 + 107 = 320, and its frame goes at 338, 273. During the flash
// each card uses its random place instead.
void DrawSeveralCards(SceneObject* o) {
  const MallDrawState& s = g_draw;
  for (std::int32_t i = 0; i < s.result.count; ++i) {
    if (s.phase == 1) {
      DrawFrame(o, "Shape\\Mag\\ks\\F0001.SHP", s.frame, s.posX[i], s.posY[i]);
      continue;
    }
    const std::int32_t x = 192 + 94 * (i % 5), y = 213 + 107 * (i / 5);
    if (s.phase == 2) {
      Menu_DrawShapeFile(o, "Shape\\Menu\\itemMallCard.SHP", x - 42, y - 47, 0);
      DrawFrame(o, "Shape\\Mag\\ks\\L0001.SHP", s.frame, x, y);
      continue;
    }
    const CardLook c = LookOf(s.result.cards[i]);
    Menu_DrawShapeFile(o, Trade_CardRankFrame(c.rank), x - 42, y - 47, 0);
    const std::uint32_t value = s.result.values[i];
    // A value above 1 leaves the frame, name and shine without a face.
    if (value == 0 || value == 1) DrawFace(o, c.face, x - 26, y - 37, value == 0);
    DrawName(o, c.name, x - 46, y + 26);
    if (const char* shine = ShineOf(c.rank)) DrawFrame(o, shine, s.frame, x - 42, y - 47);
  }
}

// The progress bar, the mall points and the two tickets with their names and counts.
void DrawFooter(SceneObject* o, std::int32_t barX, std::int32_t barY, std::int32_t textX, std::int32_t textY) {
  const std::uint32_t progress = State_GetOwnStateWords().drawProgress;
  Menu_DrawShapeFile(o, "Shape\\Menu\\itemMallBar_1.SHP", barX, barY, 0);
  // Testing for a full bar first caps the result at 100 and also keeps progress * 100 from
  // overflowing. Division rounds down: 625 of 1250 gives 50, while 624 gives 49.
  const std::int32_t percent =
      static_cast<std::int32_t>(progress >= kMallDrawProgressFull ? 100 : progress * 100 / kMallDrawProgressFull);
  // The filled bar lies exactly over the empty one and is cut to the percentage of its width.
  Menu_DrawShapeFileClipped(o, "Shape\\Menu\\itemMallBar_2.SHP", barX, barY, 0, 0, 0, percent, 100);
  char text[48];
  std::snprintf(text, sizeof text, "%u/%d", progress, kMallDrawProgressFull);
  Menu_DrawText(o, text, textX, textY, 90, 17, 1, 0, 1, 0, kAlignLeft, 0, 16);
  Win_Mall_DrawPoints(o);
  static constexpr std::int32_t kTickets[2][2] = {{kMallDrawTicket1, 291}, {kMallDrawTicket2, 507}};
  for (const auto& t : kTickets) {
    // The bare picture: the count stands after the name, and a lot's digits at the icon's corner
    // would fall on the name's first character.
    const CarriedItem item = ItemText_MakeCodeItem(t[0], 1);
    // The icon is given screen positions, hence the added origin, while the texts beside it are
    // placed relative to the element.
    ItemText_DrawItemIcon(&item, o->x + t[1], o->y + 515, o->plane);
    Menu_DrawText(o, Trade_ItemName(t[0]), t[1] + 23, 518, 96, 17, 1, 0, 1, 0, kAlignLeft, 0, 16);
    std::snprintf(text, sizeof text, "%d", World_CountBagItem(t[0]));
    Menu_DrawText(o, text, t[1] + 120, 518, 40, 17, 1, 0, 1, 0, kAlignLeft, 0, 16);
  }
}

}  // namespace

// Reads into a local result and copies it out at the end, so a refused payload leaves the caller's
// result untouched. Bytes after the first 80 are ignored.
bool Win_MallDraw_DecodeResult(const std::uint8_t* payload, std::int32_t length, MallDrawResult* out) {
  if (payload == nullptr || length < static_cast<std::int32_t>(kResultBytes) || out == nullptr) return false;
  ByteReader r(payload, kResultBytes);
  MallDrawResult result;
  for (std::uint32_t& c : result.cards) c = r.U32();
  for (std::uint32_t& v : result.values) v = r.U32();
  while (result.count < kMallDrawMaxCards && result.cards[result.count] != 0) ++result.count;
  *out = result;
  return true;
}

// Builds the whole line before cutting it, so the answer counts every name added, even those that
// no longer fit in the buffer. An id without a card record still adds an entry with an empty name.
std::int32_t Win_MallDraw_ResultLine(const MallDrawResult& result, char* out, std::size_t size) {
  if (out == nullptr || size == 0) return 0;
  std::string line = os::Big5("你抽中:");
  std::int32_t names = 0;
  for (std::int32_t i = 0; i < kMallDrawMaxCards && result.cards[i] != 0; ++i) {
    const CardCollectionRecord* card = Tbl_FindCardByNpc(static_cast<std::int32_t>(result.cards[i]));
    char piece[128];
    Text_FormatSafe(piece, sizeof piece, "%s*1,", {card != nullptr ? DrawText(card->name) : ""});
    line += piece;
    ++names;
  }
  // One byte is held back for the terminator, and the cut is made by Text_Big5Prefix because a
  // plain byte cut could split a two-byte character.
  const std::size_t n = Text_Big5Prefix(line.c_str(), std::min(line.size(), size - 1));
  std::memcpy(out, line.data(), n);
  out[n] = '\0';
  return names;
}

// Gathers the ticket facts first, then refuses in order: too soon, then too few tickets. The kept
// request is already filled when the box opens, since the confirmation's answer brings only a
// button and sends whatever is kept.
std::int32_t Win_MallDraw_Prepare(std::int32_t button) {
  MallDrawState& s = g_draw;
  const bool pool1 = button == kMallDrawOne1 || button == kMallDrawTen1;
  const bool ten = button == kMallDrawTen1 || button == kMallDrawTen2;
  const std::int32_t pool = pool1 ? 1 : 2;
  const std::int32_t ticket = pool1 ? kMallDrawTicket1 : kMallDrawTicket2;
  const DrawCardRecord* record = Tbl_GetDrawCardRecord(pool);
  const std::int32_t held = World_CountBagItem(ticket);
  const std::int32_t slot = World_FindCarriedItem(1, ticket);
  if (TooSoon()) {
    Win_Chat_ShowSystemMessageId(kTextTooSoon);
    return kTextTooSoon;
  }
  // The price of one draw comes from the pool's record. Pool 1 treats a price of 0 as 1, and a
  // ten-draw multiplies by ten, so a price of 1 becomes 10 tickets. The fallback must come before
  // the multiplication, or a ten-draw with no price set would cost 1.
  std::int32_t need = record != nullptr ? record->needItemCount : 0;
  if (pool1 && need == 0) need = 1;
  if (ten) need *= 10;
  if (record == nullptr || held < need || slot < 0) {
    if (pool1) {
      char text[256];
      Text_FormatSafe(text, sizeof text, DrawText(kTextPool1Short), {Trade_ItemName(ticket)});
      Win_Chat_ShowSystemMessage(text);
      return kTextPool1Short;
    }
    Win_Chat_ShowSystemMessageId(kTextPool2Short);
    return kTextPool2Short;
  }
  // The kept request changes only with a draw that goes ahead: a refused press leaves the repeat
  // button's request as it was instead of a zeroed one.
  ArmGap();
  s.request = {};
  s.request.pool = static_cast<std::uint16_t>(pool);
  s.request.charId = static_cast<std::uint32_t>(World_GetPlayerCharId());
  s.request.tickets = static_cast<std::uint16_t>(need);
  s.request.ticketItem = static_cast<std::uint16_t>(ticket);
  // Names the very ticket item in the found slot by its 8-byte id, sent as two 32-bit halves. If
  // no id is available, both halves stay 0 from the clearing above.
  if (const std::uint8_t* uid = World_GetItemUid(1, slot)) {
    ByteReader r(uid, 8);
    s.request.itemIdLow = r.U32();
    s.request.itemIdHigh = r.U32();
  }
  s.request.bagSlot = static_cast<std::uint32_t>(slot);
  char text[512];
  Text_FormatSafe(text, sizeof text, DrawText(kTextAskDraw),
                  {Trade_ItemName(ticket), need, DrawText(ten ? kTextDrawTen : kTextDrawOne)});
  Dlg_ShowMessage(3, 1, text, nullptr, &Win_MallDraw_OnConfirm, MenuId_ItemMall);
  return 0;
}

void Win_MallDraw_OnConfirm(void*, std::int32_t button) {
  if (button == kMsgBoxOk) SendKept();
}

// Shares the two-second gap with Win_MallDraw_Prepare, so a repeat cannot follow straight after a
// prepared draw. It skips the confirmation and sends the same bytes again, ticket id and bag slot
// included.
std::int32_t Win_MallDraw_Repeat() {
  if (TooSoon()) {
    Win_Chat_ShowSystemMessageId(kTextTooSoon);
    return kTextTooSoon;
  }
  ArmGap();
  SendKept();
  return 0;
}

void Win_MallDraw_ShowRules(std::int32_t button) {
  // An open state of -1 is taken as closed; with anything else the press is ignored and the popup
  // keeps its present title and text.
  if (Win_RulesPopup_OpenState(0, 0) != -1) return;
  const bool pool1 = button == kMallDrawRules1;
  Win_RulesPopup_SetTitle(pool1 ? 5005356 : 5005357);
  Win_RulesPopup_Open(&g_draw.rulesOwner, DrawText(pool1 ? 5005365 : 5005370));
}

const MsgMallDrawRequest& Win_MallDraw_Request() { return g_draw.request; }
const MallDrawResult& Win_MallDraw_Result() { return g_draw.result; }

std::int32_t Win_MallDraw_RepeatLabel() {
  const MsgMallDrawRequest& r = g_draw.request;
  return r.reserved == 40 || r.tickets == 1 ? kTextDrawOne : kTextDrawTen;
}

std::int32_t Win_MallDraw_View() { return g_draw.view; }
// Every value other than 1 falls back to the pools.
void Win_MallDraw_SetView(std::int32_t view) { g_draw.view = view == 1 ? 1 : 0; }
std::int32_t Win_MallDraw_Phase() { return g_draw.phase; }
std::int32_t Win_MallDraw_Frame() { return g_draw.frame; }

void Win_MallDraw_DrawPools(SceneObject* o) {
  if (o == nullptr) return;
  Menu_DrawShapeFile(o, "Shape\\Menu\\itemMallGacha.SHP", 53, 86, 0);
  Menu_DrawText(o, DrawText(5005356), 160, 96, 180, 18, 1, 0, 1, 0, kAlignLeft, 0, 16);
  Menu_DrawText(o, DrawText(5005357), 513, 96, 180, 18, 1, 0, 1, 0, kAlignLeft, 0, 16);
  Menu_DrawText(o, DrawText(5005358), 426, 277, 260, 18, 1, 0, 1, 0, kAlignLeft, 0, 16);
  // The two gacha machines run forward and back, one step every 65 ms.
  const std::int32_t step = static_cast<std::int32_t>((DrawNow() / kGachaStepMs) % (2 * kGachaFrames));
  // Folds the 88 steps of a cycle into a there-and-back run: step 44 gives frame 44, step 45 gives
  // 43 and step 87 gives 1, after which step 0 starts again. The frame comes from the clock alone,
  // so both machines move together and no state is kept.
  const std::int32_t gacha = step <= kGachaFrames ? step : 2 * kGachaFrames - step;
  DrawFrame(o, "Shape\\Mag\\ks\\gacha\\A0001.SHP", gacha, 223, 435);
  DrawFrame(o, "Shape\\Mag\\ks\\gacha\\B0001.SHP", gacha, 539, 435);
  for (std::int32_t pool = 1; pool <= 2; ++pool) {
    const DrawCardRecord* record = Tbl_GetDrawCardRecord(pool);
    for (std::int32_t i = 0; i < 3; ++i) {
      const std::uint32_t id = record != nullptr ? static_cast<std::uint32_t>(record->showCardId[i]) : 0;
      const CardLook c = LookOf(id);
      // A card without an icon or a name stops this pool's row with a chat message; the other pool
      // is still drawn. A missing pool record is looked up as card 0.
      if (c.icon == 0 || c.name == 0) {
        Win_Chat_ShowSystemMessage(os::Big5(pool == 1 ? "化身CARDCOLLECTIONDRAW1設置錯誤聯係GM"
                                                      : "化身CARDCOLLECTIONDRAW2設置錯誤聯係GM")
                                       .c_str());
        break;
      }
      const std::int32_t x = (pool == 1 ? 77 : 410) + 94 * i;
      Menu_DrawShapeFile(o, Trade_CardRankFrame(c.rank), x, 147, 0);
      Menu_DrawShapeFile(o, c.face, x + 18, 158, 0);
      DrawName(o, c.name, pool == 1 ? x + 1 : x, 216);
    }
  }
  const CarriedItem first = ItemText_MakeCodeItem(kMallDrawTicket1, 1);
  Win_Mall_DrawItemIcon(&first, o->x + 81, o->y + 453, o->plane);
  DrawFooter(o, 413, 246, 506, 248);
}

void Win_MallDraw_DrawResult(SceneObject* o) {
  if (o == nullptr) return;
  Menu_DrawShapeFile(o, "Shape\\Menu\\itemMallMap.SHP", 53, 86, 0);
  // Without cards or a running phase, only the background, the button caption and the footer are
  // drawn. The animation is moved on before drawing, so the phase seen by the card drawing is the
  // current one.
  if (g_draw.result.count > 0 && g_draw.phase != 0) {
    Advance();
    if (g_draw.result.count == 1) DrawOneCard(o);
    else DrawSeveralCards(o);
  }
  Menu_DrawShapeFile(o, "Shape\\Menu\\itemMallSoul.SHP", 58, 450, 0);
  // The repeat button carries the label of the kept request's draw as its caption, so the label
  // is drawn over the button's picture, not under it.
  if (SceneObject* repeat = WindowRef(o, Menu_GetWindowBody(o)).Find(kMallDrawRepeat))
    Menu_SetCaption(repeat, DrawText(Win_MallDraw_RepeatLabel()), 1, 9);
  DrawFooter(o, 100, 465, 221, 467);
}

// Replaces the kept result and restarts the reveal, even if an earlier one is still running. A
// result without cards still shows the line and the panel, but phase 0 keeps the animation off.
int MsgMallDrawResult(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, kResultBytes, false)) return 0;
  MallDrawState& s = g_draw;
  Win_MallDraw_DecodeResult(payload, length, &s.result);
  char line[1024];
  Win_MallDraw_ResultLine(s.result, line, sizeof line);
  Win_Chat_ShowSystemMessage(line);
  s.view = 1;
  Win_Mall_ShowDrawPanel();
  if (s.result.count >= 1) {
    const bool one = s.result.count == 1;
    for (std::int32_t i = 0; i < kMallDrawMaxCards; ++i) {
      s.posX[i] = s.posY[i] = 0;
      if (i >= s.result.count) continue;
      // With one card the flash falls at x 190 to 450 and y 140 to 350; with several, at x 180 to
      // 450 and y 130 to 350. The modulus is one more than the span so that the upper end can
      // occur.
      s.posX[i] = (one ? 190 : 180) + static_cast<std::int32_t>(Plat_Random() % (one ? 261 : 271));
      s.posY[i] = (one ? 140 : 130) + static_cast<std::int32_t>(Plat_Random() % (one ? 211 : 221));
    }
    s.frame = 0;
    s.frameTimer = 0;
    s.phase = 1;
  } else {
    s.phase = 0;
  }
  return 0;
}

// Also clears the kept request and the gap, so a draw may be prepared at once.
void Win_MallDraw_ResetState() { g_draw = MallDrawState{}; }
