/*
 * Creates child components for any UI object and gives panels their one-call helpers for filling a
 * window. Each helper goes through AddChildOf to CreateChild, which puts this object's plane into
 * the parameters, lets the factory build the child and hands it to AdoptChild. The helper then
 * configures the child through its setters and returns it for placing, or null when creation
 * failed. List boxes differ: most of their settings travel in the parameter dictionary, and only
 * the grid and the size follow after creation.
 */
#include "client/pregame/components/ui_panel.h"

#include <new>

#include "client/pregame/components/ui_editbox.h"
#include "client/pregame/components/ui_factory.h"
#include "client/pregame/components/ui_listbox.h"
#include "client/pregame/components/ui_model.h"

namespace KMWnd {

// ---- the child creation every object has ----

CUIObject* CUIObject::CreateChild(std::int32_t typeId, UIParams& params, bool atFront) {
  // The plane is written into the caller's own dictionary, so params is changed when the call
  // returns.
  try {
    params.SetLong(param_key::kPlane, plane_);
  } catch (const std::bad_alloc&) {
    // No memory for the copy: the child takes the default plane.
    params.Erase(param_key::kPlane);
  }
  // The unique_ptr owns the child until AdoptChild takes it over by move; the caller gets a plain
  // pointer and must not delete it.
  std::unique_ptr<CUIObject> child = UI_CreateComponent(typeId, this, params);
  if (!child) return nullptr;
  return AdoptChild(std::move(child), atFront);
}

void CUIObject::ResortChild(std::uint32_t id) {
  // An id that names no child of this object leaves the draw list as it is; a known one sorts the
  // whole list, not just that child.
  if (GetChild(id) != nullptr) SortDrawList(false);
}

// ---- CUIPanel ----

CUIPanel::CUIPanel(CUIObject* parent, const UIParams& params) : CUIComponentBase(parent, params) {}

void CUIPanel::SetItemData(const UIParams*) {}

void CUIPanel::SetBackground(const char* shapeFile, std::uint8_t shadow, std::uint8_t left, std::uint8_t right,
                             std::uint8_t top, std::uint8_t bottom) {
  // Best called before other children are added: the shape joins the list like any child, and
  // until a sort runs a later child draws over an earlier one.
  if (background_ == nullptr) background_ = AddChildOf<CUIShape>(ui_type::kShape);
  if (background_ == nullptr) return;
  if (shapeFile != nullptr && *shapeFile != 0) {
    background_->SetShapeByName(shapeFile);
    background_->SetShadow(shadow, left, right, top, bottom);
    // Must follow SetShapeByName: the shape starts with auto-size on, so naming a 200 x 150
    // picture makes the shape 200 x 150, and the panel copies that. Without a name the panel keeps
    // the size it had.
    SetSize(background_->GetWidth(), background_->GetHeight());
  } else {
    background_->SetVisible(0);
  }
}

CUIText* CUIPanel::AddText(const std::string& text, std::int32_t fontSizeClass, std::int32_t colour,
                           std::int32_t alignment) {
  CUIText* t = AddChildOf<CUIText>(ui_type::kText);
  if (t == nullptr) return nullptr;
  t->SetText(text);
  t->SetFontSize(fontSizeClass);
  t->SetColour(colour);
  t->SetAlignment(alignment);
  return t;
}

CUIShape* CUIPanel::AddShape(const char* shapeFile) {
  CUIShape* s = AddChildOf<CUIShape>(ui_type::kShape);
  if (s != nullptr) s->SetShapeByName(shapeFile);
  return s;
}

CUIShapeNumber* CUIPanel::AddShapeNumber(std::int32_t digitSet, float value, std::int32_t decimals,
                                         std::int32_t alignment) {
  CUIShapeNumber* n = AddChildOf<CUIShapeNumber>(ui_type::kShapeNumber);
  if (n == nullptr) return nullptr;
  n->SetDigitSet(digitSet);
  n->SetAlignment(alignment);
  // SetValue pulls decimals into 0..4, so callers need not check them.
  n->SetValue(value, decimals);
  return n;
}

// The template overload calls this one and then binds the command, so a button made directly here
// has no click command yet.
CUIButton* CUIPanel::AddButton(std::int32_t styleId, const std::string& caption, std::int32_t clickSoundId) {
  CUIButton* b = AddChildOf<CUIButton>(ui_type::kButton);
  if (b == nullptr) return nullptr;
  b->SetStyleById(styleId);
  b->SetCaption(caption);
  if (clickSoundId != 0) b->SetClickSoundById(clickSoundId);
  return b;
}

CUIToggleButton* CUIPanel::AddToggleButton(std::int32_t styleId) {
  CUIToggleButton* t = AddChildOf<CUIToggleButton>(ui_type::kToggleButton);
  if (t != nullptr) t->SetStyleById(styleId);
  return t;
}

CUIScrollBar* CUIPanel::AddScrollBar(std::int32_t styleId) {
  CUIScrollBar* s = AddChildOf<CUIScrollBar>(ui_type::kScrollBar);
  if (s != nullptr) s->SetStyleById(styleId);
  return s;
}

CUIAnimSprite* CUIPanel::AddAnimSprite(std::int32_t, std::int32_t) {
  return AddChildOf<CUIAnimSprite>(ui_type::kAnimSprite);
}

CUIEditBox* CUIPanel::AddEditBox(std::int32_t, std::int32_t, std::int32_t passwordMode, std::int32_t filter) {
  CUIEditBox* e = AddChildOf<CUIEditBox>(ui_type::kEditBox);
  if (e == nullptr) return nullptr;
  e->SetPasswordMode(passwordMode);
  e->SetFilter(filter);
  return e;
}

CUIHead* CUIPanel::AddHead() { return AddChildOf<CUIHead>(ui_type::kHead); }

CUIModel* CUIPanel::AddModel() { return AddChildOf<CUIModel>(ui_type::kModel); }

CUIListBox* CUIPanel::MakeListBox(std::uint8_t rows, std::uint8_t columns, const std::int32_t* itemParam,
                                  std::int32_t itemWidth, std::int32_t itemHeight) {
  UIParams params;
  params.SetLong(list_key::kUniformCells, 0);
  params.SetLong(list_key::kAnchor, 0);
  params.SetLong(list_key::kScrollBarMode, 2);
  params.SetLong(list_key::kSelectionMode, 0);
  params.SetLong(list_key::kItemType, list_item_type::kText);
  params.SetLong(list_key::kCellWidth, itemWidth);
  params.SetLong(list_key::kCellHeight, itemHeight);
  // A pointer instead of a plain number, so that a parameter of 0 is still written while null
  // leaves the key out.
  if (itemParam != nullptr) params.SetLong(list_key::kItemParam, *itemParam);
  CUIListBox* list = AddChildOf<CUIListBox>(ui_type::kListBox, params);
  if (list == nullptr) return nullptr;
  list->SetGrid(rows, columns);
  // Five rows and two columns of 100 x 20 items give 200 x 100. The 8-bit counts are promoted
  // before multiplying, so 255 rows do not wrap.
  list->SetSize(columns * itemWidth, rows * itemHeight);
  return list;
}

CUIListBox* CUIPanel::AddListBox(std::uint8_t rows, std::uint8_t columns, std::int32_t, std::int32_t itemWidth,
                                 std::int32_t itemHeight) {
  return MakeListBox(rows, columns, nullptr, itemWidth, itemHeight);
}

CUIListBox* CUIPanel::AddListBoxWithParam(std::uint8_t rows, std::uint8_t columns, std::int32_t itemParam,
                                          std::int32_t itemWidth, std::int32_t itemHeight) {
  // The address of a by-value argument is enough, since MakeListBox copies the number before it
  // returns.
  return MakeListBox(rows, columns, &itemParam, itemWidth, itemHeight);
}

}  // namespace KMWnd
