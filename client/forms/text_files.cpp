// The form toolkit's text-file helpers (see text_files.h).

#include "client/forms/text_files.h"

#include <cstring>

#include "client/menu/kit/menu_registry.h"
#include "client/script/script_host.h"
#include "client/shell/boot_services.h"
#include "client/windows/trade/npc_shop.h"
#include "engine/platform/platform.h"
#include "engine/resource/file_layer.h"

namespace {

// Loads a text file whole, hands it out line by line and matches lines against keys and section
// heads; it also steps and draws a sprite animation. Form_ReadLine copies each line into this one
// buffer, so a line is lost at the next call, while the caller's cursor holds the place in the
// loaded text. The matchers work on the returned line and keep no state.
char g_formLine[kFormLineMax + 1];

// Reads beyond this are refused: no data file of the forms comes near it.
constexpr std::uint32_t kFormTextFileMax = 64u << 20;

bool StartsWith(const char* line, const char* head) { return std::strncmp(line, head, std::strlen(head)) == 0; }

// The result is the place in the table plus one, so 0 is free to mean no match: "[OPEN]", third in
// its table, gives 3. Only the start of the line is compared, so text after the head does not
// matter.
std::int32_t MatchTable(const char* line, const char* const* table, std::int32_t count) {
  if (line == nullptr || line[0] != '[') return 0;
  for (std::int32_t i = 0; i < count; ++i)
    if (StartsWith(line, table[i])) return i + 1;
  return 0;
}

}  // namespace

char* Form_LoadTextFile(const char* path) {
  if (path == nullptr) return nullptr;
  const PackFileHandle file = Pak_OpenFile(Win_Util_ResolveDataPath(path), 0);
  if (file == -1) return nullptr;
  const std::uint32_t size = Pak_GetFileSize(file);
  char* text = nullptr;
  // 0xFFFFFFFF is the size call's failure value, and size + 1 would wrap it to 0; the test must
  // come before the allocation.
  if (size != 0xFFFFFFFFu && size <= kFormTextFileMax) {
    text = static_cast<char*>(Plat_Alloc(size + 1));
    if (text != nullptr) {
      // A short read counts as a failure: the buffer is freed and the caller gets null, never half
      // a file.
      if (Pak_ReadFile(file, text, size) != static_cast<std::int32_t>(size)) {
        Plat_Free(text);
        text = nullptr;
      } else {
        text[size] = 0;
      }
    }
  }
  Pak_CloseFile(file);
  return text;
}

void Form_FreeTextFile(char* text) {
  if (text != nullptr) Plat_Free(text);
}

// An empty line gives an empty string, not null, so loops must test the pointer. For "ab\r\ncd"
// the first call returns "ab" and moves the cursor to the c. A lone CR or LF does not end a line.
const char* Form_ReadLine(char** cursor) {
  if (cursor == nullptr || *cursor == nullptr || **cursor == 0) return nullptr;
  char* start = *cursor;
  g_formLine[0] = 0;
  // A plain scan, not strstr: checked builds' string functions measure the whole rest of the
  // text at every call, which made reading a long file quadratic there.
  char* cr = start;
  while (*cr != 0 && !(cr[0] == '\r' && cr[1] == '\n')) ++cr;
  if (*cr != 0) {
    *cr = 0;
    const std::size_t length = static_cast<std::size_t>(cr - start);
    if (length <= kFormLineMax) {
      // The CR is a NUL at this point, so length + 1 bytes bring the terminator along.
      std::memcpy(g_formLine, start, length + 1);
      *cr = '\r';
      *cursor = cr + 2;
    } else {
      *cursor = cr;  // the CR stays NUL: the next call finds the end
    }
    return g_formLine;
  }
  // The last line has no CR-LF; the cursor ends on the final NUL, so the next call returns null.
  const auto length = static_cast<std::size_t>(cr - start);
  if (length <= kFormLineMax) std::memcpy(g_formLine, start, length + 1);
  *cursor = cr;
  return g_formLine;
}

