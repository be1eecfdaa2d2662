// The quiz window (menu 87), its ranking window and the question bank (see quiz.h).

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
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

// Loads the question bank with its own XML reader, shows each question with shuffled answers, and
// sends the player's choice. The first opening of the quiz window reads the bank, and later
// openings use it again. Each paint takes question, clocks and scores from the shared quiz state,
// and a question marked fresh is laid out once, on the first paint that finds it in the bank. The
// quiz window and its ranking window point at each other, so whichever closes first has to clear
// the other's pointer.
QuizBank g_bank;
std::int32_t g_bankLoaded = -1;      // -1 not tried yet
std::int32_t g_lastImageHeight = 0;  // the left image of an image-answer row

constexpr std::int32_t kFaqClose = 2208, kFaqHintA = 2209, kFaqHintB = 2210, kFaqRanking = 2211;
// The answer buttons have the ids 1952 to 1955, the base plus the answer's place in the file
// counted from 0.
constexpr std::int32_t kFaqAnswerBase = 1952;
constexpr std::int32_t kFaqAnswerCode = 3273;
constexpr std::int32_t kFaqTitle = 21474, kFaqClock = 21475, kFaqNumber = 21476, kFaqScore = 21477, kFaqRank = 21478;
constexpr std::int32_t kFaqHelp = 21480, kFaqRankingCaption = 21481;
// Uses of each hint in a whole quiz; the counts are kept in the own entry, while hints_ limits
// each hint to once a question.
constexpr std::uint8_t kHintMax = 3;
constexpr std::uint32_t kSignStep = 300;

const char* FaqTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

bool FaqIsImage(const char* text) { return text != nullptr && std::strncmp(text, "img=", 4) == 0; }

class hFormFaqSort;

// One display place of the answer list. `text` points into the process bank, so the bank must not
// be cleared while a window has its answers laid out.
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
  // filePlace counts from 0 and chosen from 1, so display place i holds the chosen answer when
  // filePlace[i] + 1 equals chosen.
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

  // Indexed by file place, not by display place; entries_ says which button stands where on the
  // screen.
  hButton* answers_[4] = {};
  hButton* hintA_ = nullptr;
  hButton* hintB_ = nullptr;
  hButton* check_ = nullptr;
  FaqEntry entries_[4];
  bool laidOut_ = false;
  std::int32_t chosen_ = -1;
  // The right answer counted 1 to 4 as in the bank, so it compares directly with chosen_.
  std::int32_t correct_ = 0;
  std::string sign_;
  std::uint32_t signTime_ = 0;
  std::int32_t signFrame_ = 0;
  std::uint8_t hints_ = 0;
  // Null while no ranking window is open. The ranking form points back through its owner_.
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
    // Guards the table index, which comes from the list's row number.
    if (row < 0 || row >= static_cast<std::int32_t>(kQuizRankEntries)) return;
    const QuizRankEntry& entry = Quiz_State().ranking[static_cast<std::size_t>(row)];
    if (entry.inUse == 0) return;
    char rank[16];
    Text_FormatSafe(rank, sizeof rank, "%d", {row + 1});
    // The name is copied and ended here as well, so drawing does not depend on the table entry
    // being terminated.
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
    // shownScore follows own.score only when the result sign is drawn, so a status that comes
    // earlier does not give the result away here.
    Text_FormatSafe(line, sizeof line, "%s %u", {FaqTextOf(kFaqScore), q.shownScore});
    DrawText(43, 390, line, 9, 1);
    std::uint32_t rank = 0;
    // The rank lies at offset 45 of a packed struct and is not aligned, so its bytes are copied to
    // a local before the format list takes it.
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
    // owner_ is cleared before the owner is told, so the destructor does not call the owner a
    // second time. The message makes the quiz window untick its ranking box and forget this form.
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
  // A newer window may have put itself into g_faq before this one is destroyed; its pointer must
  // stay.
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
    // Hidden until a question is laid out; Paint sets the positions, which is why they are created
    // at 0, 0.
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
  // The box starts ticked because OpenRanking below opens the ranking together with the quiz.
  check_->state = 1;
  hintB_ = new hButton(this);
  hintB_->Create(180, 460, "Shape\\Menu\\QA\\php3-1.SHP", 2);
  hintB_->id = kFaqHintB;
  ranking_ = nullptr;
  OpenRanking();
}

