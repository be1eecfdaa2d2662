/*
 * Keeps the client's settings in one process-wide record and moves them, along with save-file
 * data, to and from disk as tagged, packed chunks. Cfg_LoadSettings fills the record from defaults
 * or the file and hands the values to the sound, font, view and window code; Cfg_SaveSettings
 * collects them back from those owners. Save files share one current handle and one error flag:
 * Cfg_BeginSaveFile opens, the write functions add to it, Cfg_CommitSaveFile ends it. Files
 * written this way grow under a ".new" name and replace the old file once every step has
 * succeeded.
 */
#include "client/shell/saved_settings.h"

#include <cstring>
#include <string>
#include <vector>

#include "client/shell/main_window.h"
#include "client/world/played_music.h"
#include "client/world/world_rules.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/packed_block.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"

// Owners of some saved values are built separately; each is used when it is linked in, and
// otherwise the value simply lives in the record here.
#define CFG_WEAK __attribute__((weak))
// When the owner is not linked in, the address of such a function is null, so each call has to be
// guarded by a test of the address, as in SetDefaults. An unguarded call would jump to null.
CFG_WEAK std::int32_t Text_GetFontVariant(std::int32_t sizeClass);
CFG_WEAK void Text_SetFontVariant(std::int32_t sizeClass, std::int32_t variant);
CFG_WEAK std::int32_t Win_View_GetZoom();
CFG_WEAK void Win_View_SetZoom(std::int32_t step);
CFG_WEAK std::int32_t World_GetSelectedCharSlot();

