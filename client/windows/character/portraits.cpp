// The portrait service (see portraits.h).

#include "client/windows/character/portraits.h"
#include "client/windows/character/portrait_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "client/net/message.h"
#include "client/net/session.h"
#include "client/pregame/login_server_list.h"
#include "client/tables/game_state.h"
#include "client/tables/rules.h"
#include "client/tables/state.h"
#include "client/windows/character/status_messages.h"
#include "client/world/bmp_reader.h"
#include "client/world/character_overhead.h"
#include "client/world/player_view.h"
#include "client/world/session_neighbours.h"
#include "client/world/text_helpers.h"
#include "client/world/world.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/image/image.h"
#include "engine/platform/os/text.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace portrait_detail {

// Keeps a growing table of portrait slots and a disk cache of custom 50x60 pictures, with built-in
// faces as the fallback. Callers hold handles made from a slot's index and wrapped as a slot
// pointer; Resolve turns one into the real slot, and such a value must not be dereferenced before
// that. A custom picture is read from the file named by server, character and stamp, or asked from
// the server, and is then stored in the slot's canvas in the display's pixel layout. A picked
// picture goes the other way: loaded, scaled, encoded and written through a temporary file.
constexpr std::int32_t kGrowBy = 20;
constexpr std::uint16_t kWaiting = 1;
constexpr std::uint32_t kNoCustomFromOthers = 0x10;
constexpr std::size_t kFacHeader = 8;
// Upper bound of a cache file: a 50x60 JPEG at quality 92 is a few kilobytes.
constexpr std::uint32_t kFacMaxBytes = 256 * 1024;
constexpr std::int32_t kPickMaxSide = 4096;
// The digits of a mapped character id (every reader and writer of a cache folder uses these).
constexpr char kIdDigits[17] = "KMTRDEQVNHABCFGP";

// Record fields the portraits read.
constexpr std::size_t kRecId = 8, kRecClass = 12, kRecName = 41, kRecNpcFace = 105, kRecStamp = 110, kRecSex = 61;
// One past the last byte read: the stamp at 110 takes four bytes, so 114. The assertion below ties
// this to the size of the world's record; a field read beyond the stamp must raise it.
constexpr std::size_t kRecBytes = kRecStamp + 4;

FaceTable g_faces;

std::uint32_t Rd32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Rd16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// A null record gives zeros and a null name. The name is not copied: it points into the record and
// lives only as long as that does.
RecordFields ReadRecord(const void* record) {
  RecordFields f;
  if (record == nullptr) return f;
  const auto* r = static_cast<const std::uint8_t*>(record);
  f.id = static_cast<std::int32_t>(Rd32(r + kRecId));
  f.characterClass = r[kRecClass];
  f.sex = r[kRecSex];
  f.npcFace = Rd16(r + kRecNpcFace);
  f.stamp = Rd32(r + kRecStamp);
  f.name = reinterpret_cast<const char*>(r + kRecName);
  return f;
}
static_assert(kRecBytes <= sizeof(WorldCharacter));

// The low 16 bits of a handle are the slot's index. A handle out of range or past the table's end
// gives null, so callers test the result. The pointer is good only until the table grows, because
// resizing may move the slots.
PortraitSlot* Resolve(PortraitHandle h) {
  if (h < kPortraitHandleBase || h > (kPortraitHandleBase | 0xFFFFu)) return nullptr;
  const std::size_t index = h & 0xFFFFu;
  return index < g_faces.slots.size() ? &g_faces.slots[index] : nullptr;
}
PortraitSlot* Resolve(const PortraitSlot* value) { return Resolve(Win_Face_HandleOf(value)); }
PortraitSlot* ToCaller(std::size_t index) {
  return Win_Face_SlotOf(kPortraitHandleBase | static_cast<PortraitHandle>(index));
}

bool IsFree(const PortraitSlot& s) { return s.characterId == 0 && !s.canvas; }

// Adds up to 20 slots, cut off at the maximum; false means the table is full. Pointers into the
// table from before the call may dangle afterwards.
bool Grow() {
  const std::size_t n = g_faces.slots.size();
  if (n >= static_cast<std::size_t>(kPortraitMaxSlots)) return false;
  g_faces.slots.resize(std::min<std::size_t>(n + kGrowBy, kPortraitMaxSlots));
  return true;
}

