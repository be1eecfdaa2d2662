// File and folder dialogs of the platform layer.

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/neighbour_calls.h"
#include "engine/platform/os/dialog.h"
#include "engine/platform/platform.h"

namespace {

// Size of the buffer whose address Plat_BrowseFolder returns. A multiple selection has to fit here
// with its directory and both closing NULs; names beyond that are left out.
constexpr std::size_t kFullPathSize = 20480;
constexpr std::size_t kTitleSize = 256;

// Allocated by the first Plat_BrowseFolder call and then reused, so a later successful call
// overwrites the path an earlier one returned.
char* g_fullPath = nullptr;  // kept for later calls once allocated
char* g_fileTitle = nullptr;

void CopyText(char* out, std::size_t size, const std::string& in) {
  if (!out || size == 0) return;
  // At most size - 1 bytes are kept: with a size of 256, 255 bytes fit whole and 256 are cut to
  // 255, which leaves the last byte for the NUL.
  std::size_t n = in.size() < size ? in.size() : size - 1;
  std::memcpy(out, in.data(), n);
  out[n] = 0;
}

// The pattern inside a filter text's parentheses ("Bitmap (*.bmp)" -> "*.bmp").
std::string PatternOf(const char* filter) {
  if (!filter) return std::string();
  const char* open = std::strchr(filter, '(');
  const char* close = open ? std::strchr(open, ')') : nullptr;
  // A filter without a parenthesised part gives an empty pattern, the same as a null filter.
  if (!open || !close) return std::string();
  return std::string(open + 1, static_cast<std::size_t>(close - open - 1));
}

// Runs a chooser with the system cursor shown; afterwards pumps once and forgets the click
// that closed it.
std::vector<std::string> RunDialog(const os::FileDialogSpec& desc) {
  // Remembers whether this call showed the cursor, so one that was already visible stays visible
  // afterwards.
  bool wasHidden = false;
  if (!Plat_IsCursorShown()) {
    wasHidden = true;
    QV_CALL_IF_LINKED(Plat_ShowCursor);
  }
  std::vector<std::string> paths = os::FileDialog(desc);
  if (wasHidden) QV_CALL_IF_LINKED(Plat_HideCursor);
  QV_CALL_IF_LINKED(Plat_PumpMessages);
  QV_CALL_IF_LINKED(Plat_ClearMouseButtons);
  return paths;
}

}  // namespace