namespace {

// `live` has the layout of the settings file, but some of its fields are just the loaded value:
// the last server, the option bits, the account and the announcements have working copies in the
// other members, and those copies are what Cfg_SaveSettings writes.
struct CfgState {
  SavedSettings live{};
  SavedClientState client{};
  std::int32_t lastServer = -1;
  std::uint32_t optionBits = 7;
  std::int32_t weaponHit = 1;  // the weapon-hit effect level; no field of the file holds it
  // Sticky: Fail sets it and later successes leave it set. It goes back to 0 through
  // Cfg_ClearChunkError, Cfg_BeginSaveFile or the test reset, while WriteWholeFile sets it aside
  // for the length of one file.
  std::int32_t chunkError = 0;
  // The file the chunk functions use when they are given kPlatInvalidHandle. Whether it is being
  // written or read shows in savePath.
  PlatHandle saveFile = kPlatInvalidHandle;
  std::string savePath;        // final name of the save file being written ("" when reading)
  // -1 means no limit; 0 means the next write of one byte or more fails.
  std::int64_t writeBudget = -1;  // test support: bytes that may still be written
  bool loaded = false;
};

void ResetLive(CfgState& s);

// The second static runs ResetLive exactly once, on the first call. ResetLive therefore works on
// the reference it is given and must not call this function, which would re-enter the
// initialisation of `ready`.
CfgState& SavedSettingsS() {
  static CfgState s;
  static const bool ready = (ResetLive(s), true);
  (void)ready;
  return s;
}

void Fail() { SavedSettingsS().chunkError = 1; }

// Lets callers pass kPlatInvalidHandle to mean the current save file. The result is still invalid
// when no save file is open, so callers have to check it.
PlatHandle FileOrCurrent(PlatHandle file) {
  return file == kPlatInvalidHandle ? SavedSettingsS().saveFile : file;
}

// Every write of this module goes through here, so a test can cut the writes off after any
// byte.
bool Put(PlatHandle file, const void* data, std::uint32_t n) {
  std::int64_t& budget = SavedSettingsS().writeBudget;
  std::uint32_t k = n;
  // With a budget of 6, a first write of 4 bytes passes and leaves 2; a second write of 4 puts 2
  // bytes in the file and answers false. The file then ends in the middle of a value, as after a
  // real interruption.
  if (budget >= 0 && budget < n) k = static_cast<std::uint32_t>(budget);
  if (k && Plat_WriteFile(file, data, k) != static_cast<std::int32_t>(k)) return false;
  if (budget >= 0) budget -= k;
  return k == n;
}

// Writes the low byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
// Get32 reads it back the same way.
bool Put32(PlatHandle file, std::uint32_t v) {
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  return Put(file, b, 4);
}

std::string NewName(const std::string& path) { return path + ".new"; }

// Ends a file written beside `path`: flushed, closed and renamed over the old file when
// everything written so far succeeded; otherwise removed, and the old file stays.
bool PutInPlace(PlatHandle f, const std::string& path, bool ok) {
  // The flush comes before the rename, so the new name is not given to a file whose data could not
  // be written out.
  ok = ok && Plat_FlushFile(f) == 0;
  // The close stands first in the condition so that it runs even when `ok` is already false;
  // otherwise a failed write would leak the handle. The caller must not use `f` after this.
  ok = Plat_CloseFile(f) == 0 && ok;
  std::string fresh = NewName(path);
  ok = ok && Plat_ReplaceFile(fresh.c_str(), path.c_str()) == 0;
  if (!ok) {
    Plat_DeleteFile(fresh.c_str());
    Fail();
  }
  return ok;
}

// Writes one whole file beside `path` with `body` (which answers whether all went well) and
// puts it in place.
template <typename Body>
bool WriteWholeFile(const std::string& path, Body body) {
  std::string fresh = NewName(path);
  PlatHandle f = Plat_CreateFileAlways(fresh.c_str(), 0);
  if (f == kPlatInvalidHandle) {
    Fail();
    return false;
  }
  // An error left from earlier work must not condemn this file, so the flag is cleared for the
  // body and set again afterwards. A failure of this file also leaves it set, so the flag ends as
  // "old or new error".
  std::int32_t before = SavedSettingsS().chunkError;
  SavedSettingsS().chunkError = 0;
  bool ok = body(f);
  ok = ok && SavedSettingsS().chunkError == 0;
  ok = PutInPlace(f, path, ok);
  if (before) SavedSettingsS().chunkError = 1;
  return ok;
}

// A short read answers false and leaves `v` as it was. The last byte is widened to unsigned first
// because shifting a value of 128 or more by 24 would run into the sign bit of int.
bool Get32(PlatHandle file, std::uint32_t& v) {
  unsigned char b[4];
  if (Plat_ReadFile(file, b, 4) != 4) return false;
  v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return true;
}

// Copies a text into a fixed field, cut so the terminator always fits; the rest is zero.
void CopyText(char* field, std::size_t size, const char* text, std::size_t maxChars) {
  std::memset(field, 0, size);
  if (!text) return;
  std::size_t n = ::strnlen(text, maxChars);
  if (n > size - 1) n = size - 1;
  std::memcpy(field, text, n);
}

std::string SavesDir() { return std::string(Plat_GetStartDir()) + "SAVES"; }

// Reads the chunk header and body; `into` gets the unpacked bytes (exactly the stored length).
bool ReadChunkBody(PlatHandle file, std::uint32_t tag, void* work, std::uint32_t workSize,
                   std::uint32_t capacity, std::vector<unsigned char>* own, void* buffer,
                   std::uint32_t* lengthOut, bool* tagMismatch) {
  *tagMismatch = false;
  std::uint32_t t = 0;
  if (!Get32(file, t)) {
    Fail();
    return false;
  }
  if (t != tag) {
    // Steps back over the four tag bytes from the current position, so the caller can try the same
    // place again with another tag.
    Plat_SeekFile(file, -4, 1);
    *tagMismatch = true;
    return false;
  }
  std::uint32_t unpacked = 0, packed = 0;
  if (!Get32(file, unpacked) || !Get32(file, packed)) {
    Fail();
    return false;
  }
  // The lengths come from the file: bound them before anything is allocated or read.
  if (unpacked == 0 || unpacked > kCfgMaxChunk || packed == 0 || packed > kCfgMaxChunk) {
    Fail();
    return false;
  }
  if (buffer) {
    // Capacity 0 takes the stored length as the size of the buffer, so a caller passing 0 must
    // have room for up to kCfgMaxChunk bytes.
    if (capacity == 0) capacity = unpacked;
    if (capacity < unpacked) {
      Fail();
      return false;
    }
  } else {
    // Four zero bytes follow the data, so a text chunk ends in a terminator. They are left out of
    // both the capacity and the reported length.
    own->assign(static_cast<std::size_t>(unpacked) + 4, 0);
    buffer = own->data();
    capacity = unpacked;
  }
  std::vector<unsigned char> ownWork;
  unsigned char* w = static_cast<unsigned char*>(work);
  // The caller's work buffer is a saving, not a requirement: when it is missing or smaller than
  // the packed data, a temporary one takes its place.
  if (!w || workSize < packed) {
    ownWork.resize(packed);
    w = ownWork.data();
  }
  if (Plat_ReadFile(file, w, packed) != static_cast<std::int32_t>(packed)) {
    Fail();
    return false;
  }
  // A chunk whose data does not unpack to the length it claims is damaged.
  if (Data_Unpack(buffer, w, packed, capacity) != unpacked) {
    Fail();
    return false;
  }
  if (lengthOut) *lengthOut = unpacked;
  return true;
}

// Some fields keep the value of the running session instead of a fixed one, and those are read
// from the live record. `r` must therefore be a separate record: passing the live one would clear
// it in the memset before its values are read.
void SetDefaults(SavedSettings& r) {
  std::memset(&r, 0, sizeof r);
  r.version = kCfgVersion;
  r.effectVolume = 250;
  r.musicVolume = 250;
  r.masterVolume = 130;
  r.viewZoom = &Win_View_GetZoom != nullptr ? Win_View_GetZoom() : SavedSettingsS().live.viewZoom;
  r.optionWordA = SavedSettingsS().live.optionWordA;
  r.optionWordB = SavedSettingsS().live.optionWordB;
  r.optionBitsC = SavedSettingsS().optionBits;
  r.keyOption = 0;
  r.fontVariant0 = 1;
  r.fontVariant1 = 1;
  r.lastServer = -1;
  r.quickToggle = SavedSettingsS().live.quickToggle;
  r.displayOption = SavedSettingsS().live.displayOption;
  r.resolutionIndex = 0;
  r.windowMode = 0;
  r.mapZoom = 1.0f;
  r.noticeMode = 0;
}

// The starting state of the process, which differs from SetDefaults: volumes are 0 here, and the
// two option words and the option bits get fixed values that SetDefaults later carries over.
void ResetLive(CfgState& s) {
  std::memset(&s.live, 0, sizeof s.live);
  s.live.version = kCfgVersion;
  s.live.optionWordA = 1;
  s.live.optionWordB = 1;
  s.live.fontVariant0 = 1;
  s.live.fontVariant1 = 1;
  s.live.lastServer = -1;
  s.live.mapZoom = 1.0f;
  s.optionBits = 7;
  s.lastServer = -1;
  s.weaponHit = 1;
}

}  // namespace

