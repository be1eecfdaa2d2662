// The quiz window (menu 87), its ranking window and the question bank (see quiz.h).

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/forms/form.h"
#include "client/forms/form_lists.h"
#include "client/forms/form_widgets.h"
#include "client/forms/help_data.h"
#include "client/forms/quiz.h"
#include "client/forms/text_files.h"
#include "client/menu/kit/control_desc.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/shell/problem_reports.h"
#include "client/tables/text_tables.h"
#include "client/tables/safe_format.h"
#include "engine/platform/errors.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

QuizBank g_bank;
std::int32_t g_bankLoaded = -1;      // -1 not tried yet
std::int32_t g_lastImageHeight = 0;  // the left image of an image-answer row

constexpr std::int32_t kFaqClose = 2208, kFaqHintA = 2209, kFaqHintB = 2210, kFaqRanking = 2211;
constexpr std::int32_t kFaqAnswerBase = 1952;
constexpr std::int32_t kFaqAnswerCode = 3273;
constexpr std::int32_t kFaqTitle = 21474, kFaqClock = 21475, kFaqNumber = 21476, kFaqScore = 21477, kFaqRank = 21478;
constexpr std::int32_t kFaqHelp = 21480, kFaqRankingCaption = 21481;
constexpr std::uint8_t kHintMax = 3;
constexpr std::uint32_t kSignStep = 300;

const char* FaqTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

bool FaqIsImage(const char* text) { return text != nullptr && std::strncmp(text, "img=", 4) == 0; }

class hFormFaqSort;

struct FaqEntry {
  const std::string* text = nullptr;
  hButton* button = nullptr;
  std::int32_t filePos = 0;
};

class hForm_FAQ : public hForm {
 public:
  hForm_FAQ();
  ~hForm_FAQ() override;
  void OnShown() override;
  void Paint() override;
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  void OnDestroy() override { CloseRanking(); }
  void OnCloseKey() override {}

  void OpenRanking();
  void CloseRanking();
  void ForgetRanking() { ranking_ = nullptr; }
  void Fill(QuizWindowView* v) const {
    for (std::int32_t i = 0; i < 4; ++i) {
      v->filePlace[i] = laidOut_ ? entries_[i].filePos : -1;
      v->shown[i] = laidOut_ && entries_[i].button != nullptr && entries_[i].button->shown();
    }
    v->chosen = chosen_;
    v->hints = hints_;
    v->ranking = ranking_ != nullptr;
  }

 private:
  void Quiz_DrawQuestion(std::uint32_t now);
  void Quiz_RemoveWrongAnswer();

  hButton* answers_[4] = {};
  hButton* hintA_ = nullptr;
  hButton* hintB_ = nullptr;
  hButton* check_ = nullptr;
  FaqEntry entries_[4];
  bool laidOut_ = false;
  std::int32_t chosen_ = -1;
  std::int32_t correct_ = 0;
  std::string sign_;
  std::uint32_t signTime_ = 0;
  std::int32_t signFrame_ = 0;
  std::uint8_t hints_ = 0;
  hFormFaqSort* ranking_ = nullptr;
};

hForm_FAQ* g_faq = nullptr;

class hListItemSort : public hListItem {
 public:
  using hListItem::hListItem;
  void Draw() override {
    auto* form = static_cast<hForm*>(parent());
    SceneObject* e = object();
    if (form == nullptr || e == nullptr) return;
    // The row frame is wider than the ranking's 205-pixel rows: cut to the row, it stays inside
    // the window.
    Menu_DrawShapeFileInRect(e, "Shape\\Menu\\listItem01.SHP", 0, 0, 0, 0, 0, width, height);
    const std::int32_t row = GetRow();
    if (row < 0 || row >= static_cast<std::int32_t>(kQuizRankEntries)) return;
    const QuizRankEntry& entry = Quiz_State().ranking[static_cast<std::size_t>(row)];
    if (entry.inUse == 0) return;
    char rank[16];
    Text_FormatSafe(rank, sizeof rank, "%d", {row + 1});
    char name[sizeof entry.name];
    std::memcpy(name, entry.name, sizeof name);
    name[sizeof name - 1] = 0;
    Menu_DrawTextDefault(e, rank, 2, 2, 40, 25, 1, 0, 1, 2, kAlignCentre, kAlignCentre);
    Menu_DrawTextDefault(e, name, 45, 2, 160, 25, 1, 0, 1, 2, kAlignLeft, kAlignCentre);
  }
};