void hForm_FAQ::OpenRanking() {
  // At most one ranking window exists for a quiz window, and its position is taken from the quiz
  // window, which must therefore have been created.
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
  // Both links are cut before the close message goes out, so the ranking form cannot call back
  // into this window while it is being released. The tick box is thus left as it is on this path.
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
    // With a countdown of 30 and 12.4 seconds gone, elapsed is 12 and 18 is shown. Once the time
    // is up it stays at 1 until the first question clears the countdown.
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
  // The subtraction is signed so that a late paint goes below zero and is cut to 0: 20 seconds
  // allowed and 23 gone show 0, not a huge number.
  const std::int32_t remaining =
      std::max<std::int32_t>(0, static_cast<std::int32_t>(q.question.answerSeconds) - static_cast<std::int32_t>(elapsed));
  char line[64];
  Text_FormatSafe(line, sizeof line, FaqTextOf(kFaqNumber),
                  {static_cast<std::int32_t>(q.question.number), static_cast<std::int32_t>(q.invite.questions)});
  DrawText(45, 55, line, 9, 1);
  Text_FormatSafe(line, sizeof line, FaqTextOf(kFaqClock), {remaining});
  DrawText(165, 55, line, 9, 1);
  // Shows the uses left: one use of the hint gives "x 2".
  Text_FormatSafe(line, sizeof line, "x %d", {3 - static_cast<std::int32_t>(q.own.hintA)});
  DrawText(55 + 55, 460 + 26, line, 9, 1);
  Text_FormatSafe(line, sizeof line, "x %d", {3 - static_cast<std::int32_t>(q.own.hintB)});
  DrawText(180 + 55, 460 + 26, line, 9, 1);

  const auto found = Quiz_Bank().find(static_cast<std::int32_t>(q.question.questionId));
  // An id the bank lacks leaves the clocks and hint counts on screen but no text; fresh stays set
  // because the layout below is not reached.
  if (found == Quiz_Bank().end()) return;
  const QuizQuestion& question = found->second;
  std::int32_t y = Quiz_DrawTextBlock(this, 45, 80, question.doc.c_str(), 18, 50, 0);
  // Runs once for a fresh question. Later paints must keep the order, the choice and the hint
  // flags, so fresh is cleared at the end.
  if (q.question.fresh != 0) {
    std::int32_t draws[4];
    // The draws have the ranges 4, 3, 2 and 1, one for each place still to be filled from the
    // answers left.
    for (std::int32_t n = 4; n >= 1; --n) draws[4 - n] = std::rand() % n;
    const std::array<std::int32_t, 4> order = Quiz_ShuffleOrder(draws);
    for (std::int32_t i = 0; i < 4; ++i) {
      const std::int32_t f = order[static_cast<std::size_t>(i)];
      // The button goes with the file place. With the order 2, 0, 3, 1 the top place shows the
      // third answer of the file beside button 2, and a click there makes chosen_ 3.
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
  // The first entry decides the layout for all four: pictures stand in two columns, texts one
  // below the other.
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
      // The second picture of a pair takes back the step just added and so lands on the height of
      // the first, 220 pixels to the right.
      y -= step;
      offset = 220;
    }
    if (e.button == nullptr || e.text == nullptr) continue;
    e.button->SetPos(45 + offset, y);
    if (e.button->shown()) {
      DrawShapeByName(45 + offset, y, "Shape\\Menu\\checkBG3.SHP");
      // Choosing an answer hides the other three buttons, so the mark appears only beside the
      // chosen one.
      if (chosen_ != -1) DrawShapeByName(48 + offset, y + 3, "Shape\\Menu\\check2.SHP");
    }
    y = Quiz_DrawTextBlock(this, 81, y, e.text->c_str(), step, 40, offset);
    // The result shows in the last three seconds, and only in the chosen answer's row; chosen_
    // counts from 1 and filePos from 0. The score shown in the ranking window catches up at the
    // same moment.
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
  // Starts at a random display place and moves on, wrapping after the last, until it meets a wrong
  // answer. File places differ, so at most one entry is the right one and the search passes over
  // it. Only the button goes; the answer's text is still drawn.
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
    // Reached when the ranking window closes by itself. CloseRanking drops the owner first, so its
    // own closing does not come through here.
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
    // Three conditions hold for both hints: uses left in the quiz, not yet used for this question,
    // and no answer given. The count is raised locally and replaced by the server's figure with
    // the next status.
    if (q.own.hintA < kHintMax && (hints_ & 1) == 0 && chosen_ == -1) {
      ++q.own.hintA;
      // This hint changes nothing in the window but its count; its flag travels to the server with
      // the answer.
      hints_ |= 1;
    }
  } else if (id == kFaqHintB) {
    if (q.own.hintB < kHintMax && (hints_ & 2) == 0 && chosen_ == -1) {
      ++q.own.hintB;
      hints_ |= 2;
      Quiz_RemoveWrongAnswer();
    }
  } else if (id >= kFaqAnswerBase && id < kFaqAnswerBase + 4 && chosen_ == -1) {
    // Turns the button id into the file place counted from 1: 1954 - 1951 = 3. The test for -1
    // above allows one answer for each layout.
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
    // The picture's name starts after the four characters of "img=".
    const ShapeId shape = Shape_FindByName(text + 4);
    std::int32_t hx = 0, hy = 0, w = 0, h = 0;
    Shape_GetInfo(shape, &hx, &hy, &w, &h);
    form->DrawShape(x + xOffset + hx, y + hy, shape);
    if (xOffset == 0) {
      // The left picture's height waits here for the right one, and y is returned unchanged so
      // that both start on one line.
      g_lastImageHeight = h;
      return y;
    }
    // Pictures 60 and 50 high at y 108 give 108 + 60 + 3 = 171 for the next row. The remembered
    // height is then cleared so it cannot stretch a later pair.
    const std::int32_t next = y + std::max(h, g_lastImageHeight) + 3;
    g_lastImageHeight = 0;
    return next;
  }
  std::vector<std::string> lines;
  Help_WrapText(text, &lines, 0, wrapWidth);
  for (std::size_t i = 0; i < lines.size(); ++i)
    form->DrawText(x, y + static_cast<std::int32_t>(i) * lineStep, lines[i].c_str(), 9, 1);
  // Three lines from y 80 with a step of 18 answer 80 + 54 + 1 = 135.
  return y + static_cast<std::int32_t>(lines.size()) * lineStep + 1;
}

