// The alchemy form, menu 93 (see alchemy_forms.h).

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "client/forms/alchemy_forms.h"
#include "client/forms/form.h"
#include "client/forms/form_lists.h"
#include "client/forms/form_widgets.h"
#include "client/forms/text_files.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/message.h"
#include "client/net/wrong_length.h"
#include "client/menu/gamble_windows.h"
#include "engine/resource/shape_names.h"
#include "client/tables/text_tables.h"
#include "client/tables/battle_skill_table.h"
#include "client/tables/carried_items.h"
#include "client/tables/dismantle_tables.h"
#include "client/tables/item_table.h"
#include "client/tables/state.h"
#include "client/world/chat_frame.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/itemtext/item_icons.h"
#include "client/tables/safe_format.h"
#include "client/windows/trade/battle_skill.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/trade_kit.h"
#include "engine/objects/scene_object.h"
#include "engine/platform/platform.h"
#include "engine/sound/sound.h"

namespace {

// Runs the alchemy window: the player picks one of six modes, puts bag items into slots, sees a
// preview of the outcome and its rate, and sends the attempt to the server. A tab click rebuilds
// the slots through LayOut, a drop passes through Validate, which also fills the previews, and
// Start checks the money before Send builds the request. The network handler just stores the reply
// in a global with a deadline; Paint polls it, shows the outcome and advances the effects. The
// tables have to be loaded before the form is created, because its first layout already reads
// them.
AlchemyPendingResult g_alchemyPending;
hForm* g_alchemyTarget = nullptr;

// The low three bits of a tab id hold its mode, so mode 4 has id 0xdc04. Slot ids count on from
// 0xdd00, eight to a row.
constexpr std::int32_t kAlchemyClose = 160, kAlchemyStart = 161, kAlchemyTab = 0xdc00, kAlchemyColumnId = 0xdd00;
constexpr std::int32_t kAlchemyCells = 8;
constexpr std::uint32_t kAlchemyAnimFlags = 0x4000000u;
// Bits of hForm_Alchemy::state_. Waiting is set when a request goes out and locks the tabs; shown
// is added once the reply has been presented, and StepEffects clears both when the effects have
// run out.
constexpr std::uint32_t kAlchemyWaiting = 1, kAlchemyShown = 2;
constexpr const char* kAlchemyTabPicture = "Shape\\Menu\\btn20_0.SHP";

// Column flags.
enum : std::uint32_t {
  kAlchemyColMaterial = 0x01,
  kAlchemyColDrop = 0x02,
  kAlchemyColDropTip = 0x04,
  kAlchemyColPreviewTip = 0x08,
  kAlchemyColSelectable = 0x10,
  kAlchemyColCount = 0x20,
  kAlchemyColSparkle = 0x40,
  // Lets the two kinds of click raise and lower the count in the slot's preview, which moves the
  // rate with it.
  kAlchemyColAdjust = 0x80,
  // Marks the slot as short when the bag has no instance of the item that is free of a running
  // time limit, whatever the total count says.
  kAlchemyColUntimed = 0x100,
};

// The item codes of the modes.
constexpr std::int32_t kAlchemyItemWeaponStone = 7711, kAlchemyItemArmourStone = 7712, kAlchemyItemExtractA = 7713, kAlchemyItemExtractB = 7714;
constexpr std::int32_t kAlchemyItemRaiseStone = 7715, kAlchemyItemDismantleStone = 7741, kAlchemyItemWeaponCharm = 9843,
                       kAlchemyItemArmourCharm = 9844;

// One material slot as LayOut plans it. A code of -1 reserves a visible but empty slot that
// Validate fills after a drop; flags are added to the ones the mode gives to its whole row.
struct AlchemyLayoutEntry {
  std::int32_t code, count, flags;
};

// Turns a missing text into an empty string, so the callers can pass the result on without a null
// test.
const char* AlchemyText(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

std::uint16_t AlchemyItemCodeOf(const CarriedItem* item) { return item != nullptr ? carried::Read16(item, carried::kCode) : 0; }
std::uint16_t AlchemyItemCountOf(const CarriedItem* item) { return item != nullptr ? carried::Read16(item, carried::kCount) : 0; }

// Builds a stand-alone item for display from nothing but a code and a count; the other bytes are
// zero. Both numbers are cut to 16 bits, so a count of 70000 would become 4464.
void AlchemySetPreview(CarriedItem* preview, std::int32_t code, std::int32_t count) {
  *preview = CarriedItem{};
  const auto c = static_cast<std::uint16_t>(code), n = static_cast<std::uint16_t>(count);
  std::memcpy(preview->raw + carried::kCode, &c, 2);
  std::memcpy(preview->raw + carried::kCount, &n, 2);
}

// Every kind-26 (enhancement) value of the item's extra pairs raised by one.
void AlchemyRaiseEnhancement(CarriedItem* item) {
  for (std::size_t k = 0; k < 6; ++k) {
    // The pairs are 4 bytes each, the kind in the first two and the value in the next two; pair 2
    // therefore starts 8 bytes into the block.
    const std::size_t at = carried::kExtraPairs + 4 * k;
    if (carried::Read16(item, at) != 26) continue;
    const auto v = static_cast<std::uint16_t>(carried::Read16(item, at + 2) + 1);
    std::memcpy(item->raw + at + 2, &v, 2);
  }
}

// How many instances of a code the bag holds that are not running timed items.
std::int32_t AlchemyCountUntimed(std::int32_t code) {
  // Counts bag slots, not stack sizes: a stack of 50 adds one. The callers just compare the result
  // with 0. Code 0 matches nothing, so slots without an item do not count.
  std::int32_t n = 0;
  const std::int32_t slots = State_GetBagSlots(World_GetOwnCharacter());
  for (std::int32_t i = 0; i < slots; ++i) {
    const CarriedItem* item = World_GetBagSlot(i);
    if (item != nullptr && AlchemyItemCodeOf(item) == code && code != 0 && Win_NpcShop_ItemNotExpired(item) == 0) ++n;
  }
  return n;
}

// Rewinds the animation for a single run. StepEffects takes a repeats value other than 0 as "still
// playing", so this call is also what makes the effect visible.
void AlchemyStartAnim(FormSpriteAnim* a) {
  a->frame = 0;
  a->delayCounter = 0;
  a->repeats = 1;
}

void AlchemyInitAnim(FormSpriteAnim* a, SceneObject* window, const char* file, std::int32_t frames, std::int32_t delay,
              std::int32_t repeats, std::int32_t x, std::int32_t y, bool randomStart, std::int32_t zoom = 0) {
  *a = FormSpriteAnim{};
  a->baseShape = Shape_FindByName(file);
  a->frameCount = frames;
  a->delay = delay;
  a->repeats = repeats;
  a->x = x;
  a->y = y;
  a->drawFlags = kAlchemyAnimFlags;
  a->zoomX = a->zoomY = zoom;
  a->window = window;
  // A random first frame keeps animations that share a picture, such as the five bubbles, from
  // moving in step. The test on frames also prevents a division by zero.
  if (randomStart && frames > 0) a->frame = static_cast<std::int32_t>(Plat_Random() % static_cast<std::uint32_t>(frames));
}

// A shake counter: amplitude in the low 16 bits and a sign bit; each read alternates the sign and
// every second read lowers the amplitude by one.
std::int32_t AlchemyReadShake(std::uint32_t* shake) {
  // Starting from 6, successive reads give 6, -6, 5, -5 and so on to 1, -1, then 0 from there on.
  // The reading itself drives the decay, so each counter should be read once per paint.
  const std::int32_t amplitude = static_cast<std::int32_t>(*shake & 0xffffu);
  if (amplitude == 0) return 0;
  const bool negative = (*shake & 0x80000000u) != 0;
  std::uint32_t next = *shake ^ 0x80000000u;
  if (negative) next = (next & 0xffff0000u) | static_cast<std::uint32_t>(amplitude - 1);
  *shake = next;
  return negative ? -amplitude : amplitude;
}

class hForm_Alchemy;

// One 38 x 38 item slot of the form.
class hItemColumn : public hButton {
 public:
  hItemColumn(hForm_Alchemy* form, std::int32_t row, std::int32_t index);
  void OnClick() override;
  void OnSecondClick() override;
  void Draw() override;
  void Clear();
  void Place(std::int32_t x, std::int32_t y);
  void Hide();
  bool HasDrop() const { return drop.id != 0; }
  bool HasPreview() const { return AlchemyItemCodeOf(&preview) != 0; }
  // Looks the bag slot up anew on each call, because the drop stores a slot number and not the
  // item. The result can be null although HasDrop is true, when the bag slot has been emptied
  // since.
  const CarriedItem* DroppedItem() const { return HasDrop() ? World_GetBagSlot(drop.slot) : nullptr; }

  std::int32_t row, index, mode = 0;
  std::uint32_t colFlags = 0;
  DragState drop{};
  // An item made up for display; it is not in the bag. Draw shows it when there is no dropped item
  // to show.
  CarriedItem preview{};
  // The base rate matters for the adjustable slot of mode 3, where the shown rate is this value
  // plus the preview's count.
  std::int32_t icon = -1, baseRate = 0;
  // Neighbouring slots of the same form, not owned. LayOut sets them and Clear drops them; the
  // order counts, since Drop takes the front one as the slot to empty in modes 2, 3 and 6.
  std::vector<hItemColumn*> links;
  bool selected = false;
  FormSpriteAnim sparkle{}, arrow{};

 private:
  hForm_Alchemy* form_;
};

class hForm_Alchemy : public hForm {
 public:
  hForm_Alchemy() = default;
  ~hForm_Alchemy() override {
    // The pointer is cleared just when it still names this form, so a form opened in the meantime
    // keeps its registration.
    if (g_alchemyTarget == this) g_alchemyTarget = nullptr;
    if (hFormMenuCombo* b = browser_) {
      browser_ = nullptr;
      Alchemy_ReleaseBrowser(b);
    }
  }
  void OnShown() override;
  // The close key does nothing here. The form is left through its close button, whose handler also
  // closes the bag and brings back the shop entrance.
  void OnCloseKey() override {}
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  void Paint() override;

  // The flag tells the two kinds of click apart: true comes from OnClick, false from
  // OnSecondClick.
  void OnColumnClick(hItemColumn* c, bool first);
  std::int32_t mode() const { return mode_; }

 private:
  hItemColumn* Top(std::int32_t k) { return columns_[k]; }
  hItemColumn* Material(std::int32_t k) { return columns_[kAlchemyCells + k]; }
  hItemColumn* Result(std::int32_t k) { return columns_[2 * kAlchemyCells + k]; }
  void LayOut(std::int32_t mode);
  void PlaceRow(std::int32_t rowBase, std::int32_t n, std::int32_t y);
  // Does more than test: on success it also writes the previews, and in mode 3 the rate. Drop
  // records the item in the slot after this returns true.
  bool Validate(hItemColumn* c, const DragState& d);
  void Drop(hItemColumn* c);
  void Start();
  // True means the attempt was dealt with, not that a request went out; false makes Start print
  // the general refusal.
  bool Send();
  void SendRequest(std::uint32_t mode, std::uint32_t first, std::uint32_t second);
  void StepEffects();
  void ShowResult();
  void OnRecipe(const AlchemyRecipe* recipe);
  void PlaceBrowserOrBag();
  void ShowTabPressed(std::int32_t mode);

  hButton* close_ = nullptr;
  hButton* start_ = nullptr;
  hButton* tabs_[6] = {};
  hScroll* description_ = nullptr;
  // Three rows of eight slots in one array: top row at 0, materials at 8, results at 16. They are
  // created once and then hidden, cleared and placed again for each mode.
  hItemColumn* columns_[3 * kAlchemyCells] = {};
  std::int32_t mode_ = 1;
  std::vector<AlchemyLayoutEntry> layout_;
  AlchemyLayoutEntry product_{0, 0, 0};
  // The mode's own rate in percent. The global bonus of section 0 is left out and is added when
  // Paint writes the number.
  std::int32_t rate_ = 0;
  // Points into the recipe tables and is not owned. It survives a change of tab, so coming back to
  // mode 5 shows the recipe chosen last.
  const AlchemyRecipe* recipe_ = nullptr;
  std::uint32_t shakeX_ = 0, shakeY_ = 0;
  std::uint32_t state_ = 0;
  FormSpriteAnim bubbles_[5]{}, circle_{}, light_{}, sun_{}, burst_{};
  hFormMenuCombo* browser_ = nullptr;
};

// ---- columns ----

hItemColumn::hItemColumn(hForm_Alchemy* form, std::int32_t row_, std::int32_t index_)
    : hButton(form), row(row_), index(index_), form_(form) {}

void hItemColumn::OnClick() {
  if (shown()) form_->OnColumnClick(this, true);
}
void hItemColumn::OnSecondClick() {
  if (shown()) form_->OnColumnClick(this, false);
}

// The two animations are left alone, since OnShown sets them up once and a new layout must not
// wipe them.
void hItemColumn::Clear() {
  colFlags = 0;
  drop = DragState{};
  preview = CarriedItem{};
  icon = -1;
  baseRate = 0;
  links.clear();
  selected = false;
}

void hItemColumn::Place(std::int32_t x, std::int32_t y) {
  Show(true);
  SetPos(x, y);
}

void hItemColumn::Hide() {
  SetPos(3000, 3000);
  Show(false);
}

void hItemColumn::Draw() {
  SceneObject* e = object();
  if (!shown() || e == nullptr) return;
  const std::int32_t x = e->x + e->collideX1, y = e->y + e->collideY1;
  const bool hot = Menu_IsMouseInRect(x, y, 38, 38);
  bool hasIcon = false;
  // A dropped item goes before the preview. If its bag slot has become empty, the drawing falls
  // through to the preview or to an empty slot.
  if (const CarriedItem* item = DroppedItem(); item != nullptr && AlchemyItemCodeOf(item) != 0) {
    Trade_PaintItem(e, item);
    hasIcon = true;
    if (hot && (colFlags & kAlchemyColDropTip) != 0) Trade_ShowCellTip(e, item);
  } else if (HasPreview()) {
    ItemText_DrawItemIcon(&preview, x, y, e->plane);
    hasIcon = true;
    if ((colFlags & kAlchemyColCount) != 0)
      Menu_DrawDigits(Shape_FindByName("Shape\\Menu\\s0.SHP"), x + 27, y + 24, e->plane, AlchemyItemCountOf(&preview));
    const std::int32_t code = AlchemyItemCodeOf(&preview);
    // Covers the slot when the bag holds fewer pieces than the preview asks for: with a count of 3
    // and 2 in the bag the box is drawn.
    const bool short1 = (colFlags & kAlchemyColMaterial) != 0 && World_CountBagItem(code) < AlchemyItemCountOf(&preview);
    const bool short2 = (colFlags & kAlchemyColUntimed) != 0 && AlchemyCountUntimed(code) == 0;
    if (short1 || short2) Menu_FillBox(x, y, x + 38, y + 38, e->plane, 50712);
    if (hot && (colFlags & kAlchemyColPreviewTip) != 0) Trade_ShowCellTip(e, &preview);
  }
  // The animations take positions relative to the window, while x and y are screen positions, so
  // the window's origin is subtracted below.
  SceneObject* parentWindow = form_->window();
  const std::int32_t px = parentWindow != nullptr ? parentWindow->x : 0, py = parentWindow != nullptr ? parentWindow->y : 0;
  if (!hasIcon && (colFlags & kAlchemyColSparkle) != 0) {
    sparkle.x = x - px + 3;
    sparkle.y = y - py + 2;
    Form_AnimStep(&sparkle);
    Form_AnimDraw(&sparkle);
  }

  if ((colFlags & kAlchemyColSelectable) != 0 && selected) Form_DrawBorder(x, y, 38, 38, e->plane, 0xffe0, 3);
  if ((colFlags & kAlchemyColAdjust) != 0) {
    Form_DrawBorder(x, y, 38, 38, e->plane, 2047, 3);
    arrow.x = x - px + 4;
    arrow.y = y - py + 4;
    Form_AnimStep(&arrow);
    Form_AnimDraw(&arrow);
  }
}

// ---- the form ----

void hForm_Alchemy::OnShown() {
  SceneObject* w = window();
  description_ = new hScroll(this);
  description_->Create(333, 50, 80, kAlchemyDescriptionLines, false, 6);
  std::int32_t y = 75;
  for (std::int32_t m = 1; m <= 6; ++m) {
    auto* tab = new hButton(this);
    // With server mode 0 the tab of mode 3 is still created, but 3000 pixels to the right and out
    // of view. As y does not advance for it, the tab of mode 4 moves up to 125 and leaves no gap.
    const bool away = m == 3 && State_GetServerMode() == 0;
    tab->Create(away ? 3358 : 358, away ? 75 + 25 * 2 : y, kAlchemyTabPicture, 2);
    tab->id = kAlchemyTab | m;
    tab->SetCaption(Alchemy_GetModeName(m));
    tabs_[m - 1] = tab;
    if (!away) y += 25;
  }
  close_ = new hButton(this);
  close_->Create(352, 36, "Shape\\Menu\\Btn06_1.SHP", 2);
  close_->id = kAlchemyClose;
  start_ = new hButton(this);
  start_->Create(133, 470, "Shape\\Menu\\btn20_0.SHP", 2);
  start_->id = kAlchemyStart;
  start_->SetCaption(AlchemyText(5000030));
  for (std::int32_t r = 0; r < 3; ++r)
    for (std::int32_t i = 0; i < kAlchemyCells; ++i) {
      auto* c = new hItemColumn(this, r, i);
      // The slots start far outside the window and hidden; LayOut brings in those that a mode
      // uses.
      c->Create(3000, 3000, 38, 38, -1, 0);
      c->id = kAlchemyColumnId + r * kAlchemyCells + i;
      AlchemyInitAnim(&c->sparkle, w, "Shape\\Menu\\Sym\\Ani008_1.SHP", 2, 12, kAnimEndless, 0, 0, false, 0xD000);
      AlchemyInitAnim(&c->arrow, w, "Shape\\Menu\\arr.shp", 1, 12, kAnimEndlessBlink, 0, 0, false, 40960);
      c->Hide();
      columns_[r * kAlchemyCells + i] = c;
    }
  for (std::int32_t k = 0; k < 5; ++k)
    AlchemyInitAnim(&bubbles_[k], w, "Shape\\Mag\\043\\B0001.SHP", 8, 3, kAnimEndless, 130 + 30 * k, 378, true);
  AlchemyInitAnim(&circle_, w, "Shape\\Mag\\489\\01\\MAGIC290000.SHP", 3, 4, kAnimEndless, 190, 345, true);
  AlchemyInitAnim(&light_, w, "Shape\\Mag\\484\\01\\yellow0001.SHP", 8, 5, 0, 190, 325, false);
  AlchemyInitAnim(&sun_, w, "Shape\\Mag\\462\\sun\\s01.SHP", 8, 4, kAnimEndless, 190, 325, false, 0x8000);
  AlchemyInitAnim(&burst_, w, "Shape\\Mag\\Effect\\Burst\\C0001.SHP", 6, 5, 0, 190, 325, false);
  // Drops a reply left over from an earlier opening, which the first paint would otherwise show as
  // the result of this one.
  g_alchemyPending = AlchemyPendingResult{};
  g_alchemyTarget = this;
  state_ = 0;
  shakeX_ = shakeY_ = 0;
  rate_ = 0;
  recipe_ = nullptr;
  ShowTabPressed(1);
  // Comes last because it places the slots made above and reads recipe_, which has to be null by
  // then.
  LayOut(1);
}

void hForm_Alchemy::PlaceRow(std::int32_t rowBase, std::int32_t n, std::int32_t y) {
  // Centres n slots of 38 pixels on x = 190. One slot lands at 171; two land at 152 and 190.
  for (std::int32_t k = 0; k < n && k < kAlchemyCells; ++k) columns_[rowBase + k]->Place(190 - 19 * n + 38 * k, y);
}

void hForm_Alchemy::LayOut(std::int32_t mode) {
  mode_ = mode;
  layout_.clear();
  switch (mode) {
    case 1: layout_ = {{kAlchemyItemRaiseStone, 1, 0}}; break;
    case 2: layout_ = {{kAlchemyItemExtractA, 1, 0}, {kAlchemyItemExtractB, 1, 0}}; break;
    // Both materials depend on whether the dropped item is a weapon, so they stay empty until
    // then. The 160 is kAlchemyColCount plus kAlchemyColAdjust: the second slot shows its count
    // and can be clicked up and down.
    case 3: layout_ = {{-1, 0, 0}, {-1, 0, 160}}; break;
    case 4: layout_ = {{kAlchemyItemDismantleStone, 1, 0}}; break;
    case 5:
      if (recipe_ != nullptr)
        for (const auto& m : recipe_->materials)
          if (m[0] != 0) layout_.push_back({m[0], m[1], kAlchemyColCount});
      break;
    default: break;
  }
  product_ = mode == 5 && recipe_ != nullptr ? AlchemyLayoutEntry{recipe_->productCode, recipe_->productCount, 0}
                                             : AlchemyLayoutEntry{0, 0, 0};
  rate_ = 0;
  // Every slot is reset before any is placed, so flags, drops and links of the previous mode
  // cannot reach into the new one.
  for (hItemColumn* c : columns_) {
    c->Hide();
    c->Clear();
  }
  // The top row.
  if (mode == 1) {
    Top(0)->Place(152, 195);
    Top(1)->Place(190, 195);
  } else if (mode != 5) {
    Top(0)->Place(171, 195);
  }
  for (std::int32_t k = 0; k < 2; ++k)
    if (Top(k)->shown()) {
      Top(k)->colFlags = kAlchemyColDrop | kAlchemyColDropTip;
      Top(k)->mode = mode;
    }
  // The materials.
  const std::uint32_t modeFlags = mode == 2 ? 0x19u : mode == 3 ? 0x09u : mode == 6 ? 0u : 0x109u;
  const auto n = static_cast<std::int32_t>(std::min<std::size_t>(layout_.size(), kAlchemyCells));
  PlaceRow(kAlchemyCells, n, 270);
  for (std::int32_t k = 0; k < n; ++k) {
    hItemColumn* c = Material(k);
    const AlchemyLayoutEntry& e = layout_[static_cast<std::size_t>(k)];
    c->mode = mode;
    // Combines the row's flags with the slot's own. Mode 2 gives 0x19: material, tip and
    // selectable. The second slot of mode 3 gets 0x09 | 0xA0 = 0xA9: material, tip, count and
    // adjust.
    c->colFlags = modeFlags | static_cast<std::uint32_t>(e.flags);
    if (e.code != -1) AlchemySetPreview(&c->preview, e.code, e.count);
  }
  if (mode == 2) {
    // The two materials act as a pair of radio buttons. The first is chosen from the start, which
    // agrees with the rate of 50 set below; the links let a click on one deselect the other.
    Material(0)->selected = true;
    for (std::int32_t k = 0; k < n; ++k)
      for (std::int32_t j = 0; j < n; ++j)
        if (j != k) Material(k)->links.push_back(Material(j));
  }
  // The rate.
  rate_ = mode == 1 || mode == 2 ? 50 : mode == 4 || mode == 5 ? Alchemy_GetSection(mode).p : mode == 6 ? 100 : 0;
  // The results.
  if (mode == 5) {
    // A recipe fixes its product in advance, so the result is filled here and not after a drop.
    // Without a recipe the result slot stays hidden.
    if (product_.code != 0) {
      PlaceRow(2 * kAlchemyCells, 1, 426);
      Result(0)->colFlags = kAlchemyColPreviewTip;
      AlchemySetPreview(&Result(0)->preview, product_.code, product_.count);
    }
  } else {
    PlaceRow(2 * kAlchemyCells, 1, 426);
    Result(0)->colFlags = mode == 1 || mode == 4 ? kAlchemyColPreviewTip : kAlchemyColPreviewTip | kAlchemyColCount;
  }
  Result(0)->mode = mode;
  // The links.
  if (mode == 1) {
    // The first link of each top slot is the other top slot here, not the result; this is why Drop
    // names Result(0) directly for mode 1.
    Top(0)->links = {Top(1), Result(0)};
    Top(1)->links = {Top(0), Result(0)};
  } else if (mode == 3) {
    Top(0)->links = {Result(0), Material(0), Material(1)};
  } else if (mode == 2 || mode == 4 || mode == 6) {
    Top(0)->links = {Result(0)};
  }
  PlaceBrowserOrBag();
}

void hForm_Alchemy::PlaceBrowserOrBag() {
  const std::int32_t bx = Form_DesignX(600), by = Form_DesignY(45);
  if (mode_ == 5) {
    if (browser_ == nullptr)
      browser_ = Alchemy_CreateBrowser(this, bx, by);
    else
      Alchemy_PlaceBrowser(browser_, bx, by);
    // The recipe browser takes the place where the bag is opened, so the bag has to go.
    Menu_Close(MenuId_Inventory);
    return;
  }
  // Without a browser mode 5 has not been visited, the bag was not closed by this method, and it
  // is left as it is.
  if (browser_ == nullptr) return;
  // Hidden and not released, so the next visit to mode 5 can place the same browser again.
  Alchemy_HideBrowser(browser_);
  // The position is set just when the bag is opened here; a bag already on screen stays where it
  // is.
  if (Menu_Get(MenuId_Inventory) == nullptr) {
    if (SceneObject* bag = Menu_Open(MenuId_Inventory, nullptr)) ElementView(bag).setPos(bx, by);
  }
}

void hForm_Alchemy::OnColumnClick(hItemColumn* c, bool first) {
  if ((c->colFlags & kAlchemyColDrop) != 0 && first) {
    Drop(c);
    return;
  }
  if ((c->colFlags & kAlchemyColSelectable) != 0 && first) {
    c->selected = true;
    for (hItemColumn* l : c->links) l->selected = false;
    if (mode_ == 2) rate_ = c->index == 1 ? 100 : 50;
    return;
  }
  if ((c->colFlags & kAlchemyColAdjust) != 0 && c->HasPreview()) {
    std::int32_t count = AlchemyItemCountOf(&c->preview);
    // Keeps the total from passing 100: with a base rate of 40 the count runs from 1 to 60 and the
    // rate from 41 to 100. The next line restores a count of 1 when the base rate alone is 100 or
    // more.
    count = first ? std::min(count + 1, 100 - c->baseRate) : std::max(count - 1, 1);
    count = std::max(count, 1);
    const auto v = static_cast<std::uint16_t>(count);
    std::memcpy(c->preview.raw + carried::kCount, &v, 2);
    rate_ = c->baseRate + count;
  }
}

void hForm_Alchemy::Drop(hItemColumn* c) {
  const DragState d = Hud_GetDragState();
  // The drag ends before the item is checked, so a refused item is let go as well and does not
  // stay on the cursor.
  Hud_ClearDrag();
  // A click with nothing in hand takes the item out of the slot. The bag itself is not touched,
  // since the slot merely refers to it.
  if (d.kind == 0) {
    c->drop = DragState{};
    hItemColumn* partner = mode_ == 1                                ? Result(0)
                           : (mode_ == 2 || mode_ == 3 || mode_ == 6) && !Top(0)->links.empty() ? Top(0)->links.front()
                                                                                               : nullptr;
    // The preview was worked out from the item just taken out. Leaving it would let Send find a
    // result that no longer has its source.
    if (partner != nullptr) {
      partner->drop = DragState{};
      partner->preview = CarriedItem{};
    }
    return;
  }
  if (mode_ == 5 || !Validate(c, d)) return;
  c->drop = d;
}

bool hForm_Alchemy::Validate(hItemColumn* c, const DragState& d) {
  if (mode_ == 6) {
    // Mode 6 looks up the dragged id in the dismantle table and skips the bag and equipment tests
    // below, which the other modes need.
    const std::int32_t entry = Tbl_FindBattleSkillDismantle(d.id);
    const BattleSkillDismantleRecord* r = entry >= 0 ? Tbl_GetBattleSkillDismantleRecord(entry) : nullptr;
    if (r == nullptr) return false;
    AlchemySetPreview(&Result(0)->preview, r->getItem, r->getNum);
    Tbl_BuildItemName(&Result(0)->preview);
    return true;
  }
  if ((d.kind & 1u) == 0 || d.source != kContainerBag) return false;
  CarriedItem* item = World_GetBagSlot(d.slot);
  const ItemRecord* record = item != nullptr ? Tbl_GetItemRecord(AlchemyItemCodeOf(item)) : nullptr;
  // The drag must still match the bag: the slot has to hold an item with the dragged code,
  // compared in 16 bits.
  if (record == nullptr || AlchemyItemCodeOf(item) != static_cast<std::uint16_t>(d.id)) return false;
  const std::uint32_t type = record->type;
  if (type >= 0x40000000u || (type & 0x1FDFu) == 0) return false;
  // Types with bit 0x800 are refused in these three modes but can go on to the level test of mode
  // 3.
  if ((mode_ == 1 || mode_ == 2 || mode_ == 4) && (type & 0x800u) != 0) return false;
  if (Tbl_IsItemBroken(item) || Win_NpcShop_ItemNotExpired(item) != 0) return false;
  const std::int32_t level = Trade_ItemLevel(item);
  const bool weapon = (type & 1u) != 0;
  const AlchemySection& s = Alchemy_GetSection(mode_);
  switch (mode_) {
    case 1: {
      // Level 0 is refused even if the section's range begins at 0. An item with no soul times
      // left is refused too, as the merge below subtracts one from that number.
      if (level == 0 || level < s.n || level > s.m || Tbl_GetSoulTimesLeft(item) == 0) return false;
      hItemColumn* other = c == Top(0) ? Top(1) : Top(0);
      const CarriedItem* otherItem = other->DroppedItem();
      // The first of the two items is accepted without a preview; the result is built once the
      // second one arrives.
      if (otherItem == nullptr || AlchemyItemCodeOf(otherItem) == 0) return true;
      // The same bag slot in both places would be one item used twice. Otherwise the two must
      // agree in code and level.
      if (other->drop.slot == d.slot || AlchemyItemCodeOf(otherItem) != AlchemyItemCodeOf(item) || Trade_ItemLevel(otherItem) != level)
        return false;
      // The lower-numbered top column's item, with the better of the two attribute bytes.
      const CarriedItem* base = c == Top(0) ? item : otherItem;
      const CarriedItem* second = c == Top(0) ? otherItem : item;
      CarriedItem merged = *base;
      for (std::size_t at : {std::size_t{68}, std::size_t{69}, std::size_t{72}})
        merged.raw[at] = std::max(base->raw[at], second->raw[at]);
      // Byte 71 goes the other way from the three bytes above: the lower value of the two items is
      // kept.
      merged.raw[71] = std::min(base->raw[71], second->raw[71]);
      const std::int32_t souls = Tbl_GetSoulTimesLeft(base);
      // The byte holds two 4-bit numbers, the count less one in the low half and the old count in
      // the high half. With 3 left it becomes 2 | 48 = 0x32.
      merged.raw[carried::kSoul] = static_cast<std::uint8_t>(((souls - 1) & 15) | (souls << 4));
      AlchemyRaiseEnhancement(&merged);
      // The name is built after the bytes have been changed, so that it is made from the finished
      // copy.
      Tbl_BuildItemName(&merged);
      Result(0)->preview = merged;
      return true;
    }
    case 2: {
      const std::int32_t column = level - s.n;
      // The section needs at least one row, since the number of stones comes from row 0. With n =
      // 5, an item of level 8 reads column 3.
      if (record->limitLevel <= 104 || level < s.n || level > s.m || s.rowCount <= 0) return false;
      if (column < 0 || column >= kAlchemyColumns) return false;
      AlchemySetPreview(&Result(0)->preview, weapon ? kAlchemyItemWeaponStone : kAlchemyItemArmourStone, s.rows[0][column]);
      return true;
    }
    case 3: {
      const std::int32_t row = level - s.n;
      if (level < s.n || level > s.m || row < 0 || row >= kAlchemyRows) return false;
      // Works on a copy, so the preview shows the raised item while the one in the bag stays
      // unchanged.
      Result(0)->preview = *item;
      AlchemyRaiseEnhancement(&Result(0)->preview);
      Tbl_BuildItemName(&Result(0)->preview);
      AlchemySetPreview(&Material(0)->preview, weapon ? kAlchemyItemWeaponCharm : kAlchemyItemArmourCharm, 1);
      AlchemySetPreview(&Material(1)->preview, weapon ? kAlchemyItemWeaponStone : kAlchemyItemArmourStone, 1);
      // Here the level picks the row and the rate is in column 0. With n = 4, a level 6 item reads
      // row 2; a value of 30 there gives 31 percent with the first stone.
      Material(1)->baseRate = s.rows[row][0];
      rate_ = Material(1)->baseRate + 1;
      return true;
    }
    case 4: {
      if (record->limitLevel <= 49) return false;
      const DismantleRecord* chosen = nullptr;
      const DismantleRecord* before = nullptr;
      bool found = false;
      // Finds the record with the item's level, or else the last one below it, and so relies on
      // records in ascending order. With levels 50, 60 and 70, an item of 65 gets the record for
      // 60. An item below the first record or above the last is refused.
      for (std::int32_t n = 1; n <= Tbl_GetDismantleCount() && !found; ++n) {
        const DismantleRecord* r = Tbl_GetDismantleRecord(n);
        if (r == nullptr) continue;
        if (r->level == record->limitLevel) {
          chosen = r;
          found = true;
        } else if (r->level > record->limitLevel) {
          chosen = before;
          found = true;
        }
        before = r;
      }
      if (chosen == nullptr) return false;
      AlchemySetPreview(&Result(0)->preview, weapon ? chosen->wItem : chosen->aItem, weapon ? chosen->wNum : chosen->aNum);
      Tbl_BuildItemName(&Result(0)->preview);
      return true;
    }
    default: return false;
  }
}

void hForm_Alchemy::SendRequest(std::uint32_t mode, std::uint32_t first, std::uint32_t second) {
  const auto bytes = Alchemy_EncodeRequest(mode, first, second);
  Net_SendMessage(0, 0, kMsgAlchemyRequest, bytes.data(), static_cast<int>(bytes.size()), 0);
  state_ |= kAlchemyWaiting;
  // Empties the store so that an older reply cannot be taken for the answer to this request.
  g_alchemyPending = AlchemyPendingResult{};
  Snd_PlayEffectByName("WAV\\Mag\\004\\S02.wav", 0);
}

bool hForm_Alchemy::Send() {
  const auto slotOf = [](hItemColumn* c) { return static_cast<std::uint32_t>(c->drop.slot); };
  const auto bagHolds = [](hItemColumn* c) {
    // Asks for at least one piece even when the preview's count is 0.
    return c->HasPreview() && World_CountBagItem(AlchemyItemCodeOf(&c->preview)) >= std::max<std::int32_t>(1, AlchemyItemCountOf(&c->preview));
  };
  switch (mode_) {
    case 1:
      if (!Result(0)->HasPreview() || !bagHolds(Material(0)) || !Top(0)->HasDrop() || !Top(1)->HasDrop()) return false;
      SendRequest(1, slotOf(Top(0)), slotOf(Top(1)));
      return true;
    case 2: {
      if (!Result(0)->HasPreview() || !Top(0)->HasDrop()) return false;
      hItemColumn* chosen = nullptr;
      for (std::int32_t k = 0; k < 2 && chosen == nullptr; ++k)
        if (Material(k)->selected) chosen = Material(k);
      if (chosen == nullptr || World_CountBagItem(AlchemyItemCodeOf(&chosen->preview)) < 1) return false;
      // The second value differs by mode: here it is the code of the chosen stone, in mode 1 the
      // second bag slot and in mode 3 the number of stones.
      SendRequest(2, slotOf(Top(0)), AlchemyItemCodeOf(&chosen->preview));
      return true;
    }
    case 3: {
      // Read from the preview because the clicks on the adjustable slot change the count there.
      const std::int32_t count = AlchemyItemCountOf(&Material(1)->preview);
      if (!Result(0)->HasPreview() || !Top(0)->HasDrop() || !bagHolds(Material(0)) || count == 0 ||
          World_CountBagItem(AlchemyItemCodeOf(&Material(1)->preview)) < count)
        return false;
      SendRequest(3, slotOf(Top(0)), static_cast<std::uint32_t>(count));
      return true;
    }
    case 4:
      if (!Result(0)->HasPreview() || !Top(0)->HasDrop() || !bagHolds(Material(0))) return false;
      SendRequest(4, slotOf(Top(0)), 0);
      return true;
    case 5: {
      if (recipe_ == nullptr || !Result(0)->HasPreview()) return false;
      // A full bag has its own message. Returning true keeps Start from printing the general one
      // after it.
      if (World_FindFreeBagSlot() < 0) {
        Win_Chat_ShowSystemMessageId(5000047);
        return true;
      }
      // Each material needs its full count and also at least one instance without a running time
      // limit, the same two conditions that Draw marks on the slot.
      for (const auto& m : recipe_->materials)
        if (m[0] != 0 && (World_CountBagItem(m[0]) < m[1] || AlchemyCountUntimed(m[0]) == 0)) return false;
      SendRequest(5, recipe_->entry, 0);
      return true;
    }
    case 6: {
      const std::int32_t code = Top(0)->HasDrop() ? Top(0)->drop.id : 0;
      const std::int32_t entry = code != 0 ? Tbl_FindBattleSkillDismantle(code) : -1;
      if (entry < 0) return false;
      BattleSkillRequest r;
      r.kind = 5;
      // The battle skill request names the dismantle entry found for the dropped code, and asks
      // for one piece.
      r.index = entry;
      r.item = code;
      r.count = 1;
      Win_BattleSkill_SendRequest(r);
      return true;
    }
    default: return false;
  }
}

void hForm_Alchemy::Start() {
  // Both sides are widened to 64 bits so that the comparison does not depend on the signs of the
  // two types. Paint uses the same test for the colour of the price.
  if (static_cast<std::int64_t>(Alchemy_GetSection(mode_).g) > static_cast<std::int64_t>(World_GetPlayerMoney())) {
    Win_Chat_ShowSystemMessageId(5000034);
    return;
  }
  if (!Send()) Win_Chat_ShowSystemMessageId(5000033);
}

void hForm_Alchemy::OnRecipe(const AlchemyRecipe* recipe) {
  // A choice that arrives while another tab is active is ignored, so it cannot rebuild the slots
  // under that mode.
  if (mode_ != 5 || recipe == nullptr) return;
  recipe_ = recipe;
  LayOut(5);
}

void hForm_Alchemy::OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) {
  if (message == kFormChildReleased) {
    // The browser is already on its way out; forgetting it here keeps the destructor from
    // releasing it a second time.
    browser_ = nullptr;
    return;
  }
  if (message == kFormRecipeChosen) {
    OnRecipe(reinterpret_cast<const AlchemyRecipe*>(wparam));
    return;
  }
  if (message != kFormButton || lparam != 1) return;
  const auto id = static_cast<std::int32_t>(wparam);
  if ((id & ~7) == kAlchemyTab && id != kAlchemyTab) {
    // The tabs are locked until the reply has been shown, because LayOut would clear the slots
    // that the request was made from.
    if ((state_ & kAlchemyWaiting) != 0) return;
    const std::int32_t m = id & 7;
    if (m < 1 || m > 6) return;
    ShowTabPressed(m);
    LayOut(m);
  } else if (id == kAlchemyClose) {
    if (hFormMenuCombo* b = browser_) {
      // The member is emptied before the release, so code that runs during it, or the destructor
      // later, finds no browser.
      browser_ = nullptr;
      Alchemy_ReleaseBrowser(b);
    }
    if (g_alchemyTarget == this) g_alchemyTarget = nullptr;
    Menu_Close(MenuId_Inventory);
    Menu_Open(MenuId_ShopEntrance, nullptr);
    Menu_Close(MenuId_Alchemy);  // releases this form: nothing may follow
  } else if (id == kAlchemyStart) {
    Start();
  }
}

void hForm_Alchemy::StepEffects() {
  // After a request the circle turns until ShowResult starts the light or the burst. When that has
  // run out, the shown bit leads to state_ = 0, which unlocks the tabs. A reply without an effect
  // gets there on the next paint.
  if ((state_ & kAlchemyWaiting) != 0) {
    if (light_.repeats != 0) {
      Form_AnimStep(&light_);
      Form_AnimStep(&sun_);
    } else if (burst_.repeats != 0) {
      Form_AnimStep(&burst_);
    } else if ((state_ & kAlchemyShown) != 0) {
      state_ = 0;
    } else {
      Form_AnimStep(&circle_);
      Form_AnimDraw(&circle_);
    }
  }
  // The sun has no end of its own; it is drawn for as long as the light plays.
  if (light_.repeats != 0) {
    Form_AnimDraw(&light_);
    Form_AnimDraw(&sun_);
  }
  if (burst_.repeats != 0) Form_AnimDraw(&burst_);
}

void hForm_Alchemy::ShowResult() {
  // The deadline holds the result back for a while after it arrives. Testing the sign of the
  // difference keeps the order right when the tick counter wraps around.
  if (!g_alchemyPending.pending || static_cast<std::int32_t>(Plat_GetTicks() - g_alchemyPending.deadline) < 0) return;
  // A copy, because the global is emptied at the end of this method.
  const AlchemyPendingResult r = g_alchemyPending;
  auto fail = [&](std::int32_t text) {
    AlchemyStartAnim(&burst_);
    // Gives 12 paints of sideways shaking that starts at 6 pixels and 4 paints of vertical shaking
    // that starts at 2.
    shakeX_ = 6;
    shakeY_ = 2;
    Snd_PlayEffectByName("WAV\\Mag\\effect\\Burst\\S03.WAV", 0);
    Win_Chat_ShowSystemMessageId(text);
  };
  switch (r.error) {
    case 0: {
      AlchemyStartAnim(&light_);
      sun_.repeats = kAnimEndless;
      Snd_PlayEffectByName("WAV\\Mag\\007\\s01.wav", 0);
      Win_Chat_ShowSystemMessageId(5000036);
      // Mode 2 yields items whose number is worth telling, so a second line names the item and the
      // count from the reply.
      if (r.kind == 2) {
        const ItemRecord* item = Tbl_GetItemRecord(r.item);
        const char* name = item != nullptr ? Text_GetName(item->name) : nullptr;
        char line[256];
        Text_FormatSafe(line, sizeof line, AlchemyText(21479), {name != nullptr ? name : "", static_cast<std::int32_t>(r.count)});
        Win_Chat_ShowSystemMessage(line);
      }
      break;
    }
    case 1: fail(5000035); break;
    case 2: fail(5000039); break;
    case 4: fail(20141); break;
    case 5: fail(5000047); break;
    case -99:
    case -98: Win_Chat_ShowSystemMessageId(5000103); break;
    default:
      if (r.kind == 4) {
        Win_Chat_ShowSystemMessageId(5000111);
      } else {
        char line[64];
        std::snprintf(line, sizeof line, "errCode=%d", r.error);
        Win_Chat_ShowSystemMessage(line);
      }
      break;
  }
  auto clear = [](hItemColumn* c) {
    c->drop = DragState{};
    c->preview = CarriedItem{};
  };
  // Runs for failures as well as successes, and goes by the kind in the reply. Kind 5 clears
  // nothing, so the same recipe can be started again.
  if (r.kind == 1) {
    clear(Top(0));
    clear(Top(1));
    clear(Result(0));
  } else if (r.kind == 2 || r.kind == 3 || r.kind == 4) {
    clear(Top(0));
    clear(Result(0));
  } else if (r.kind == 6 && Top(0)->HasDrop() && World_CountBagItem(Top(0)->drop.id) == 0) {
    clear(Top(0));
    clear(Result(0));
  }
  state_ |= kAlchemyShown;
  g_alchemyPending = AlchemyPendingResult{};
  Win_NpcShop_PickSellable(0);
}

// The chosen tab shows the tab picture's pressed frame (the next shape), the others the first.
void hForm_Alchemy::ShowTabPressed(std::int32_t mode) {
  // A negative number means that the picture was not found. It goes to the tabs unchanged, as
  // adding 1 to -1 would select shape 0.
  const std::int32_t released = Shape_FindByName(kAlchemyTabPicture);
  for (std::int32_t k = 0; k < 6; ++k)
    if (tabs_[k] != nullptr) tabs_[k]->SetShape(released >= 0 && k == mode - 1 ? released + 1 : released);
}

void hForm_Alchemy::Paint() {
  StepEffects();
  DrawTextCentred(100, 7, 182, 29, AlchemyText(5000025), 9, 0);
  DrawFrame(30, 50, 320, 110);
  // The box shows 6 lines from the scroll position on; line numbers past the end give empty text.
  const std::int32_t first = description_ != nullptr ? std::max(0, description_->position) : 0;
  for (std::int32_t k = 0; k < 6; ++k) DrawText(35, 54 + 17 * k, Alchemy_GetDescriptionLine(mode_, first + k), 1, 1);
  DrawShapeByName(240, 165, "Shape\\Menu\\goldSym.SHP");
  const std::int32_t price = Alchemy_GetSection(mode_).g;
  char number[32];
  std::snprintf(number, sizeof number, "%d", price);
  // The price on a dark strip of its own beside the coin, white when the player can pay it and
  // red when not: on the frame's slate the black figure read 1.6:1.
  if (SceneObject* w = HostWindow()) Menu_FillBox(w->x + 266, w->y + 165, w->x + 336, w->y + 184, w->plane, 0x0865u, kFillSolid);
  DrawText(267, 168, number,
           static_cast<std::int64_t>(price) > static_cast<std::int64_t>(World_GetPlayerMoney()) ? 64008u : 1u, 1);
  DrawShapeByName(40, 165, "Shape\\Menu\\014c1.SHP");
  DrawTextCentred(40, 165, 85, 26, AlchemyText(5000028), 9, 1);
  DrawShapeByName(40, 238, "Shape\\Menu\\014c1.SHP");
  DrawTextCentred(40, 238, 85, 26, AlchemyText(5000029), 9, 1);
  const std::int32_t sx = AlchemyReadShake(&shakeX_), sy = AlchemyReadShake(&shakeY_);
  DrawShapeByName(90 + sx, 323 + sy, "Shape\\Menu\\synBG.SHP");
  // A mode rate of 50 with a bonus of 5 is shown as 55%. The sum is for display and is not part of
  // the request.
  const std::int32_t shownRate = rate_ + Alchemy_GetSection(0).p;
  char rate[160];
  Text_FormatSafe(rate, sizeof rate, "%s(%d%%)", {AlchemyText(5000052), shownRate});
  DrawShapeByName(140, 397, "Shape\\Menu\\011Edit.SHP");
  // A low rate in a light red: the deep red could not be read on the dark rate box.
  DrawTextCentred(140, 397, 96, 21, rate, shownRate >= 100 ? 2047u : shownRate >= 60 ? 34784u : 0xFD55u, 1);
  for (FormSpriteAnim& b : bubbles_) {
    // The bubbles grow with the rate. At 50 the zooms are 57302 and 42980; at 100 they are 65452
    // and 65480, so both directions end up nearly equal.
    b.zoomX = rate_ * 163 + 0xC000;
    b.zoomY = rate_ * 450 + 20480;
    Form_AnimStep(&b);
    Form_AnimDraw(&b);
  }
  // Follows StepEffects in the same paint, so an effect started here gets its first step in the
  // next one.
  ShowResult();
  hForm::Paint();
}

}  // namespace