// --- chunks ------------------------------------------------------------------------------

std::int32_t Cfg_WriteChunk(PlatHandle file, void* work, std::uint32_t workSize,
                            const void* data, std::uint32_t length, std::uint32_t tag) {
  file = FileOrCurrent(file);
  if (file == kPlatInvalidHandle || (!data && length) || length > kCfgMaxChunk) {
    Fail();
    return 0;
  }
  // Room for data that grows when packed: 1000 bytes get 1000 + 500 + 64 = 1564. A work buffer
  // passed with size 0 is taken to be this large.
  if (workSize == 0) workSize = length + length / 2 + 64;
  std::vector<unsigned char> own;
  if (!work) {
    own.resize(workSize);
    work = own.data();
  }
  if (!Put32(file, tag) || !Put32(file, length)) {
    Fail();
    return 0;
  }
  std::uint32_t packed = Data_Pack(work, data, length, workSize);
  if (packed == 0) {
    Fail();
    return 0;
  }
  if (!Put32(file, packed) || !Put(file, work, packed)) {
    Fail();
    return 0;
  }
  return 1;
}

// Answers 0 both for a failure and for a chunk with another tag. Cfg_GetChunkError tells them
// apart if it was clear before: a different tag leaves it clear and the file position at that tag.
std::int32_t Cfg_ReadChunk(PlatHandle file, void* buffer, std::uint32_t bufferSize, void* work,
                           std::uint32_t workSize, std::uint32_t tag) {
  file = FileOrCurrent(file);
  if (file == kPlatInvalidHandle || !buffer) {
    Fail();
    return 0;
  }
  bool mismatch = false;
  return ReadChunkBody(file, tag, work, workSize, bufferSize, nullptr, buffer, nullptr, &mismatch)
             ? 1
             : 0;
}

// The block returned comes from Plat_Alloc and belongs to the caller. It is four zero bytes longer
// than the *length reported, and *length is untouched when the answer is null.
void* Cfg_ReadChunkAlloc(PlatHandle file, void* work, std::uint32_t workSize, std::uint32_t tag,
                         std::uint32_t* length) {
  file = FileOrCurrent(file);
  if (file == kPlatInvalidHandle) {
    Fail();
    return nullptr;
  }
  std::vector<unsigned char> own;
  bool mismatch = false;
  std::uint32_t n = 0;
  if (!ReadChunkBody(file, tag, work, workSize, 0, &own, nullptr, &n, &mismatch)) return nullptr;
  void* out = Plat_Alloc(own.size());
  if (!out) {
    Fail();
    return nullptr;
  }
  std::memcpy(out, own.data(), own.size());
  if (length) *length = n;
  return out;
}

std::int32_t Cfg_GetChunkError() { return SavedSettingsS().chunkError; }
void Cfg_ClearChunkError() { SavedSettingsS().chunkError = 0; }
void Cfg_SetSaveFile(PlatHandle file) { SavedSettingsS().saveFile = file; }
PlatHandle Cfg_GetSaveFile() { return SavedSettingsS().saveFile; }

// --- settings ----------------------------------------------------------------------------

void Cfg_InitClientState() { std::memset(&SavedSettingsS().client, 0, sizeof SavedSettingsS().client); }

