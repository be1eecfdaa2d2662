// The screen's passing notices (see hud_notices.h).

#include "client/world/hud_notices.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "client/menu/kit/menu_draw.h"
#include "client/script/script_host.h"
#include "client/tables/client_flags.h"
#include "client/tables/text_layout.h"
#include "client/world/chat_frame.h"
#include "client/world/chat_neighbours.h"
#include "client/world/hud_objects.h"
#include "engine/draw/draw.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"

namespace {

// Positions are counted up from the bottom of the screen: at 1024 x 768 the drop bar stands at y
// 768 - 242 = 526. kOpenFrames is shared by the drop bar's opening and the marquee's lead-in and
// lead-out, so changing it retimes both.
constexpr std::int32_t kNoticePlane = 392, kTopPlane = 399;
constexpr std::int32_t kBarWidth = 682, kBarRise = 242, kOpenFrames = 12;
constexpr std::int32_t kCharacterRise = 217;
constexpr std::uint32_t kCharacterNoticeColour = 0xCA9F, kKind11Colour = 0xFC63, kMarqueeChatColour = 0xF800;
constexpr std::int32_t kFloatingLife = 600, kFloatingTop = 80, kFloatingStart = 500, kFloatingBytes = 103;
constexpr std::uint16_t kNoticesOff = 0x20;

using CharacterNotice = std::array<std::uint8_t, kCharacterNoticeBytes>;

// State shared between the public calls and the object procedures. On-screen objects are held by
// handle and looked up again through Hud_FromHandle at each use, with 0 meaning none. A procedure
// that destroys its marquee, text box or first floating line also updates the handle here.
struct Notices {
  std::deque<std::string> drops;
  std::deque<CharacterNotice> characters;
  std::uint32_t lastDrop = 0, lastCharacter = 0;
  ObjectHandle marquee = 0;
  std::string marqueeText;
  ObjectHandle floatingHead = 0;
  ObjectHandle textBox = 0;
  std::string textBoxText;
};
Notices g_notices;

bool SceneChanging() { return (ClientStateFlags & client_state::kSceneTransition) != 0; }

// Reads a fixed-width text field that may fill its bytes without a terminator; strnlen keeps the
// read inside the field.
std::string HudNoticesField(const std::uint8_t* r, std::size_t at, std::size_t bytes) {
  const char* p = reinterpret_cast<const char*>(r + at);
  return std::string(p, strnlen(p, bytes));
}
std::string NoticeName(const CharacterNotice& n) { return HudNoticesField(n.data(), 14, 15); }
std::string NoticeText(const CharacterNotice& n) { return HudNoticesField(n.data(), 31, kCharacterNoticeBytes - 31); }
// Text_StripCodes edits the buffer in place, so the string carries its own terminator. Rebuilding
// from c_str() then drops whatever is left behind the new, possibly earlier, end.
std::string Stripped(std::string text) {
  text.push_back('\0');
  Text_StripCodes(text.data(), 0);
  return std::string(text.c_str());
}
// Copied byte by byte because the record is a plain byte array with no alignment promised for a
// 16-bit read.
std::uint16_t U16(const CharacterNotice& n, std::size_t at) {
  std::uint16_t v;
  std::memcpy(&v, n.data() + at, sizeof v);
  return v;
}
bool NoticesOff() { return (World_GetPlayerChatOptions() & kNoticesOff) != 0; }

void Chat(const std::string& text, std::uint32_t colour) {
  Win_Chat_AddLine(0, "", text.c_str(), static_cast<std::int32_t>(colour));
}

// ---- drop notice: data[0] frames open, [1] created tick, [2] first update done; name: none ----

std::array<std::string, 8> g_dropTexts;  // by object slot modulo, kept beside the object
std::string& DropTextOf(const SceneObject* o) { return g_dropTexts[static_cast<std::size_t>(o->data[3]) % g_dropTexts.size()]; }
std::int32_t g_dropSerial = 0;

// Called with flags -1 to draw and with other flags to update. Drawing only reads the state;
// ageing, sound, chat line and destruction belong to the update, so extra draws do not speed the
// notice up.
void DropProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  if (flags == -1) {
    const std::int32_t open = std::min(o->data[0], kOpenFrames);
    std::int32_t h = 0;
    Menu_ShapeSize("Shape\\Menu\\Sys\\Bar01_06.SHP", nullptr, &h);
    const std::int32_t middle = o->y + h / 2;
    // Half-height of the clip around the bar's middle line, one pixel more per update. After 3
    // updates a bar with its middle at 538 shows rows 535 to 541; from the 12th update the huge
    // value lifts the vertical limit.
    const std::int32_t band = open >= kOpenFrames ? 0x10000 : open;
    const std::int32_t shape = Shape_LookupName("Shape\\Menu\\Sys\\Bar01_06.SHP");
    if (shape >= 0)
      Native_DrawSprite(kDrawOwnClip, o->x, o->y, shape, o->plane, 0, 0x10000, 0x10000, o->x, middle - band, o->x + kBarWidth,
                        middle + band);
    // The text waits until the bar is fully open, since it is not clipped to the opening band.
    if (open >= kOpenFrames)
      Text_DrawCentered(1, 0, o->x, o->y + 4, DropTextOf(o).c_str(), o->plane, 0, -0x10000, -0x10000, 0x10000, 0x10000, 1,
                        kBarWidth);
    return;
  }
  if (o->stateFlags & kObjFirstFrame) {
    o->stateFlags &= ~kObjFirstFrame;
    o->stateFlags |= kObjDrawCall;
    // The first-frame flag is already cleared, so this runs once per notice. During a scene change
    // the sound and chat line are skipped, not postponed.
    if (!SceneChanging()) {
      Snd_PlayEffectByName("wav\\Item\\drop_item.wav", 0);
      Chat(DropTextOf(o), 5);
    }
  }
  ++o->data[0];
  // Unsigned subtraction gives the right age even when the tick counter wraps between creation and
  // now.
  if (Plat_GetTicks() - static_cast<std::uint32_t>(o->data[1]) >= kNoticeLifeMs) Hud_DestroyObject(o);
}

