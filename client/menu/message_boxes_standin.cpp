// Least forms of message boxes 75 and 76 (see message_boxes_standin.h); weak, so the real
// menu framework replaces them wherever it is linked.

#include "client/menu/message_boxes_standin.h"

#include <memory>
#include <string>

#define QV_STANDIN __attribute__((weak))

namespace {

struct Box {
  std::unique_ptr<SceneObject> object;
  std::int32_t* answer = nullptr;
  std::string text;
  std::int32_t opened = 0;
};
Box g_boxes[2];  // 75 and 76

Box* BoxOf(std::int32_t id) { return id == 75 ? &g_boxes[0] : id == 76 ? &g_boxes[1] : nullptr; }

SceneObject* Open(std::int32_t id, const char* text, std::int32_t* answer) {
  Box* b = BoxOf(id);
  b->object = std::make_unique<SceneObject>();
  b->answer = answer;
  b->text = text ? text : "";
  ++b->opened;
  return b->object.get();
}

}  // namespace

QV_STANDIN SceneObject* Dlg_ShowMessage76(const char* text, std::int32_t* answer) { return Open(76, text, answer); }

QV_STANDIN SceneObject* Dlg_ShowMessageOwned(std::int32_t, std::int32_t, const char* text, std::int32_t* answer,
                                             std::int32_t) {
  return Open(75, text, answer);
}

QV_STANDIN void Menu_Close(std::int32_t id) {
  if (Box* b = BoxOf(id)) {
    b->object.reset();
    b->answer = nullptr;
  }
}

QV_STANDIN SceneObject* Menu_Get(std::int32_t id) {
  Box* b = BoxOf(id);
  return b ? b->object.get() : nullptr;
}

// The V38 windows register their handlers themselves once they exist.
QV_STANDIN void Menu_RegisterV38Handlers() {}

void Menu_StandinAnswer(std::int32_t id, std::int32_t value) {
  Box* b = BoxOf(id);
  if (b && b->object && b->answer) *b->answer = value;
}

const char* Menu_StandinText(std::int32_t id) {
  Box* b = BoxOf(id);
  return b ? b->text.c_str() : "";
}

std::int32_t Menu_StandinOpenCount(std::int32_t id) {
  Box* b = BoxOf(id);
  return b ? b->opened : 0;
}
