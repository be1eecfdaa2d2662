// The NPC dialogue window (see npc_menu.h).

#include "client/menu/kit/npc_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/world/text_helpers.h"
#include "engine/draw/draw.h"
#include "engine/resource/shape_names.h"


namespace {

constexpr const char* kFaceFrame = "Shape\\Menu\\011FaceFrm.SHP";
constexpr const char* kOptionSprite = V38::kTalkOptionSprite;
constexpr const char* kNpcMenuCloseSprite = "Shape\\Menu\\Btn04_1.SHP";
constexpr std::int32_t kCloseCaption = 20098;
constexpr std::int32_t kTextBytes = 1024, kCaptionBytes = 256;
// Sizes that keep the options usable when the game lacks their sprites.
constexpr std::int32_t kFallbackOptionW = 200, kFallbackOptionH = 32;

// The caller's result word while a dialogue window waits for an answer.
std::int32_t* g_pendingResult = nullptr;
// The dialogue window that word was given to (a closed window may be freed only later, after
// the next dialogue took a word of its own).
const void* g_pendingOwner = nullptr;

std::string Cut(const char* text, std::size_t bytes) {
  std::string s = text ? text : "";
  if (s.size() < bytes) return s;
  std::size_t at = 0;
  while (at < s.size()) {
    const std::size_t step = static_cast<unsigned char>(s[at]) >= 0x81 ? 2 : 1;
    if (at + step > bytes - 1) break;
    at += step;
  }
  return s.substr(0, at);
}

void WriteResult(std::int32_t value) {
  if (g_pendingResult == nullptr) return;
  *g_pendingResult = value;
  g_pendingResult = nullptr;
}

}  // namespace

namespace V38 {

std::int32_t LayOutTalkWindow(MenuPicture& faceFrame, MenuPicture& portrait, MenuLabel& nameLabel,
                              MenuLabel& textLabel, MenuLabel& optionStyle) {
  faceFrame.shape = Shape_LookupName(kFaceFrame);
  faceFrame.x = 43;
  faceFrame.y = 71;
  portrait.x = 45;
  portrait.y = 73;
  auto place = [](MenuLabel& label, std::int32_t x, std::int32_t width, std::int32_t height) {
    label.x = label.homeX = x;
    label.y = label.homeY = 73;
    label.width = width;
    label.height = height;
    label.horizontal = 0;
    label.vertical = 3;
  };
  place(nameLabel, 10, 100, 30);
  place(textLabel, 115, 300, 300);
  optionStyle.x = 2;
  optionStyle.font = 1;
  return Shape_LookupName(kOptionSprite);
}

NPCMenu::NPCMenu() {
  speakerLabel.Init();
  dialogueLabel.Init();
  optionStyle.Init();
}

// However the window goes (closed, or swept away with the scene's objects), the caller's result
// word may not outlive it: it belongs to whoever opened this dialogue.
NPCMenu::~NPCMenu() {
  if (g_pendingOwner != this) return;
  g_pendingResult = nullptr;
  g_pendingOwner = nullptr;
}

std::int32_t NPCMenu::OnCreate() {
  wideFrame = 1;
  BuildFrame();
  portrait.shape = -1;
  optionShape = LayOutTalkWindow(faceFrame, portrait, speakerLabel, dialogueLabel, optionStyle);
  optionFrames = 2;
  return 1;
}

void NPCMenu::SetTexts(const char* name, std::int32_t face, const char* speaker, const char* text) {
  npcName = Cut(name, 64);
  portrait.shape = face > 0 ? Menu_FaceShape(face) : -1;
  ownPortrait = 0;
  if (face == 0) {
    const GameState* gs = State_GetGameState();
    ownPortrait = Menu_FaceShape(gs != nullptr ? gs->own.head.faceId : 0);
  }
  speakerText = Cut(speaker, 60) + ":";
  const bool withPortrait = portrait.shape >= 0 || ownPortrait != 0;
  // Speaker beside the portrait, as wide as its text.
  speakerLabel.x = speakerLabel.homeX = 45 + 10 + (withPortrait ? 50 : 0);
  speakerLabel.width = Text_MeasureWidth(speakerText.c_str(), speakerLabel.font, 0);
  char wrapped[kTextBytes] = {};
  Win_Util_WrapText(wrapped, Cut(text, kTextBytes).c_str(), withPortrait ? 28 : 33, sizeof wrapped, 0);
  dialogueText = wrapped;
  std::int32_t w = 0, h = 0;
  Text_MeasureBox(dialogueText.c_str(), dialogueLabel.font, 0, dialogueLabel.lineGap, &w, &h);
  textBottom += h;
  dialogueLabel.x = dialogueLabel.homeX = speakerLabel.x;
  dialogueLabel.y = dialogueLabel.homeY = 73 + 22;
}

NPCMenu::OptionSlot* NPCMenu::AddOption(const char* caption, const char* spriteFile, std::int32_t frames,
                                        bool oneShot, Action action, std::int32_t value) {
  std::int32_t i = 0;
  while (i < kSlots && slots_[i].button != nullptr) ++i;
  if (i == kSlots) return nullptr;
  OptionSlot& s = slots_[i];
  ButtonDesc d;
  d.shape = Shape_LookupName(spriteFile);
  d.frames = frames;
  d.soundId = 4;
  d.id = i + 1;
  if (!Menu_ShapeSize(spriteFile, &s.width, &s.height)) {
    s.width = kFallbackOptionW;
    s.height = kFallbackOptionH;
  }
  if (d.shape < 0) {
    d.width = s.width;
    d.height = s.height;
  }
  s.button = AddButton(d);
  if (s.button == nullptr) return nullptr;
  s.caption = Cut(caption, kCaptionBytes);
  s.oneShot = oneShot;
  s.action = std::move(action);
  s.value = value;
  RegisterChild(
      s.button, [this, i](std::uint32_t) { return OnOption(i); },
      [this, i](SceneObject* e, std::int32_t, std::int32_t) { return DrawOption(i, e); });
  return &s;
}

std::int32_t NPCMenu::CountAnswers() const {
  std::int32_t n = 0;
  for (const OptionSlot& s : slots_) n += s.used ? 1 : 0;
  return n;
}

void NPCMenu::LayoutOptions() {
  const std::int32_t n = CountAnswers();
  std::int32_t w = 0, h = 0;
  if (!Menu_ShapeSize(kOptionSprite, &w, &h)) w = kFallbackOptionW;
  const std::int32_t x0 = 190 - w / 2, y0 = std::max(textBottom + 95, 250);
  std::int32_t i = 0;
  for (OptionSlot& s : slots_) {
    if (!s.used || s.button == nullptr) continue;
    std::int32_t x = x0, y = y0 + 40 * i;
    if (n >= 5) {
      x = i < 4 ? x0 - 60 : x0 + 60;
      if (i >= 4) y -= 160;
    }
    Menu_SetPos(s.button, x, y);
    ++i;
  }
}

std::int32_t NPCMenu::OnOption(std::int32_t i) {
  OptionSlot& s = slots_[i];
  if (!s.action) return 1;
  if (s.oneShot) {
    if (chosen) return 1;
    chosen = true;
  }
  // The action may close this window; it runs on copies.
  const Action action = s.action;
  action(s.value);
  return 1;
}

std::int32_t NPCMenu::DrawOption(std::int32_t i, SceneObject* e) {
  const OptionSlot& s = slots_[i];
  MenuLabel l = optionStyle;
  l.width = s.width;
  l.height = s.height;
  l.colour = Menu_IsHot(e) ? 2u : 9u;
  l.y = optionStyle.y + (Menu_IsPressedOrInactive(e) ? 2 : 0);
  l.DrawText(e, s.caption.c_str());
  return 1;
}

std::int32_t NPCMenu::Draw(std::uint32_t) {
  title.DrawText(object(), npcName.c_str());
  const bool showFace = portrait.shape >= 0 || ownPortrait != 0;
  if (showFace) {
    MenuPicture::DrawChain(&faceFrame, object());
    MenuPicture face = portrait;
    if (portrait.shape < 0) face.shape = ownPortrait;
    MenuPicture::DrawChain(&face, object());
    speakerLabel.DrawText(object(), speakerText.c_str());
  }
  dialogueLabel.DrawText(object(), dialogueText.c_str());
  return 1;
}

std::int32_t NPCMenu::OnFrame(std::uint32_t) {
  SetEnabled(true);
  return 1;
}

std::int32_t NPCMenu::OnClose() { return 1; }

}  // namespace V38

