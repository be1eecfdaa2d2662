// The alchemy recipe browser beside the alchemy form (see alchemy_forms.h): two drop-down lists
// (class, type) and the recipe list of the chosen type; a recipe row's click goes to the
// alchemy form that is the recipe target.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "client/forms/alchemy_forms.h"
#include "client/forms/form.h"
#include "client/forms/form_lists.h"
#include "client/forms/form_widgets.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_tables.h"
#include "engine/objects/scene_object.h"

namespace {

constexpr std::int32_t kComboClassHeader = 17, kComboTypeHeader = 18, kComboClass = 19, kComboType = 20;
constexpr std::int32_t kComboNames = 32, kComboRows = 40;
constexpr std::int32_t kComboWidth = 195, kComboHeight = 19;
// A place far off to the upper left, used to move closed rows and the covered type header out of
// reach.
constexpr std::int32_t kComboAway = -3000;
constexpr std::int32_t kTypeHeaderY = 93;
constexpr const char* kComboNone = "...";

const char* ComboTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

}  // namespace

// Clicks drive the form through OnMessage. A header button opens or closes its list, and a row
// records itself as the chosen one before its message is handled. Choosing a class refills the
// type rows, and choosing a type points the recipe list at that type's recipes. The rows are made
// once in OnShown and are afterwards only shown, parked or refilled.
class hFormMenuCombo : public hForm {
 public:
  // One class or type button of a drop-down list.
  class hComboColumn : public hButton {
   public:
    // All rows of one drop-down list share the same slot, chosenClass_ or chosenType_ of the form,
    // so a click replaces the former choice without the rows knowing each other.
    hComboColumn(hFormMenuCombo* owner, hComboColumn** chosen) : hButton(owner), chosen_(chosen) {}
    void OnClick() override {
      if (!shown()) return;
      *chosen_ = this;
      // The choice is stored before the base click runs, so that ChooseClass or ChooseType already
      // finds the new row when the click's message reaches the form.
      hButton::OnClick();
    }
    void Draw() override;
    bool IsOpenListRow() const override { return shown(); }
    void Park() {
      SetPos(kComboAway, kComboAway);
      Show(false);
    }
    std::string key, name;
    // Points into the alchemy store and is not a copy, unlike key and name. It ends when the
    // store's classes are cleared, so the tables must not be reloaded while a row or the recipe
    // list still uses it.
    const AlchemyRecipeList* recipes = nullptr;
    std::int32_t index = 0, shownX = 0, shownY = 0;

   private:
    hComboColumn** chosen_;
  };

  // A recipe row: row i shows recipe i of the chosen type.
  class hxGItem : public hListItem {
   public:
    using hListItem::hListItem;
    void OnClick() override;
    void Draw() override;
    const AlchemyRecipe* Recipe() const;
  };
  // The recipe list.
  class ItemList : public hListOf<hxGItem> {
   public:
    using hListOf<hxGItem>::hListOf;
    const AlchemyRecipeList* recipes = nullptr;
  };

  explicit hFormMenuCombo(hForm* owner) : owner_(owner) {}
  ~hFormMenuCombo() override {
    // Tells the owner that its pointer to this form is about to end. The sender is already being
    // destroyed, so the owner may compare the pointer but must not keep it.
    if (hForm* owner = owner_) {
      owner_ = nullptr;
      owner->OnMessage(this, kFormChildReleased, 0, 0);
    }
  }
  void ForgetOwner() { owner_ = nullptr; }
  void OnShown() override;
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  void Paint() override;
  // The close key does nothing here; the browser is put away through Alchemy_HideBrowser or
  // Alchemy_ReleaseBrowser.
  void OnCloseKey() override {}
  void HideLists();

 private:
  hComboColumn* MakeColumn(std::int32_t command, hComboColumn** chosen, std::int32_t index, std::int32_t y0);
  void ToggleList(std::vector<hComboColumn*>& list);
  void ToggleClasses();
  void ToggleTypes();
  void ChooseClass();
  void ChooseType();
  void CoverTypeHeader();

