// The widget gallery window (see widget_gallery.h).

#include "client/menu/widget_gallery.h"

#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/popup_list.h"
#include "client/menu/kit/window_driver.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"

namespace {

// Builds one window holding the kit's controls and records what they report. Fixed controls come
// from a table, while those that write into the gallery's state are added in Build with pointers
// to it; the window's draw pass then paints plain boxes behind and around them. Clicks, cell picks
// and pop-up choices arrive through callbacks and land in the same state, which callers read
// through Menu_GetWidgetGalleryState. A global handle finds the open window again, so a second
// open call returns it instead of making another.
constexpr std::int32_t kWidth = 600, kHeight = 500;
// The buttons' and cells' faces are pale, as the game's button pictures: their captions are black,
// red under the pointer.
constexpr std::uint32_t kFace = 0xCE59, kFaceHot = 0xE71C, kTrack = 0x2104, kThumb = 0x8410;
// The gallery's body and its edit fields: the labels and the typed text are black.
constexpr std::uint32_t kBody = 0x8410, kFieldFill = 0xE71C;

ObjectHandle g_gallery = 0;

// The row count passed to Menu_ShowPopupList and the range test in DrawRow both rely on there
// being four entries.
const char* const kPopupRows[] = {"First", "Second", "Third", "Fourth"};

// Compile-time entries, so none may point into a Gallery; controls that need such a pointer are
// added in Build.
constexpr ControlDesc kControls[] = {
    {.x = 20, .y = 50, .width = 120, .height = 24, .id = kGalleryButton, .soundId = 4, .text = "Button"},
    {.x = 160, .y = 50, .width = 120, .height = 24, .id = kGalleryPlain, .plain = true,
     .kind = ControlKind::PlainButton, .soundId = 4, .text = "Plain"},
    {.x = 300, .y = 50, .width = 120, .height = 24, .id = kGalleryPopup, .soundId = 4, .text = "Pop-up"},
    {.x = 20, .y = 14, .width = 560, .height = 24, .id = kGalleryLabel, .kind = ControlKind::Label,
     .text = "Widget gallery", .font = 0, .colour = 9, .alignX = kAlignCentre},
};

struct Gallery : MenuWindowBody {
  // Controls hold raw pointers into this member, so it must stay in place for as long as they
  // exist.
  WidgetGalleryState state;
  SceneObject* popup = nullptr;
  ObjectHandle popupHandle = 0;

  void Build(WindowRef& w) override {
    w.Add({.x = 20, .y = 90, .id = kGalleryCheck, .kind = ControlKind::CheckBox, .text = "Check box",
           .value = &state.checkBits, .mask = 1});
    // The limit is one less than the array: 16 characters in name[17] leave room for the closing
    // zero. The password and framed fields follow the same rule with 12 in 13 and 10 in 11.
    w.Add({.x = 20, .y = 130, .width = 128, .height = 16, .id = kGalleryName, .kind = ControlKind::EditBox,
           .colour = 9, .buffer = state.name, .maxChars = 16});
    w.Add({.x = 20, .y = 160, .width = 96, .height = 16, .id = kGalleryPassword, .kind = ControlKind::EditBox,
           .colour = 9, .buffer = state.password, .maxChars = 12, .editFlags = 1});
    w.Add({.x = 20, .y = 192, .id = kGalleryFramed, .kind = ControlKind::FramedEditBox, .font = 1,
           .buffer = state.framed, .maxChars = 10});
    w.Add({.x = 300, .y = 100, .width = 32, .height = 32, .kind = ControlKind::CellGrid, .listId = kGalleryGridList,
           .columns = 4, .rows = 3, .rowCount = 30, .scrollBar = true, .position = &state.gridPosition});
    // Draw repeats this bar's place, track, length and page as plain numbers, so both have to
    // change together.
    w.Add({.x = 20, .y = 260, .kind = ControlKind::HScrollBar, .position = &state.hPosition, .step = 1,
           .length = 20, .page = 5, .track = 200, .topOffset = 0, .arrowGap = 16});
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    std::int32_t bx = 0, by = 0, bw = 0, bh = 0;
    Menu_GetRect(o, &bx, &by, &bw, &bh);
    Menu_FillBox(bx + 2, by + 2, bx + bw - 2, by + bh - 2, o->plane, kBody, kFillSolid);
    // Faces for the sprite-less controls, so a screenshot shows every control.
    std::int32_t left = Obj_GetMaximum();  // scripts can relink objects: a looped chain ends too
    for (SceneObject* c = o->next; c != nullptr && left-- > 0; c = c->next) {
      // The chain also runs through objects that are not direct children of this window; those are
      // passed over.
      if (Obj_GetParent(c) != o) continue;
      std::int32_t x, y, cw, ch;
      Menu_GetRect(c, &x, &y, &cw, &ch);
      // The id limit keeps this to buttons numbered up to the pop-up one; the grid's cells get
      // their faces in DrawCell.
      if (Obj_GetKindTag(c) == ElementKind_Button && Obj_IsActive(c) && ElementView(c).id() <= kGalleryPopup)
        Menu_FillBox(x, y, x + cw, y + ch, o->plane, Menu_IsHot(c) ? kFaceHot : kFace, kFillSolid);
      if (Obj_GetKindTag(c) == ElementKind_EditBox)
        Menu_FillBox(x - 2, y - 2, x + cw + 2, y + ch + 2, o->plane, kFieldFill, kFillSolid);
    }
    // The scroll bars' tracks and thumbs.
    const std::int32_t hx = w.x() + 20 + 16, hy = w.y() + 260;
    Menu_FillBox(hx, hy, hx + 200, hy + 14, o->plane, kTrack, kFillSolid);
    // A page of 5 in a length of 20 gives a thumb of 200 * 5 / 20 = 50 pixels. At position 15 it
    // starts at 150 and ends exactly at 200.
    const std::int32_t thumb = 200 * 5 / 20, at = 200 * state.hPosition / 20;
    Menu_FillBox(hx + at, hy + 2, hx + at + thumb, hy + 12, o->plane, kThumb, kFillSolid);
    // Each cell counts as 33 pixels, its 32 plus one of spacing, so the bar stands right of the
    // four columns and its track is 3 * 33 - 28 = 71 high.
    const std::int32_t vx = w.x() + 300 + 4 * 33 + 3, vy = w.y() + 100 + 16, vh = 3 * 33 - 28;
    Menu_FillBox(vx, vy, vx + 14, vy + vh, o->plane, kTrack, kFillSolid);
    constexpr std::int32_t kRows = 32, kPage = 12;  // 30 rows rounded up to whole lines of 4
    // The thumb is 71 * 12 / 32 = 26 pixels; at position 20, the last full page, it starts at 44
    // and ends at 70, inside the 71.
    const std::int32_t vThumb = vh * kPage / kRows, vAt = vh * state.gridPosition / kRows;
    Menu_FillBox(vx + 2, vy + vAt, vx + 12, vy + vAt + vThumb, o->plane, kThumb, kFillSolid);
    w.Text("Name", 150, 128, 60, 20, 1, 9, kAlignLeft);
    w.Text("Password", 150, 158, 80, 20, 1, 9, kAlignLeft);
    w.Text("Framed", 150, 190, 80, 20, 1, 9, kAlignLeft);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t value) override {
    std::int32_t x = 0, y = 0, cw = 0, ch = 0;
    Menu_GetRect(cell, &x, &y, &cw, &ch);
    Menu_FillBox(x, y, x + cw, y + ch, cell->plane, Menu_IsCellPressed(cell) ? kFaceHot : kFace, kFillSolid);
    char digits[12];
    std::int32_t n = 0;
    // Negative values are shown as 0, which also keeps the digit arithmetic below in range.
    std::int32_t v = value < 0 ? 0 : value;
    // Digits come out last first, so 27 is stored as 7 then 2 and turned round below. The loop
    // body runs at least once, so 0 still gives a digit, and the largest 32-bit value needs ten,
    // which fits with the closing zero.
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0 && n < 10);
    char text[12];
    for (std::int32_t i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    text[n] = 0;
    Menu_DrawTextDefault(cell, text, 0, 0, cw, ch, 1, 0, 9, 2, kAlignCentre, 0);
  }

