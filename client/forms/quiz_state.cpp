// The quiz messages, the quiz state and the change-response form, menu 88 (see quiz.h).

#include <algorithm>
#include <cstring>

#include "client/forms/form.h"
#include "client/forms/form_lists.h"
#include "client/forms/form_widgets.h"
#include "client/forms/quiz.h"
#include "client/menu/kit/control_desc.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/query_bars.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/wrong_length.h"
#include "client/tables/text_tables.h"
#include "client/tables/item_table.h"
#include "client/tables/stage_table.h"
#include "client/tables/state_helpers.h"
#include "client/world/chat_frame.h"
#include "client/world/chat_messages.h"
#include "client/world/game_state_access.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "engine/platform/platform.h"

namespace {

// Turns the server's quiz messages into one shared QuizState, which the quiz and ranking windows
// draw from, and holds the form that picks a response city. Each handler checks the length, copies
// the message into the state and then opens the window, shows a chat line or just leaves the data
// for the next paint. An invitation starts the clock and clears the last run, and each question
// restarts the clock. The city form keeps its choice in the same state until its confirm button
// sends it.
QuizState g_quiz;

constexpr std::int32_t kQuizJoinCode = 3270;
constexpr std::int32_t kQuizInviteText = 21473, kQuizPrizeText = 21479, kQuizEndedText = 21482;
constexpr std::int32_t kQuizInviteBar = 9;
constexpr std::int32_t kResponseTitle = 21448, kResponseConfirmText = 21449;
constexpr std::int32_t kResponseClose = 160, kResponseConfirm = 161;
// kResponseRows equals the length of the array Quiz_ListResponseCities returns, so the two change
// together; kResponseLastCity is the highest city code that is searched.
constexpr std::int32_t kResponseRows = 34, kResponseLastCity = 249;

const char* QuizTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

void QuizTerminate(QuizRankEntry& e) { e.name[sizeof e.name - 1] = 0; }

}  // namespace

// A difference or the shared end stops the loop, so a text shorter than `limit` is not read past
// its end. "NO" against "no" with limit 3 matches at the terminator, while "NOTE" fails on its
// third byte.
bool Quiz_SameNameAscii(const char* a, const char* b, std::size_t limit) {
  for (std::size_t i = 0; i < limit; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    const int lx = (x >= 'A' && x <= 'Z') ? x + 32 : x, ly = (y >= 'A' && y <= 'Z') ? y + 32 : y;
    if (lx != ly) return false;
    if (x == 0) return true;
  }
  return true;
}

QuizState& Quiz_State() { return g_quiz; }
void Quiz_ResetState() { g_quiz = QuizState{}; }

std::array<std::uint8_t, 7> Quiz_EncodeAnswer(std::uint8_t question, std::uint8_t answer, std::uint8_t hints) {
  // Question 5, answer 3 and hint flags 1 give the bytes 0 0 0 0 5 3 1.
  return {0, 0, 0, 0, question, answer, hints};
}

int Quiz_OnInvite(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, sizeof(QuizInvite), false)) return 0;
  if (g_quiz.joined != 0) return 0;
  std::memcpy(&g_quiz.invite, payload, sizeof g_quiz.invite);
  g_quiz.startTime = Plat_GetTicks();
  Dlg_ShowQueryBar(3, QuizTextOf(kQuizInviteText), nullptr, &Quiz_OnAccept, kQuizInviteBar);
  // Clearing the own entry also sets the used hints back to 0, and a question id of 0 keeps the
  // window from drawing an old question.
  g_quiz.own = QuizRankEntry{};
  g_quiz.question = QuizQuestionMsg{};
  g_quiz.ranking = {};
  return 0;
}

void Quiz_OnAccept(void*, std::int32_t answer) {
  if (answer != 1) return;
  g_quiz.joined = 1;
  const std::uint32_t join[2] = {1, 1};
  Net_SendMessage(0, 0, kQuizJoinCode, join, sizeof join, 0);
}