// Takes the slot at the hint and moves the hint to the next free one (growing at the end).
PortraitSlot* Allocate(std::size_t* index) {
  if (g_faces.slots.empty() && !Grow()) return nullptr;
  auto at = static_cast<std::size_t>(g_faces.hint);
  if (at >= g_faces.slots.size() || !IsFree(g_faces.slots[at])) return nullptr;
  *index = at;
  g_faces.slots[at].characterId = -1;  // taken while the hint moves on
  std::size_t next = at + 1;
  for (;; ++next) {
    // Growing is tried only when no free slot is left above; if it fails, the hint stays one past
    // the end until a slot is given back.
    if (next >= g_faces.slots.size() && !Grow()) break;
    if (IsFree(g_faces.slots[next])) break;
  }
  g_faces.hint = static_cast<std::int32_t>(next);
  g_faces.slots[at].characterId = 0;
  // Looked up by index again, since growing may have moved the slots. The id is back at 0 here, so
  // the caller has to set it or the slot counts as unused.
  return &g_faces.slots[at];
}

void LowerHint(std::size_t index) {
  if (static_cast<std::int32_t>(index) < g_faces.hint) g_faces.hint = static_cast<std::int32_t>(index);
}

std::uint16_t* CanvasPixels(PortraitSlot& s) {
  std::int32_t header = 0;
  Shape_CalcCanvasSize(kPortraitWidth, kPortraitHeight, 0, &header);
  return reinterpret_cast<std::uint16_t*>(s.canvas.get() + header);
}

std::uint8_t DisplayLayout() { return Gfx_IsRgb555() ? 1 : 0; }

// Red and green move down one bit and the mask drops green's lowest bit: 0xFFFF becomes 0x7FFF,
// and 0x07E0 becomes 0x03E0.
void To555(std::uint16_t* p) {
  for (std::size_t i = 0; i < kPortraitBytes / 2; ++i) p[i] = static_cast<std::uint16_t>(((p[i] >> 1) & 0x7FE0) | (p[i] & 0x1F));
}
// Green's missing low bit is filled with 0, so going to 5-5-5 and back is not exact: 0xFFFF,
// 0x7FFF, 0xFFDF.
void To565(std::uint16_t* p) {
  for (std::size_t i = 0; i < kPortraitBytes / 2; ++i) p[i] = static_cast<std::uint16_t>(((p[i] >> 5) << 6) | (p[i] & 0x1F));
}

// Copies at most 14 bytes and leaves the rest zero, so the name is terminated. With 13 single
// bytes followed by a lead byte, the pair would need bytes 14 and 15, so only 13 are copied.
void CopyName(char* out, const char* name) {
  std::memset(out, 0, 15);
  if (name == nullptr) return;
  std::size_t n = 0;
  while (n < 14 && name[n] != '\0') {
    const auto c = static_cast<std::uint8_t>(name[n]);
    if (c >= 0x81 && c <= 0xFE) {  // a double-byte character goes whole or not at all
      if (n + 1 >= 14 || name[n + 1] == '\0') break;
      n += 2;
    } else {
      ++n;
    }
  }
  std::memcpy(out, name, n);
}

std::uint8_t ServerFolder(std::int32_t serverId) { return static_cast<std::uint8_t>(serverId < 0 ? 0 : serverId); }

// Clears what a former user left. The character id and stamp are left to the caller, and until the
// id is set the drawing skips the slot; null means that no slot could be had.
PortraitSlot* StartSlot(std::int32_t serverId, const RecordFields& f, PortraitSlot** handle) {
  std::size_t index = 0;
  PortraitSlot* slot = Allocate(&index);
  if (slot == nullptr) return nullptr;
  slot->canvas.reset();
  slot->keep = 0;
  slot->flags = 0;
  slot->serverFolder = ServerFolder(serverId);
  CopyName(slot->name, f.name);
  *handle = ToCaller(index);
  return slot;
}

void AskServer(PortraitSlot& slot);

