// The announcement record, its edit copy and its line table (see announcement.h).

#include "client/world/announcement.h"

#include <cstring>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_driver.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/wrong_length.h"
#include "client/shell/saved_settings.h"
#include "client/tables/text_tables.h"
#include "client/world/player_rules.h"
#include "client/tables/safe_format.h"
#include "engine/objects/controls.h"
#include "engine/resource/shape_names.h"

namespace {

// Holds one announcement for the whole client and drives the window that shows and edits it. The
// record, set by the server's message or by Win_Announcement_SetText, is cut into line ranges, and
// Draw prints those ranges from the record's text. The edit box writes into a second copy, taken
// from the record when the window is built, so typing leaves the shown text alone. Sending passes
// the edited text to the server without storing it in the record. The line ranges are offsets into
// the record's text, so they must be rebuilt after the record changes.
struct Announcement {
  AnnouncementRecord record{};
  AnnouncementRecord edit{};
  AnnouncementLine lines[kAnnouncementLines]{};
};
Announcement g_announcement;

}  // namespace

// A non-null entry must point at a full 91-byte record. The line table is not touched here; Build
// makes it anew when the window opens.
void Win_Announcement_SetText(const void* entry) {
  if (entry == nullptr) return;
  std::memcpy(&g_announcement.record, entry, sizeof g_announcement.record);
}

void Win_Announcement_ClearText() {
  // A new character must not see (or resend) the last one's words: the text, the edit copy's
  // text and the lines made from it go together.
  std::memset(&g_announcement.record, 0, sizeof g_announcement.record);
  std::memset(g_announcement.edit.text, 0, sizeof g_announcement.edit.text);
  std::memset(g_announcement.lines, 0, sizeof g_announcement.lines);
}

// The pointer leads into the static record, so it stays valid and shows later changes too.
const std::uint8_t* Win_Announcement_GetBuffer() {
  return reinterpret_cast<const std::uint8_t*>(&g_announcement.record);
}
const AnnouncementRecord& Win_Announcement_GetRecord() { return g_announcement.record; }
// Text written here before the window opens is lost, because Build copies the record over it.
AnnouncementRecord& Win_Announcement_GetEditCopy() { return g_announcement.edit; }
const AnnouncementLine* Win_Announcement_GetLines() { return g_announcement.lines; }

// Each line starts where the last one ended. If 38 single-byte characters fit, a text of 50 gives
// start 0, length 38, then start 38, length 12, and the third entry stays zero.
void Win_Announcement_BuildLines() {
  std::memset(g_announcement.lines, 0, sizeof g_announcement.lines);
  const char* text = g_announcement.record.text;
  // The search is bounded because Win_Announcement_SetText copies a record without adding a
  // terminator.
  const std::size_t length = strnlen(text, sizeof g_announcement.record.text);
  std::size_t at = 0;
  for (std::size_t line = 0; line < kAnnouncementLines && at < length; ++line) {
    std::int32_t fit = Hud_FitTextLength(text + at, 1, 38);
    std::size_t n = fit > 0 ? static_cast<std::size_t>(fit) : 0;
    // The count is capped at the bytes left, then shortened where it would cut a double-byte
    // character in half; that character then opens the next line.
    n = Text_Big5Prefix(text + at, std::min(n, length - at));
    if (n == 0) break;  // nothing fits: the rest is not shown
    g_announcement.lines[line].start = static_cast<std::uint8_t>(at);
    g_announcement.lines[line].length = static_cast<std::uint8_t>(n);
    at += n;
  }
}

// A refused length returns 0 and changes nothing. The edit copy is left alone on success as well,
// so a message arriving while the window is open does not overwrite what the player is typing.
int Msg_OnAnnouncementData(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, sizeof(AnnouncementRecord), true)) return 0;
  std::memcpy(&g_announcement.record, payload, sizeof g_announcement.record);
  // The server's text may fill its field: the record keeps a terminated copy.
  g_announcement.record.text[sizeof g_announcement.record.text - 1] = 0;
  Cfg_SetAnnouncementSlot(g_announcement.record.text);
  Win_Announcement_BuildLines();
  return 1;
}

