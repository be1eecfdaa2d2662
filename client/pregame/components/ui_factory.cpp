#include "client/pregame/components/ui_factory.h"

#include "client/pregame/components/kmwnd_param.h"
#include "client/pregame/components/ui_panel.h"
#include "client/shell/problem_reports.h"

namespace KMWnd {

namespace {

using Maker = std::unique_ptr<CUIComponentBase> (*)(CUIObject* parent, const UIParams& params);

template <class T>
std::unique_ptr<CUIComponentBase> Make(CUIObject* parent, const UIParams& params) {
  return std::make_unique<T>(parent, params);
}

struct Row {
  std::int32_t typeId;
  Maker make;
};

// One row a class; the entry widgets and the windows add theirs as they land.
constexpr Row kRows[] = {
    {ui_type::kText, &Make<CUIText>},
    {ui_type::kShape, &Make<CUIShape>},
    {ui_type::kButton, &Make<CUIButton>},
    {ui_type::kToggleButton, &Make<CUIToggleButton>},
    {ui_type::kScrollBar, &Make<CUIScrollBar>},
    {ui_type::kShapeNumber, &Make<CUIShapeNumber>},
    {ui_type::kAnimSprite, &Make<CUIAnimSprite>},
};

// A component whose creation failed leaves no tree behind.
void Discard(std::unique_ptr<CUIComponentBase> c) {
  if (!c) return;
  c->DestroyChildren();
  DisposeObject(std::move(c));
}

}  // namespace

std::unique_ptr<CUIComponentBase> UI_CreateComponent(std::int32_t typeId, CUIObject* parent, const UIParams& params) {
  Maker make = nullptr;
  for (const Row& r : kRows)
    if (r.typeId == typeId) make = r.make;
  if (make == nullptr) return nullptr;
  std::unique_ptr<CUIComponentBase> c;
  try {
    c = make(parent, params);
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
    Discard(std::move(c));
    throw;
  }
  return c;
}

}  // namespace KMWnd
