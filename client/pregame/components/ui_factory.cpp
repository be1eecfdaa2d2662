/*
 * Turns a type id into a finished component in three steps: look up the maker in a constant table,
 * construct the object, then run Create on it. The result belongs to the caller. Components whose
 * Create asks for children come back into this function, so a child with a bad parameter fails
 * alone: its own call logs the problem and returns null, and the parent's creation carries on if
 * it copes with the gap.
 */
#include "client/pregame/components/ui_factory.h"

#include "client/pregame/components/kmwnd_param.h"
#include "client/pregame/components/ui_editbox.h"
#include "client/pregame/components/ui_keyboard.h"
#include "client/pregame/components/ui_listbox.h"
#include "client/pregame/components/ui_model.h"
#include "client/pregame/components/ui_panel.h"
#include "client/pregame/components/wnd_char_create.h"
#include "client/pregame/components/wnd_char_select.h"
#include "client/pregame/components/wnd_law.h"
#include "client/pregame/components/wnd_login.h"
#include "client/pregame/components/wnd_message_box.h"
#include "client/pregame/components/wnd_secpass.h"
#include "client/shell/problem_reports.h"

namespace KMWnd {

namespace {

using Maker = std::unique_ptr<CUIObject> (*)(CUIObject* parent, const UIParams& params);

// Gives each class's constructor the same plain function signature, so the table can hold them
// all. T must derive from CUIObject and take a parent and parameters.
template <class T>
std::unique_ptr<CUIObject> Make(CUIObject* parent, const UIParams& params) {
  return std::make_unique<T>(parent, params);
}

struct Row {
  std::int32_t typeId;
  Maker make;
};

// One row a class; the windows add theirs as they land.
constexpr Row kRows[] = {
    {ui_type::kText, &Make<CUIText>},
    {ui_type::kShape, &Make<CUIShape>},
    {ui_type::kButton, &Make<CUIButton>},
    {ui_type::kToggleButton, &Make<CUIToggleButton>},
    {ui_type::kScrollBar, &Make<CUIScrollBar>},
    {ui_type::kShapeNumber, &Make<CUIShapeNumber>},
    {ui_type::kAnimSprite, &Make<CUIAnimSprite>},
    {ui_type::kEditBox, &Make<CUIEditBox>},
    {ui_type::kListBox, &Make<CUIListBox>},
    {ui_type::kMiniKeyboard, &Make<CUIMiniKeyboard>},
    {ui_type::kModel, &Make<CUIModel>},
    {ui_type::kHead, &Make<CUIHead>},
    {list_item_type::kPlain, &Make<CUIListBoxItemBase>},
    {list_item_type::kText, &Make<CUIListBoxItem_Text>},
    {list_item_type::kPanel, &Make<CUIListBoxItem_Panel>},
    {10002, &Make<CWndMenuMessageBox>},
    {10003, &Make<CWndMenuLaw>},
    {10004, &Make<CWndMenuLogin>},
    {10005, &Make<CWndMenuCharSelect>},
    {10006, &Make<CWndMenuCharCreate>},
    {kCharInfoPanelType, &Make<CUIPanelCharInfo>},
    {kInputSecPassType, &Make<CWndSubInputSecPass>},
    {kChangeSecPassType, &Make<CWndSubChangeSecPass>},
    {kCreateCharModelType, &Make<CUIPanelCreateCharModel>},
    {kCreateCharJobExplainType, &Make<CUIPanelCreateCharJobExplain>},
    {kCreateCharAttributeType, &Make<CUIPanelCreateCharAttribute>},
    {1000401, &Make<CWndSubLoginSubServer>},
};

// A component whose creation failed leaves no tree behind.
void Discard(std::unique_ptr<CUIObject> c) {
  // Null here means that the constructor itself threw and there is nothing to take down. Otherwise
  // Create may have stopped halfway, so the children already made go before their parent.
  if (!c) return;
  c->DestroyChildren();
  DisposeObject(std::move(c));
}

}  // namespace

std::unique_ptr<CUIObject> UI_CreateComponent(std::int32_t typeId, CUIObject* parent, const UIParams& params) {
  Maker make = nullptr;
  // The loop runs to the end, so if an id were listed twice the later row would win.
  for (const Row& r : kRows)
    if (r.typeId == typeId) make = r.make;
  if (make == nullptr) return nullptr;
  std::unique_ptr<CUIObject> c;
  try {
    c = make(parent, params);
    // Create is a separate step because a virtual call made inside a base constructor does not
    // reach the derived class's override.
    if (c) c->Create(params);
  } catch (const CDictionaryException_InvalidType& e) {
    Dbg_Log("component type %d not made: %s\n", static_cast<int>(typeId), e.what());
    Discard(std::move(c));
    return nullptr;
  } catch (const CDictionaryException_NotExist& e) {
    Dbg_Log("component type %d not made: %s\n", static_cast<int>(typeId), e.what());
    Discard(std::move(c));
    return nullptr;
  } catch (const CParamException_IndexOutOfRange& e) {
    Dbg_Log("component type %d not made: %s\n", static_cast<int>(typeId), e.what());
    Discard(std::move(c));
    return nullptr;
  } catch (const CParamException_ParamSizeReachLimit& e) {
    Dbg_Log("component type %d not made: %s\n", static_cast<int>(typeId), e.what());
    Discard(std::move(c));
    return nullptr;
  } catch (...) {
    // Whatever the four handlers above do not name, such as std::bad_alloc, also has its
    // half-built tree removed before it goes on to the caller.
    Discard(std::move(c));
    throw;
  }
  return c;
}

}  // namespace KMWnd