std::array<std::int32_t, 4> Quiz_ShuffleOrder(const std::int32_t draws[4]) {
  std::array<std::int32_t, 4> order{};
  bool taken[4] = {};
  for (std::int32_t n = 4, place = 0; n >= 1; --n, ++place) {
    // Brings any draw into 0..n-1, negative ones too: -1 with n 4 becomes 3.
    std::int32_t r = ((draws[place] % n) + n) % n;
    for (std::int32_t s = 0; s < 4; ++s) {
      if (taken[s]) continue;
      // r counts down over the answers still free. Draws 2, 0, 1, 0 take answer 2, then 0, then
      // the second of the free 1 and 3, which is 3, then 1: the order is 2, 0, 3, 1.
      if (r-- == 0) {
        taken[s] = true;
        order[static_cast<std::size_t>(place)] = s;
        break;
      }
    }
  }
  return order;
}

namespace {

// The question bank's XML reader: TinyXML's rules in its legacy mode (bytes as they are, CR-LF
// and lone CR read as LF, whitespace in texts condensed, entities decoded, a repeated attribute
// or a mismatched end tag is an error), read without recursion. It refuses, as it reads, an
// element nested deeper than its limit, so no spelling of a document can hide its depth from
// it, and it checks repeated attributes with a set, so many attributes cost linear time.
struct FaqXmlElement {
  std::string name;
  // The names view the reader's own copy of the text, so they are good only while that reader
  // lives.
  std::vector<std::pair<std::string_view, std::string>> attributes;  // names point into the text
  std::string text;      // the element's text: its first child when that is a text
  bool hasText = false;
  bool hasChild = false;  // any child node read so far (elements, texts, comments, ...)
  // Indices into the reader's element list, -1 for none; pointers would break when the vector
  // grows.
  std::int32_t firstChild = -1, lastChild = -1, nextSibling = -1;
};

class FaqXmlReader {
 public:
  explicit FaqXmlReader(std::int32_t maxDepth) : maxDepth_(maxDepth) {}
  bool Read(const char* text);
  bool tooDeep() const { return tooDeep_; }
  std::int32_t first() const { return first_; }
  const FaqXmlElement& at(std::int32_t i) const { return elements_[static_cast<std::size_t>(i)]; }
  // A null name takes the first child of any name; -1 means there is none.
  std::int32_t FirstChild(std::int32_t parent, const char* name) const {
    for (std::int32_t c = at(parent).firstChild; c >= 0; c = at(c).nextSibling)
      if (name == nullptr || at(c).name == name) return c;
    return -1;
  }