  void OnCell(WindowRef&, std::int32_t, std::int32_t value, std::int32_t) override { state.lastCell = value; }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    state.lastPressed = id;
    ++state.presses;
    // The handle stops resolving once the list is gone, so a second click opens a new list only
    // when the earlier one no longer exists.
    if (id == kGalleryPopup && Obj_FromHandle(popupHandle) == nullptr) {
      // The list opens at the button's left edge and 2 pixels below it (50 + 24 + 2 = 76). It is
      // given this body as its context, which is why OnDestroy has to shut it down.
      SceneObject* list = Menu_ShowPopupList(w.x() + 300, w.y() + 76, 120, 18, 4, this, &Chosen, &DrawRow, -1);
      popupHandle = Obj_GetHandle(list);
    }
  }

  static void Chosen(void* context, std::int32_t row) { static_cast<Gallery*>(context)->state.popupRow = row; }
  static void DrawRow(SceneObject* button, std::int32_t row) {
    if (row >= 0 && row < 4) Menu_DrawButtonLabel(button, 1, kPopupRows[row]);
  }

  void OnDestroy(WindowRef&) override {
    // The list's rows report into this body: they must not take a click once it is gone.
    if (SceneObject* list = Obj_FromHandle(popupHandle)) {
      Obj_SetActive(list, 0);
      ElementView(list).lifeState() = MenuWindow_Closing;
    }
    // Lets the next open call build a new gallery.
    g_gallery = 0;
  }
};

}  // namespace

SceneObject* Menu_OpenWidgetGallery(std::int32_t x, std::int32_t y) {
  if (SceneObject* open = Menu_GetWidgetGallery()) return open;
  const WindowLayout layout{.x = x, .y = y, .width = kWidth, .height = kHeight, .focusedEdit = kGalleryName,
                        .controls = kControls};
  SceneObject* w = Menu_OpenWindow<Gallery>(layout);
  g_gallery = Obj_GetHandle(w);
  return w;
}

SceneObject* Menu_GetWidgetGallery() {
  SceneObject* w = Obj_FromHandle(g_gallery);
  // A handle that still resolves is not enough: the window counts as open only while it has a
  // body.
  return Menu_GetWindowBody(w) != nullptr ? w : nullptr;
}

WidgetGalleryState* Menu_GetWidgetGalleryState() {
  // The unchecked cast holds because g_gallery is set only from a window opened with a Gallery
  // body.
  auto* body = static_cast<Gallery*>(Menu_GetWindowBody(Menu_GetWidgetGallery()));
  return body ? &body->state : nullptr;
}
