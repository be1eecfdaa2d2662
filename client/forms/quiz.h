#pragma once
// The quiz event and the change-response form.
//
// The server runs the quiz; the client shows it. An invitation (3269) asks in query bar 9
// whether to take part; accepting sends 3270 {1, 1} once and marks the player joined for the
// rest of the run (later invitations are ignored). The own status (3271) and each question (3272)
// open the quiz window (menu 87): the question of the bank `Data\faq.xml` with its four answers in
// an order of its own, the countdown and answer clocks, two hints and the result sign; an answer
// goes out as 3273 with the answer's place in the file, whatever the screen order. The ranking
// window beside it shows the ten best of 3274 and the own name, score and rank; a prize (3275) is
// a chat line. Every handler checks the length it reads first and drops a shorter message with a
// log line; a ranking is cut at ten entries and every name ends within its field.
//
// The change-response form (menu 88, opened by property 88 of the property list) lists the cities
// of the player's force that have a fixed position and sends the chosen one as 3266 kind 2.
//
// All state is in one process-wide QuizState. Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "client/net/message.h"

#pragma pack(push, 1)
struct QuizRankEntry {
  std::uint32_t inUse;
  std::uint32_t unused0;
  char name[33];
  std::uint16_t score;
  std::uint8_t hintA;
  std::uint8_t hintB;
  std::uint32_t rank;
  std::uint8_t state;  // 255: the quiz has ended
  std::uint32_t unused1;
};
struct QuizQuestionMsg {
  std::uint8_t number;
  std::uint8_t answerSeconds;
  std::uint32_t questionId;
  std::uint32_t fresh;  // non-zero: lay the answers out anew
};
struct QuizInvite {
  std::uint16_t unused0;
  std::uint8_t questions;
  std::uint8_t unused1;
  std::uint16_t countdown;  // seconds before the first question
};
#pragma pack(pop)
static_assert(sizeof(QuizRankEntry) == 54);
static_assert(offsetof(QuizRankEntry, name) == 8 && offsetof(QuizRankEntry, score) == 41);
static_assert(offsetof(QuizRankEntry, rank) == 45 && offsetof(QuizRankEntry, state) == 49);
static_assert(sizeof(QuizQuestionMsg) == 10 && offsetof(QuizQuestionMsg, fresh) == 6);
static_assert(sizeof(QuizInvite) == 6 && offsetof(QuizInvite, countdown) == 4);

inline constexpr std::size_t kQuizRankEntries = 10;
inline constexpr std::size_t kQuizRankingBytes = kQuizRankEntries * sizeof(QuizRankEntry);  // 540

struct QuizState {
  std::uint32_t selectedCity = 0;
  std::uint32_t startTime = 0;
  QuizRankEntry own{};
  std::uint8_t joined = 0;
  QuizQuestionMsg question{};
  std::array<QuizRankEntry, kQuizRankEntries> ranking{};
  QuizInvite invite{};
  std::uint32_t shownScore = 0;
  std::uint32_t reportedRank = 0;
};

// True when the two texts are the same up to their ends or `limit` bytes, ASCII letters compared
// without regard to case (names of the PK list and the quiz ranking, the bank's attributes).
bool Quiz_SameNameAscii(const char* a, const char* b, std::size_t limit);

QuizState& Quiz_State();
// A fresh state (tests; the process starts with one).
void Quiz_ResetState();

// The handlers of 3269, 3271, 3272, 3274, 3275 (boot-registered); 0 always.
int Quiz_OnInvite(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Quiz_OnStatus(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Quiz_OnQuestion(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Quiz_OnRanking(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Quiz_OnPrize(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
// The invitation bar's answer: 1 joins (3270 {1, 1}); anything else does nothing.
void Quiz_OnAccept(void* owner, std::int32_t answer);
// 3273: zero, question number, chosen answer (file place 1..4), hint flags (7 bytes).
std::array<std::uint8_t, 7> Quiz_EncodeAnswer(std::uint8_t question, std::uint8_t answer, std::uint8_t hints);

// The cities the change-response list shows: codes 1..249 held by the player's force whose stage
// has a fixed position, in increasing order, at most 34 (zeros after the matches).
std::array<std::uint32_t, 34> Quiz_ListResponseCities();

// ---- question bank ----
struct QuizQuestion {
  std::int32_t no = 0;
  std::uint8_t ans = 0;  // 1..4, file order
  std::string doc;
  std::array<std::string, 4> sel;  // "img=NAME" stands for a picture
};
using QuizBank = std::map<std::int32_t, QuizQuestion>;
// The bank nests four elements deep (root, EXAM, SUBJECT, DOC/SEL); the XML reader refuses an
// element nested deeper than this as it reads.
inline constexpr std::int32_t kQuizMaxXmlDepth = 64;
// Reads a question bank from a NUL-terminated XML text into bank: 1 when read whole; 0 when the
// text does not parse, nests deeper than kQuizMaxXmlDepth (with a log line), holds no EXAM, or a
// SUBJECT's NO is 0, missing or repeated (the questions before it stay).
std::int32_t Quiz_ReadQuestions(const char* text, QuizBank& bank);
// `Data\faq.xml` into the process bank: 1 read, 0 not.
std::int32_t Quiz_LoadQuestions();
const QuizBank& Quiz_Bank();
void Quiz_ResetBank();

// The display order of the four answers: display place i shows file place order[i]; draws come
// from rand() as the window takes them (4, 3, 2, 1).
std::array<std::int32_t, 4> Quiz_ShuffleOrder(const std::int32_t draws[4]);

// Draws a text block on the form at (x, y): the text wrapped at wrapWidth bytes, lineStep apart
// (the x offset is not applied to text), answering the y below it; or, for "img=NAME", the picture
// at x + xOffset: a left picture (offset 0) answers y and is remembered, a right one answers y
// below the taller of the two plus 3.
class hForm;
std::int32_t Quiz_DrawTextBlock(hForm* form, std::int32_t x, std::int32_t y, const char* text, std::int32_t lineStep,
                                std::int32_t wrapWidth, std::int32_t xOffset);

// Open functions of menus 87 and 88 (the argument is ignored) and the ranking window.
void* Form_OpenFaq(void* argument);
void* Form_OpenChangeResponse(void* argument);
void Quiz_OpenRanking();
void Quiz_CloseRanking();
// The open quiz window as the player sees it (false when none is open): for each display place
// the answer's file place (-1 before the answers are laid out) and whether its button shows, the
// chosen answer (-1 none, else the file place + 1), this question's hint flags, and whether the
// ranking window is open.
struct QuizWindowView {
  std::int32_t filePlace[4] = {-1, -1, -1, -1};
  bool shown[4] = {};
  std::int32_t chosen = -1;
  std::uint8_t hints = 0;
  bool ranking = false;
};
bool Quiz_WindowView(QuizWindowView* view);
// Registers menus 87 and 88 with the menu registry.
void Form_RegisterQuizWindows();