  hButton* classHeader_ = nullptr;
  hButton* typeHeader_ = nullptr;
  std::vector<hComboColumn*> classes_;
  std::vector<hComboColumn*> types_;
  hComboColumn* chosenClass_ = nullptr;
  hComboColumn* chosenType_ = nullptr;
  ItemList* list_ = nullptr;
  hForm* owner_;
};

hFormMenuCombo::hComboColumn* hFormMenuCombo::MakeColumn(std::int32_t command, hComboColumn** chosen,
                                                         std::int32_t index, std::int32_t y0) {
  auto* c = new hComboColumn(this, chosen);
  c->Create(kComboAway, kComboAway, kComboWidth, kComboHeight, -1, 0);
  c->id = command;
  c->index = index;
  c->shownX = 120;
  // Class rows start at 82, right under the class header (63 + 19), so the row with index 2 lies
  // at 82 + 38 = 120. Type rows start at 112, right under the type header (93 + 19).
  c->shownY = y0 + kComboHeight * index;
  c->Park();
  return c;
}

// Builds all child elements and then picks the first class and its first type. The rows are added
// to classes_ and types_ without clearing them, so this must run once for each form, and after the
// alchemy tables are loaded.
void hFormMenuCombo::OnShown() {
  for (auto [y, command, header] : {std::tuple{63, kComboClassHeader, &classHeader_}, std::tuple{kTypeHeaderY, kComboTypeHeader, &typeHeader_}}) {
    auto* b = new hButton(this);
    b->Create(120, y, kComboWidth, kComboHeight, -1, 0);
    b->id = command;
    *header = b;
  }
  list_ = new ItemList(this);
  list_->SetBackground(40, 133, nullptr, 0, 0);  // the first row clear of the type header
  list_->CreateScroll(280, 0, 345, 1, kComboRows, 17);
  list_->CreateCells(0, 0, 280, 22);
  AlchemyClassEntry names[kComboNames];
  // With more than 32 classes the call answers 0 and not a shortened list, so the browser would
  // then have no class rows.
  const std::int32_t n = Alchemy_GetClassNames(names, kComboNames);
  for (std::int32_t i = 0; i < n; ++i) {
    hComboColumn* c = MakeColumn(kComboClass, &chosenClass_, i, 82);
    c->key = names[i].key;
    c->name = names[i].name;
    classes_.push_back(c);
  }
  // One set of type rows serves every class, so it is sized for the class with the most types. The
  // rows stay nameless until ChooseClass fills them.
  for (std::int32_t i = 0; i < Alchemy_MaxTypeCount(); ++i) types_.push_back(MakeColumn(kComboType, &chosenType_, i, 112));
  if (!classes_.empty()) {
    chosenClass_ = classes_.front();
    ChooseClass();
    // An empty key marks a type row that the chosen class does not use, so a class without types
    // leaves no type chosen.
    if (!types_.empty() && !types_.front()->key.empty()) {
      chosenType_ = types_.front();
      ChooseType();
    }
  }
}

void hFormMenuCombo::HideLists() {
  for (hComboColumn* c : classes_) c->Park();
  for (hComboColumn* c : types_) c->Park();
  CoverTypeHeader();
}

// A drop-down list opens (its buttons with a name show, the others stay away) or closes.
void hFormMenuCombo::ToggleList(std::vector<hComboColumn*>& list) {
  for (hComboColumn* c : list) {
    // The same call opens and closes: a shown row is parked, and a hidden row is shown only when
    // it has a name. Type rows beyond the chosen class's types have none and so stay parked.
    if (!c->shown() && !c->name.empty()) {
      c->Show(true);
      c->SetPos(c->shownX, c->shownY);
    } else {
      c->Park();
    }
  }
}

