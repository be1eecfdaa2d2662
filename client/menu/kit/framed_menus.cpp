// Framed V38 bases and list rows (see framed_menus.h).

#include "client/menu/kit/framed_menus.h"

#include "engine/resource/shape_names.h"

namespace V38 {
namespace {
constexpr const char* kWideFrame = "Shape\\Menu\\010Base2.SHP";
constexpr const char* kNarrowFrame = "Shape\\Menu\\011Frm.SHP";
constexpr const char* kCloseSprite = "Shape\\Menu\\Btn06_1.SHP";
constexpr const char* kLeftTab = "Shape\\Menu\\V38\\017_2TabL.SHP";
constexpr const char* kRightTab = "Shape\\Menu\\V38\\017_2TabR.SHP";
// Sizes that keep a window usable when the game data lacks its sprites.
constexpr std::int32_t kFallbackFrameW = 320, kFallbackFrameH = 400, kFallbackClose = 20;
}  // namespace

SmallBaseMenu::SmallBaseMenu() { title.Init(); }

std::int32_t SmallBaseMenu::Draw(std::uint32_t) {
  MenuLabel::DrawChain(&title, object());
  return 1;
}

// Sets the background first, because the size check after it reads the shape that this produced.
// The wide or narrow choice must be made before the call, as it also fixes the button and title
// positions.
std::int32_t SmallBaseMenu::BuildFrame(ClickHandler close) {
  SetBackground(wideFrame ? kWideFrame : kNarrowFrame, true);
  // A negative shape id means the frame sprite was not found, so the window gets a fixed size
  // instead.
  if (object() != nullptr && object()->shapeId < 0) SetSize(kFallbackFrameW, kFallbackFrameH);
  const ShapeId sprite = Shape_LookupName(kCloseSprite);
  ButtonDesc d;
  d.x = wideFrame ? 355 : 262;
  d.y = 35;
  d.id = 0;
  d.shape = sprite;
  d.frames = 1;
  d.soundId = 4;
  // Zero width and height mean "take the sprite's size", so without a sprite the button needs an
  // explicit hit area.
  if (sprite < 0) d.width = d.height = kFallbackClose;
  closeButton = AddButton(d);
  // An empty handler falls back to CloseHandler. The lambda captures this, so it must not be
  // called after the menu is gone.
  if (!close) close = [this](std::uint32_t) { return CloseHandler(); };
  RegisterChild(closeButton, std::move(close));
  title.x = title.homeX = wideFrame ? 100 : 50;
  title.y = title.homeY = 7;
  title.width = 182;
  title.height = 28;
  title.font = 0;
  title.colour = 9;
  return 1;
}

SmallBaseMenuTab::SmallBaseMenuTab() {
  rightCaption.Init();
  leftCaption.Init();
}

std::int32_t SmallBaseMenuTab::OnCreate() {
  const std::int32_t built = BuildFrame();
  // One description serves both tabs; only the shape changes between the two calls, so both cells
  // get the same position.
  ButtonDesc cell;
  cell.x = 19;
  cell.y = 43;
  cell.soundId = 4;
  cell.frames = 1;
  cell.shape = Shape_LookupName(kLeftTab);
  leftTab = AddCell(cell);
  cell.shape = Shape_LookupName(kRightTab);
  rightTab = AddCell(cell);
  // The two tabs share one sprite place; each answers in its own half.
  if (leftTab != nullptr) {
    // The hit ranges, 21 to 120 and 127 to 227, do not overlap, so a click cannot land on both
    // tabs.
    leftTab->collideX1 = 21, leftTab->collideY1 = 4, leftTab->collideX2 = 120, leftTab->collideY2 = 31;
  }
  if (rightTab != nullptr) {
    rightTab->collideX1 = 127, rightTab->collideY1 = 4, rightTab->collideX2 = 227, rightTab->collideY2 = 31;
  }
  RegisterChild(leftTab, Click(&SmallBaseMenuTab::OnTabClick));
  // Only the right tab gets a paint handler, and that one handler draws the captions of both tabs.
  RegisterChild(rightTab, Click(&SmallBaseMenuTab::OnTabClick), Paint(&SmallBaseMenuTab::DrawTabCaptions));
  SelectTab(false);
  // Caption boxes follow the hit areas: 21 + 99 = 120 here, and 127 + 100 = 227 on the right.
  leftCaption.x = leftCaption.homeX = 21;
  leftCaption.width = 99;
  leftCaption.height = 27;
  rightCaption.x = rightCaption.homeX = 127;
  rightCaption.width = 100;
  rightCaption.height = 27;
  for (MenuLabel* l : {&leftCaption, &rightCaption}) {
    l->font = 1;
    l->colour = 9;
    l->horizontal = 1;
  }
  draggable = 1;
  return built;
}

void SmallBaseMenuTab::SelectTab(bool right) {
  SetOn(rightTab, right);
  SetOn(leftTab, !right);
}

std::int32_t SmallBaseMenuTab::OnTabClick(std::uint32_t) {
  // An element other than the right tab counts as left. Clicking the tab already selected changes
  // nothing.
  const bool clickedRight = event().element == rightTab;
  if (clickedRight != (IsRightTab() != 0)) SelectTab(clickedRight);
  return 1;
}

// The right tab counts as selected only when it is on and the left is off; both on or both off
// reports 0.
std::int32_t SmallBaseMenuTab::IsRightTab() const { return IsOn(rightTab) && !IsOn(leftTab) ? 1 : 0; }

std::int32_t SmallBaseMenuTab::DrawTabCaptions(SceneObject*, std::int32_t, std::int32_t) {
  leftCaption.y = rightCaption.y = 2;
  MenuLabel::DrawChain(&leftCaption, leftTab);
  MenuLabel::DrawChain(&rightCaption, rightTab);
  return 1;
}

std::int32_t MenuListItem::OnFrame(std::uint32_t flags) {
  SetEnabled(true);
  // The row does not act on a click itself: it posts its row index to the parent, with no element
  // and id 0.
  if ((flags & kV38LeftClick) != 0 && parent() != nullptr) parent()->PostEvent(nullptr, 0, rowIndex, this);
  return 1;
}

}  // namespace V38