// The order matters: the client state and the record chunk are cleared first, then the defaults go
// in, then the file may replace them, and last the values are handed to their owners. The owners
// are thus set even when there is no file.
void Cfg_LoadSettings() {
  CfgState& s = SavedSettingsS();
  Cfg_InitClientState();
  Win_Util_ResetRecordChunk();

  SavedSettings defaults;
  SetDefaults(defaults);
  s.live = defaults;

  // A missing, short or mismatched file keeps the defaults.
  bool read = false;
  std::string path = SavesDir() + "\\QRVO.CFG";
  PlatHandle f = Plat_CreateFile(path.c_str(), 0);
  if (f != kPlatInvalidHandle) {
    std::uint32_t version = 0;
    // The version stands twice, as a plain word before the chunk and inside the record. Both must
    // match, and the live record is replaced only after the second check, so a half-read file
    // changes nothing.
    if (Get32(f, version) && version == kCfgVersion) {
      SavedSettings chunk;
      std::memset(&chunk, 0, sizeof chunk);
      if (Cfg_ReadChunk(f, &chunk, sizeof chunk, nullptr, 0, kCfgTagSettings) &&
          chunk.version == kCfgVersion) {
        s.live = chunk;
        read = true;
      }
    }
    Plat_CloseFile(f);
  }

  SavedSettings& r = s.live;
  Snd_SetEffectVolume(r.effectVolume);
  Snd_SetMusicVolume(r.musicVolume);
  Snd_SetMasterVolume(r.masterVolume);
  if (&Text_SetFontVariant != nullptr) {
    Text_SetFontVariant(0, r.fontVariant0);
    Text_SetFontVariant(1, r.fontVariant1);
  }
  s.optionBits = r.optionBitsC;
  if (&Win_View_SetZoom != nullptr) Win_View_SetZoom(r.viewZoom);
  // The numbers come from the file, so those out of range fall back to 0 before other code sees
  // them: a window mode of 15 stays, 16 becomes 0.
  if (r.quickToggle > 1) r.quickToggle = 0;
  if (r.displayOption > 1) r.displayOption = 0;
  if (r.resolutionIndex > 15) r.resolutionIndex = 0;
  if (r.windowMode > 15) r.windowMode = 0;
  App_SetSavedResolutionIndex(r.resolutionIndex);
  App_SetSavedWindowMode(r.windowMode);
  if (!read) std::memset(r.chat, 0, sizeof r.chat);
  // The stored field may fill all its bytes without a terminator, so a terminated copy is made
  // before it is treated as a text. The announcements get the same treatment below.
  char account[sizeof r.lastAccount];
  std::memcpy(account, r.lastAccount, sizeof account);
  account[sizeof account - 1] = 0;
  Cfg_SetLastAccount(account);
  Cfg_SetLastServer(r.lastServer);
  std::memcpy(s.client.announcements, r.announcements, sizeof s.client.announcements);
  for (SavedAnnouncement& a : s.client.announcements) a.text[sizeof a.text - 1] = 0;
  Hud_SetNoticeMode(r.noticeMode);

  f = Plat_CreateFile((SavesDir() + "\\QRVOREC.CFG").c_str(), 0);
  if (f != kPlatInvalidHandle) {
    Win_Util_ReadRecordChunk(f);
    Plat_CloseFile(f);
  }
  s.loaded = true;
  Plat_SetFrameRate(60);
}

// Builds a fresh record instead of writing the live one, because many current values sit with
// their owners. A field added to SavedSettings has to be copied here as well, or it is saved as
// zero. The two files are written independently: a failure of one shows in the error flag and does
// not stop the other.
void Cfg_SaveSettings() {
  CfgState& s = SavedSettingsS();
  std::string dir = SavesDir();
  Plat_CreateDirectory(dir.c_str());

  SavedSettings r;
  // Also clears any padding and the unused ends of texts, so no leftover stack bytes reach the
  // file.
  std::memset(&r, 0, sizeof r);
  r.version = kCfgVersion;
  r.effectVolume = Snd_GetEffectVolume();
  r.musicVolume = Snd_GetMusicVolume();
  r.masterVolume = Snd_GetMasterVolume();
  r.viewZoom = &Win_View_GetZoom != nullptr ? Win_View_GetZoom() : s.live.viewZoom;
  r.optionWordA = s.live.optionWordA;
  r.optionWordB = s.live.optionWordB;
  r.optionBitsC = App_GetOptionBits();
  r.keyOption = s.live.keyOption;
  r.fontVariant0 = &Text_GetFontVariant != nullptr ? Text_GetFontVariant(0) : s.live.fontVariant0;
  r.fontVariant1 = &Text_GetFontVariant != nullptr ? Text_GetFontVariant(1) : s.live.fontVariant1;
  r.lastServer = Cfg_GetLastServer();
  CopyText(r.lastAccount, sizeof r.lastAccount, Cfg_GetLastAccount(), 20);
  std::memcpy(r.chat, s.live.chat, sizeof r.chat);
  for (int i = 0; i < 3; ++i) {
    const SavedAnnouncement& a = s.client.announcements[i];
    CopyText(r.announcements[i].text, sizeof a.text, a.text, sizeof a.text - 1);
    r.announcements[i].value = a.value;
    r.announcements[i].value2 = a.value2;
  }
  r.quickToggle = static_cast<std::uint8_t>(App_GetQuickToggle());
  r.displayOption = s.live.displayOption;
  r.resolutionIndex = static_cast<std::uint8_t>(Cfg_GetResolutionIndex());
  r.windowMode = static_cast<std::uint8_t>(Cfg_GetWindowMode());
  r.mapZoom = Cfg_GetMapZoom();
  r.noticeMode = static_cast<std::int8_t>(Hud_GetNoticeMode());
  r.magicEffectDisplay = s.live.magicEffectDisplay;
  r.characterDrawing = s.live.characterDrawing;
  r.overheadBars = s.live.overheadBars;
  r.damageNumbers = s.live.damageNumbers;
  WriteWholeFile(dir + "\\QRVO.CFG", [&](PlatHandle f) {
    return Put32(f, kCfgVersion) &&
           Cfg_WriteChunk(f, nullptr, 0, &r, sizeof r, kCfgTagSettings) != 0;
  });

  WriteWholeFile(dir + "\\QRVOREC.CFG", [](PlatHandle f) { return Win_Util_WriteRecordChunk(f) != 0; });
  Plat_SetFrameRate(60);
}