void hFormMenuCombo::ToggleClasses() {
  // Only one of the two lists is open at a time, so each toggle parks the rows of the other list
  // first.
  for (hComboColumn* c : types_) c->Park();
  ToggleList(classes_);
  CoverTypeHeader();
}

// The open class list hangs over the type header: while it is open the header stands aside (a
// press there is a class row's) and comes back when the list closes.
void hFormMenuCombo::CoverTypeHeader() {
  if (typeHeader_ == nullptr) return;
  // Whether the list is open is read from the rows themselves and not from a flag, so a method
  // that shows or parks class rows must call this afterwards.
  const bool open = std::any_of(classes_.begin(), classes_.end(), [](const hComboColumn* c) { return c->shown(); });
  if (open) {
    typeHeader_->SetPos(kComboAway, kComboAway);
  } else {
    typeHeader_->SetPos(120, kTypeHeaderY);
  }
}

void hFormMenuCombo::ToggleTypes() {
  for (hComboColumn* c : classes_) c->Park();
  CoverTypeHeader();
  if (chosenClass_ != nullptr) ToggleList(types_);
}

void hFormMenuCombo::ChooseClass() {
  for (hComboColumn* c : classes_) c->Park();
  CoverTypeHeader();
  // Every type row is emptied before the refill. Going from a class with five types to one with
  // two would otherwise leave three old names that ToggleList would show.
  for (hComboColumn* c : types_) {
    c->Park();
    c->key.clear();
    c->name.clear();
    c->recipes = nullptr;
  }
  // The old choice points at a row whose contents were just cleared. The recipe list itself is not
  // touched here and keeps its recipes until ChooseType runs.
  chosenType_ = nullptr;
  if (chosenClass_ == nullptr) return;
  AlchemyTypeEntry entries[kComboNames];
  const std::int32_t n = Alchemy_GetTypeNames(chosenClass_->key.c_str(), entries, kComboNames);
  // The second bound guards the rows, whose number was fixed in OnShown.
  for (std::int32_t i = 0; i < n && static_cast<std::size_t>(i) < types_.size(); ++i) {
    hComboColumn* c = types_[static_cast<std::size_t>(i)];
    c->key = entries[i].key;
    c->name = entries[i].name;
    c->recipes = entries[i].recipes;
  }
}

void hFormMenuCombo::ChooseType() {
  for (hComboColumn* c : types_) c->Park();
  if (list_ != nullptr) list_->recipes = chosenType_ != nullptr ? chosenType_->recipes : nullptr;
}

void hFormMenuCombo::OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t) {
  if (message != kFormButton) return;
  switch (wparam) {
    case kComboClassHeader: ToggleClasses(); break;
    case kComboTypeHeader: ToggleTypes(); break;
    case kComboClass: ChooseClass(); break;
    case kComboType: ChooseType(); break;
    default: break;
  }
}

void hFormMenuCombo::Paint() {
  DrawTextCentred(100, 7, 182, 29, ComboTextOf(5000044), 9, 0);
  // The chosen name is drawn at y + 3, that is 63 and 93, which are the places of the two header
  // buttons. Without a choice the text is "...".
  for (auto [y, label, chosen] : {std::tuple{60, 5000045, chosenClass_}, std::tuple{90, 5000046, chosenType_}}) {
    DrawShapeByName(40, y, "Shape\\Menu\\012title2.SHP");
    DrawTextCentred(40, y, 80, 24, ComboTextOf(label), 9, 1);
    DrawTextCentred(120, y + 3, kComboWidth, kComboHeight, chosen != nullptr ? chosen->name.c_str() : kComboNone, 1, 1);
  }
  hForm::Paint();
}

