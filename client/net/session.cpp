/*
 * Keeps one game session on top of the default connection and runs the two boxes that go with it.
 * Net_Connect only starts a connect; Net_PollGameServer then runs the dispatcher,
 * Net_OnConnectionStatus turns status events into the connected and connectFailed flags, and the
 * poll reads those flags afterwards to close a dead connection. The connection-lost box and the
 * question box are scene objects whose process functions wait on an answer word in their own data.
 * Everything shares g_session, which holds the boxes as handles that are looked up again before
 * use.
 */
#include "client/net/session.h"

#include "client/net/dispatch.h"
#include "client/net/socket.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/world/world.h"
#include "engine/draw/draw.h"

// Services of the menus, the HUD and the login screen.
SceneObject* Hud_CreateObject(std::int32_t x, std::int32_t y, SceneObject* parent, std::int32_t layer,
                              void (*process)(SceneObject*, std::int32_t));
ObjectHandle Hud_GetHandle(const SceneObject* object);
SceneObject* Hud_FromHandle(ObjectHandle handle);
void Hud_DestroyObject(SceneObject* object);
SceneObject* Dlg_ShowMessage76(const char* text, std::int32_t* answer);
SceneObject* Dlg_ShowMessageOwned(std::int32_t kind, std::int32_t colour, const char* text, std::int32_t* answer,
                                  std::int32_t ownerMenu);
void Menu_Close(std::int32_t id);
SceneObject* Menu_Get(std::int32_t id);
extern std::uint32_t ReloginTicket;

std::int32_t GameSocketId = -1;

namespace {

constexpr std::int32_t kBoxLayer = 398;
constexpr std::int32_t kDefaultLostText = 24;
constexpr std::int32_t kCannotConnectText = 19;
constexpr std::uint32_t kEnterPressed = input_keys::kEnter << 16;

// Object data words of the connection-lost box.
enum LostWord { kLostTextId = 0, kLostState = 1, kLostAnswer = 3 };
// Object data word of the question box.
enum QuestionWord { kQuestionAnswer = 1 };

// connectFailed is separate from connected because a connect that never succeeded leaves no
// true-to-false change for the poll to notice.
struct Session {
  std::int32_t connected = 0;
  std::int32_t connectFailed = 0;
  ObjectHandle lostBox = 0;
  SceneObject* lostDialog = nullptr;
  ObjectHandle questionBox = 0;
  SceneObject* questionDialog = nullptr;
  SceneObject* questionOwner = nullptr;
  QuestionCallback questionCallback = nullptr;
};
Session g_session;

void DestroyBox(SceneObject* box) {
  if (box != nullptr) Hud_DestroyObject(box);
}

}  // namespace

// A nonzero answer means the connect has started, not that it succeeded; success arrives later as
// a status event. The earlier connection goes first because a default connection opens only while
// none exists. On failure GameSocketId stays -1 and the answer is 0.
int Net_Connect(const char* host, int port) {
  Net_Disconnect();
  Connection* c = Net_OpenDefaultConnection(host, port);
  if (c == nullptr) return 0;
  GameSocketId = Net_GetSocket(c);
  return GameSocketId;
}

// Can be called with no session up: armed replies are dropped only if one was, and the answer is 0
// when there was no connection to close.
int Net_Disconnect() {
  if (g_session.connected) Net_DisarmAllReplies(0);
  GameSocketId = -1;
  g_session.connected = 0;
  g_session.connectFailed = 0;
  return Net_CloseDefaultConnection();
}

int Net_IsConnected() { return g_session.connected; }

void Net_PollGameServer() {
  // Sampled before the dispatch, which may clear the flag; true before and false after means the
  // session was lost in this poll. Closing waits until the dispatch has returned.
  const std::int32_t before = g_session.connected;
  Net_PollDefaultDispatch(nullptr);
  // A lost session, or a connect that failed, is closed at once (no poll reports it again).
  if ((before && !g_session.connected) || g_session.connectFailed) Net_Disconnect();
}

int Net_OnConnectionStatus(const uint8_t* data, int, int, const MessageHeader*) {
  // An event of a connection that was already abandoned.
  if (Net_GetPolledSocket() != GameSocketId) return 0;
  // Null data announces a completed connect; any other data is taken as a loss.
  if (data == nullptr) {
    g_session.connected = 1;
    return 0;
  }
  // A connect that fails after Net_Connect returned (refused or unreachable later) was never a
  // session: the player is told the server cannot be reached rather than that it was lost.
  const bool wasConnected = g_session.connected != 0;
  g_session.connected = 0;
  if (!wasConnected) g_session.connectFailed = 1;
  // The first loss uses up the warning bit, so setting it once gives at most one box.
  if (ClientStateFlags & client_state::kWarnOnConnectionLoss) {
    ClientStateFlags &= ~client_state::kWarnOnConnectionLoss;
    Net_ShowConnectionLost(wasConnected ? 0 : kCannotConnectText);
    ReloginTicket = 0;
  }
  return 0;
}

// --- the connection-lost box ------------------------------------------------------------------

