// The item key form, menu 21 (see item_key_form.h).

#include "client/forms/item_key_form.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client/forms/form.h"
#include "client/forms/form_listeners.h"
#include "client/forms/form_widgets.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/net/message.h"
#include "client/net/wrong_length.h"
#include "client/pregame/law_window.h"
#include "client/tables/text_tables.h"

namespace {

// Lets the player type a key by clicking ten picture tiles and sends it to the server as numbers,
// so no text is entered. A picture block, handed over at opening or arriving later as a packet,
// goes through TakeBlock, which rebuilds the tiles, empties the keys and picks the page. Tile
// clicks are then appended to the sequence that the mode and the chosen row select, and Submit
// checks that sequence, packs it with ItemKey_BuildSet and closes the menu. The mode is the shared
// state: 0 enters a key on the left page, 1 changes it on the right page.
constexpr std::int32_t kKeyClose = 160, kKeyLeftTab = 161, kKeyRightTab = 162, kKeySubmit = 163, kKeyClear = 164;
// Tile n has button id 0x100 + n, so 256 to 265, clear of the command ids 160 to 164 that arrive
// through the same message.
constexpr std::int32_t kKeyTileBase = 0x100;
constexpr std::int32_t kKeySetCode = 3239, kKeyRequestCode = 3240;
constexpr std::int32_t kKeyTitle = 21031, kKeyMismatch = 21033, kKeyEnterLabel = 21034, kKeyChangeTab = 21035;
// Indexed by row: old key, new key, new key again. The text ids are not in ascending order, so
// they cannot be computed from the row.
constexpr std::int32_t kKeyRowLabels[3] = {21038, 21036, 21037};
constexpr std::int32_t kKeyClearText = 21039, kKeyEnterHint = 21040, kKeyChangeHint = 21041, kKeyTooShort = 21042;
constexpr std::int32_t kKeySubmitText = 11;
constexpr std::int32_t kKeyMinimum = 4;
constexpr std::int32_t kKeyTileSource = 20, kKeyTileSide = 40;
constexpr const char* kKeyOn = "Shape\\Menu\\V38\\017_Online.SHP";
constexpr const char* kKeyOff = "Shape\\Menu\\V38\\017_Offline.SHP";
constexpr const char* kKeyEdit = "Shape\\Menu\\Edit6.SHP";
constexpr std::int32_t kKeyEditZoomX = 0x12000, kKeyEditZoomY = 0x10000;

// Turns a null name into an empty string, because the results go straight to captions and text
// drawing.
const char* KeyTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

// Empty is -1, not 0: a zero-filled sequence would read as twenty clicks on tile 0.
void KeyClear(ItemKeySequence& key) { key.fill(-1); }

// Fills the first empty entry, which keeps a key free of gaps; ItemKey_Count and ItemKey_BuildSet
// both stop at the first empty one. Once all 20 entries are taken, further clicks are dropped
// silently.
void KeyAppend(ItemKeySequence& key, std::int32_t tile) {
  for (std::int32_t& entry : key) {
    if (entry < 0) {
      entry = tile;
      return;
    }
  }
}

std::string KeyStars(const ItemKeySequence& key) { return std::string(static_cast<std::size_t>(ItemKey_Count(key)), '*'); }

void KeyRefuse(std::int32_t text) { Dlg_ShowMessageOffline(1, 1, KeyTextOf(text), nullptr, -1); }

// The mode travels in the last of five bytes; the four before it stay zero.
void KeyRequest(std::int32_t mode) {
  std::uint8_t p[5] = {0, 0, 0, 0, static_cast<std::uint8_t>(mode != 0 ? 1 : 0)};
  Net_SendMessage(0, 0, kKeyRequestCode, p, sizeof p, 0);
}

// With a shape, the button is created from it and w and h are ignored; with a null shape it is a
// bare w by h click area. The id comes back as wparam of kFormButton, so it has to be unique among
// the buttons of one parent unless two are meant to act alike.
hButton* KeyButton(hObject* parent, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const char* shape,
                   std::int32_t id) {
  auto* b = new hButton(parent);
  if (shape != nullptr)
    b->Create(x, y, shape, 2);
  else
    b->Create(x, y, w, h, -1, 0);
  b->id = id;
  return b;
}

// Labels start hidden. SwitchMode shows those of the page in use.
hButton* KeyLabel(hObject* parent, std::int32_t x, std::int32_t y, const char* shape, std::int32_t caption,
                  std::int32_t id) {
  hButton* b = KeyButton(parent, x, y, 0, 0, shape, id);
  b->style = hButton::kCaptionBeside;
  b->captionX = 0;
  b->captionY = -3;
  b->SetCaption(KeyTextOf(caption));
  b->Show(false);
  return b;
}

// The left page: the key being entered. Its label's clicks do nothing.
class hFormMenuItemKeyExPageL : public hForm {
 public:
  // The braces on the member give zeros, which mean tile 0, so the constructor has to set the
  // entries to -1.
  explicit hFormMenuItemKeyExPageL(hObject* owner) : hForm(owner) { KeyClear(key); }
  ~hFormMenuItemKeyExPageL() override { KeyClear(key); }
  void OnMessage(hObject*, std::uint32_t, std::intptr_t, std::intptr_t) override {}
  void Build() { label = KeyLabel(this, 52, 230, kKeyOn, kKeyEnterLabel, 0); }
  ItemKeySequence key{};
  hButton* label = nullptr;
};

// The right page: old key, new key and the new key again; a row's label or field makes it current.
class hFormMenuItemKeyExPageR : public hForm {
 public:
  explicit hFormMenuItemKeyExPageR(hObject* owner) : hForm(owner) {
    for (ItemKeySequence& k : rows) KeyClear(k);
  }
  ~hFormMenuItemKeyExPageR() override {
    for (ItemKeySequence& k : rows) KeyClear(k);
  }
  void Build() {
    for (std::int32_t r = 0; r < 3; ++r) {
      // A row's label and field share the id r, so OnMessage treats a click on either the same
      // way. The fields have no picture of their own: Paint draws the edit boxes at the same 55,
      // 170 + 65 * r, giving y 170, 235 and 300, and both places must change together.
      labels[r] = KeyLabel(this, 52, 145 + 65 * r, r == 0 ? kKeyOn : kKeyOff, kKeyRowLabels[r], r);
      fields[r] = KeyButton(this, 55, 170 + 65 * r, 275, 30, nullptr, r);
      fields[r]->Show(false);
    }
    row = 0;
  }
  // Only the row changes here; tiles already entered in the other rows stay. The choice also
  // survives ClearKeys and a change of tab.
  void OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t) override {
    if (message != kFormButton || wparam < 0 || wparam > 2) return;
    row = static_cast<std::int32_t>(wparam);
    for (std::int32_t r = 0; r < 3; ++r)
      if (labels[r] != nullptr) labels[r]->SetShape(r == row ? kKeyOn : kKeyOff);
  }
  void Show(bool on) {
    for (std::int32_t r = 0; r < 3; ++r) {
      if (labels[r] != nullptr) labels[r]->Show(on);
      if (fields[r] != nullptr) fields[r]->Show(on);
    }
  }
  ItemKeySequence rows[3]{};
  hButton* labels[3] = {};
  hButton* fields[3] = {};
  std::int32_t row = 0;
};