std::int32_t Menu_FaceShape(std::int32_t n) {
  char file[64];
  std::snprintf(file, sizeof file, "Shape\\Face\\%d.shp", n < 1 ? 101 : n + 100);
  return Shape_LookupName(file);
}

void* Menu_OpenNpcMenuWindow(void*) {
  const std::int32_t x = 45 + std::max(0, (Gfx_GetScreenWidth() - 1024) / 2);
  const std::int32_t y = 45 + std::max(0, (Gfx_GetScreenHeight() - 768) / 2);
  return V38::Open<V38::NPCMenu>(x, y);
}

void Menu_CloseNpcMenuWindow(void* menu) {
  WriteResult(-1);
  Menu_CloseV38Window(menu);
}

V38::NPCMenu* Menu_OpenNpcMenu(const char* npcName, std::int32_t face, const char* speakerName, const char* text,
                               std::int32_t* result) {
  Menu_CloseNpcMenu();
  Menu_Open(MenuId_NpcDialogue, nullptr);
  auto* m = dynamic_cast<V38::NPCMenu*>(V38::FindWindow(Menu_GetInstance(MenuId_NpcDialogue)));
  if (m == nullptr) return nullptr;
  m->npcName = npcName ? npcName : "";
  m->SetTexts(npcName, face, speakerName, text);
  if (V38::NPCMenu::OptionSlot* close =
          m->AddOption(Text_GetName(kCloseCaption), kNpcMenuCloseSprite, 1, false,
                       [](std::int32_t) { Menu_CloseNpcMenu(); }, 0)) {
    Menu_SetPos(close->button, 290 - close->width / 2, 460);
  }
  g_pendingResult = result;
  g_pendingOwner = m;
  return m;
}

std::int32_t Menu_AddNpcOption(V38::NPCMenu* menu, const char* caption, std::int32_t value) {
  if (menu == nullptr) return 0;
  V38::NPCMenu::OptionSlot* s = menu->AddOption(caption, kOptionSprite, 2, true, [](std::int32_t v) { WriteResult(v); },
                                                value);
  if (s == nullptr) return 0;
  s->used = true;
  menu->LayoutOptions();
  return 1;
}

void Menu_CloseNpcMenu() { Menu_Close(MenuId_NpcDialogue); }

void Menu_RegisterInteractionWindow();

void Menu_RegisterTalkWindows() {
  Menu_SetWindowFunctions(MenuId_NpcDialogue, &Menu_OpenNpcMenuWindow, &Menu_CloseNpcMenuWindow);
  Menu_RegisterInteractionWindow();
}