 private:
  static bool Space(unsigned char c) { return std::isspace(c) != 0; }
  // Bytes from 127 up count as letters, so names in other than ASCII letters pass. The unsigned
  // argument matters, since the ctype functions may not be given negative values.
  static bool NameStart(unsigned char c) { return c >= 127 || std::isalpha(c) != 0 || c == '_'; }
  static bool NameByte(unsigned char c) {
    return c >= 127 || std::isalnum(c) != 0 || c == '_' || c == '-' || c == '.' || c == ':';
  }
  void SkipSpace() {
    while (p_ < end_ && Space(static_cast<unsigned char>(*p_))) ++p_;
  }
  bool At(const char* word) const {
    const std::size_t n = std::strlen(word);
    // The length is compared first, so a word cut off by the end of the text does not match and
    // nothing past it is read.
    return static_cast<std::size_t>(end_ - p_) >= n && std::memcmp(p_, word, n) == 0;
  }
  // Moves past `word`; false when it does not come.
  bool SkipPast(const char* word) {
    const std::string_view rest(p_, static_cast<std::size_t>(end_ - p_));
    const std::size_t at = rest.find(word);
    if (at == std::string_view::npos) return false;
    p_ += at + std::strlen(word);
    return true;
  }
  std::string_view Name() {
    const char* start = p_;
    // Where no name starts the view stays empty, which the callers for tags and attributes take as
    // an error.
    if (p_ < end_ && NameStart(static_cast<unsigned char>(*p_)))
      while (p_ < end_ && NameByte(static_cast<unsigned char>(*p_))) ++p_;
    return std::string_view(start, static_cast<std::size_t>(p_ - start));
  }
  // One character of a text or value at p_, an entity decoded.
  void Char(std::string& out) {
    if (*p_ == '&') {
      static const struct {
        const char* name;
        char c;
      } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
      for (const auto& e : kEntities)
        if (At(e.name)) {
          out += e.c;
          p_ += std::strlen(e.name);
          return;
        }
      if (At("&#")) {
        const char* q = p_ + 2;
        const bool hex = q < end_ && *q == 'x';
        if (hex) ++q;
        unsigned long v = 0;
        const char* digits = q;
        // Eight digits at most, so the value fits 32 bits. "&#65;" and "&#x41;" both give 'A', and
        // a value over 255, such as "&#300;", gives '?'.
        for (; q < end_ && q - digits < 8; ++q) {
          const auto c = static_cast<unsigned char>(*q);
          if (std::isdigit(c) != 0) v = v * (hex ? 16 : 10) + (c - '0');
          else if (hex && std::isxdigit(c) != 0) v = v * 16 + (std::tolower(c) - 'a' + 10);
          else break;
        }
        // Without a digit or the closing ';' p_ has not moved, and the '&' is taken below as a
        // plain character.
        if (q > digits && q < end_ && *q == ';') {
          out += static_cast<char>(v < 256 ? v : '?');
          p_ = q + 1;
          return;
        }
      }
    }
    out += *p_++;
  }
  // A text up to the next '<', condensed: leading and trailing whitespace dropped, runs made one
  // space.
  std::string Text() {
    std::string out;
    bool space = false;
    while (p_ < end_ && *p_ != '<') {
      if (Space(static_cast<unsigned char>(*p_))) {
        space = true;
        ++p_;
        continue;
      }
      // The space is written only when another character follows, so trailing whitespace falls
      // away: "  a \n b " becomes "a b". A space spelled as an entity goes through Char and is
      // kept.
      if (space && !out.empty()) out += ' ';
      space = false;
      Char(out);
    }
    return out;
  }
  void AddText(std::string text) {
    if (stack_.empty()) return;
    FaqXmlElement& e = elements_[static_cast<std::size_t>(stack_.back())];
    // Only a first child counts as the element's text: in an element that begins with a comment,
    // the text after it is dropped.
    if (!e.hasChild) {
      e.text = std::move(text);
      e.hasText = true;
    }
    e.hasChild = true;
  }
  void AddNode() {
    if (!stack_.empty()) elements_[static_cast<std::size_t>(stack_.back())].hasChild = true;
  }
  bool Element();
  bool Attributes(FaqXmlElement& e, bool& empty);
  static bool UniqueNames(const FaqXmlElement& e);