void ShowDrop(const std::string& text) {
  SceneObject* o = Hud_CreateObject((Gfx_GetScreenWidth() - kBarWidth) / 2, Gfx_GetScreenHeight() - kBarRise, nullptr,
                                    kNoticePlane, &DropProc);
  if (o == nullptr) return;
  // The life starts when the notice is shown, so time spent waiting in the queue does not shorten
  // it.
  o->data[1] = static_cast<std::int32_t>(Plat_GetTicks());
  // Must be set before the text is stored, because DropTextOf picks the slot from data[3]. Serials
  // run through the eight slots in turn, so notices that overlap on screen keep separate texts.
  o->data[3] = g_dropSerial++;
  DropTextOf(o) = text;
}

// ---- character notice: data[0] created tick, [1] kind, [2] portrait mode, [3] text index ----

std::array<CharacterNotice, 2> g_characterShown{};  // the two alternating buffers
std::int32_t g_characterBuffer = 0;

// Kinds without a case of their own, including 1, get message01. Kind 10 does not reach this, as
// Hud_QueueCharacterNotice sends it straight to the chat.
const char* SoundOfKind(std::int32_t kind) {
  switch (kind) {
    case 2: return "wav\\comm\\message04.wav";
    case 3: case 11: return "wav\\comm\\message03.wav";
    case 6: return "wav\\comm\\DrumBeat04.wav";
    case 7: return "wav\\comm\\DrumBeat06.wav";
    case 9: return "wav\\comm\\message02.wav";
    case 4: case 5: case 8: return "wav\\comm\\DrumBeat05.wav";
    default: return "wav\\comm\\message01.wav";
  }
}