const char* Form_NextTextLine(char** holder) { return Form_ReadLine(holder); }

std::int32_t Form_MatchKeyValue(const char* line, const char* key, char* value, std::size_t valueSize) {
  if (value != nullptr && valueSize > 0) value[0] = 0;
  if (line == nullptr || key == nullptr || value == nullptr) return 0;
  const std::size_t lineLength = std::strlen(line);
  // The value is at least one byte shorter than the line because of the "=", so a buffer as long
  // as the line also has room for the NUL. "Name = Bob" needs 10 bytes here, though only 4 are
  // written.
  if (valueSize < lineLength || valueSize == 0) return 0;
  const std::size_t keyLength = std::strlen(key);
  if (std::strncmp(line, key, keyLength) != 0) return 0;
  const char* p = line + keyLength;
  while (*p == ' ' || *p == '\t') ++p;
  // Requiring "=" right after the blanks keeps the key "Na" from matching a line that starts with
  // "Name".
  if (*p != '=') return 0;
  ++p;
  while (*p == ' ' || *p == '\t') ++p;
  std::memcpy(value, p, std::strlen(p) + 1);  // shorter than the line, so within valueSize
  return 1;
}

std::int32_t Form_MatchSection(const char* line) {
  static const char* const kSections[] = {"[PAGE]", "[BUTTON]", "[OPEN]", "[MENU]", "[ITEM]", "[TEXT]"};
  return MatchTable(line, kSections, 6);
}

std::int32_t Form_MatchTableSection(const char* line) {
  static const char* const kTableSections[] = {"[BOX]", "[TBL]"};
  return MatchTable(line, kTableSections, 2);
}

void Form_AnimClear(FormSpriteAnim* anim) {
  if (anim != nullptr) *anim = FormSpriteAnim{};
}

void Form_AnimStep(FormSpriteAnim* anim) {
  if (anim == nullptr) return;
  ++anim->ticks;
  if (anim->repeats == 0 || anim->frameCount == 0) return;
  // With a delay of 3, two calls return here and the third moves the frame on; 0 and 1 both move
  // it at every call.
  if (++anim->delayCounter < anim->delay) return;
  anim->delayCounter = 0;
  if (++anim->frame < anim->frameCount) return;
  anim->frame = 0;
  // The endless values must not count down: 0xffff less one is 0xfffe, which would start the
  // blinking.
  if (anim->repeats != kAnimEndlessBlink && anim->repeats != kAnimEndless) --anim->repeats;
}

void Form_AnimDraw(FormSpriteAnim* anim) {
  if (anim == nullptr || anim->repeats == 0 || anim->frameCount == 0 || anim->window == nullptr) return;
  if (anim->repeats == kAnimEndlessBlink && anim->ticks % 60 > 30) return;
  constexpr std::uint32_t kZoomFlag = 0x8000000u;
  std::uint32_t flags = anim->drawFlags;
  // True when either zoom is nonzero; only two zeros leave the flag off.
  if (anim->zoomX != 0 || anim->zoomX != anim->zoomY) flags |= kZoomFlag;
  Native_DrawSprite(flags, anim->window->x + anim->x, anim->window->y + anim->y, anim->baseShape + anim->frame,
                    anim->window->plane, 0, anim->zoomX, anim->zoomY, 0, 0, 0, 0);
}

void Form_ClearRecord128(void* record) {
  if (record != nullptr) std::memset(record, 0, 128);
}

std::int32_t Form_ClearText(void*, char* out) {
  if (out != nullptr) out[0] = 0;
  return 1;
}

void Form_Nothing(void*) {}

std::int32_t Form_ReturnOne() { return 1; }

SceneObject* Form_OpenShopKind15() {
  // The shop's open function copies the request.
  std::int32_t request[3] = {15, 0, 0};
  return Menu_Open(MenuId_NpcShop, request);
}