  std::int32_t maxDepth_;
  bool tooDeep_ = false;
  std::string copy_;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  std::vector<FaqXmlElement> elements_;
  std::vector<std::int32_t> stack_;  // the open elements
  std::int32_t first_ = -1;
  std::int32_t lastTop_ = -1;
};

bool FaqXmlReader::Attributes(FaqXmlElement& e, bool& empty) {
  for (;;) {
    SkipSpace();
    if (p_ >= end_) return false;
    if (*p_ == '/') {
      ++p_;
      if (p_ >= end_ || *p_ != '>') return false;
      ++p_;
      empty = true;
      return true;
    }
    if (*p_ == '>') {
      ++p_;
      empty = false;
      return true;
    }
    const std::string_view name = Name();
    if (name.empty()) return false;
    SkipSpace();
    if (p_ >= end_ || *p_ != '=') return false;
    ++p_;
    SkipSpace();
    std::string value;
    if (p_ < end_ && (*p_ == '"' || *p_ == '\'')) {
      const char quote = *p_++;
      while (p_ < end_ && *p_ != quote) Char(value);
      if (p_ >= end_) return false;
      ++p_;
    } else {
      // An unquoted value, as TinyXML takes it: up to whitespace, '/' or '>'.
      while (p_ < end_ && !Space(static_cast<unsigned char>(*p_)) && *p_ != '/' && *p_ != '>') {
        if (*p_ == '"' || *p_ == '\'') return false;
        Char(value);
      }
    }
    e.attributes.emplace_back(name, std::move(value));
  }
}

// A name given twice is an error; sorting the names finds it in n log n.
bool FaqXmlReader::UniqueNames(const FaqXmlElement& e) {
  if (e.attributes.size() < 2) return true;
  // Two attributes, such as NO and ANS, are settled by one comparison without a list. Case counts
  // here, so NO and no are two names.
  if (e.attributes.size() == 2) return e.attributes[0].first != e.attributes[1].first;
  std::vector<std::string_view> names;
  names.reserve(e.attributes.size());
  for (const auto& a : e.attributes) names.push_back(a.first);
  std::sort(names.begin(), names.end());
  return std::adjacent_find(names.begin(), names.end()) == names.end();
}

bool FaqXmlReader::Element() {
  ++p_;  // '<'
  // stack_ holds the open ancestors, so with a limit of 64 the 65th level is refused, before its
  // name is read and even if it would be empty.
  if (static_cast<std::int32_t>(stack_.size()) >= maxDepth_) {
    tooDeep_ = true;
    return false;
  }
  FaqXmlElement e;
  e.name = std::string(Name());
  if (e.name.empty()) return false;
  bool empty = false;
  if (!Attributes(e, empty) || !UniqueNames(e)) return false;
  const auto index = static_cast<std::int32_t>(elements_.size());
  if (stack_.empty()) {
    if (first_ < 0) first_ = index;
    // A new element is linked before it is stored: its index is the list's present size, and the
    // push below may move the elements and end the life of the parent reference.
    if (lastTop_ >= 0) elements_[static_cast<std::size_t>(lastTop_)].nextSibling = index;
    lastTop_ = index;
  } else {
    FaqXmlElement& parent = elements_[static_cast<std::size_t>(stack_.back())];
    parent.hasChild = true;
    if (parent.lastChild >= 0) elements_[static_cast<std::size_t>(parent.lastChild)].nextSibling = index;
    else parent.firstChild = index;
    parent.lastChild = index;
  }
  elements_.push_back(std::move(e));
  // An element closed by "/>" has no end tag to wait for and is not opened.
  if (!empty) stack_.push_back(index);
  return true;
}

bool FaqXmlReader::Read(const char* text) {
  // CR-LF and a lone CR read as LF.
  copy_.clear();
  for (const char* q = text; *q != '\0'; ++q) {
    if (*q == '\r') {
      copy_ += '\n';
      // Steps over the LF of a pair so that it counts once: "a\r\nb\rc" becomes three lines.
      if (q[1] == '\n') ++q;
    } else {
      copy_ += *q;
    }
  }
  // Taken after the copy is complete, since a growing string may move. Elements of an earlier call
  // are not cleared, so one reader reads one document.
  p_ = copy_.data();
  end_ = p_ + copy_.size();
  for (;;) {
    SkipSpace();
    if (p_ >= end_) break;
    if (*p_ != '<') {
      if (stack_.empty()) break;  // text after the document's nodes ends the reading
      AddText(Text());
      continue;
    }
    // The order of these tests matters: comments and CDATA must be known before the last branch,
    // which would stop at the first '>' inside them.
    if (At("</")) {
      if (stack_.empty()) return false;
      p_ += 2;
      const std::string_view name = Name();
      SkipSpace();
      if (name != elements_[static_cast<std::size_t>(stack_.back())].name || p_ >= end_ || *p_ != '>') return false;
      ++p_;
      stack_.pop_back();
    } else if (At("<!--")) {
      if (!SkipPast("-->")) return false;
      AddNode();
    } else if (At("<![CDATA[")) {
      p_ += 9;
      const char* start = p_;
      if (!SkipPast("]]>")) return false;
      // p_ is already past "]]>", hence the 3. CDATA is kept as written, neither condensed nor
      // decoded.
      if (!stack_.empty()) AddText(std::string(start, static_cast<std::size_t>(p_ - 3 - start)));
    } else if (At("<?")) {
      if (!SkipPast("?>")) return false;
      AddNode();
    } else if (p_ + 1 < end_ && NameStart(static_cast<unsigned char>(p_[1]))) {
      if (!Element()) return false;
    } else {
      // Anything else ("<!DOCTYPE ...>", "< b>") is skipped to its '>'.
      if (!SkipPast(">")) return false;
      AddNode();
    }
  }
  // An element left open, or no element at all, is an error.
  return stack_.empty() && first_ >= 0;
}

}  // namespace