// Needs the slot's id, stamp and folder already set, as the path and the request come from them.
// `slot` is the real slot and `handle` the caller's value of the same one.
void LoadCustom(PortraitSlot* slot, PortraitSlot* handle) {
  char path[kPlatMaxPath];
  Win_Face_CustomPortraitPath(slot->serverFolder, slot->characterId, slot->stamp, path, sizeof path - 5);
  std::strcat(path, ".fac");
  std::vector<std::uint8_t> pixels(kPortraitBytes);
  if (Win_Face_ReadCustomPortrait(path, pixels.data(), kPortraitWidth, kPortraitHeight) != 0) {
    Win_Face_PutPortraitImage(handle, pixels.data());
  } else {
    AskServer(*slot);
  }
}

// Asks the server for the slot's picture (2040) while connected, marking the slot as waiting.
void AskServer(PortraitSlot& slot) {
  // Without a connection the waiting mark is not set, so no slot waits for an answer to a request
  // that was not sent.
  if (!Win_Base_IsConnected()) return;
  slot.flags = static_cast<std::uint16_t>(slot.flags | kWaiting);
  std::uint8_t payload[4];
  const auto id = static_cast<std::uint32_t>(slot.characterId);
  for (int i = 0; i < 4; ++i) payload[i] = static_cast<std::uint8_t>(id >> (8 * i));
  Win_Base_Send(kMsgGetFace, 0, payload, sizeof payload);
}

std::uint8_t ScrambleTerm(std::uint32_t key) {
  const std::uint32_t mixed = key * 0x9E3779B1u;
  return static_cast<std::uint8_t>((mixed >> 24) ^ (mixed >> 11) ^ 0x5A);
}

std::string ExtensionOf(const char* path) {
  const char* dot = std::strrchr(path, '.');
  std::string ext = dot != nullptr ? dot + 1 : "";
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext;
}

// Refuses an empty file and one above the limit before any memory is taken. A short read also
// fails, though `out` is already resized then, so its content counts only on true.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>* out, std::uint32_t limit) {
  const PlatHandle h = Plat_CreateFile(path, 0);
  if (h == kPlatInvalidHandle) return false;
  const std::uint32_t size = Plat_GetFileSize(h);
  bool ok = size > 0 && size <= limit;
  if (ok) {
    out->resize(size);
    ok = Plat_ReadFile(h, out->data(), size) == static_cast<std::int32_t>(size);
  }
  Plat_CloseFile(h);
  return ok;
}

}  // namespace portrait_detail

using namespace portrait_detail;

// ---- the table ----

void Win_Face_InitPortraitSlots() {
  g_faces = FaceTable{};
  g_faces.slots.resize(kGrowBy);
  // The world's name plates show the portrait of the player the pointer rests on.
  World_SetPlatePortraitHook([](std::int32_t id, const WorldCharacter* record, std::int32_t x, std::int32_t y,
                                std::int32_t plane) {
    Win_Face_DrawCharacterPortrait(id, Login_GetServerId(), record, x, y, plane);
  });
}

// Classes 1 to 4 use faces 1 to 4, or 5 to 8 for sex 2; class 5 uses 9 or 10 and class 6 uses 11
// or 12. Other classes give 0, which means no built-in face.
std::int32_t Win_Face_BuiltinFaceNumber(std::int32_t c, std::int32_t sex) {
  if (c >= 1 && c <= 4) return sex == 2 ? c + 4 : c;
  if (c == 5 || c == 6) return sex == 2 ? 2 * c : 2 * c - 1;
  return 0;
}

std::int32_t Win_Face_SetBuiltinFace(PortraitSlot* value, std::int32_t c, std::int32_t sex) {
  PortraitSlot* slot = Resolve(value);
  const std::int32_t face = Win_Face_BuiltinFaceNumber(c, sex);
  ShapeId shape = 0;
  if (face != 0) {
    char name[40];
    std::snprintf(name, sizeof name, "shape\\face\\%03d.shp", face);
    shape = Shape_FindByName(name);
  }
  if (slot != nullptr) slot->builtinShape = shape;
  return shape;
}

std::int32_t Win_Face_GetNpcPortraitShape(std::int32_t faceNumber) {
  char name[40];
  std::snprintf(name, sizeof name, "shape\\face\\npc\\%04d.shp", faceNumber & 0xFFFF);
  return Shape_FindByName(name);
}

// Blocks only when three things hold together: the server's flag is set, the character is not the
// player's own, and the current scene is not 0.
std::int32_t Win_Face_AllowCustomPortrait(std::int32_t characterId) {
  const bool blocked = (State_GetServerFlags() & kNoCustomFromOthers) != 0 && characterId != World_GetPlayerId() &&
                       World_GetSceneState().currentScene != 0;
  return blocked ? 0 : 1;
}