const char* Cfg_GetLastAccount() { return SavedSettingsS().client.lastAccount; }

void Cfg_SetLastAccount(const char* text) {
  char* own = SavedSettingsS().client.lastAccount;
  // CopyText clears the field before reading, so setting the account from Cfg_GetLastAccount's own
  // pointer would otherwise erase it.
  if (text == own) return;
  CopyText(own, sizeof SavedSettingsS().client.lastAccount, text, 20);
}

std::int32_t Cfg_GetLastServer() { return SavedSettingsS().lastServer; }
void Cfg_SetLastServer(std::int32_t index) { SavedSettingsS().lastServer = index; }
std::int32_t App_GetQuickToggle() { return SavedSettingsS().live.quickToggle & 1; }
void App_SetQuickToggle(std::int32_t value) {
  SavedSettingsS().live.quickToggle = static_cast<std::uint8_t>(value & 1);
}
std::int32_t Cfg_GetResolutionIndex() { return App_GetSavedResolutionIndex() & 0xFF; }
// Writes both the record and the window code's copy, since the getter and Cfg_SaveSettings ask the
// window code. An index is cut to its low byte: 256 becomes 0. Cfg_SetWindowMode works the same
// way.
void Cfg_SetResolutionIndex(std::int32_t index) {
  SavedSettingsS().live.resolutionIndex = static_cast<std::uint8_t>(index);
  App_SetSavedResolutionIndex(index & 0xFF);
}
std::int32_t Cfg_GetWindowMode() { return App_GetSavedWindowMode() & 0xFF; }
void Cfg_SetWindowMode(std::int32_t mode) {
  SavedSettingsS().live.windowMode = static_cast<std::uint8_t>(mode);
  App_SetSavedWindowMode(mode & 0xFF);
}

// Each of three character slots has its own announcement; a slot outside 0..2, or no selection
// function linked in, gives the first. The pointer leads into the shared client state, so writing
// through it changes what is saved next, and it may mean another character once the selection
// changes.
SavedAnnouncement* Cfg_GetAnnouncementSlot() {
  std::int32_t slot = &World_GetSelectedCharSlot != nullptr ? World_GetSelectedCharSlot() : 0;
  if (slot < 0 || slot > 2) slot = 0;
  return &SavedSettingsS().client.announcements[slot];
}

void Cfg_SetAnnouncementSlot(const char* text) {
  SavedAnnouncement* a = Cfg_GetAnnouncementSlot();
  if (text == a->text) return;
  CopyText(a->text, sizeof a->text, text, sizeof a->text - 1);
}

float Cfg_GetMapZoom() { return SavedSettingsS().live.mapZoom; }
void Cfg_SetMapZoom(float zoom) { SavedSettingsS().live.mapZoom = zoom; }
std::int32_t Cfg_GetWeaponHitOption() { return SavedSettingsS().weaponHit; }
void Cfg_SetWeaponHitOption(std::int32_t level) { SavedSettingsS().weaponHit = level; }
std::uint32_t App_GetOptionBits() { return SavedSettingsS().optionBits; }
std::uint32_t App_GetLightOption() { return SavedSettingsS().optionBits; }
void App_SetLightOption(std::uint32_t value) { SavedSettingsS().optionBits = value; }
// Changes the record alone. App_GetOptionBits, which Cfg_SaveSettings asks, reads the separate
// working copy set by App_SetLightOption.
void Cfg_SetSavedOptionBits(std::uint32_t value) { SavedSettingsS().live.optionBitsC = value; }
SavedClientState* Cfg_GetClientState() { return &SavedSettingsS().client; }
SavedSettings* Cfg_GetLiveSettings() { return &SavedSettingsS().live; }

std::int32_t Cfg_GetDamageNumberOption() { return SavedSettingsS().live.damageNumbers; }
void Cfg_SetDamageNumberOption(std::int32_t option) {
  SavedSettingsS().live.damageNumbers = static_cast<std::uint8_t>(option);
}

// --- save files and file helpers ---------------------------------------------------------

std::int32_t Cfg_WriteScriptChunk(const void* data, std::uint32_t length) {
  if (!Cfg_WriteChunk(kPlatInvalidHandle, nullptr, 0, data, length, kCfgTagScript)) {
    Fail();
    return 0;
  }
  return 1;
}