void hFormMenuCombo::hComboColumn::Draw() {
  SceneObject* e = object();
  auto* form = static_cast<hFormMenuCombo*>(parent());
  SceneObject* w = form != nullptr ? form->window() : nullptr;
  if (!shown() || e == nullptr || w == nullptr) return;
  // The form draws relative to its window, so the window's place is taken off. The mouse test
  // below uses the element's own coordinates instead.
  const std::int32_t x = e->x - w->x, y = e->y - w->y;
  form->DrawShapeByName(x, y, "Shape\\Menu\\Edit3.shp", 0x18000, 0x10000);
  const bool hot = Menu_IsMouseInRect(e->x, e->y, kComboWidth, kComboHeight);
  form->DrawTextCentred(x, y, kComboWidth, kComboHeight, name.c_str(), hot ? 2u : 1u, 1);
}

const AlchemyRecipe* hFormMenuCombo::hxGItem::Recipe() const {
  const auto* l = static_cast<const ItemList*>(list);
  const std::int32_t row = GetRow();
  // Null stands for a row without a recipe: no type chosen, a row past the end of the list, or a
  // row from 40 on. Draw and OnClick both rely on this to do nothing for such rows.
  if (l == nullptr || l->recipes == nullptr || row < 0 || row >= kComboRows) return nullptr;
  return static_cast<std::size_t>(row) < l->recipes->size() ? &(*l->recipes)[static_cast<std::size_t>(row)] : nullptr;
}

void hFormMenuCombo::hxGItem::OnClick() {
  const AlchemyRecipe* r = Recipe();
  if (r == nullptr) return;
  // The target is asked for at each click, so it may change or be absent while the browser is
  // open. The message carries a pointer into the alchemy store and not a copy of the recipe.
  if (hForm* target = Alchemy_RecipeTarget())
    target->OnMessage(this, kFormRecipeChosen, reinterpret_cast<std::intptr_t>(r), 0);
}

void hFormMenuCombo::hxGItem::Draw() {
  SceneObject* w = HostWindow();
  SceneObject* e = object();
  const AlchemyRecipe* r = Recipe();
  if (w == nullptr || e == nullptr || r == nullptr) return;
  Menu_DrawFramedBox(w->x + x, w->y + y, w->x + x + width, w->y + y + height, w->plane);
  char line[160];
  // Rows count from 0 but are numbered from 1, so row 0 reads " 1. " and the name. A name too long
  // for the 160 bytes is cut.
  std::snprintf(line, sizeof line, "%2u. %s", static_cast<unsigned>(GetRow() + 1), r->name);
  const bool inside = Menu_IsMouseInRect(w->x + x + 1, w->y + y + 1, width - 2, height - 2);
  Menu_DrawTextDefault(e, line, 10, 1, width - 10, height, 1, 0, inside ? 5u : 1u, 2, 0, 3);
}

hFormMenuCombo* Alchemy_CreateBrowser(hForm* owner, std::int32_t x, std::int32_t y) {
  auto* browser = new hFormMenuCombo(owner);
  // If opening fails and the form is destroyed, its destructor sends the owner kFormChildReleased
  // before null comes back here, so the owner must be ready for that message during this call.
  if (Form_OpenPlaced(browser, {.x = x, .y = y, .designScreen = false, .background = "Shape\\Menu\\010Base2.SHP"}) ==
      nullptr)
    return nullptr;  // the pool is full: the form was freed
  return browser;
}

void Alchemy_PlaceBrowser(hFormMenuCombo* browser, std::int32_t x, std::int32_t y) {
  if (browser != nullptr) browser->SetPos(x, y);
}

void Alchemy_HideBrowser(hFormMenuCombo* browser) {
  if (browser == nullptr) return;
  // The lists are closed before the form moves away, so they are not open when
  // Alchemy_PlaceBrowser brings it back. The chosen class and type are kept.
  browser->HideLists();
  browser->SetPos(-2000, -2000);
}

void Alchemy_ReleaseBrowser(hFormMenuCombo* browser) {
  if (browser == nullptr) return;
  // The owner is forgotten first, so the destructor does not send its message back to an owner
  // that is itself letting the browser go.
  browser->ForgetOwner();
  browser->Release();
}