// Slides in from the right edge and then rests at x 0 until its life ends. Kind and mode are read
// from the record buffer (bytes 3 and 0), not from the object; data[4] holds the distance
// travelled in half pixels and data[5] the starting x.
void CharacterProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  const CharacterNotice& n = g_characterShown[static_cast<std::size_t>(o->data[3]) & 1];
  const std::int32_t mode = n[0];
  if (flags == -1) {
    const std::int32_t bar = Shape_LookupName("Shape\\Menu\\Sys\\Bar01_01.SHP");
    // Chooses among three consecutive bar shapes: the third for a notice with a portrait frame,
    // otherwise the first when the 16-bit value at 8 is set and the second when it is 0.
    const std::int32_t offset = mode != 0 ? 2 : (U16(n, 8) != 0 ? 0 : 1);
    if (bar >= 0) Native_DrawSprite(kDrawLevel, o->x, o->y, bar + offset, o->plane, 12, 0x10000, 0x10000, 0, 0, 0, 0);
    const std::string text = NoticeText(n);
    if (mode != 0) {
      const std::int32_t frame = Shape_LookupName("Shape\\Menu\\FaceFrm.shp");
      if (frame >= 0) Native_DrawSprite(0, o->x + 11, o->y - 28, frame, o->plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
      const std::string name = NoticeName(n);
      Text_Draw(1, 0, o->x + 72, o->y, name.c_str(), o->plane, 0, -0x10000, -0x10000, 0x10000, 0x10000, 5);
      const std::string rest = ":" + text;
      // Name and text are drawn in different colours, so the text has to start where the measured
      // name ends.
      const std::int32_t w = Text_MeasureWidth(name.c_str(), 1, 0);
      Text_Draw(1, mode == 2 ? 1u : 0u, o->x + 72 + w, o->y, rest.c_str(), o->plane, 0, -0x10000, -0x10000, 0x10000,
                0x10000, 1);
    } else {
      Text_DrawCentered(1, 0, o->x, o->y, text.c_str(), o->plane, 0, -0x10000, -0x10000, 0x10000, 0x10000, 1,
                        Gfx_GetScreenWidth());
    }
    return;
  }
  if (o->stateFlags & kObjFirstFrame) {
    o->stateFlags &= ~kObjFirstFrame;
    o->stateFlags |= kObjDrawCall;
    Snd_PlayEffectByName(SoundOfKind(n[3]), 0);
    // The chat option silences only the chat copy; the sound has already played and the bar still
    // slides in.
    if (!NoticesOff()) {
      const std::string line = NoticeName(n) + ":" + Stripped(NoticeText(n));
      Chat(line, n[3] == 11 ? kKind11Colour : kCharacterNoticeColour);
    }
  }
  const std::int32_t step = Gfx_GetScreenWidth() > 1024 ? 217 : 201;  // 108.5 or 100.5 a frame, in halves
  o->data[4] += step;
  // On a 1024 wide screen the first update gives 1024 - 201 / 2 = 924 and the second 1024 - 402 /
  // 2 = 823. Summing halves before dividing keeps the odd half pixel; the 11th update reaches the
  // clamp at 0.
  o->x = std::max(0, o->data[5] - o->data[4] / 2);
  if (Plat_GetTicks() - static_cast<std::uint32_t>(o->data[0]) >= kNoticeLifeMs) Hud_DestroyObject(o);
}

void ShowCharacter(const CharacterNotice& n) {
  const std::int32_t w = Gfx_GetScreenWidth();
  SceneObject* o = Hud_CreateObject(w, Gfx_GetScreenHeight() - kCharacterRise, nullptr, kNoticePlane, &CharacterProc);
  if (o == nullptr) return;
  // Switching buffers before writing leaves the previous notice's record intact while it may still
  // be on screen.
  g_characterBuffer ^= 1;
  g_characterShown[static_cast<std::size_t>(g_characterBuffer)] = n;
  o->data[0] = static_cast<std::int32_t>(Plat_GetTicks());
  o->data[3] = g_characterBuffer;
  o->data[4] = 0;
  o->data[5] = w;
}

// ---- marquee: data[0] band level (fades 0..12), [1] text x, [2] phase (0 in, 1 run, 2 out) ----

void MarqueeProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  const std::int32_t w = Gfx_GetScreenWidth();
  if (flags == -1) {
    Menu_FillBox(0, 4, w - 1, 28, o->plane, 0, kFillBlend);
    if (o->data[2] < 2)
      Text_Draw(1, 0, o->data[1], 8, g_notices.marqueeText.c_str(), o->plane, 0, 0, 0, w, 0x10000, 5);
    return;
  }
  if (o->stateFlags & kObjFirstFrame) {
    o->stateFlags &= ~kObjFirstFrame;
    o->stateFlags |= kObjDrawCall;
  }
  switch (o->data[2]) {
    case 0:
      if (++o->data[0] >= kOpenFrames) o->data[2] = 1;
      break;
    // One pixel left per update until the text's right edge is more than 60 pixels off screen.
    // With a 1024 wide screen and a 300 wide text, x runs from 1034 to -361, which is 1395
    // updates.
    case 1: {
      --o->data[1];
      const std::int32_t width = Text_MeasureWidth(g_notices.marqueeText.c_str(), 1, 0);
      if (o->data[1] + width < -60) o->data[2] = 2;
      break;
    }
    default:
      if (--o->data[0] <= 0) {
        // Text and handle are reset before the object goes, so a later Hud_ShowMarquee starts with
        // a new object.
        g_notices.marqueeText.clear();
        g_notices.marquee = 0;
        Hud_DestroyObject(o);
      }
      break;
  }
}