// The tiles belong to this form and not to a page, so both modes share one set of ten; the pages
// hold only the sequences and their labels.
class hFormMenuItemKeyEx : public hForm {
 public:
  explicit hFormMenuItemKeyEx(const std::uint8_t* block) {
    // Copies the block, since it is used only later, in OnShown. No length comes with the pointer,
    // so the caller must supply all 8001 bytes.
    if (block != nullptr) argument_.assign(block, block + kItemKeyBlockBytes);
  }
  ~hFormMenuItemKeyEx() override { std::fill(argument_.begin(), argument_.end(), 0); }
  void OnShown() override;
  void Paint() override;
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;

 private:
  void TakeBlock(const std::uint8_t* block);
  void SwitchMode(std::int32_t mode);
  void ClearKeys();
  void Submit();

  FormListenerScope listen_{this, {kListenItemKey}};
  std::vector<std::uint8_t> argument_;
  hFormMenuItemKeyExPageL* left_ = nullptr;
  hFormMenuItemKeyExPageR* right_ = nullptr;
  hButton* tiles_[kItemKeyTiles] = {};
  std::int32_t mode_ = 0;
};

void hFormMenuItemKeyEx::OnShown() {
  // The two tabs share the width left of the close button so the right one does not run under it.
  KeyButton(this, 20, 43, 165, 30, nullptr, kKeyLeftTab);
  KeyButton(this, 185, 43, 165, 30, nullptr, kKeyRightTab);
  KeyButton(this, 352, 36, 0, 0, "Shape\\Menu\\Btn06_1.SHP", kKeyClose);
  KeyButton(this, 150, 455, 0, 0, "Shape\\Menu\\Btn04_1.SHP", kKeySubmit)->SetCaption(KeyTextOf(kKeySubmitText));
  KeyButton(this, 250, 455, 0, 0, "Shape\\Menu\\Btn04_1.SHP", kKeyClear)->SetCaption(KeyTextOf(kKeyClearText));
  left_ = new hFormMenuItemKeyExPageL(this);
  left_->SetHostWindow(window());
  left_->Build();
  right_ = new hFormMenuItemKeyExPageR(this);
  right_->SetHostWindow(window());
  right_->Build();
  // Both pages must be built before this point: SwitchMode skips a null page, and its labels would
  // stay hidden. Without a block the left page appears at once, and the tiles follow when the
  // server's answer reaches OnMessage.
  if (!argument_.empty()) {
    TakeBlock(argument_.data());
  } else {
    KeyRequest(0);
    SwitchMode(0);
  }
  movable = 1;
}