class hFormFaqSort : public hForm {
 public:
  explicit hFormFaqSort(hForm_FAQ* owner) : owner_(owner) { movable = 1; }
  ~hFormFaqSort() override {
    if (owner_ != nullptr) owner_->ForgetRanking();
  }
  void OnFirstFrame() override {
    SetBackground("Shape\\Menu\\QA\\G13-1.SHP");
    auto* close = new hButton(this);
    close->Create(305, 8, "Shape\\Menu\\Btn06_1.SHP", 2);
    close->id = kFaqClose;
    auto* list = new hListOf<hListItemSort>(this);
    list->SetBackground(55, 50, nullptr, 0, 0);
    list->CreateScroll(208, 0, 225, 1, static_cast<std::int32_t>(kQuizRankEntries), 10);
    list->CreateCells(2, 2, 205, 25);
    hForm::OnFirstFrame();
  }
  void Paint() override {
    const QuizState& q = Quiz_State();
    DrawShapeByName(28, 320, "Shape\\Menu\\QA\\G13-2-2.SHP");
    char line[128];
    char name[sizeof q.own.name];
    std::memcpy(name, q.own.name, sizeof name);
    name[sizeof name - 1] = 0;
    DrawText(43, 360, name, 9, 1);
    Text_FormatSafe(line, sizeof line, "%s %u", {FaqTextOf(kFaqScore), q.shownScore});
    DrawText(43, 390, line, 9, 1);
    std::uint32_t rank = 0;
    std::memcpy(&rank, reinterpret_cast<const std::uint8_t*>(&q.own) + offsetof(QuizRankEntry, rank), 4);
    Text_FormatSafe(line, sizeof line, "%s %u", {FaqTextOf(kFaqRank), rank});
    DrawText(43, 420, line, 9, 1);
    hForm::Paint();
  }
  void OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t) override {
    if (message == kFormButton && wparam == kFaqClose) Release();
  }
  void OnDestroy() override {
    hForm_FAQ* owner = owner_;
    owner_ = nullptr;
    if (owner != nullptr) owner->OnMessage(this, kFormChildReleased, 0, 0);
  }
  void OnCloseKey() override {}
  void DropOwner() { owner_ = nullptr; }

 private:
  hForm_FAQ* owner_ = nullptr;
};

hForm_FAQ::hForm_FAQ() {
  movable = 1;
  g_faq = this;
}

hForm_FAQ::~hForm_FAQ() {
  if (ranking_ != nullptr) ranking_->DropOwner();
  if (g_faq == this) g_faq = nullptr;
}

void hForm_FAQ::OnShown() {
  for (FaqEntry& e : entries_) e = FaqEntry{};
  laidOut_ = false;
  auto* close = new hButton(this);
  close->Create(483, 40, "Shape\\Menu\\Btn06_1.SHP", 2);
  close->id = kFaqClose;
  for (std::int32_t i = 0; i < 4; ++i) {
    answers_[i] = new hButton(this);
    answers_[i]->style = hButton::kCaptionBeside;
    answers_[i]->Create(0, 0, 16, 16, -1, 0);
    answers_[i]->id = kFaqAnswerBase + i;
    answers_[i]->Show(false);
  }
  hintA_ = new hButton(this);
  hintA_->Create(55, 460, "Shape\\Menu\\QA\\php4-1.SHP", 2);
  hintA_->id = kFaqHintA;
  check_ = new hButton(this);
  check_->style = hButton::kCheckBox;
  check_->Create(340, 475, 16, 16, -1, 0);
  check_->id = kFaqRanking;
  check_->SetCaption(FaqTextOf(kFaqRankingCaption));
  check_->state = 1;
  hintB_ = new hButton(this);
  hintB_->Create(180, 460, "Shape\\Menu\\QA\\php3-1.SHP", 2);
  hintB_->id = kFaqHintB;
  ranking_ = nullptr;
  OpenRanking();
}

void hForm_FAQ::OpenRanking() {
  if (ranking_ != nullptr || window() == nullptr) return;
  auto* r = new hFormFaqSort(this);
  if (r->CreateWindow(window()->x + 540, window()->y + 30) == nullptr) {
    delete r;
    return;
  }
  ranking_ = r;
}

void hForm_FAQ::CloseRanking() {
  hFormFaqSort* r = ranking_;
  if (r == nullptr) return;
  ranking_ = nullptr;
  r->DropOwner();
  r->OnMessage(this, kFormButton, kFaqClose, 1);
}

