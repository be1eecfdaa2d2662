/*
 * Loads compiled script images through a replaceable set of file callbacks and keeps them in the
 * slots of g_script. Both loaders copy the bytes into a padded buffer and hand over to Prepare,
 * which validates the image before it copies the tables and indexes the function names. The later
 * lookups rely on that check: they test the index but not the offsets behind it. A file enters its
 * slot only after its load has succeeded.
 */
#include "client/script/script_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "client/script/script_internal.h"
#include "engine/platform/os/shared_file.h"

namespace {

// Zero bytes added after the image; imageSize_ leaves them out, so the validation does not count
// them as image data.
constexpr size_t kImagePadding = 16;

// Plain disk files. Names may use "\" as the game data does.
int32_t DiskOpen(const char* name, int32_t mode) {
  if (name == nullptr || *name == '\0') return -1;
  std::string path(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  // Only the low two bits of the mode count: 1 opens for writing, 2 for both, and 0 or 3 for
  // reading. LoadFromFile passes 0.
  int flags = (mode & 3) == 1 ? O_WRONLY : (mode & 3) == 2 ? O_RDWR : O_RDONLY;
  // Regular files only: a FIFO or device under the name would hold the script's frame.
  const int fd = os::OpenRegular(path, flags);
  return fd < 0 ? -1 : fd;
}
int32_t DiskRead(int32_t handle, void* buffer, int32_t count) {
  if (count <= 0) return 0;
  int32_t done = 0;
  // A read may deliver less than was asked for, so the loop goes on until the count is reached or
  // the file ends.
  while (done < count) {
    ssize_t n = ::read(handle, static_cast<uint8_t*>(buffer) + done, static_cast<size_t>(count - done));
    // An error after some bytes have arrived answers those bytes; -1 is left for a read that got
    // nothing. LoadFromFile compares the count with the size, so it refuses both.
    if (n < 0) return done > 0 ? done : -1;
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}
int32_t DiskWrite(int32_t handle, const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  ssize_t n = ::write(handle, buffer, static_cast<size_t>(count));
  return n < 0 ? -1 : static_cast<int32_t>(n);
}
int32_t DiskSeek(int32_t handle, int32_t offset, int32_t origin) {
  int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  off_t r = ::lseek(handle, offset, whence);
  // Positions travel as signed 32-bit numbers, so one past INT32_MAX is answered as a failure and
  // not cut short.
  if (r < 0 || r > INT32_MAX) return -1;
  return static_cast<int32_t>(r);
}
void DiskClose(int32_t handle) {
  if (handle >= 0) ::close(handle);
}

constexpr ScriptFileCallbacks kDiskCallbacks{DiskOpen, DiskRead, DiskWrite, DiskSeek, DiskClose};
// One set shared by the whole program. A file is read through the callbacks in place when it is
// loaded, so they must be set before that.
ScriptFileCallbacks g_callbacks = kDiskCallbacks;

// The terminator must lie inside the image itself. This lets FunctionName and GetText return plain
// C strings that end before the padding. The first test also keeps size - offset from wrapping.
bool TextInside(const uint8_t* image, size_t size, uint32_t offset) {
  if (offset >= size) return false;
  return std::memchr(image + offset, 0, size - offset) != nullptr;
}

}  // namespace

// Null puts back the disk version of this one callback and leaves the others as they are; the four
// setters below work the same way.
void Script_SetFileOpen(ScriptFileOpenFn fn) { g_callbacks.open = fn ? fn : DiskOpen; }
void Script_SetFileRead(ScriptFileReadFn fn) { g_callbacks.read = fn ? fn : DiskRead; }
void Script_SetFileWrite(ScriptFileWriteFn fn) { g_callbacks.write = fn ? fn : DiskWrite; }
void Script_SetFileSeek(ScriptFileSeekFn fn) { g_callbacks.seek = fn ? fn : DiskSeek; }
void Script_SetFileClose(ScriptFileCloseFn fn) { g_callbacks.close = fn ? fn : DiskClose; }
void Script_ResetFileCallbacks() { g_callbacks = kDiskCallbacks; }
const ScriptFileCallbacks& Script_GetFileCallbacks() { return g_callbacks; }

CScriptFile::CScriptFile() = default;

CScriptFile::~CScriptFile() {
  // A text variable's value refers to an entry in g_script.texts, which has to be released with
  // the file. Number variables hold nothing to free.
  for (ScriptValue& v : variables_)
    if (v.kind == kScriptKindText) g_script.texts.Free(v.value);
  index_.Clear();
}

bool CScriptFile::Validate(const uint8_t* image, size_t size, std::string* why) {
  auto fail = [&](const char* what) {
    if (why) *why = what;
    return false;
  };
  if (image == nullptr || size < sizeof(ScriptImageHeader)) return fail("image shorter than its header");
  if (size > kScriptMaxImageBytes) return fail("image too large");
  ScriptImageHeader h;
  // The header and records are copied out because the image is a plain byte buffer and a table
  // offset may have any alignment.
  std::memcpy(&h, image, sizeof h);
  if (h.functionCount < 0 || h.textCount < 0 || h.variableCount < 0) return fail("negative count");
  if (h.variableCount > kScriptMaxVariables) return fail("too many file variables");
  // Worked out in 64 bits: 0x10000000 records of 16 bytes make 0x100000000, which would be 0 in 32
  // bits and pass the test.
  if (static_cast<uint64_t>(h.functionTableOffset) + uint64_t{16} * static_cast<uint64_t>(h.functionCount) > size)
    return fail("function table outside the image");
  if (static_cast<uint64_t>(h.textTableOffset) + uint64_t{4} * static_cast<uint64_t>(h.textCount) > size)
    return fail("text table outside the image");
  for (int32_t i = 0; i < h.functionCount; ++i) {
    ScriptFunctionRecord r;
    std::memcpy(&r, image + h.functionTableOffset + 16u * static_cast<uint32_t>(i), sizeof r);
    // At least one whole code word must follow the entry: in an image of 100 bytes, entry 96
    // passes and 97 is refused.
    if (static_cast<uint64_t>(r.entry) + 4 > size) return fail("function entry outside the image");
    if (r.argCount < 0 || r.argCount > kScriptMaxFunctionArgs) return fail("bad function argument count");
    if (!TextInside(image, size, r.nameOffset)) return fail("function name outside the image");
  }
  for (int32_t i = 0; i < h.textCount; ++i) {
    uint32_t off;
    std::memcpy(&off, image + h.textTableOffset + 4u * static_cast<uint32_t>(i), 4);
    if (!TextInside(image, size, off)) return fail("text outside the image");
  }
  return true;
}

bool CScriptFile::LoadFromFile(const char* name) {
  name_ = name ? name : "";
  const ScriptFileCallbacks& cb = g_callbacks;
  int32_t handle = cb.open(name_.c_str(), 0);
  if (handle == -1) return false;
  // The position is noted, the end position is taken as the size, and the third seek must land on
  // the start again, or the read would begin at the end of the file.
  int32_t start = cb.seek(handle, 0, 1);
  int32_t size = cb.seek(handle, 0, 2);
  if (start < 0 || size <= 0 || static_cast<uint32_t>(size) > kScriptMaxImageBytes ||
      cb.seek(handle, start, 0) != start) {
    cb.close(handle);
    Script_Log("script file %s: cannot size it", name_.c_str());
    return false;
  }
  image_.assign(static_cast<size_t>(size) + kImagePadding, 0);
  int32_t got = cb.read(handle, image_.data(), size);
  cb.close(handle);
  // The buffer was zero-filled, so a short read has to be refused here; Validate would see the
  // missing tail as zero bytes.
  if (got != size) {
    Script_Log("script file %s: short read (%d of %d bytes)", name_.c_str(), got, size);
    return false;
  }
  imageSize_ = static_cast<uint32_t>(size);
  return Prepare();
}

bool CScriptFile::LoadFromMemory(const void* bytes, size_t count) {
  if (bytes == nullptr || count == 0 || count > kScriptMaxImageBytes) return false;
  // The bytes are copied, so the caller may release its own after the call.
  image_.assign(count + kImagePadding, 0);
  std::memcpy(image_.data(), bytes, count);
  imageSize_ = static_cast<uint32_t>(count);
  return Prepare();
}

bool CScriptFile::Prepare() {
  std::string why;
  if (!Validate(image_.data(), imageSize_, &why)) {
    Script_Log("script image %s refused: %s", name_.empty() ? "(memory)" : name_.c_str(), why.c_str());
    return false;
  }
  ScriptImageHeader h;
  std::memcpy(&h, image_.data(), sizeof h);
  functions_.resize(static_cast<size_t>(h.functionCount));
  // The copy takes 16 bytes a record, the same stride that Validate checked. An empty table skips
  // it.
  if (h.functionCount > 0)
    std::memcpy(functions_.data(), image_.data() + h.functionTableOffset, functions_.size() * 16);
  texts_.resize(static_cast<size_t>(h.textCount));
  if (h.textCount > 0) std::memcpy(texts_.data(), image_.data() + h.textTableOffset, texts_.size() * 4);
  // One more value than the header asks for: a count of 3 gives indexes 0 to 3, and VariableCount
  // answers 4. They start as the number 0.
  variables_.assign(static_cast<size_t>(h.variableCount) + 1, ScriptValue{0, kScriptKindNumber});
  IndexFunctions();
  return true;
}

void CScriptFile::IndexFunctions() {
  // Duplicate names are kept; a lookup finds the first one inserted.
  for (size_t i = 0; i < functions_.size(); ++i)
    index_.InsertData(FunctionName(static_cast<int32_t>(i)), static_cast<int32_t>(i));
}

const char* CScriptFile::FunctionName(int32_t index) const {
  if (index < 0 || index >= FunctionCount()) return "";
  return reinterpret_cast<const char*>(image_.data() + functions_[static_cast<size_t>(index)].nameOffset);
}

int32_t CScriptFile::FindFunction(const char* name) {
  int32_t index = -1;
  if (name == nullptr || !index_.Find(name, &index)) return -1;
  return index;
}

int32_t CScriptFile::FindFunctionById(int32_t functionId) const {
  for (size_t i = 0; i < functions_.size(); ++i)
    if (functions_[i].functionId == functionId) return static_cast<int32_t>(i);
  return -1;
}

// Translates on the first call and answers the same array afterwards. `handlers` is used on that
// first call only, so later calls must mean the same table. The size limit is not tested here;
// that is what Translatable is for.
const ScriptCodeWord* CScriptFile::Code(const void* const* handlers) {
  if (code_.empty()) {
    Script_TranslateImage(image_.data(), imageSize_, &code_);
    // The kind and the handler share storage in a union: the kind is read as the index, then
    // overwritten, so this step may run only once for an entry.
    for (ScriptCodeWord& c : code_) c.handler = handlers[c.xop];
  }
  return code_.data();
}

const char* CScriptFile::GetText(int32_t index) const {
  if (index < 0 || index >= TextCount()) return nullptr;
  return reinterpret_cast<const char*>(image_.data() + texts_[static_cast<size_t>(index)]);
}

// ---------------------------------------------------------------------------------------
// Slots

int32_t Script_FindFreeSlot() {
  for (int32_t i = 0; i < kScriptFileSlots; ++i)
    if (!g_script.slots[i]) return i;
  return -1;
}

CScriptFile* Script_GetFile(int32_t slot) {
  // The unsigned cast turns a negative slot into a huge number, so one comparison refuses both
  // ends of the range.
  if (static_cast<uint32_t>(slot) >= kScriptFileSlots) return nullptr;
  // The slot keeps ownership; the caller gets a plain pointer, null for an empty slot.
  return g_script.slots[slot].get();
}

int32_t Script_LoadFile(const char* name, int32_t slot) {
  // An occupied slot is refused and not replaced, so the old file must be unloaded first.
  if (static_cast<uint32_t>(slot) >= kScriptFileSlots || g_script.slots[slot]) return -1;
  auto file = std::make_shared<CScriptFile>();
  if (!file->LoadFromFile(name)) return -1;
  g_script.slots[slot] = std::move(file);
  return slot;
}

int32_t Script_LoadFileAnySlot(const char* name) {
  int32_t slot = Script_FindFreeSlot();
  if (slot < 0) return -1;
  return Script_LoadFile(name, slot);
}

int32_t Script_LoadFromMemory(const void* bytes, int32_t count) {
  // Tested before the cast below, which would turn a negative count into a huge size.
  if (count <= 0) return -1;
  int32_t slot = Script_FindFreeSlot();
  if (slot < 0) return -1;
  auto file = std::make_shared<CScriptFile>();
  if (!file->LoadFromMemory(bytes, static_cast<size_t>(count))) return -1;
  g_script.slots[slot] = std::move(file);
  return slot;
}

void Script_UnloadAllFiles() {
  for (int32_t i = 0; i < kScriptFileSlots; ++i) Script_UnloadFile(i);
}