PortraitSlot* Win_Face_GetBuiltinPortraitShape(std::int32_t serverId, const void* record) {
  if (record == nullptr) return nullptr;
  const RecordFields f = ReadRecord(record);
  PortraitSlot* handle = nullptr;
  PortraitSlot* slot = StartSlot(serverId, f, &handle);
  if (slot == nullptr) return nullptr;
  slot->stamp = 0;
  Win_Face_SetBuiltinFace(handle, f.characterClass, f.sex);
  slot->characterId = f.id;
  return handle;
}

// Gives an existing slot another character or stamp. The old canvas goes first, so the built-in
// face shows until a picture arrives; folder and name stay as they were when the slot was made.
void Win_Face_LoadPortrait(PortraitSlot* value, std::int32_t c, std::int32_t sex, std::int32_t id, std::uint32_t stamp) {
  PortraitSlot* slot = Resolve(value);
  if (slot == nullptr) return;
  slot->canvas.reset();
  slot->stamp = Win_Face_AllowCustomPortrait(id) != 0 ? stamp : 0;
  Win_Face_SetBuiltinFace(value, c, sex);
  slot->characterId = id;
  if (slot->stamp != 0) LoadCustom(slot, value);
}

// With `anyFlag` 0 only waiting slots match, and a match stops waiting. An answer for two slots of
// one character is thus handed out by repeated calls: first slot, second slot, null. With another
// value the same first slot comes back each time, so looping on it would not end.
PortraitSlot* Win_Face_FindPortraitSlot(std::int32_t anyFlag, std::uint32_t characterId) {
  for (std::size_t i = 0; i < g_faces.slots.size(); ++i) {
    PortraitSlot& s = g_faces.slots[i];
    if (static_cast<std::uint32_t>(s.characterId) != characterId || characterId == 0) continue;
    if (anyFlag == 0) {
      if ((s.flags & kWaiting) == 0) continue;
      s.flags = static_cast<std::uint16_t>(s.flags & ~kWaiting);
    }
    return ToCaller(i);
  }
  return nullptr;
}


void Win_Face_KeepPortrait(PortraitSlot* value, std::uint16_t mark) {
  if (PortraitSlot* slot = Resolve(value)) slot->keep = mark;
}

void Win_Face_ReleaseUnkept() {
  for (std::size_t i = 0; i < g_faces.slots.size(); ++i) {
    PortraitSlot& s = g_faces.slots[i];
    if (s.keep != 0) continue;
    s.canvas.reset();
    s.characterId = 0;
    s.flags = 0;
    LowerHint(i);
  }
  // The last drawn slot may just have been emptied. Forgetting it makes the next draw build a new
  // one instead of matching the old id and showing nothing.
  g_faces.lastDrawn = 0;
  g_faces.lastDrawnId = 0;
}

// Expects 6000 bytes in 5-6-5. A null image removes the custom picture, so the built-in face shows
// again, and counts as success; 0 means a bad handle or no memory for the canvas.
std::int32_t Win_Face_PutPortraitImage(PortraitSlot* value, const void* image) {
  PortraitSlot* slot = Resolve(value);
  if (slot == nullptr) return 0;
  if (image == nullptr) {
    if (slot->canvas) {
      slot->stamp = 0;
      slot->canvas.reset();
    }
    return 1;
  }
  if (!slot->canvas) {
    const std::int32_t bytes = Shape_CalcCanvasSize(kPortraitWidth, kPortraitHeight, 0, nullptr);
    slot->canvas.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bytes)]());
    if (!slot->canvas) return 0;
    Shape_CreateCanvas(slot->canvas.get(), kPortraitWidth, kPortraitHeight, 0, kShapeNone);
  }
  std::uint16_t* pixels = CanvasPixels(*slot);
  std::memcpy(pixels, image, kPortraitBytes);
  // Brightness is worked into the stored pixels, before any change to 5-5-5. A later change of
  // brightness therefore does not reach this picture until it is put in again.
  if (Win_Util_GetBrightness() != 180) {
    if (const std::uint16_t* table = Gfx_GetColorTable())
      Gfx_MapPixels16(pixels, pixels, kPortraitWidth, kPortraitHeight, table);
  }
  if (Gfx_IsRgb555()) To555(pixels);
  slot->layout = DisplayLayout();
  return 1;
}