void hForm_FAQ::Paint() {
  const std::uint32_t now = Plat_GetTicks();
  QuizState& q = Quiz_State();
  DrawTextCentred(165, 5, 189, 32, FaqTextOf(kFaqTitle), 9, 0);
  DrawShapeByName(28, 380, "Shape\\Menu\\QA\\G13-3-3.SHP");
  Quiz_DrawTextBlock(this, 44, 413, FaqTextOf(kFaqHelp), 18, 50, 0);
  if (q.invite.countdown != 0) {
    const std::uint32_t elapsed = (now - q.startTime) / 1000;
    const std::uint32_t left = elapsed < q.invite.countdown ? q.invite.countdown - elapsed : 1;
    char line[64];
    Text_FormatSafe(line, sizeof line, FaqTextOf(kFaqClock), {left});
    DrawText(45, 55, line, 9, 1);
  }
  if (q.question.questionId != 0) Quiz_DrawQuestion(now);
  hForm::Paint();
}

void hForm_FAQ::Quiz_DrawQuestion(std::uint32_t now) {
  QuizState& q = Quiz_State();
  const std::uint32_t elapsed = (now - q.startTime) / 1000;
  const std::int32_t remaining =
      std::max<std::int32_t>(0, static_cast<std::int32_t>(q.question.answerSeconds) - static_cast<std::int32_t>(elapsed));
  char line[64];
  Text_FormatSafe(line, sizeof line, FaqTextOf(kFaqNumber),
                  {static_cast<std::int32_t>(q.question.number), static_cast<std::int32_t>(q.invite.questions)});
  DrawText(45, 55, line, 9, 1);
  Text_FormatSafe(line, sizeof line, FaqTextOf(kFaqClock), {remaining});
  DrawText(165, 55, line, 9, 1);
  Text_FormatSafe(line, sizeof line, "x %d", {3 - static_cast<std::int32_t>(q.own.hintA)});
  DrawText(55 + 55, 460 + 26, line, 9, 1);
  Text_FormatSafe(line, sizeof line, "x %d", {3 - static_cast<std::int32_t>(q.own.hintB)});
  DrawText(180 + 55, 460 + 26, line, 9, 1);

  const auto found = Quiz_Bank().find(static_cast<std::int32_t>(q.question.questionId));
  if (found == Quiz_Bank().end()) return;
  const QuizQuestion& question = found->second;
  std::int32_t y = Quiz_DrawTextBlock(this, 45, 80, question.doc.c_str(), 18, 50, 0);
  if (q.question.fresh != 0) {
    std::int32_t draws[4];
    for (std::int32_t n = 4; n >= 1; --n) draws[4 - n] = std::rand() % n;
    const std::array<std::int32_t, 4> order = Quiz_ShuffleOrder(draws);
    for (std::int32_t i = 0; i < 4; ++i) {
      const std::int32_t f = order[static_cast<std::size_t>(i)];
      entries_[i] = {&question.sel[static_cast<std::size_t>(f)], answers_[f], f};
      if (answers_[i] != nullptr) answers_[i]->Show(true);
    }
    q.question.fresh = 0;
    laidOut_ = true;
    signFrame_ = 0;
    chosen_ = -1;
    correct_ = question.ans;
    hints_ = 0;
  }
  if (!laidOut_) return;
  const bool images = entries_[0].text != nullptr && FaqIsImage(entries_[0].text->c_str());
  std::int32_t step = 8;
  if (!images) {
    y += 20;
    step = 28;
  }
  for (std::int32_t i = 0; i < 4; ++i) {
    FaqEntry& e = entries_[i];
    y += step;
    std::int32_t offset = 0;
    if (images && (i == 1 || i == 3)) {
      y -= step;
      offset = 220;
    }
    if (e.button == nullptr || e.text == nullptr) continue;
    e.button->SetPos(45 + offset, y);
    if (e.button->shown()) {
      DrawShapeByName(45 + offset, y, "Shape\\Menu\\checkBG3.SHP");
      if (chosen_ != -1) DrawShapeByName(48 + offset, y + 3, "Shape\\Menu\\check2.SHP");
    }
    y = Quiz_DrawTextBlock(this, 81, y, e.text->c_str(), step, 40, offset);
    if (remaining <= 3 && e.filePos == chosen_ - 1) {
      q.shownScore = q.own.score;
      const std::string want = chosen_ == correct_ ? "Shape\\Menu\\QA\\QA-01.SHP" : "Shape\\Menu\\QA\\QA-02.SHP";
      if (sign_ != want || now - signTime_ >= kSignStep) {
        // One-frame lists: the next frame is always the first.
        sign_ = want;
        signFrame_ = 0;
        signTime_ = now;
      }
      DrawShapeByName(385, y - 6, sign_.c_str());
    }
  }
}