// ---- floating lines: data[0] life, [1] y, [2] colour, [3] next handle; text in the name ----

std::string g_floatingTexts[256];

void FloatingProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  // On screens taller than 768 the whole column shifts down by the extra height. Only drawing adds
  // it; data[1] stays in 768-line coordinates, which the limit test below relies on.
  const std::int32_t extra = std::max(0, Gfx_GetScreenHeight() - 768);
  if (flags == -1) {
    Text_Draw(1, 0, 16, o->data[1] + extra, g_floatingTexts[o->data[4] & 255].c_str(), o->plane, 0, 0, kFloatingTop + extra,
              0x10000, kFloatingStart + extra + 20, static_cast<std::uint32_t>(o->data[2]));
    return;
  }
  if (o->stateFlags & kObjFirstFrame) {
    o->stateFlags &= ~kObjFirstFrame;
    o->stateFlags |= kObjDrawCall;
  }
  // A line lives 600 updates unless newer lines push it out first. From y 500 at 20 pixels a push,
  // 21 newer lines bring it to 80, where it still stays; the 22nd brings it to 60 and ends it.
  if (--o->data[0] > 0 && o->data[1] >= kFloatingTop) return;
  // Lines join at the tail with equal life and are pushed up together, so the oldest, the head, is
  // the first to run out. Its successor must become the head before the object is destroyed, or
  // the rest of the chain is lost.
  if (Hud_FromHandle(g_notices.floatingHead) == o) g_notices.floatingHead = static_cast<ObjectHandle>(o->data[3]);
  Hud_DestroyObject(o);
}

std::int32_t g_floatingSerial = 0;

// ---- text box: data[0] frames left (0 keeps), [1] fade phase, [2] level, [3] options ----

void TextBoxProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  if (flags == -1) {
    // Bit 0 of the options turns fading on; without it the text is drawn at the full level 16 from
    // the start.
    const std::int32_t level = (o->data[3] & 1) ? o->data[2] : 16;
    Menu_FillBox(o->x, o->y, o->x + 479, o->y + 55, o->plane, 0, kFillBlend);
    (void)level;
    Menu_DrawText(o, g_notices.textBoxText.c_str(), 32, 0, 416, 58, o->data[5], 0,
                  static_cast<std::uint32_t>(o->data[4]), 0, 1, 4, level);
    return;
  }
  if (o->stateFlags & kObjFirstFrame) {
    o->stateFlags &= ~kObjFirstFrame;
    o->stateFlags |= kObjDrawCall;
  }
  // With fading, a box given 100 frames lasts 16 + 100 + 16 = 132 updates. Without it, the first
  // and last phases take one update each, 102 in all.
  const bool fades = (o->data[3] & 1) != 0;
  switch (o->data[1]) {
    case 0:  // fading in
      if (!fades || ++o->data[2] >= 16) {
        o->data[2] = 16;
        o->data[1] = 1;
      }
      break;
    case 1:  // shown
      // A count that starts at 0 never enters the countdown, so the box stays until it is replaced
      // with a timed one or its handle is forgotten.
      if (o->data[0] > 0 && --o->data[0] == 0) o->data[1] = 2;
      break;
    default:  // fading out
      if (!fades || --o->data[2] <= 0) {
        g_notices.textBox = 0;
        Hud_DestroyObject(o);
      }
      break;
  }
}

}  // namespace

void Hud_InitNoticeQueue() {
  g_notices.drops.clear();
  // Starting the gap now makes the first queued notice wait a full gap as well.
  g_notices.lastDrop = Plat_GetTicks();
  // No floating line, marquee or text box outlives the object pool it was made in.
  g_notices.floatingHead = 0;
  g_notices.marquee = 0;
  g_notices.textBox = 0;
}