// Packs the request as four 32-bit words in the machine's byte order, the last one zero. Mode 3
// with bag slot 12 and 40 stones gives the words 3, 12, 40, 0.
std::array<std::uint8_t, 16> Alchemy_EncodeRequest(std::uint32_t mode, std::uint32_t first, std::uint32_t second) {
  std::array<std::uint8_t, 16> bytes{};
  const std::uint32_t words[4] = {mode, first, second, 0};
  std::memcpy(bytes.data(), words, sizeof words);
  return bytes;
}

// Just stores the reply; the slots and messages are handled later from Paint. A payload that does
// not fit the 16 bytes is dropped, and a newer reply replaces one not yet shown.
int Form_OnAlchemyResult(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 16, false)) return 0;
  AlchemyPendingResult r;
  std::memcpy(&r.kind, payload, 4);
  std::memcpy(&r.item, payload + 4, 2);
  std::memcpy(&r.count, payload + 6, 2);
  std::memcpy(&r.unused, payload + 8, 4);
  std::memcpy(&r.error, payload + 12, 4);
  // Holds the result back for 1000 ticks, during which the waiting circle keeps turning even if
  // the server answers at once.
  r.deadline = Plat_GetTicks() + 1000;
  r.pending = true;
  g_alchemyPending = r;
  return 0;
}

const AlchemyPendingResult& Alchemy_PendingResult() { return g_alchemyPending; }
hForm* Alchemy_RecipeTarget() { return g_alchemyTarget; }

void* Form_OpenAlchemy(void*) {
  // The loading comes before Form_Open because the form's first layout reads mode names and
  // sections. The flag is set whether or not the files could be read, so a failed load is not
  // tried again on the next opening while it stays set.
  if (!Alchemy_IsLoaded()) {
    Alchemy_LoadDescriptions();
    Alchemy_LoadTables();
    Alchemy_SetLoaded(true);
  }
  return Form_Open<hForm_Alchemy>({.x = 45, .y = 45, .background = "Shape\\Menu\\010Base2.SHP"});
}

void Form_RegisterAlchemyWindows() { Menu_SetWindowFunctions(MenuId_Alchemy, &Form_OpenAlchemy, nullptr); }