void hForm_FAQ::Quiz_RemoveWrongAnswer() {
  if (!laidOut_) return;
  std::int32_t r = std::rand() % 4;
  for (std::int32_t n = 0; n < 4; ++n) {
    if (entries_[r].filePos + 1 != correct_) {
      if (entries_[r].button != nullptr) entries_[r].button->Show(false);
      return;
    }
    r = (r + 1) % 4;
  }
}

void hForm_FAQ::OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t) {
  QuizState& q = Quiz_State();
  if (message == kFormChildReleased) {
    if (ranking_ != nullptr) {
      if (check_ != nullptr) check_->state = 0;
      ranking_ = nullptr;
    }
    return;
  }
  if (message != kFormButton) return;
  const auto id = static_cast<std::int32_t>(wparam);
  if (id == kFaqClose) {
    Menu_Close(MenuId_Faq);
  } else if (id == kFaqRanking) {
    if (check_ != nullptr && check_->state != 0)
      OpenRanking();
    else
      CloseRanking();
  } else if (id == kFaqHintA) {
    if (q.own.hintA < kHintMax && (hints_ & 1) == 0 && chosen_ == -1) {
      ++q.own.hintA;
      hints_ |= 1;
    }
  } else if (id == kFaqHintB) {
    if (q.own.hintB < kHintMax && (hints_ & 2) == 0 && chosen_ == -1) {
      ++q.own.hintB;
      hints_ |= 2;
      Quiz_RemoveWrongAnswer();
    }
  } else if (id >= kFaqAnswerBase && id < kFaqAnswerBase + 4 && chosen_ == -1) {
    chosen_ = id - (kFaqAnswerBase - 1);
    for (std::int32_t i = 0; i < 4; ++i)
      if (answers_[i] != nullptr && i != id - kFaqAnswerBase) answers_[i]->Show(false);
    const std::array<std::uint8_t, 7> p =
        Quiz_EncodeAnswer(q.question.number, static_cast<std::uint8_t>(chosen_), hints_);
    Net_SendMessage(0, 0, kFaqAnswerCode, p.data(), static_cast<int>(p.size()), 0);
  }
}

}  // namespace

std::int32_t Quiz_DrawTextBlock(hForm* form, std::int32_t x, std::int32_t y, const char* text, std::int32_t lineStep,
                                std::int32_t wrapWidth, std::int32_t xOffset) {
  if (form == nullptr || text == nullptr) return y;
  if (FaqIsImage(text)) {
    const ShapeId shape = Shape_FindByName(text + 4);
    std::int32_t hx = 0, hy = 0, w = 0, h = 0;
    Shape_GetInfo(shape, &hx, &hy, &w, &h);
    form->DrawShape(x + xOffset + hx, y + hy, shape);
    if (xOffset == 0) {
      g_lastImageHeight = h;
      return y;
    }
    const std::int32_t next = y + std::max(h, g_lastImageHeight) + 3;
    g_lastImageHeight = 0;
    return next;
  }
  std::vector<std::string> lines;
  Help_WrapText(text, &lines, 0, wrapWidth);
  for (std::size_t i = 0; i < lines.size(); ++i)
    form->DrawText(x, y + static_cast<std::int32_t>(i) * lineStep, lines[i].c_str(), 9, 1);
  return y + static_cast<std::int32_t>(lines.size()) * lineStep + 1;
}

std::array<std::int32_t, 4> Quiz_ShuffleOrder(const std::int32_t draws[4]) {
  std::array<std::int32_t, 4> order{};
  bool taken[4] = {};
  for (std::int32_t n = 4, place = 0; n >= 1; --n, ++place) {
    std::int32_t r = ((draws[place] % n) + n) % n;
    for (std::int32_t s = 0; s < 4; ++s) {
      if (taken[s]) continue;
      if (r-- == 0) {
        taken[s] = true;
        order[static_cast<std::size_t>(place)] = s;
        break;
      }
    }
  }
  return order;
}