std::int32_t Quiz_ReadQuestions(const char* text, QuizBank& bank) {
  if (text == nullptr) return 0;
  FaqXmlReader doc(kQuizMaxXmlDepth);
  if (!doc.Read(text)) {
    if (doc.tooDeep())
      Dbg_Trace("online: Data\\faq.xml nests elements more than %d deep: the question bank is not read\n",
                kQuizMaxXmlDepth);
    return 0;
  }
  // The root may have any name; the first EXAM below it is the one read.
  const std::int32_t exam = doc.FirstChild(doc.first(), "EXAM");
  if (exam < 0) return 0;
  // Only the first SUBJECT is looked up by name. The elements after it are taken in turn whatever
  // they are called, so one without a NO ends the reading with 0.
  for (std::int32_t e = doc.FirstChild(exam, "SUBJECT"); e >= 0; e = doc.at(e).nextSibling) {
    QuizQuestion q;
    for (const auto& [name, value] : doc.at(e).attributes) {
      const std::string n(name);
      // The limit takes in the terminator, so only the whole name matches, in either case.
      if (Quiz_SameNameAscii(n.c_str(), "NO", 3)) q.no = std::atoi(value.c_str());
      if (Quiz_SameNameAscii(n.c_str(), "ANS", 4)) q.ans = static_cast<std::uint8_t>(std::atoi(value.c_str()));
    }
    if (const std::int32_t d = doc.FirstChild(e, "DOC"); d >= 0 && doc.at(d).hasText) q.doc = doc.at(d).text;
    std::size_t n = 0;
    // Answers beyond the fourth are ignored, and missing ones stay empty.
    for (std::int32_t s = doc.FirstChild(e, "SEL"); s >= 0 && n < 4; s = doc.at(s).nextSibling, ++n)
      if (doc.at(s).hasText) q.sel[n] = doc.at(s).text;
    if (q.no == 0 || bank.count(q.no) != 0) return 0;
    bank.emplace(q.no, std::move(q));
  }
  return 1;
}

std::int32_t Quiz_LoadQuestions() {
  char* text = Form_LoadTextFile("Data\\faq.xml");
  if (text == nullptr) return 0;
  const std::int32_t ok = Quiz_ReadQuestions(text, g_bank);
  // The bank holds copies of its strings, so the file's text can go at once.
  Form_FreeTextFile(text);
  return ok;
}

const QuizBank& Quiz_Bank() { return g_bank; }

void Quiz_ResetBank() {
  g_bank.clear();
  // Makes the next opening of the quiz window read the file again.
  g_bankLoaded = -1;
}

void* Form_OpenFaq(void*) {
  // One try is made: a failed load leaves 0 here, and each later opening shows the error box
  // without reading the file, until Quiz_ResetBank.
  if (g_bankLoaded < 0) g_bankLoaded = Quiz_LoadQuestions();
  if (g_bankLoaded == 0) {
    Plat_MessageBox("InitializeFaqXml Failed!", "CreateMenuFaq", mb::kIconError);
    return nullptr;
  }
  // Seeds the draws for the answer order and for the wrong answer that the second hint removes.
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