// Starts a save beside the old file, which stays untouched until the commit. A save still open is
// closed and, if unfinished, dropped. Clearing the error flag makes the commit judge this file
// alone. Answers 0 without setting the flag for a null or empty path.
std::int32_t Cfg_BeginSaveFile(const char* path) {
  CfgState& s = SavedSettingsS();
  if (!path || !*path) return 0;
  Cfg_CloseSaveFile();
  PlatHandle f = Plat_CreateFileAlways(NewName(path).c_str(), 0);
  if (f == kPlatInvalidHandle) {
    Fail();
    return 0;
  }
  s.saveFile = f;
  s.savePath = path;
  s.chunkError = 0;
  return 1;
}

// Needs a file started by Cfg_BeginSaveFile; one opened for reading has no savePath and answers 0.
// One failed chunk since the start is enough to drop the new file.
std::int32_t Cfg_CommitSaveFile() {
  CfgState& s = SavedSettingsS();
  if (s.saveFile == kPlatInvalidHandle || s.savePath.empty()) return 0;
  // The end tag goes last and marks a complete file; Cfg_ReadObjectChunk answers -1 on meeting it.
  bool ok = s.chunkError == 0 && Put32(s.saveFile, kCfgTagEnd);
  ok = PutInPlace(s.saveFile, s.savePath, ok);
  // PutInPlace has already closed the handle on either outcome, so it must be forgotten here or a
  // later Cfg_CloseSaveFile would close it twice.
  s.saveFile = kPlatInvalidHandle;
  s.savePath.clear();
  return ok ? 1 : 0;
}

// Opens a save for reading. savePath stays empty, which keeps Cfg_CloseSaveFile from deleting
// anything and Cfg_CommitSaveFile from acting. The error flag is not cleared, so a caller that
// relies on it clears it first.
std::int32_t Cfg_OpenSaveFile(const char* path) {
  Cfg_CloseSaveFile();
  PlatHandle f = path ? Plat_CreateFile(path, 0) : kPlatInvalidHandle;
  if (f == kPlatInvalidHandle) return 0;
  SavedSettingsS().saveFile = f;
  return 1;
}

void Cfg_CloseSaveFile() {
  CfgState& s = SavedSettingsS();
  if (s.saveFile == kPlatInvalidHandle) return;
  Plat_CloseFile(s.saveFile);
  // A save file left unfinished is dropped; the old one stays.
  if (!s.savePath.empty()) Plat_DeleteFile(NewName(s.savePath).c_str());
  s.saveFile = kPlatInvalidHandle;
  s.savePath.clear();
}