std::int32_t Quiz_XmlDepth(const char* text) {
  if (text == nullptr) return 0;
  // Follows the XML reader's own rules for where a node starts and ends, so that no element it
  // would nest escapes the count: comments, CDATA, declarations and other "<!"/"<?" nodes hold
  // no elements; quotes count only around an attribute's value.
  const auto skipPast = [](const char* p, const char* end) {
    const char* found = std::strstr(p, end);
    return found != nullptr ? found + std::strlen(end) : p + std::strlen(p);
  };
  std::int32_t depth = 0, deepest = 0;
  const char* p = text;
  while ((p = std::strchr(p, '<')) != nullptr) {
    const auto next = static_cast<unsigned char>(p[1]);
    if (std::strncmp(p, "<!--", 4) == 0) {
      p = skipPast(p + 4, "-->");
    } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
      p = skipPast(p + 9, "]]>");
    } else if (next == '/') {
      if (depth > 0) --depth;
      p = skipPast(p + 2, ">");
    } else if (std::isalpha(next) || next == '_' || next >= 127) {
      // An element: its tag runs to the first '>' outside a quoted attribute value.
      const char* q = p + 1;
      bool empty = false;
      while (*q != '\0' && *q != '>') {
        if (*q == '=') {
          ++q;
          while (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n') ++q;
          if (*q == '"' || *q == '\'') {
            const char* close = std::strchr(q + 1, *q);
            q = close != nullptr ? close + 1 : q + std::strlen(q);
          }
          continue;
        }
        empty = *q == '/' && q[1] == '>';
        ++q;
      }
      if (!empty) deepest = std::max(deepest, ++depth);
      p = *q != '\0' ? q + 1 : q;
    } else {
      p = skipPast(p + 1, ">");
    }
  }
  return deepest;
}

std::int32_t Quiz_ReadQuestions(const char* text, QuizBank& bank) {
  if (text == nullptr) return 0;
  // The XML reader nests as deep as the text does, one call per element.
  if (const std::int32_t depth = Quiz_XmlDepth(text); depth > kQuizMaxXmlDepth) {
    Dbg_Trace("online: Data\\faq.xml nests %d elements deep, more than %d: the question bank is not read\n", depth,
              kQuizMaxXmlDepth);
    return 0;
  }
  TiXmlDocument doc;
  doc.Parse(text, nullptr, TIXML_ENCODING_LEGACY);
  if (doc.Error()) return 0;
  const TiXmlElement* root = doc.FirstChildElement();
  if (root == nullptr) return 0;
  const TiXmlElement* exam = root->FirstChildElement("EXAM");
  if (exam == nullptr) return 0;
  for (const TiXmlElement* e = exam->FirstChildElement("SUBJECT"); e != nullptr; e = e->NextSiblingElement()) {
    QuizQuestion q;
    for (const TiXmlAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next()) {
      if (Quiz_SameNameAscii(a->Name(), "NO", 3)) q.no = std::atoi(a->Value());
      if (Quiz_SameNameAscii(a->Name(), "ANS", 4)) q.ans = static_cast<std::uint8_t>(std::atoi(a->Value()));
    }
    if (const TiXmlElement* d = e->FirstChildElement("DOC"); d != nullptr && d->GetText() != nullptr)
      q.doc = d->GetText();
    std::size_t n = 0;
    for (const TiXmlElement* s = e->FirstChildElement("SEL"); s != nullptr && n < 4; s = s->NextSiblingElement(), ++n)
      if (s->GetText() != nullptr) q.sel[n] = s->GetText();
    if (q.no == 0 || bank.count(q.no) != 0) return 0;
    bank.emplace(q.no, std::move(q));
  }
  return 1;
}

std::int32_t Quiz_LoadQuestions() {
  char* text = Form_LoadTextFile("Data\\faq.xml");
  if (text == nullptr) return 0;
  const std::int32_t ok = Quiz_ReadQuestions(text, g_bank);
  Form_FreeTextFile(text);
  return ok;
}

const QuizBank& Quiz_Bank() { return g_bank; }

void Quiz_ResetBank() {
  g_bank.clear();
  g_bankLoaded = -1;
}

void* Form_OpenFaq(void*) {
  if (g_bankLoaded < 0) g_bankLoaded = Quiz_LoadQuestions();
  if (g_bankLoaded == 0) {
    Plat_MessageBox("InitializeFaqXml Failed!", "CreateMenuFaq", mb::kIconError);
    return nullptr;
  }
  std::srand(Plat_GetTicks());
  return Form_Open<hForm_FAQ>({.x = 10, .y = 40, .background = "Shape\\Menu\\QA\\G13-3.SHP"});
}

bool Quiz_WindowView(QuizWindowView* view) {
  if (g_faq == nullptr || view == nullptr) return false;
  g_faq->Fill(view);
  return true;
}

void Quiz_OpenRanking() {
  if (g_faq != nullptr) g_faq->OpenRanking();
}

void Quiz_CloseRanking() {
  if (g_faq != nullptr) g_faq->CloseRanking();
}

void Form_RegisterQuizWindows() {
  Menu_SetWindowFunctions(MenuId_Faq, &Form_OpenFaq, nullptr);
  Menu_SetWindowFunctions(MenuId_ChangeResponse, &Form_OpenChangeResponse, nullptr);
}
