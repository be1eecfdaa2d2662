// Least forms of message boxes 75 and 76 (see message_boxes_standin.h): they open and close
// through the menu registry like the real boxes; weak, so the real dialogs replace them.

#include "client/menu/message_boxes_standin.h"

#include <memory>
#include <string>

#include "client/menu/menu_registry.h"
#include "engine/draw/draw.h"
#include "engine/platform/neighbour_calls.h"

namespace {

struct Box {
  std::unique_ptr<SceneObject> object;
  std::int32_t* answer = nullptr;
  std::string text;
  std::int32_t opened = 0;
  std::int32_t kind = 0;
};
Box g_boxes[2];  // 75 and 76

struct Request {
  const char* text;
  std::int32_t* answer;
  std::int32_t kind;
};

Box* BoxOf(std::int32_t id) { return id == 75 ? &g_boxes[0] : id == 76 ? &g_boxes[1] : nullptr; }

void* OpenBox(std::int32_t id, void* argument) {
  const auto* r = static_cast<const Request*>(argument);
  Box* b = BoxOf(id);
  b->object = std::make_unique<SceneObject>();
  b->answer = r ? r->answer : nullptr;
  b->text = r && r->text ? r->text : "";
  b->kind = r ? r->kind : 0;
  ++b->opened;
  return b->object.get();
}
void* Open75(void* argument) { return OpenBox(75, argument); }
void* Open76(void* argument) { return OpenBox(76, argument); }

void CloseBox(void* instance) {
  for (Box& b : g_boxes) {
    if (b.object.get() == instance) {
      b.object.reset();
      b.answer = nullptr;
    }
  }
}

SceneObject* Show(std::int32_t id, const char* text, std::int32_t* answer, std::int32_t kind = 1) {
  Menu_SetWindowFunctions(75, &Open75, &CloseBox);
  Menu_SetWindowFunctions(76, &Open76, &CloseBox);
  Menu_Close(id);  // a new box replaces the open one
  Request request{text, answer, kind};
  return Menu_Open(id, &request);
}

}  // namespace

QV_WEAK SceneObject* Dlg_ShowMessage76(const char* text, std::int32_t* answer) { return Show(76, text, answer); }

QV_WEAK SceneObject* Dlg_ShowMessageOwned(std::int32_t kind, std::int32_t, const char* text, std::int32_t* answer,
                                          std::int32_t) {
  return Show(75, text, answer, kind);
}

QV_WEAK SceneObject* Dlg_ShowMessageOffline(std::int32_t kind, std::int32_t, const char* text, std::int32_t* answer,
                                            std::int32_t) {
  return Show(75, text, answer, kind);
}

QV_WEAK void Dlg_SetMessageText(const char* text) {
  if (g_boxes[0].object) g_boxes[0].text = text ? text : "";
}

// No picture menu yet: pixels no draw covers keep what was there (the boot's splash stays
// behind the login window as its picture).
QV_WEAK void Menu_ShowPictureCentred(const char*, std::int32_t, std::int32_t) { Gfx_SetDrawListOption(0x87654321u); }

// The V38 windows register their handlers themselves once they exist.
QV_WEAK void Menu_RegisterV38Handlers() {}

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

std::int32_t Menu_StandinKind(std::int32_t id) {
  Box* b = BoxOf(id);
  return b ? b->kind : 0;
}