// Needs kItemKeyBlockBytes readable bytes. The first block creates the tile buttons, and later
// ones only change their pictures.
void hFormMenuItemKeyEx::TakeBlock(const std::uint8_t* block) {
  for (std::size_t n = 0; n < kItemKeyTiles; ++n) {
    std::uint16_t pixels[kKeyTileSide * kKeyTileSide];
    // One mode byte, then 20 * 20 * 2 = 800 bytes per tile: tile 2 starts at byte 1601.
    const std::uint8_t* tile = block + 1 + 800 * n;
    for (std::int32_t y = 0; y < kKeyTileSide; ++y)
      for (std::int32_t x = 0; x < kKeyTileSide; ++x) {
        // Halving both coordinates makes each source pixel a 2 by 2 square. For x = 5, y = 3 it is
        // source column 2 of row 1, at byte (20 + 2) * 2 = 44.
        const std::size_t at = static_cast<std::size_t>((y / 2) * kKeyTileSource + x / 2) * 2;
        // The low byte comes first: 0x1F, 0xF8 gives 0xF81F.
        pixels[y * kKeyTileSide + x] = static_cast<std::uint16_t>(tile[at] | tile[at + 1] << 8);
      }
    const std::int32_t shape = Login_GetPictureSurface(static_cast<std::int32_t>(n) + 1, kKeyTileSide, kKeyTileSide);
    Login_SetPictureSurface(shape, pixels, kKeyTileSide, kKeyTileSide);
    if (tiles_[n] == nullptr) {
      tiles_[n] = new hButton(this);
      // Created at 0, 0; the SwitchMode call at the end puts the tiles in their places.
      tiles_[n]->Create(0, 0, 0, 0, shape, 1);
      tiles_[n]->id = kKeyTileBase + static_cast<std::int32_t>(n);
    } else {
      tiles_[n]->SetShape(shape);
    }
  }
  // Sequences hold tile indexes, so entries clicked on the previous pictures would stand for
  // different ones now.
  ClearKeys();
  // The block's mode wins over the tab the player last chose; any nonzero byte counts as 1.
  SwitchMode(block[0] == 0 ? 0 : 1);
}