namespace {

// Turns a link into slot number plus one, so that 0 can mean no link: slot 0 is stored as 1, slot
// 7 as 8. An object for which Obj_GetSlotIndex gives a negative slot also becomes 0.
std::uint32_t SlotWord(const SceneObject* o) {
  std::int32_t slot = o ? Obj_GetSlotIndex(o) : -1;
  return slot < 0 ? 0 : static_cast<std::uint32_t>(slot) + 1;
}

// Stores the shape's name beside its number, so that reading can look the shape up again by name.
// A negative number or a shape without a name leaves the field empty.
void CopyName(char* field, std::size_t size, std::int32_t shape) {
  std::memset(field, 0, size);
  const char* n = shape >= 0 ? Shape_GetName(shape) : nullptr;
  if (n) CopyText(field, size, n, size - 1);
}

// The fields the in-memory object and its saved image share, copied by name in either
// direction; the links between objects are not among them.
template <typename To, typename From>
void CopySharedFields(To& t, const From& f) {
  t.flags = f.flags; t.x = f.x; t.y = f.y; t.plane = f.plane;
  t.clipX1 = f.clipX1; t.clipY1 = f.clipY1; t.clipX2 = f.clipX2; t.clipY2 = f.clipY2;
  t.zoomX = f.zoomX; t.zoomY = f.zoomY; t.colour = f.colour; t.aux = f.aux;
  std::memcpy(t.effect, f.effect, sizeof t.effect);
  t.shape2Id = f.shape2Id; t.shapeId = f.shapeId; t.firstShapeId = f.firstShapeId;
  std::memcpy(t.name, f.name, sizeof t.name);
  t.name[sizeof t.name - 1] = 0;
  t.definition = f.definition; t.listPlane = f.listPlane;
  t.processCode = f.processCode;
  t.collideX1 = f.collideX1; t.collideY1 = f.collideY1;
  t.collideX2 = f.collideX2; t.collideY2 = f.collideY2;
  t.framesLeft = f.framesLeft; t.frameCount = f.frameCount;
  t.delayCounter = f.delayCounter; t.delayReload = f.delayReload;
  t.stateFlags = f.stateFlags; t.score = f.score; t.hitPoints = f.hitPoints;
  std::memcpy(t.data, f.data, sizeof t.data);
  t.serial = f.serial; t.spare238 = f.spare238;
  t.homingTarget = f.homingTarget; t.motionFlags = f.motionFlags;
  t.vx = f.vx; t.xFraction = f.xFraction; t.vy = f.vy; t.yFraction = f.yFraction;
  t.vz = f.vz; t.zFraction = f.zFraction;
  t.speed = f.speed; t.step = f.step; t.limit = f.limit;
  t.glideX = f.glideX; t.glideY = f.glideY; t.baseX = f.baseX; t.baseY = f.baseY;
  t.direction = f.direction; t.turnLimit = f.turnLimit;
  t.orbitRadius = f.orbitRadius; t.spare308 = f.spare308;
  t.orbitAngle = f.orbitAngle; t.orbitStep = f.orbitStep;
  t.orbitShiftX = f.orbitShiftX; t.orbitShiftY = f.orbitShiftY;
  t.spare320 = f.spare320; t.zoomStep = f.zoomStep; t.zoomTarget = f.zoomTarget;
  t.currentZoomX = f.currentZoomX; t.currentZoomY = f.currentZoomY;
  t.baseHeight = f.baseHeight; t.glideHeight = f.glideHeight;
  t.elevation = f.elevation; t.homingCountdown = f.homingCountdown;
  t.homingPeriod = f.homingPeriod;
  std::memcpy(t.spare352, f.spare352, sizeof t.spare352);
  t.spare368 = f.spare368; t.orbitOffsetX = f.orbitOffsetX; t.orbitOffsetY = f.orbitOffsetY;
  std::memcpy(t.spare380, f.spare380, sizeof t.spare380);
}

// The 32-bit record's words in the order of the in-memory record; pointers become links by
// slot (or zero).
void ToImage(const SceneObject& o, SavedObjectImage& m) {
  std::memset(&m, 0, sizeof m);
  CopySharedFields(m, o);
  m.prevSlot = SlotWord(o.prev);
  m.nextSlot = SlotWord(o.next);
}

// The links stay at their initial values here; Cfg_ReadObjectChunk sets them after the object has
// been put in its slot.
void FromImage(const SavedObjectImage& m, SceneObject& o) {
  o = SceneObject{};
  CopySharedFields(o, m);
}

// A link read back: the object in that slot, or none for 0 or a slot outside the pool.
SceneObject* SlotObject(std::uint32_t word) {
  if (word == 0 || word > static_cast<std::uint32_t>(Obj_GetMaximum())) return nullptr;
  return Obj_GetSlot(static_cast<std::int32_t>(word - 1));
}

// Puts a terminator in the last byte first, since the name was read from a file and may fill the
// whole field.
std::int32_t ShapeOf(char* name, std::size_t size) {
  name[size - 1] = 0;
  return name[0] ? Shape_FindByName(name) : -1;
}

}  // namespace

std::int32_t Cfg_WriteObjectChunk(const SceneObject* object) {
  if (!object) {
    Fail();
    return 0;
  }
  SavedObjectChunk c;
  std::memset(&c, 0, sizeof c);
  ToImage(*object, c.object);
  c.slot = Obj_GetSlotIndex(object);
  CopyName(c.shapeName, sizeof c.shapeName, object->shapeId);
  CopyName(c.shape2Name, sizeof c.shape2Name, object->shape2Id);
  unsigned char work[1072];
  return Cfg_WriteChunk(kPlatInvalidHandle, work, sizeof work, &c, sizeof c, kCfgTagObject);
}

// Answers 1 for a restored object, -1 at the end tag and 0 otherwise, so a caller can loop while
// the answer is 1. A chunk of another kind gives 0 without setting the error flag.
std::int32_t Cfg_ReadObjectChunk() {
  PlatHandle f = SavedSettingsS().saveFile;
  if (f == kPlatInvalidHandle) {
    Fail();
    return 0;
  }
  SavedObjectChunk c;
  std::memset(&c, 0, sizeof c);
  unsigned char work[1072];
  bool mismatch = false;
  std::uint32_t n = 0;
  if (!ReadChunkBody(f, kCfgTagObject, work, sizeof work, sizeof c, nullptr, &c, &n,
                     &mismatch)) {
    if (!mismatch) return 0;
    // ReadChunkBody stepped back to the tag, so it is read again here to see whether it is the end
    // mark. This time the file stays behind the tag.
    std::uint32_t t = 0;
    return Get32(f, t) && t == kCfgTagEnd ? -1 : 0;
  }
  // A chunk longer than the record was already refused by the capacity; this refuses a shorter
  // one, which would leave the last fields zero.
  if (n != sizeof c) {
    Fail();
    return 0;
  }
  SceneObject image;
  FromImage(c.object, image);
  SceneObject* o = Obj_RestoreObject(&image, c.slot);
  if (!o) {
    Fail();
    return 0;
  }
  o->prev = SlotObject(c.object.prevSlot);
  o->next = SlotObject(c.object.nextSlot);
  // A stored name wins over the stored number, and the number is kept only where no name was
  // saved.
  if (c.shapeName[0]) o->shapeId = ShapeOf(c.shapeName, sizeof c.shapeName);
  if (c.shape2Name[0]) o->shape2Id = ShapeOf(c.shape2Name, sizeof c.shape2Name);
  // Called last so that the process function sees the object with its links and shapes in place.
  // Just the low 16 bits of the code select the function.
  if (ObjectProcessFn fn = Obj_GetProcessFunction(o->processCode & 0xFFFF)) fn(o, -3);
  return 1;
}