namespace {

constexpr std::int32_t kAnnouncementMenu = 54;
constexpr std::int32_t kAnnouncementCode = 3151;
// kSend and kEdit share the value 1 but are used apart: one is compared with pressed ids, the
// other is looked up in the edit group.
constexpr std::int32_t kSend = 1, kAnnouncementClose = 4, kEdit = 1;
constexpr std::int32_t kWidth = 377, kHeight = 510;
constexpr const char* kAnnouncementFrame = "Shape\\Menu\\010Base2.SHP";

struct AnnouncementBody : MenuWindowBody {
  void Build(WindowRef& w) override {
    Win_Announcement_BuildLines();
    const ShapeId button = Shape_LookupName("Shape\\Menu\\Btn04_1.SHP");
    // A missing button picture gives a negative shape id, and the button then gets no frames.
    w.Add({.x = 36, .y = 465, .id = kSend, .shape = button, .frames = button >= 0 ? 2 : 0, .soundId = 4,
           .textId = 20519});
    Menu_AddCloseButton(w.object(), 1, nullptr);
    // The edit copy's text field holds 88 bytes with its terminator.
    g_announcement.edit = g_announcement.record;
    w.Add({.x = 41, .y = 206, .width = 296, .height = 16, .id = kEdit, .kind = ControlKind::EditBox, .colour = 0xFFFF,
           .buffer = g_announcement.edit.text, .maxChars = static_cast<std::int32_t>(sizeof g_announcement.edit.text) - 1,
           .caretColour = 0xFFFF});
    Menu_SetActiveEditGroup(w.editGroup());
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    w.Text(Text_GetName(20515), 123, 10, 131, 23, 1, 9);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011title.SHP", 113, 65, 0);
    w.Text(Text_GetName(20517), 113, 65, 152, 25, 1, 1);
    Menu_DrawShapeFile(o, "Shape\\Menu\\winAnnounceBG.SHP", 33, 107, 0);
    w.Text(Text_GetName(20518), 38, 177, 304, 16, 1, 9);
    Menu_DrawShapeFile(o, "Shape\\Menu\\Edit4.SHP", 38, 203, 0);
    for (std::size_t r = 0; r < kAnnouncementLines; ++r) {
      const AnnouncementLine& line = g_announcement.lines[r];
      if (line.length == 0) continue;
      // A range has no terminator of its own, so it is copied into a zeroed buffer before drawing.
      char text[sizeof g_announcement.record.text] = {};
      std::memcpy(text, g_announcement.record.text + line.start,
                  std::min<std::size_t>(line.length, sizeof text - 1));
      w.Text(text, 38, 112 + 17 * static_cast<std::int32_t>(r), 304, 17, 1, 9, kAlignLeft);
    }
  }

  void OnFrame(WindowRef& w) override {
    SceneObject* o = w.object();
    Menu_TrackPress(o);
    Hud_ClampWindowPos(o);
    const bool clicked = (o->stateFlags & kCtlLeftDown) != 0;
    // The clickable area reaches 2 pixels past the edit box on the left, top and bottom, and 3 on
    // the right.
    if (clicked && Menu_IsMouseInRect(w.x() + 39, w.y() + 204, 301, 20)) Menu_SetActiveEditGroup(w.editGroup());
    if (SceneObject* box = Menu_FindGroupEdit(w.editGroup(), kEdit)) Menu_ActivateEditGroup(box, w.editGroup());
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kAnnouncementClose) {
      Menu_Close(kAnnouncementMenu);
      return;
    }
    if (id != kSend) return;
    // An unchanged edit copy sends nothing. The comparison covers all 91 bytes, not just the text.
    if (std::memcmp(&g_announcement.edit, &g_announcement.record, sizeof g_announcement.record) == 0) return;
    // The message starts zeroed, so the value and flag go out as 0 and at most 87 text bytes are
    // followed by a terminator.
    AnnouncementRecord out{};
    std::memcpy(out.text, g_announcement.edit.text, strnlen(g_announcement.edit.text, sizeof out.text - 1));
    Net_SendMessage(0, 0, kAnnouncementCode, &out, sizeof out, 0);
    (void)w;
  }

  std::int32_t OnEditKey(WindowRef& w, std::int32_t, std::int32_t key) override {
    // Either key stores the send button's id as the pressed one, so the keyboard takes the same
    // path through OnPressed as a click.
    if (key == 13 || key == 141) {
      Obj_SetActive(w.object(), 0);
      ElementView(w.object()).pressed() = kSend;
      return 254;
    }
    return 1;
  }
};

}  // namespace

void Win_Announcement_Process(SceneObject* window, std::int32_t flags) {
  // No input while the game server is away.
  if (flags != -1 && Net_IsConnected() == 0 && Menu_HoldDeaf(window)) return;
  Menu_DrivenWindowProc(window, flags);
}

void* Win_Announcement_Open(void*) {
  // The window is as large as its frame picture (the fixed size serves a game without it).
  std::int32_t width = kWidth, height = kHeight;
  if (!Menu_ShapeSize(kAnnouncementFrame, &width, &height)) width = kWidth, height = kHeight;
  const WindowLayout layout{.x = 600, .y = 45, .width = width, .height = height, .plane = 396, .framed = false,
                            .focusedEdit = kEdit};
  SceneObject* w = Menu_OpenWindow<AnnouncementBody>(layout);
  if (w == nullptr) return nullptr;
  // The window's callback becomes this menu's own process, which puts the connection check in
  // front of the common driver.
  w->callback = &Win_Announcement_Process;
  w->shapeId = Shape_LookupName(kAnnouncementFrame);
  return w;
}

void Win_Announcement_Register() { Menu_SetWindowFunctions(kAnnouncementMenu, &Win_Announcement_Open, nullptr); }