// Changes only what is shown and where; it neither sends a request nor empties the keys. The tiles
// stand five to a row, lower in mode 1 to clear the third field: tile 7 goes to x 170, and to y
// 365 in mode 0 or 395 in mode 1.
void hFormMenuItemKeyEx::SwitchMode(std::int32_t mode) {
  mode_ = mode;
  if (left_ != nullptr && left_->label != nullptr) left_->label->Show(mode == 0);
  if (right_ != nullptr) right_->Show(mode != 0);
  const std::int32_t top = mode == 0 ? 315 : 345;
  for (std::size_t n = 0; n < kItemKeyTiles; ++n)
    if (tiles_[n] != nullptr)
      tiles_[n]->SetPos(60 + 55 * static_cast<std::int32_t>(n % 5), top + 50 * static_cast<std::int32_t>(n / 5));
}

void hFormMenuItemKeyEx::ClearKeys() {
  if (left_ != nullptr) KeyClear(left_->key);
  if (right_ != nullptr)
    for (ItemKeySequence& k : right_->rows) KeyClear(k);
}

void hFormMenuItemKeyEx::Submit() {
  if (left_ == nullptr || right_ == nullptr) return;
  ItemKeySequence none;
  KeyClear(none);
  if (mode_ != 0) {
    const ItemKeySequence& a = right_->rows[1];
    const ItemKeySequence& b = right_->rows[2];
    // Runs until both keys are empty at the same place, so a difference in length is a mismatch
    // too: 3, 1 against 3, 1, 4 fails at index 2, where -1 meets 4. Two empty keys pass.
    for (std::size_t i = 0; i < kItemKeyLength && (a[i] >= 0 || b[i] >= 0); ++i) {
      if (a[i] == b[i]) continue;
      // The old key is emptied as well, so the player starts all three rows again.
      for (ItemKeySequence& k : right_->rows) KeyClear(k);
      KeyRefuse(kKeyMismatch);
      return;
    }
  }
  // In mode 1 the new key goes first and the old key second, the reverse of the rows on the page.
  const ItemKeySequence& first = mode_ == 0 ? left_->key : right_->rows[1];
  const ItemKeySequence& second = mode_ == 0 ? none : right_->rows[0];
  const std::int32_t n = ItemKey_Count(first);
  // An empty key is let through and goes out as zero bytes; only one to three tiles are refused,
  // and those stay entered. The old key's length is not checked.
  if (n > 0 && n < kKeyMinimum) {
    KeyRefuse(kKeyTooShort);
    return;
  }
  std::array<std::uint8_t, kItemKeySetBytes> set = ItemKey_BuildSet(mode_, first, second);
  Net_SendMessage(0, 0, kKeySetCode, set.data(), static_cast<int>(set.size()), 0);
  set.fill(0);
  ClearKeys();
  Menu_Close(MenuId_ItemKey);
}

void hFormMenuItemKeyEx::OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) {
  if (message == kFormPacket && lparam == kListenItemKey) {
    const FormPacket* packet = FormPacketOf(wparam);
    // The block is read whole: any other length is not a picture block.
    if (packet == nullptr || !Net_LengthFits(packet->data, packet->length, kItemKeyBlockBytes, true)) return;
    TakeBlock(packet->data);
    return;
  }
  if (message != kFormButton) return;
  const auto id = static_cast<std::int32_t>(wparam);
  switch (id) {
    case kKeyClose: Menu_Close(MenuId_ItemKey); return;
    case kKeyLeftTab:
      // The page changes at once, while the old pictures and entered keys remain until the
      // answering block replaces them.
      KeyRequest(0);
      SwitchMode(0);
      return;
    case kKeyRightTab:
      KeyRequest(1);
      SwitchMode(1);
      return;
    case kKeySubmit: Submit(); return;
    case kKeyClear: ClearKeys(); return;
    default: break;
  }
  if (id >= kKeyTileBase && id < kKeyTileBase + static_cast<std::int32_t>(kItemKeyTiles) && left_ != nullptr &&
      right_ != nullptr) {
    // The clamp keeps the index inside the three rows whatever the page's row holds.
    ItemKeySequence& key = mode_ == 0 ? left_->key : right_->rows[std::clamp(right_->row, 0, 2)];
    KeyAppend(key, id - kKeyTileBase);
  }
}