// Returns the chosen path, or null on cancel, failed allocation or a missing file, with the
// caller's buffers untouched. kind 1 saves, 2 opens several files, anything else opens one.
// outDirectory is both the starting folder and a result. nameRecord holds a filter index in byte 0
// and the name from byte 1, so it needs kPlatMaxPath + 1 bytes.
const char* Plat_BrowseFolder(const char* title, const char* filter, char* outDirectory, char* nameRecord,
                              std::int32_t kind, std::int32_t templateId, void* hook) {
  // Dialog templates and hooks customise the Windows dialog; the desktop chooser has neither.
  (void)templateId;
  (void)hook;
  if (!g_fullPath) g_fullPath = static_cast<char*>(Plat_Alloc(kFullPathSize));
  if (!g_fileTitle) g_fileTitle = static_cast<char*>(Plat_Alloc(kTitleSize));
  if (!g_fullPath || !g_fileTitle) return nullptr;

  os::FileDialogSpec desc;
  desc.kind = kind == 1 ? os::FileDialogKind::Save
              : kind == 2 ? os::FileDialogKind::OpenMultiple
                          : os::FileDialogKind::Open;
  desc.titleBig5 = title ? title : "";
  desc.pattern = PatternOf(filter);
  desc.initialDir = outDirectory ? outDirectory : "";
  if (nameRecord) {
    char initial[kPlatMaxPath];
    CopyText(initial, sizeof initial, std::string(nameRecord + 1, strnlen(nameRecord + 1, kPlatMaxPath - 1)));
    desc.initialName = initial;
  }
  std::vector<std::string> paths = RunDialog(desc);
  if (paths.empty()) return nullptr;
  // Open and save need an existing folder (open: an existing file too).
  for (const std::string& p : paths) {
    // One missing file rejects the whole selection. Save skips the test because its file may not
    // exist yet.
    if (desc.kind != os::FileDialogKind::Save && !Plat_FileExists(p.c_str())) return nullptr;
  }
  const std::uint8_t filterIndex = 1;

  if (desc.kind == os::FileDialogKind::OpenMultiple) {
    // Directory, then the double-NUL list of names.
    char dir[kPlatMaxPath];
    Plat_GetFileDir(dir, paths[0].c_str());
    std::string d = dir;
    // The block holds the directory without its trailing backslash, which is added again for
    // outDirectory below. Picking A.BMP and B.BMP in C:\ART gives C:\ART, NUL, A.BMP, NUL, B.BMP,
    // NUL, NUL.
    if (d.size() > 1 && d.back() == '\\') d.pop_back();
    std::string block = d;
    block.push_back('\0');
    std::vector<std::string> names;
    for (const std::string& p : paths) {
      char name[kPlatMaxPath];
      Plat_GetFileName(name, p.c_str());
      names.push_back(name);
    }
    for (const std::string& n : names) {
      // The 2 covers this name's NUL and the one that ends the list, so stopping here still leaves
      // a well-formed block.
      if (block.size() + n.size() + 2 > kFullPathSize) break;
      block += n;
      block.push_back('\0');
    }
    block.push_back('\0');
    std::memcpy(g_fullPath, block.data(), block.size() < kFullPathSize ? block.size() : kFullPathSize);
    g_fullPath[kFullPathSize - 1] = 0;
    g_fullPath[kFullPathSize - 2] = 0;
    if (outDirectory) CopyText(outDirectory, kPlatMaxPath, d + "\\");
    if (nameRecord) {
      nameRecord[0] = static_cast<char>(filterIndex);
      // Only the first name goes into the record; the caller reads the others from the returned
      // block with Plat_NextMultiString.
      CopyText(nameRecord + 1, kPlatMaxPath, names[0]);
    }
    return g_fullPath;
  }

  char full[kPlatMaxPath];
  // Plat_AddFilterExtension appends in place and assumes a buffer of kPlatMaxPath bytes, hence the
  // copy.
  CopyText(full, sizeof full, paths[0]);
  Plat_AddFilterExtension(full, filter);
  CopyText(g_fullPath, kFullPathSize, full);
  if (outDirectory) Plat_GetFileDir(outDirectory, full);
  if (nameRecord) {
    nameRecord[0] = static_cast<char>(filterIndex);
    Plat_GetFileName(nameRecord + 1, full);
  }
  Plat_GetFileTitle(g_fileTitle, full);
  return g_fullPath;
}

// Returns 1 with path filled (up to kPlatMaxPath bytes), or 0 on cancel, which leaves path as it
// was.
std::int32_t Plat_ChooseFolder(char* path, const char* title, const char* initialPath) {
  if (!path) return 0;
  os::FileDialogSpec desc;
  desc.kind = os::FileDialogKind::Folder;
  desc.titleBig5 = title ? title : "";
  desc.initialDir = initialPath ? initialPath : "";
  std::vector<std::string> paths = RunDialog(desc);
  if (paths.empty()) return 0;
  CopyText(path, kPlatMaxPath, paths[0]);
  return 1;
}

void Plat_AddFilterExtension(char* fileName, const char* filter) {
  if (!fileName || !filter) return;
  char title[kPlatMaxPath];
  Plat_GetFileName(title, fileName);
  if (std::strchr(title, '.')) return;
  // The last dot of the filter starts the extension and the next parenthesis ends it: PIC with
  // "Bitmap (*.bmp)" becomes PIC.bmp, while "(*.bmp;*.jpg)" would give .jpg.
  const char* dot = std::strrchr(filter, '.');
  if (!dot) return;
  const char* end = std::strchr(dot, ')');
  std::string ext = end ? std::string(dot, static_cast<std::size_t>(end - dot)) : std::string(dot);
  // A filter such as "*.*" yields ".*", which is no usable extension, so the name stays as typed.
  if (ext.find('*') != std::string::npos) return;
  std::size_t len = std::strlen(fileName);
  if (len + ext.size() + 1 > kPlatMaxPath) return;  // would not fit a path buffer
  std::memcpy(fileName + len, ext.c_str(), ext.size() + 1);
}

// Steps through a list closed by a double NUL and returns null after the last entry. The text must
// lie inside such a list, because the byte after its NUL is read.
const char* Plat_NextMultiString(const char* text) {
  if (!text) return nullptr;
  const char* next = text + std::strlen(text) + 1;
  return *next ? next : nullptr;
}