void Net_ShowConnectionLost(std::int32_t textId) {
  // A second loss while the box is up is ignored. An open question is closed without an answer
  // reaching its callback.
  if (Hud_FromHandle(g_session.lostBox) != nullptr) return;
  if (SceneObject* question = Hud_FromHandle(g_session.questionBox)) App_CloseQuestion(question);
  SceneObject* box = Hud_CreateObject(0, 0, nullptr, kBoxLayer, &App_LostBoxProcess);
  g_session.lostBox = Hud_GetHandle(box);
  g_session.lostDialog = nullptr;
  if (box == nullptr) return;
  box->data[kLostTextId] = textId != 0 ? textId : kDefaultLostText;
  box->data[kLostState] = 0;
  box->data[kLostAnswer] = -1;
}

// State 0 waits for answer 1 or Enter and requests the scene; state 1 waits for the fade to end
// and destroys the box.
void App_LostBoxProcess(SceneObject* box, std::int32_t flags) {
  if (box == nullptr || flags == -1) return;
  if (static_cast<std::uint32_t>(flags) & kObjFirstFrame) {
    box->stateFlags &= ~kObjFirstFrame;
    box->stateFlags |= kObjDrawCall;
    box->data[kLostAnswer] = -1;
    const char* text = Text_GetName(box->data[kLostTextId]);
    // The dialog receives the address of a word inside this box, so the box must exist for as long
    // as the dialog may write its answer.
    g_session.lostDialog = Dlg_ShowMessage76(text ? text : "", &box->data[kLostAnswer]);
  }
  if (box->data[kLostState] == 0) {
    if (g_session.lostDialog != nullptr &&
        (box->data[kLostAnswer] == 1 || (g_InputState.keys & kEnterPressed) != 0)) {
      World_RequestScene(0, 0);
      box->data[kLostState] = 1;
    }
    // Also taken right after the change to state 1, so the box is never destroyed in the call that
    // requested the scene.
    return;
  }
  if (Gfx_GetFadeState() == 0) {
    g_session.lostDialog = nullptr;
    if (Hud_GetHandle(box) == g_session.lostBox) g_session.lostBox = 0;
    DestroyBox(box);
  }
}

// --- the question box ---------------------------------------------------------------------------

std::int32_t App_AskQuestion(std::int32_t kind, SceneObject* owner, QuestionCallback callback) {
  if (Hud_FromHandle(g_session.questionBox) != nullptr) return 0;
  SceneObject* box = Hud_CreateObject(0, 0, nullptr, kBoxLayer, &App_QuestionProcess);
  g_session.questionBox = Hud_GetHandle(box);
  if (box == nullptr) return 0;
  g_session.questionOwner = owner;
  g_session.questionCallback = callback;
  box->data[kQuestionAnswer] = -1;
  const char* text = Text_GetName(0);
  g_session.questionDialog = Dlg_ShowMessageOwned(kind, 1, text ? text : "", &box->data[kQuestionAnswer], -1);
  return 1;
}

// While menu 75 is still this question's dialog, the callback gets the draw passes and the first
// frame, and the box waits. Once the dialog is gone, an answer word of -1 means nothing was chosen
// and the box closes silently; any other value goes to the callback first.
void App_QuestionProcess(SceneObject* box, std::int32_t flags) {
  if (box == nullptr) return;
  SceneObject* dialog = g_session.questionDialog;
  if (dialog == nullptr) {
    App_CloseQuestion(box);
    return;
  }
  SceneObject* const owner = g_session.questionOwner;
  const QuestionCallback callback = g_session.questionCallback;
  if (dialog == Menu_Get(75)) {
    if (flags == -1) {
      if (callback) callback(box, owner, -1);
      return;
    }
    if (static_cast<std::uint32_t>(flags) & kObjFirstFrame) {
      box->stateFlags &= ~kObjFirstFrame;
      box->stateFlags |= kObjDrawCall;
      if (callback) callback(box, owner, static_cast<std::int32_t>(kObjFirstFrame));
    }
    if (box->data[kQuestionAnswer] == -1) return;
  } else if (flags == -1) {
    return;
  } else if (box->data[kQuestionAnswer] == -1) {
    App_CloseQuestion(box);
    return;
  }
  const std::int32_t answer = box->data[kQuestionAnswer];
  if (callback) callback(box, owner, answer);
  App_CloseQuestion(box);
}

// Null stands for whichever question is open. The pointer is compared with the open box before it
// is used, so a second close of the same box after its callback closed it does nothing.
void App_CloseQuestion(SceneObject* box) {
  SceneObject* open = Hud_FromHandle(g_session.questionBox);
  if (box == nullptr) box = open;
  if (box == nullptr || box != open) return;
  // Menu 75 may belong to another dialog by now, and that one must stay open.
  if (g_session.questionDialog != nullptr && g_session.questionDialog == Menu_Get(75)) Menu_Close(75);
  g_session.questionDialog = nullptr;
  g_session.questionBox = 0;
  DestroyBox(box);
}

// Only forgets the handles: the objects are not destroyed and no callback runs.
void Net_ResetSessionBoxes() {
  g_session.lostBox = 0;
  g_session.questionBox = 0;
}

SceneObject* Net_GetLostBox() { return Hud_FromHandle(g_session.lostBox); }
SceneObject* Net_GetQuestionBox() { return Hud_FromHandle(g_session.questionBox); }