void hFormMenuItemKeyEx::Paint() {
  DrawTextCentred(95, 10, 180, 25, KeyTextOf(kKeyTitle), 9, 0);
  if (mode_ == 0) {
    DrawShapeByName(20, 43, "Shape\\Menu\\selL.SHP");
    DrawText(40, 90, KeyTextOf(kKeyEnterHint), 9, 1);
    DrawShapeByName(55, 260, kKeyEdit, kKeyEditZoomX, kKeyEditZoomY);
    if (left_ != nullptr) DrawText(90, 268, KeyStars(left_->key).c_str(), 1, 0);
  } else {
    DrawShapeByName(20, 43, "Shape\\Menu\\selR.SHP");
    DrawText(30, 85, KeyTextOf(kKeyChangeHint), 9, 1);
    for (std::int32_t r = 0; r < 3; ++r) {
      DrawShapeByName(55, 170 + 65 * r, kKeyEdit, kKeyEditZoomX, kKeyEditZoomY);
      if (right_ != nullptr) DrawText(90, 178 + 65 * r, KeyStars(right_->rows[r]).c_str(), 1, 0);
    }
  }
  // Both tab captions are drawn in either mode, after the selL or selR picture so that they lie on
  // top of it.
  DrawText(60, 48, KeyTextOf(kKeyEnterLabel), 9, 0);
  DrawText(230, 48, KeyTextOf(kKeyChangeTab), 9, 0);
  hForm::Paint();
}

}  // namespace

// Stops at the first empty entry: 4, 4, 7, -1 counts as 3.
std::int32_t ItemKey_Count(const ItemKeySequence& key) {
  std::int32_t n = 0;
  for (std::int32_t entry : key) {
    if (entry < 0) break;
    ++n;
  }
  return n;
}

// Byte 0 is the mode, 1 to 20 the first key, 22 to 41 the second. Bytes 21 and 42 are never
// written, so even a full 20-tile key is followed by a zero.
std::array<std::uint8_t, kItemKeySetBytes> ItemKey_BuildSet(std::int32_t mode, const ItemKeySequence& first,
                                                             const ItemKeySequence& second) {
  std::array<std::uint8_t, kItemKeySetBytes> p{};
  p[0] = static_cast<std::uint8_t>(mode != 0 ? 1 : 0);
  // Adding 1 keeps tile 0 apart from the zero that ends a key: tiles 0, 9, 3, 3 become 1, 10, 4,
  // 4, 0. An entry of 10 or more ends the key just as an empty one does.
  for (std::size_t i = 0; i < kItemKeyLength && first[i] >= 0 && first[i] < 10; ++i)
    p[1 + i] = static_cast<std::uint8_t>(first[i] + 1);
  if (mode != 0)
    for (std::size_t i = 0; i < kItemKeyLength && second[i] >= 0 && second[i] < 10; ++i)
      p[22 + i] = static_cast<std::uint8_t>(second[i] + 1);
  return p;
}

void* Form_OpenItemKey(void* argument) {
  auto* form = new hFormMenuItemKeyEx(static_cast<const std::uint8_t*>(argument));
  return Form_OpenPlaced(form, {.x = 80, .y = 60, .background = "Shape\\Menu\\010Base2.SHP"});
}

void Form_RegisterItemKeyWindows() { Menu_SetWindowFunctions(MenuId_ItemKey, &Form_OpenItemKey, nullptr); }