int Quiz_OnStatus(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, sizeof(QuizRankEntry), false)) return 0;
  const std::uint32_t shown = g_quiz.own.rank;
  std::memcpy(&g_quiz.own, payload, sizeof g_quiz.own);
  QuizTerminate(g_quiz.own);
  g_quiz.reportedRank = g_quiz.own.rank;
  // The new rank is parked in reportedRank and the old one stays on show, so score and hints
  // change at once but the rank moves only when Quiz_OnRanking runs. With rank 4 on show and a
  // status saying 2, the window still reads 4 until then.
  g_quiz.own.rank = shown;
  if (g_quiz.own.state == 255)
    Win_Chat_ShowSystemMessage(QuizTextOf(kQuizEndedText));
  else
    Menu_Open(MenuId_Faq, nullptr);
  return 0;
}

int Quiz_OnQuestion(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, sizeof(QuizQuestionMsg), false)) return 0;
  std::memcpy(&g_quiz.question, payload, sizeof g_quiz.question);
  // Paint draws the invitation countdown while this is not 0, at the same spot as the question
  // number, so it has to go before a question shows.
  g_quiz.invite.countdown = 0;
  g_quiz.startTime = Plat_GetTicks();
  Menu_Open(MenuId_Faq, nullptr);
  return 0;
}

int Quiz_OnRanking(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (payload == nullptr || length < 0) return 0;
  // Ten entries fit; a longer list is cut there.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), kQuizRankingBytes);
  // A shorter message renews only the front of the table: 108 bytes replace two entries of 54 and
  // leave the other eight as they were.
  std::memcpy(g_quiz.ranking.data(), payload, n);
  for (std::size_t i = 0; i < kQuizRankEntries; ++i) QuizTerminate(g_quiz.ranking[i]);
  // The rank from the last status is the fallback; a match among the ten names replaces it with
  // the place in the table, counted from 1.
  g_quiz.own.rank = g_quiz.reportedRank;
  for (std::size_t i = 0; i < kQuizRankEntries; ++i) {
    if (Quiz_SameNameAscii(g_quiz.ranking[i].name, g_quiz.own.name, sizeof g_quiz.ranking[i].name)) {
      g_quiz.own.rank = static_cast<std::uint32_t>(i + 1);
      break;
    }
  }
  return 0;
}

int Quiz_OnPrize(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  // The item code takes bytes 4 to 7 and the number put after the item's name is byte 8, so nine
  // bytes are needed.
  if (!Net_LengthFits(payload, length, 9, false)) return 0;
  std::uint32_t code = 0;
  std::memcpy(&code, payload + 4, 4);
  const ItemRecord* item = Tbl_GetItemRecord(static_cast<std::int32_t>(code));
  if (item == nullptr) return 0;
  char line[256];
  Text_FormatSafe(line, sizeof line, QuizTextOf(kQuizPrizeText),
                  {QuizTextOf(item->name), static_cast<std::int32_t>(payload[8])});
  Win_Chat_ShowSystemMessage(line);
  return 0;
}

std::array<std::uint32_t, 34> Quiz_ListResponseCities() {
  std::array<std::uint32_t, 34> rows{};
  const std::int32_t force = World_GetPlayerForce();
  // The cursor lives outside the row loop, so each row goes on after the city the last one took.
  // If only 3 and 7 qualify, the rows are 3, 7 and then zeros, because the cursor stays at 249.
  std::int32_t cursor = 0;
  for (std::uint32_t& row : rows) {
    row = 0;
    while (cursor < kResponseLastCity) {
      ++cursor;
      const std::uint8_t* city = State_GetCityEntry(cursor);
      if (city == nullptr || city[4] != static_cast<std::uint8_t>(force)) continue;
      const StageRecord* stage = Tbl_GetStageRecord(cursor);
      if (stage == nullptr || stage->ftPosX == 0 || stage->ftPosY == 0) continue;
      row = static_cast<std::uint32_t>(cursor);
      break;
    }
  }
  return rows;
}

// ---- the change-response form ----

namespace {

class hListCRITEM : public hListItem {
 public:
  using hListItem::hListItem;
  void Draw() override;
  void OnClick() override {
    g_quiz.selectedCity = city_;
    hListItem::OnClick();
  }

