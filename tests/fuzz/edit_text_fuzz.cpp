// Typed and pasted text reaching an edit box: any bytes, any caret moves and edits, in a buffer
// of exactly maximum + 1 bytes. The text never grows past the maximum and no access leaves the
// buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/objects/edit_boxes.h"
#include "engine/objects/scene_object.h"

// Three leading bytes choose the maximum (1 to 64), the width (1 to 40) and the flags; the rest is
// read as pairs of operation and argument. The operations share one text buffer, and the byte
// position in it is start plus caret. After each pair the text length and that position are
// checked against the maximum.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::int32_t max = 1 + data[0] % 64;
  const std::int32_t width = 1 + data[1] % 40;
  const std::int32_t flags = (data[2] & 1) | ((data[2] & 2) ? static_cast<std::int32_t>(0x80000000u) : 0);
  std::unique_ptr<char[]> text(new char[max + 1]());
  SceneObject box;
  Obj_InitEditBox(&box, 1, width, max, text.get(), 1);
  std::int32_t start = 0, caret = 0;
  char visible[64];
  for (std::size_t i = 3; i + 1 < size; i += 2) {
    const std::uint8_t op = data[i], arg = data[i + 1];
    const std::int32_t pos = start + caret;
    switch (op % 8) {
      // An argument from 129 up becomes a two-byte character with the operation byte on top: A0
      // then A4 gives 0xA0A4.
      case 0: Obj_InsertChar(text.get(), arg < 129 ? arg : arg | (data[i] << 8), pos, max, flags); break;
      case 1: Obj_CaretRight(text.get(), &start, &caret, width, max); break;
      case 2: Obj_CaretLeft(text.get(), &start, &caret, width); break;
      case 3: Obj_TrimText(text.get(), static_cast<std::int8_t>(arg)); start = caret = 0; break;
      // The modulo keeps the index within 0 to max, the buffer's last byte.
      case 4: Obj_FixDbcsEnd(text.get(), arg % (max + 1)); start = caret = 0; break;
      case 5: Obj_CutDbcs(text.get(), arg, arg & 1); break;
      case 6: {
        char src[64];
        // At most 62 bytes are taken, starting at the operation byte itself, which leaves room for
        // the terminator.
        const std::size_t n = arg % 63 < size - i ? arg % 63 : size - i;
        std::memcpy(src, data + i, n);
        src[n] = 0;
        Obj_SetEditText(&box, src);
        start = caret = 0;
        break;
      }
      default:
        Obj_GetEditVisibleText(&box, visible);
        Obj_HasForbiddenNameChar(text.get());
        break;
    }
    if (static_cast<std::int32_t>(std::strlen(text.get())) > max) __builtin_trap();
    if (start + caret > max) __builtin_trap();
  }
  return 0;
}
