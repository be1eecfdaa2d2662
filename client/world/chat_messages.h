#pragma once
// The server's words in front of the player: channel chat lines (4044), broadcasts (4107),
// population counts (4136), formatted notices (3254, 4178) and three yes/no prompts whose
// answers go back to the server (4152 -> 3170, 4180 -> 3258, 4198 -> 3266).
//
// Each message has one typed decoder that checks the length before reading and bounds every
// text by its field and by the payload; the handlers work on the decoded record. Texts from the
// server or the text tables are never formats: they go through Text_FormatSafe. Main thread
// only; module state (the question record, the pending asker) is reset by Msg_ResetChatMessages.

#include <cstdint>
#include <string>

#include "client/net/message.h"

struct SceneObject;

namespace chatwire {
inline constexpr int kNpcDialogueAnswer = 3170;
inline constexpr int kInteractionAsk = 3258;
inline constexpr int kFormRequest = 3266;
inline constexpr std::size_t kNpcDialogueAnswerBytes = 26;
inline constexpr std::size_t kFormRequestBytes = 18;
inline constexpr std::size_t kInteractionAskBytes = 8;
inline constexpr std::size_t kBroadcastBytes = 232;
}  // namespace chatwire

// 4044 decoded: the line is either text or the item-link form (a zero byte, 10 and a 138-byte
// item), kept raw in `line`.
struct ChannelMsg {
  std::uint32_t senderId = 0;
  std::uint32_t memberId = 0;
  std::uint32_t channel = 0;
  std::string senderName;  // at most 16 bytes
  std::string line;        // the text, or the 140 bytes of the link form
  bool itemLink = false;
};
// False when the payload is too short for the fixed part (29 bytes and one of the line).
bool Msg_DecodeChannelMsg(const std::uint8_t* payload, int length, ChannelMsg* out);
// The colour a line of a channel shows in.
std::int32_t Msg_ChannelColour(std::uint32_t channel);
// Whether the chat filter word hides a line of the channel (the chat channel 8 and the channels
// above the 16-bit word never are).
bool Msg_IsChannelFiltered(std::uint16_t filter, std::uint32_t channel);

// The question record of 4198. Its countdown (seconds) is one of the game clock's countdowns
// (`kQuestionCountdown`), so the clock runs it down once a second and the open question box
// closes itself when it reaches 0.
struct QuestionRecord {
  std::uint32_t officerCode = 0;
  char name[15] = {};
  std::uint8_t flag = 0;
};
QuestionRecord& Msg_GetQuestionRecord();
std::int32_t Msg_GetQuestionCountdown();

int Msg_OnChannelMsg(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnSpBroadcast(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnWorldTotal(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnNameTextNotice(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnListNotice(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnNpcPrompt(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnInteractionAsk(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnQuestionBox(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// The answer callbacks of the query bars and the question box.
void Msg_AnswerNpcPrompt(void* context, std::int32_t answer);
void Msg_AnswerInteractionAsk(void* context, std::int32_t answer);
void Msg_QuestionBoxProc(SceneObject* box, SceneObject* owner, std::int32_t event);

// 3266: a form request of a kind (0 the question-box answer, 1 the PK list, 2 a chosen value,
// 3 a detail query) with up to three values; the player's id ends kind 3.
std::int32_t Msg_SendFormRequest(std::int32_t kind, std::uint32_t v1, std::uint32_t v2, std::uint32_t v3);

void Msg_ResetChatMessages();