void Hud_InitCharacterNoticeQueue() {
  g_notices.characters.clear();
  g_notices.lastCharacter = Plat_GetTicks();
}

// A full queue loses nothing: the oldest text goes to the chat to make room. Texts are cut to
// kNoticeTextBytes - 1 bytes, and null is queued as an empty notice.
void Hud_QueueNotice(const char* text) {
  if (g_notices.drops.size() >= static_cast<std::size_t>(kNoticeQueueSize)) {
    Chat(g_notices.drops.front(), 5);
    g_notices.drops.pop_front();
  }
  g_notices.drops.emplace_back(text != nullptr ? text : "", text != nullptr ? strnlen(text, kNoticeTextBytes - 1) : 0);
}

namespace {
bool Due(std::uint32_t last) {
  // The signed difference copes with counter wrap, and the absolute value lets a tick that lies
  // far ahead of now count as due instead of blocking the queue. Widening to 64 bits keeps abs
  // defined for the lowest 32-bit value.
  const auto d = static_cast<std::int32_t>(Plat_GetTicks() - last);
  return std::abs(static_cast<std::int64_t>(d)) > kNoticeGapMs;
}
}  // namespace

void Hud_ShowDueNotice() {
  // Waiting notices stay queued through a scene change and come out one per gap afterwards.
  if (SceneChanging() || g_notices.drops.empty() || !Due(g_notices.lastDrop)) return;
  g_notices.lastDrop = Plat_GetTicks();
  // Copied, because pop_front destroys the string that front() refers to.
  const std::string text = g_notices.drops.front();
  g_notices.drops.pop_front();
  ShowDrop(text);
}

// The caller must supply at least kCharacterNoticeBytes readable bytes; the record is copied at
// once, so it need not outlive the call.
void Hud_QueueCharacterNotice(const void* record) {
  if (record == nullptr) return;
  CharacterNotice n;
  std::memcpy(n.data(), record, n.size());
  if (n[3] == 10) {
    if (!NoticesOff()) Chat(NoticeName(n) + ":" + Stripped(NoticeText(n)), kKind11Colour);
    return;
  }
  if (g_notices.characters.size() >= static_cast<std::size_t>(kNoticeQueueSize)) {
    // This is a reference into the queue, so the chat line has to be finished before pop_front.
    const CharacterNotice& old = g_notices.characters.front();
    std::string line = NoticeName(old);
    if (old[0] != 0 || U16(old, 8) != 0) line += ":";
    line += old[0] == 1 ? Stripped(NoticeText(old)) : NoticeText(old);
    Chat(line, kCharacterNoticeColour);
    g_notices.characters.pop_front();
  }
  g_notices.characters.push_back(n);
}

void Hud_ShowDueCharacterNotice() {
  if (SceneChanging() || g_notices.characters.empty() || !Due(g_notices.lastCharacter)) return;
  g_notices.lastCharacter = Plat_GetTicks();
  const CharacterNotice n = g_notices.characters.front();
  g_notices.characters.pop_front();
  ShowCharacter(n);
}

std::int32_t Hud_NoticeQueueLength() { return static_cast<std::int32_t>(g_notices.drops.size()); }
std::int32_t Hud_CharacterNoticeQueueLength() { return static_cast<std::int32_t>(g_notices.characters.size()); }

void Hud_ShowMarquee(const char* text, std::int32_t quiet) {
  if (text == nullptr || text[0] == 0) return;
  // The text is cut at 511 bytes. The object holds no text of its own, so a marquee already
  // running shows the new text and is restarted below instead of a second one being made.
  g_notices.marqueeText.assign(text, strnlen(text, 511));
  SceneObject* o = Hud_FromHandle(g_notices.marquee);
  if (o == nullptr) {
    o = Hud_CreateObject(0, 0, nullptr, kTopPlane, &MarqueeProc);
    g_notices.marquee = Hud_GetHandle(o);
  }
  if (o != nullptr) {
    o->data[0] = 0;
    o->data[1] = Gfx_GetScreenWidth() + 10;
    o->data[2] = 0;
  }
  if (!quiet) Chat(g_notices.marqueeText, kMarqueeChatColour);
}