void Win_Face_SetPortraitImage(PortraitSlot* slot, const void* image) { Win_Face_PutPortraitImage(slot, image); }


void Win_Face_DrawPortrait(PortraitSlot* slot, std::int32_t x, std::int32_t y, std::uint32_t flags, std::int32_t level,
                           std::int32_t plane) {
  Win_Face_DrawPortraitEx(slot, x, y, flags & ~(kDrawOwnClip | kDrawZoom), level, plane, 0x10000, 0x10000, 0, 0, 0, 0);
}

// Holds one slot for the last drawn character, so repeated draws of the same id and stamp do not
// allocate. A new id gives the old slot back before taking another, and id 0 draws the held
// portrait again.
void Win_Face_DrawCharacterPortrait(std::int32_t id, std::int32_t serverId, const void* record, std::int32_t x,
                                    std::int32_t y, std::int32_t plane) {
  if (id != 0 && id != g_faces.lastDrawnId) {
    if (g_faces.lastDrawn != 0) Win_Face_ReleasePortrait(Win_Face_SlotOf(g_faces.lastDrawn));
    g_faces.lastDrawn = Win_Face_HandleOf(Win_Face_GetPortraitShape(serverId, record));
    g_faces.lastDrawnId = id;
  }
  PortraitSlot* slot = Resolve(g_faces.lastDrawn);
  if (slot == nullptr) return;
  const RecordFields f = ReadRecord(record);
  // A changed stamp means a new custom picture, so the slot is rebuilt. Where custom portraits are
  // blocked the slot's stamp is 0 while the record's may not be; without the permission test it
  // would be rebuilt on each draw.
  if (record != nullptr && slot->stamp != f.stamp && Win_Face_AllowCustomPortrait(id) != 0) {
    Win_Face_ReleasePortrait(Win_Face_SlotOf(g_faces.lastDrawn));
    g_faces.lastDrawn = Win_Face_HandleOf(Win_Face_GetPortraitShape(serverId, record));
    if (Resolve(g_faces.lastDrawn) == nullptr) return;
  }
  Win_Face_DrawPortrait(Win_Face_SlotOf(g_faces.lastDrawn), x, y, 0, 0, plane);
}

bool Win_Face_ViewSlot(const PortraitSlot* value, PortraitView* out) {
  const PortraitSlot* slot = Resolve(value);
  if (slot == nullptr || out == nullptr) return false;
  out->characterId = slot->characterId;
  out->stamp = slot->stamp;
  out->builtinShape = slot->builtinShape;
  out->hasImage = static_cast<bool>(slot->canvas);
  out->waiting = (slot->flags & kWaiting) != 0;
  out->keep = slot->keep;
  std::memcpy(out->name, slot->name, sizeof out->name);
  return true;
}

std::int32_t Win_Face_SlotCapacity() { return static_cast<std::int32_t>(g_faces.slots.size()); }

const std::uint16_t* Win_Face_SlotPixels(const PortraitSlot* value) {
  PortraitSlot* slot = Resolve(value);
  return slot != nullptr && slot->canvas ? CanvasPixels(*slot) : nullptr;
}

// ---- the cache ----

void Win_Face_CustomPortraitPath(std::int32_t serverId, std::int32_t characterId, std::uint32_t stamp, char* out,
                                 std::size_t size) {
  // Builds the path without its extension and creates the Face and server folders on the way, even
  // when the caller only wants to read.
  if (out == nullptr || size == 0) return;
  char folder[16];
  if (State_InTempStage()) {
    std::snprintf(folder, sizeof folder, "ks");
  } else {
    std::snprintf(folder, sizeof folder, "%02u", static_cast<unsigned>(ServerFolder(serverId)));
  }
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(characterId));
  for (char& c : hex) {
    if (c == '\0') break;
    const int digit = c <= '9' ? c - '0' : c - 'A' + 10;
    // Each hex digit picks a letter: id 26 is 0000001A and becomes KKKKKKMA.
    c = kIdDigits[digit & 15];
  }
  char stampText[10] = "";
  // Stamp 0 leaves the name ending in a dash, which Win_Face_RemoveStalePortraits uses as the
  // start of its search pattern.
  if (stamp != 0) std::snprintf(stampText, sizeof stampText, "%08X", static_cast<unsigned>(stamp));
  const char* start = Plat_GetStartDir();
  char dir[kPlatMaxPath];
  std::snprintf(dir, sizeof dir, "%s", start != nullptr ? start : "");
  Plat_AddBackslashSized(dir, sizeof dir);
  std::string faceDir = std::string(dir) + "Face";
  std::string serverDir = faceDir + "\\" + folder;
  if (!Plat_DirectoryExists(faceDir.c_str())) Plat_CreateDirectory(faceDir.c_str());
  if (!Plat_DirectoryExists(serverDir.c_str())) Plat_CreateDirectory(serverDir.c_str());
  std::snprintf(out, size, "%s\\%s-%s", serverDir.c_str(), hex, stampText);
}