// Adds both texts as plain bytes, without terminators or chunk header. A null text is skipped, and
// after a failed first text the second is not tried.
std::int32_t Cfg_AppendText(const char* text, const char* more) {
  PlatHandle f = SavedSettingsS().saveFile;
  bool ok = f != kPlatInvalidHandle;
  for (const char* t : {text, more}) {
    if (ok && t) ok = Put(f, t, static_cast<std::uint32_t>(std::strlen(t)));
  }
  if (!ok) Fail();
  return ok ? 1 : 0;
}

namespace {

// A save name is one file name inside SAVES: no folder separator, no drive. A "\" that is the
// trail byte of a Big5 character belongs to its character; "/" and ":" never are trail bytes.
bool IsPlainFileName(const std::string& n) {
  for (std::size_t i = 0; i < n.size(); ++i) {
    const auto c = static_cast<unsigned char>(n[i]);
    // Takes lead and trail byte as one character. In the bytes A5 5C the 5C is the second half of
    // a character, not a separator, and is stepped over; a lone 5C is refused below. A lead byte
    // at the very end has no trail and passes.
    if (c >= 0x81 && c <= 0xFE && i + 1 < n.size()) {
      const auto trail = static_cast<unsigned char>(n[i + 1]);
      if (trail == '/' || trail == ':') return false;
      ++i;
      continue;
    }
    if (c == '\\' || c == '/' || c == ':') return false;
  }
  return true;
}

}  // namespace

// Trims the name, adds ".SAV" if needed and puts the full path in `out`: " game1 " becomes
// game1.SAV in SAVES, while "old.sav" keeps its own ending. Without `remove` it answers whether
// the file exists; with it, 1 once the deletion was tried, whether or not a file was there.
std::int32_t Cfg_SaveFileName(const char* name, std::int32_t remove, char* out,
                              std::size_t outSize) {
  std::string n = name ? std::string(name, ::strnlen(name, kPlatMaxPath)) : std::string();
  std::size_t b = n.find_first_not_of(" \t\r\n");
  std::size_t e = n.find_last_not_of(" \t\r\n");
  n = b == std::string::npos ? std::string() : n.substr(b, e - b + 1);
  bool hasExt = n.size() >= 4;
  if (hasExt) {
    const char* x = n.c_str() + n.size() - 4;
    const char* sav = ".SAV";
    for (int i = 0; i < 4 && hasExt; ++i) {
      char c = x[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      hasExt = c == sav[i];
    }
  }
  if (!hasExt) n += ".SAV";
  // A name that would reach outside SAVES names no save file: nothing is looked at or deleted.
  if (!IsPlainFileName(n)) {
    if (out && outSize) out[0] = 0;
    return 0;
  }
  std::string path = SavesDir() + "\\" + n;
  if (out && outSize) {
    // A path too long for `out` is cut there, but the existence check and the deletion below use
    // the full path.
    std::size_t k = path.size() < outSize ? path.size() : outSize - 1;
    std::memcpy(out, path.data(), k);
    out[k] = 0;
  }
  if (remove) {
    Plat_DeleteFile(path.c_str());
    return 1;
  }
  return Plat_FileExists(path.c_str()) ? 1 : 0;
}

PlatHandle Cfg_CreateFile(const char* path) { return Plat_CreateFileAlways(path, 0); }
PlatHandle Cfg_OpenFile(const char* path) { return Plat_CreateFile(path, 0); }
std::int32_t Cfg_DeleteFile(const char* path) { return Plat_DeleteFile(path); }
std::int32_t Cfg_MoveFile(const char* from, const char* to) {
  return Plat_MoveFile(from, to);
}

// Closes a save file still open, which drops an unfinished one, and lifts the write limit, so one
// test's state does not reach the next.
void Cfg_ResetForTests() {
  CfgState& s = SavedSettingsS();
  ResetLive(s);
  std::memset(&s.client, 0, sizeof s.client);
  Win_Util_ResetRecordChunk();
  Hud_SetNoticeMode(0);
  s.chunkError = 0;
  Cfg_CloseSaveFile();
  s.saveFile = kPlatInvalidHandle;
  s.savePath.clear();
  s.writeBudget = -1;
  s.loaded = false;
  App_SetSavedResolutionIndex(0);
  App_SetSavedWindowMode(0);
}

// The count runs over all files written from now on, not per file. A negative number removes the
// limit.
void Cfg_FailWritesAfterForTests(std::int64_t bytes) { SavedSettingsS().writeBudget = bytes; }