 private:
  // Set by Draw and used by OnClick, so a click picks the city that was last drawn in this row; 0
  // for an empty row.
  std::uint32_t city_ = 0;
};

class hListChangeReposnese : public hListOf<hListCRITEM> {
 public:
  using hListOf<hListCRITEM>::hListOf;
  void PaintBackground() override {
    // The list is built again at each background paint, so a city that changes force enters or
    // leaves it while the form is open.
    const std::array<std::uint32_t, 34> cities = Quiz_ListResponseCities();
    rows.assign(cities.begin(), cities.end());
    hList::PaintBackground();
  }
};

void hListCRITEM::Draw() {
  auto* form = static_cast<hForm*>(parent());
  SceneObject* w = HostWindow();
  SceneObject* e = object();
  if (form == nullptr || w == nullptr || e == nullptr) return;
  // The row frame is wider than the city rows: cut to the row, it leaves the scroll bar beside
  // the list uncovered.
  Menu_DrawShapeFileInRect(e, "Shape\\Menu\\listItem01.SHP", 0, 0, 0, 0, 0, width, height);
  const std::int32_t row = GetRow();
  const std::uint32_t v =
      list != nullptr && row >= 0 && row < static_cast<std::int32_t>(list->rows.size())
          ? static_cast<std::uint32_t>(list->rows[static_cast<std::size_t>(row)])
          : 0;
  city_ = v;
  if (v == 0) return;
  const StageRecord* stage = Tbl_GetStageRecord(static_cast<std::int32_t>(v));
  if (stage == nullptr || stage->name == 0) return;
  const std::int32_t sx = w->x + x, sy = w->y + y;
  // Empty rows have returned by now, so a selection of 0 highlights nothing.
  if (v == g_quiz.selectedCity) Menu_FillBox(sx, sy, sx + width, sy + height, w->plane, Win_Util_PulseColour());
  const bool inside = Menu_IsMouseInRect(sx + 1, sy + 1, width - 2, height - 2);
  const std::uint32_t colour = inside ? 5u : 1u;
  char number[16];
  Text_FormatSafe(number, sizeof number, "%d", {row + 1});
  Menu_DrawTextDefault(e, number, 12, 2, 30, 34, 1, 0, colour, 2, kAlignCentre, kAlignCentre);
  Menu_DrawTextDefault(e, QuizTextOf(stage->name), 60, 2, 250, 34, 1, 0, colour, 2, kAlignLeft, kAlignCentre);
}

class hFormChangeResponse : public hForm {
 public:
  hFormChangeResponse() { movable = 1; }
  void OnFirstFrame() override {
    SetBackground("Shape\\Menu\\011Frm.SHP");
    auto* close = new hButton(this);
    close->Create(258, 37, "Shape\\Menu\\Btn06_1.SHP", 2);
    close->id = kResponseClose;
    auto* confirm = new hButton(this);
    confirm->Create(165, 450, "Shape\\Menu\\Btn02_1.SHP", 2);
    confirm->id = kResponseConfirm;
    confirm->SetCaption(QuizTextOf(kResponseConfirmText));
    list_ = new hListChangeReposnese(this);
    list_->SetBackground(30, 70, nullptr, 0, 0);
    list_->CreateScroll(208, 0, 335, 1, kResponseRows, 10);
    list_->CreateCells(2, 2, 205, 36);
    hForm::OnFirstFrame();
  }
  void Paint() override {
    DrawTextCentred(80, 14, 132, 21, QuizTextOf(kResponseTitle), 9, 1);
    hForm::Paint();
  }
  void OnCloseKey() override {}
  void OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t) override {
    if (message != kFormButton) return;
    if (wparam == kResponseConfirm) {
      Msg_SendFormRequest(2, g_quiz.selectedCity, 0, 0);
    } else if (wparam != kResponseClose) {
      return;
    }
    // Both buttons end here. An open menu is closed through the registry; a form the registry does
    // not hold releases itself.
    if (Menu_Get(MenuId_ChangeResponse) != nullptr)
      Menu_Close(MenuId_ChangeResponse);
    else
      Release();
  }

 private:
  hListChangeReposnese* list_ = nullptr;
};

}  // namespace

void* Form_OpenChangeResponse(void*) {
  g_quiz.selectedCity = 0;
  return Form_Open<hFormChangeResponse>({.x = 400, .y = 40});
}
