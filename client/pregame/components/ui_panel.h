#pragma once
// The container component: a panel holds other components, has an optional background picture
// and one creation operation per component kind. Every component window and sub-panel is a
// panel. A window builds its contents in its OnCreate:
//
//   void OnCreate(const UIParams&) override {
//     SetBackground("Shape\\Menu\\Msg_Frm.SHP", 1, 4, 4, 4, 4);   // the panel takes its size
//     AddText("Remember me", 1, 9, 3)->SetXY(40, 20);
//     AddToggleButton(1)->SetXY(16, 20);
//     AddButton(1, "OK", this, &MyWindow::OnOk, 0)->SetXY(110, 140);
//     AddScrollBar(1)->SetXY(300, 10);
//   }
//
// Each Add... builds a fresh parameter dictionary, creates the child with CreateChild (the
// component factory) and checks its class: a component of another class is destroyed again
// and null returned. The draw list is sorted by depth only when SortDrawList or ResortChild
// runs; until then children draw in the order they were added. Main thread only.

#include <cstdint>
#include <string>

#include "client/pregame/components/ui_button.h"
#include "client/pregame/components/ui_scrollbar.h"
#include "client/pregame/components/ui_shape.h"
#include "client/pregame/components/ui_text.h"
#include "client/pregame/components/ui_toggle.h"

namespace KMWnd {

class CUIEditBox;
class CUIHead;
class CUIListBox;
class CUIModel;

class CUIPanel : public CUIComponentBase {
 public:
  CUIPanel(CUIObject* parent, const UIParams& params);

  // The hook through which a panel list item hands its data to the panel it shows; nothing here.
  virtual void SetItemData(const UIParams* data);

  // The first call makes the background shape child; a name sets its picture and shadow and
  // gives the panel the picture's size, no name hides it.
  void SetBackground(const char* shapeFile, std::uint8_t shadow, std::uint8_t left, std::uint8_t right,
                     std::uint8_t top, std::uint8_t bottom);
  CUIShape* GetBackground() const { return background_; }

  CUIText* AddText(const std::string& text, std::int32_t fontSizeClass, std::int32_t colour, std::int32_t alignment);
  CUIShape* AddShape(const char* shapeFile);
  CUIShapeNumber* AddShapeNumber(std::int32_t digitSet, float value, std::int32_t decimals, std::int32_t alignment);
  // The click command is bound only when both the object and the method are given; the click
  // sound only for a sound text id other than 0.
  template <class T>
  CUIButton* AddButton(std::int32_t styleId, const std::string& caption, T* object,
                       void (T::*method)(CUIComponentBase*), std::int32_t clickSoundId) {
    CUIButton* b = AddButton(styleId, caption, clickSoundId);
    if (b != nullptr && object != nullptr && method != nullptr) b->SetClickCommand(object, method);
    return b;
  }
  CUIButton* AddButton(std::int32_t styleId, const std::string& caption, std::int32_t clickSoundId);
  CUIToggleButton* AddToggleButton(std::int32_t styleId);
  CUIScrollBar* AddScrollBar(std::int32_t styleId);
  CUIAnimSprite* AddAnimSprite(std::int32_t unused1, std::int32_t unused2);
  // An edit box with its password mode and character filter (the first two are not used).
  CUIEditBox* AddEditBox(std::int32_t unused1, std::int32_t unused2, std::int32_t passwordMode, std::int32_t filter);
  CUIHead* AddHead();
  CUIModel* AddModel();
  // A list of text items from the top-left corner, single selection, its scroll bar hidden,
  // the grid set and the list sized to columns x item width by rows x item height.
  CUIListBox* AddListBox(std::uint8_t rows, std::uint8_t columns, std::int32_t unused, std::int32_t itemWidth,
                         std::int32_t itemHeight);
  // The same with the items' parameter 19 (a panel item's content type).
  CUIListBox* AddListBoxWithParam(std::uint8_t rows, std::uint8_t columns, std::int32_t itemParam,
                                  std::int32_t itemWidth, std::int32_t itemHeight);

 protected:
  // Creates a child of `typeId` from an empty dictionary and checks that it is a T.
  template <class T>
  T* AddChildOf(std::int32_t typeId) {
    UIParams params;
    return AddChildOf<T>(typeId, params);
  }
  template <class T>
  T* AddChildOf(std::int32_t typeId, UIParams& params) {
    CUIObject* child = CreateChild(typeId, params, false);
    if (child == nullptr) return nullptr;
    T* typed = dynamic_cast<T*>(child);
    if (typed == nullptr) DestroyChild(child);
    return typed;
  }

 private:
  CUIListBox* MakeListBox(std::uint8_t rows, std::uint8_t columns, const std::int32_t* itemParam,
                          std::int32_t itemWidth, std::int32_t itemHeight);

  CUIShape* background_ = nullptr;
};

}  // namespace KMWnd