// Adds the key's byte and the 1-based position, wrapping at 256: with a term of 5, the tenth byte
// 250 becomes 9. Win_Face_UnscrambleBytes subtracts the same and gives 250 again.
void Win_Face_ScrambleBytes(std::uint8_t* buffer, std::uint32_t key, std::size_t length) {
  const std::uint8_t term = ScrambleTerm(key);
  for (std::size_t i = 0; i < length; ++i) buffer[i] = static_cast<std::uint8_t>(buffer[i] + term + (i + 1));
}

void Win_Face_UnscrambleBytes(std::uint8_t* buffer, std::uint32_t key, std::size_t length) {
  const std::uint8_t term = ScrambleTerm(key);
  for (std::size_t i = 0; i < length; ++i) buffer[i] = static_cast<std::uint8_t>(buffer[i] - term - (i + 1));
}

// Returns 1 only when the header, the JPEG's own size and the decoding all pass. The destination
// must hold width x height 16-bit pixels; it is zeroed on a size mismatch, and left alone by the
// earlier tests.
std::int32_t Win_Face_DecodeFacBytes(const std::uint8_t* bytes, std::size_t size, void* destination, std::int32_t width,
                                     std::int32_t height) {
  if (bytes == nullptr || destination == nullptr || size <= kFacHeader || size > kFacMaxBytes) return 0;
  if (width <= 0 || height <= 0 || width > kPickMaxSide || height > kPickMaxSide) return 0;
  if (std::memcmp(bytes, "QVNH", 4) != 0 || Rd16(bytes + 4) != kPortraitWidth || Rd16(bytes + 6) != kPortraitHeight) return 0;
  std::vector<std::uint8_t> body(bytes + kFacHeader, bytes + size);
  // The key is the size of the whole file, header included, as the writer used it; a cut or
  // extended file is unscrambled with another key.
  Win_Face_UnscrambleBytes(body.data(), static_cast<std::uint32_t>(size), body.size());
  std::int32_t w = 0, h = 0;
  if (Img_GetJpegSize(body.data(), static_cast<std::int32_t>(body.size()), &w, &h) == 0) return 0;
  if (w != width || h != height) {
    Img_DecodeJpeg(0, 0, nullptr, 0, kJpegOut565);  // ends the decoder
    std::memset(destination, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2);
    return 0;
  }
  return Img_DecodeJpeg(0, 0, destination, width, kJpegOut565) != 0 ? 1 : 0;
}

std::int32_t Win_Face_ReadCustomPortrait(const char* path, void* destination, std::int32_t width, std::int32_t height) {
  if (path == nullptr) return 0;
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes, kFacMaxBytes)) return 0;
  return Win_Face_DecodeFacBytes(bytes.data(), bytes.size(), destination, width, height);
}