SceneObject* Hud_GetMarquee() { return Hud_FromHandle(g_notices.marquee); }
// Returns 0 when no marquee exists, but a running text also passes x 0; use Hud_GetMarquee to tell
// the two apart.
std::int32_t Hud_GetMarqueeTextX() {
  const SceneObject* o = Hud_GetMarquee();
  return o != nullptr ? o->data[1] : 0;
}

void Hud_AddFloatingLine(const char* text, std::int32_t colour) {
  // Walk the chain: push every line up, find the tail; a loop or an overlong chain refuses.
  SceneObject* tail = nullptr;
  std::int32_t count = 0;
  for (SceneObject* o = Hud_FromHandle(g_notices.floatingHead); o != nullptr;
       o = Hud_FromHandle(static_cast<ObjectHandle>(o->data[3]))) {
    // Counting finishes before any line is moved, so a refusal leaves the column as it was. At
    // most 255 existing lines plus the new one match the 256 text slots.
    if (++count > 255) return;
    tail = o;
  }
  for (SceneObject* o = Hud_FromHandle(g_notices.floatingHead); o != nullptr;
       o = Hud_FromHandle(static_cast<ObjectHandle>(o->data[3])))
    o->data[1] -= 20;
  SceneObject* line = Hud_CreateObject(16, kFloatingStart, nullptr, kNoticePlane, &FloatingProc);
  if (line == nullptr) return;
  line->data[0] = kFloatingLife;
  line->data[1] = kFloatingStart;
  line->data[2] = colour != 0 ? colour : 0xFFE8;
  line->data[3] = 0;
  line->data[4] = g_floatingSerial++ & 255;
  g_floatingTexts[line->data[4]].assign(text != nullptr ? text : "", text != nullptr ? strnlen(text, kFloatingBytes) : 0);
  // Linking comes last, when the new line's own next handle is already 0 and ends the chain.
  if (tail != nullptr) tail->data[3] = static_cast<std::int32_t>(Hud_GetHandle(line));
  else g_notices.floatingHead = Hud_GetHandle(line);
}

std::int32_t Hud_GetFloatingLines(SceneObject** out, std::int32_t capacity) {
  std::int32_t n = 0;
  // Oldest line first. The bound of 256 stops the walk if the chain should loop, and entries past
  // the capacity are not written.
  for (SceneObject* o = Hud_FromHandle(g_notices.floatingHead); o != nullptr && n < 256;
       o = Hud_FromHandle(static_cast<ObjectHandle>(o->data[3]))) {
    if (n < capacity) out[n] = o;
    ++n;
  }
  return std::min(n, capacity);
}

SceneObject* Hud_ShowTextBox(std::int32_t x, std::int32_t y, const char* text, std::int32_t font, std::uint32_t colour,
                             std::int32_t frames, std::uint32_t options) {
  SceneObject* o = Hud_FromHandle(g_notices.textBox);
  // A null text only asks for the current box and changes nothing.
  if (text == nullptr) return o;
  if (o == nullptr) {
    o = Hud_CreateObject(x, y, nullptr, kTopPlane, &TextBoxProc);
    g_notices.textBox = Hud_GetHandle(o);
    if (o == nullptr) return nullptr;
  }
  // An existing box is moved and started again from the fade-in, so these fields are all rewritten
  // for new and reused boxes alike.
  o->x = x;
  o->y = y;
  g_notices.textBoxText = text;
  o->data[0] = frames;
  o->data[1] = 0;
  o->data[2] = 0;
  o->data[3] = static_cast<std::int32_t>(options);
  o->data[4] = static_cast<std::int32_t>(colour);
  o->data[5] = font;
  return o;
}

void Hud_ShowBanner(const char* text, std::int32_t quiet) { Hud_ShowMarquee(text, quiet); }
void Hud_QueueBroadcast(const void* record) { Hud_QueueCharacterNotice(record); }
// In notice mode 1 the world's notices float at the lower left instead of going to the chat.
void Hud_ShowFloatingNotice(const char* text, std::uint32_t colour) {
  // Empty texts are stopped here because Hud_AddFloatingLine would accept one and push the other
  // lines up for a blank row. A colour of 0 takes that function's default.
  if (text == nullptr || text[0] == '\0') return;
  Hud_AddFloatingLine(text, static_cast<std::int32_t>(colour));
}