std::vector<std::uint8_t> Win_Face_EncodeFacBytes(const void* image) {
  std::vector<std::uint8_t> out;
  if (image == nullptr) return out;
  unsigned char* jpeg = nullptr;
  unsigned long jpegSize = 0;
  // The JPEG quality is a shared setting, so it is put back whether or not the encoding worked.
  const std::int32_t quality = Img_GetJpegQuality();
  Img_SetJpegQuality(92);
  const std::int32_t ok = Img_EncodeJpeg(kPortraitWidth, kPortraitHeight, static_cast<const std::uint16_t*>(image),
                                         &jpeg, &jpegSize);
  Img_SetJpegQuality(quality);
  if (ok != 0 && jpeg != nullptr && jpegSize > 0 && jpegSize + kFacHeader <= kFacMaxBytes) {
    out.assign(kFacHeader, 0);
    std::memcpy(out.data(), "QVNH", 4);
    out[4] = kPortraitWidth;
    out[6] = kPortraitHeight;
    out.insert(out.end(), jpeg, jpeg + jpegSize);
    // Runs after the JPEG is appended, because the key is the finished size: 3000 JPEG bytes give
    // 3008.
    Win_Face_ScrambleBytes(out.data() + kFacHeader, static_cast<std::uint32_t>(out.size()), jpegSize);
  }
  std::free(jpeg);
  return out;
}

std::int32_t Win_Face_WriteCustomPortraitFile(const void* image, std::int32_t serverId, std::uint32_t stamp,
                                              std::uint32_t characterId) {
  if (image == nullptr) return 0;
  char base[kPlatMaxPath];
  Win_Face_CustomPortraitPath(serverId, static_cast<std::int32_t>(characterId), stamp, base, sizeof base - 5);
  const std::string temp = std::string(base) + ".fat", final = std::string(base) + ".fac";
  const std::vector<std::uint8_t> bytes = Win_Face_EncodeFacBytes(image);
  if (bytes.empty()) return 0;
  // The whole file goes to the temporary name first and is renamed over the old one: a reader
  // meets the old file or the new one, never a short one, and nothing is left on failure.
  const PlatHandle h = Plat_CreateFileAlways(temp.c_str(), 0);
  if (h == kPlatInvalidHandle) return 0;
  const bool written = Plat_WriteFile(h, bytes.data(), static_cast<std::uint32_t>(bytes.size())) ==
                           static_cast<std::int32_t>(bytes.size()) && Plat_FlushFile(h) == 0;
  Plat_CloseFile(h);
  const bool moved = written && Plat_ReplaceFile(temp.c_str(), final.c_str()) == 0;
  if (Plat_FileExists(temp.c_str())) Plat_DeleteFile(temp.c_str());
  return moved ? 1 : 0;
}

void Win_Face_WriteCustomPortrait(const void* image, std::int32_t serverId, std::uint32_t stamp, std::uint32_t characterId) {
  Win_Face_WriteCustomPortraitFile(image, serverId, stamp, characterId);
}

// Deletes the character's cached pictures in this server's folder, whatever their stamp. Names are
// collected first and deleted after the search is closed, so the deletions do not disturb it.
void Win_Face_RemoveStalePortraits(std::int32_t serverId, std::int32_t characterId) {
  char base[kPlatMaxPath];
  Win_Face_CustomPortraitPath(serverId, characterId, 0, base, sizeof base - 16);
  const std::string pattern = std::string(base) + "????????.fac";
  char dir[kPlatMaxPath];
  Plat_GetFileDir(dir, base);
  std::vector<std::string> found;
  char name[kPlatMaxPath];
  if (Plat_FindFirstFile(pattern.c_str(), 0, name) == 0) {
    do found.emplace_back(name);
    while (Plat_FindNextFile(name) == 0);
  }
  Plat_FindClose();
  std::string folder = dir;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  for (const std::string& n : found) Plat_DeleteFile((folder + n).c_str());
}

void Win_Face_StoreCustomPortrait(const void* image, std::int32_t serverId, std::uint32_t stamp, const void* record) {
  if (record == nullptr) return;
  const RecordFields f = ReadRecord(record);
  // Comes before the write, since the pattern would match the new file too.
  Win_Face_RemoveStalePortraits(serverId, f.id);
  // The caller's record is changed despite the const parameter, so it must lie in writable memory.
  // The stamp is stored even when no image is given.
  auto* r = static_cast<std::uint8_t*>(const_cast<void*>(record));
  for (int i = 0; i < 4; ++i) r[kRecStamp + i] = static_cast<std::uint8_t>(stamp >> (8 * i));
  if (image != nullptr) Win_Face_WriteCustomPortraitFile(image, serverId, stamp, static_cast<std::uint32_t>(f.id));
}

void Win_Face_RequestPortrait(PortraitSlot* value) {
  if (PortraitSlot* slot = Resolve(value)) AskServer(*slot);
}

// ---- picking a picture ----

std::uint16_t* Win_Face_LoadImageFile(const char* path, std::int32_t* width, std::int32_t* height) {
  *width = *height = 0;
  // On failure width and height stay 0 and null comes back. On success the pixels belong to the
  // caller, who gives them back with Plat_Free.
  if (path == nullptr) return nullptr;
  const std::string ext = ExtensionOf(path);
  std::int32_t w = 0, h = 0;
  std::uint16_t* pixels = nullptr;
  // Each side is limited to 4096, so the largest buffer is 4096 x 4096 x 2 bytes, 32 MiB.
  auto fits = [&] { return w > 0 && h > 0 && w <= kPickMaxSide && h <= kPickMaxSide; };
  if (ext == "bmp") {
    if (World_ReadBmpHeader(path, &w, &h) == 0 || !fits()) return nullptr;
    pixels = static_cast<std::uint16_t*>(Plat_Alloc(static_cast<std::size_t>(w) * h * 2));
    if (pixels != nullptr &&
        World_LoadBmp16(path, pixels, 0, 0, static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) == nullptr) {
      Plat_Free(pixels);
      pixels = nullptr;
    }
  } else if (ext == "jpg") {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes, 16u << 20)) return nullptr;
    if (Img_GetJpegSize(bytes.data(), static_cast<std::int32_t>(bytes.size()), &w, &h) == 0) return nullptr;
    if (!fits()) {
      // Asking for the size left the decoder open; a call without a destination ends it.
      Img_DecodeJpeg(0, 0, nullptr, 0, kJpegOut565);
      return nullptr;
    }
    pixels = static_cast<std::uint16_t*>(Plat_Alloc(static_cast<std::size_t>(w) * h * 2));
    if (pixels == nullptr || Img_DecodeJpeg(0, 0, pixels, w, kJpegOut565) == 0) {
      if (pixels == nullptr) Img_DecodeJpeg(0, 0, nullptr, 0, kJpegOut565);
      Plat_Free(pixels);
      pixels = nullptr;
    }
  } else {
    // Other extensions, or none, are tried as TGA.
    if (Img_ReadTgaHeader(path, &w, &h) == 0 || !fits()) return nullptr;
    pixels = static_cast<std::uint16_t*>(Plat_Alloc(static_cast<std::size_t>(w) * h * 2));
    if (pixels != nullptr && Img_LoadTga(path, pixels, 0, 0) == nullptr) {
      Plat_Free(pixels);
      pixels = nullptr;
    }
  }
  if (pixels == nullptr) return nullptr;
  *width = w;
  *height = h;
  return pixels;
}

namespace {
constexpr std::int32_t kPreviewTemplate = 102;
std::vector<std::uint8_t> g_picked;  // the last picked picture, valid until the next pick
char g_pickDir[kPlatMaxPath] = {};
char g_pickName[kPlatMaxPath + 1] = {};
}  // namespace

const void* Win_Face_PickImageFile() {
  static const std::string title = os::Big5("讀取角色頭像圖檔");
  const char* chosen = Plat_BrowseFolder(title.c_str(), "Image files (*.TGA;*.BMP;*.JPG)", g_pickDir, g_pickName, 0,
                                         kPreviewTemplate, nullptr);
  if (chosen == nullptr) return nullptr;
  std::int32_t w = 0, h = 0;
  std::uint16_t* pixels = Win_Face_LoadImageFile(chosen, &w, &h);
  if (pixels == nullptr) return nullptr;
  void* resized = nullptr;
  // A picture of the right size needs no scaling: its buffer passes to `resized`, and the null
  // left in `pixels` keeps the first Plat_Free below from taking it.
  if (w == kPortraitWidth && h == kPortraitHeight) {
    resized = pixels;
    pixels = nullptr;
  } else {
    Img_ResizePixels(w, h, pixels, kPortraitWidth, kPortraitHeight, &resized, kResize565);
  }
  Plat_Free(pixels);
  if (resized == nullptr) return nullptr;
  const auto* bytes = static_cast<const std::uint8_t*>(resized);
  // Copied so the returned pointer outlives the freed buffer; a later successful pick overwrites
  // it.
  g_picked.assign(bytes, bytes + kPortraitBytes);
  Plat_Free(resized);
  return g_picked.data();
}
