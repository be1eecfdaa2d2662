#pragma once
// The payloads the pre-game screens send to the login and game servers, and the replies they
// wait for: one record and one encoder per request, one decoder per reply.
//
// Encoders zero the whole record before filling it, so no stale bytes of an earlier text (a
// password typed before, say) ride after a field's NUL; text fields are cut to their width
// without splitting a double-byte character. Decoders check the payload length before reading
// anything: a reply shorter than the fields it carries, or not exactly the length the screens
// take it at, is refused (false), and nothing is written into the output record. They never
// read past the payload and never allocate.

#include <cstddef>
#include <cstdint>

namespace pregame {

// --- requests ---------------------------------------------------------------------------
inline constexpr int kAccountField = 21;
inline constexpr int kSecondPasswordField = 21;

#pragma pack(push, 1)
struct MsgLoginTicket {  // 2004
  std::uint32_t characterId;
  std::uint32_t ticketB;
  std::uint32_t ticketA;
};
struct MsgServerGroupSelect {  // 2141
  std::uint32_t line;  // 1-based
};
struct MsgCharacterListRequest {  // 2008
  char account[kAccountField];
};
// 2028 and the other requests naming one character: 2006, 2022, 2023, 2024, 2026, 2038,
// 2117, 2121, 2241.
struct MsgCharacterIdRequest {
  std::uint32_t characterId;
};
struct MsgCharacterCreate {  // 2010
  std::uint32_t slot;
  std::uint16_t attributes[6];  // record offsets 1884, 1886, 1892, 1888, 1890, 1894
  char name[24];
  char secondPassword[kSecondPasswordField];
};
struct MsgCreateChoice {  // 2018
  std::uint8_t job;   // 1..6
  std::uint8_t body;  // 1 male, 2 female
};
struct MsgCreateAttributes {  // 2020
  std::uint32_t characterId;  // 0 for a new character
  std::uint16_t attributes[6];
};
struct MsgCreateFlag {  // 2044
  std::uint8_t value;  // always 1
};
struct MsgCharSlotCommand {  // 2012
  std::uint32_t characterId;
  char name[15];
  char secondPassword[kSecondPasswordField];
};
struct MsgSecPassCheck {  // 2150
  char current[kSecondPasswordField];
  char replacement[kSecondPasswordField];
};
struct MsgFaceUpload {  // 2036
  std::uint32_t characterId;
  std::uint16_t pixels[50 * 60];
};
struct MsgGameServerRequest {  // 2042
  std::uint32_t characterId;
  char secondPassword[kSecondPasswordField];
};
struct MsgGameLogin {  // 3001
  std::uint32_t clientConstant;
};
struct MsgCheckUid {  // 3002
  std::uint32_t characterId;
  std::uint32_t gameServerValue;
};
#pragma pack(pop)

static_assert(sizeof(MsgLoginTicket) == 12);
static_assert(sizeof(MsgServerGroupSelect) == 4);
static_assert(sizeof(MsgCharacterListRequest) == 21);
static_assert(sizeof(MsgCharacterIdRequest) == 4);
static_assert(sizeof(MsgCharacterCreate) == 61);
static_assert(offsetof(MsgCharacterCreate, name) == 16 && offsetof(MsgCharacterCreate, secondPassword) == 40);
static_assert(sizeof(MsgCreateChoice) == 2);
static_assert(sizeof(MsgCreateAttributes) == 16);
static_assert(sizeof(MsgCreateFlag) == 1);
static_assert(sizeof(MsgCharSlotCommand) == 40);
static_assert(offsetof(MsgCharSlotCommand, secondPassword) == 19);
static_assert(sizeof(MsgSecPassCheck) == 42);
static_assert(sizeof(MsgFaceUpload) == 6004);
static_assert(sizeof(MsgGameServerRequest) == 25);
static_assert(sizeof(MsgGameLogin) == 4);
static_assert(sizeof(MsgCheckUid) == 8);

MsgLoginTicket EncodeLoginTicket(std::uint32_t characterId, std::uint32_t ticketA, std::uint32_t ticketB);
MsgServerGroupSelect EncodeServerGroupSelect(std::uint32_t line);
MsgCharacterListRequest EncodeCharacterListRequest(const char* account);
MsgCharacterIdRequest EncodeCharacterIdRequest(std::uint32_t characterId);
MsgCharacterCreate EncodeCharacterCreate(std::uint32_t slot, const std::uint16_t attributes[6], const char* name,
                                         const char* secondPassword);
MsgCreateChoice EncodeCreateChoice(std::uint8_t job, std::uint8_t body);
MsgCreateAttributes EncodeCreateAttributes(std::uint32_t characterId, const std::uint16_t attributes[6]);
MsgCreateFlag EncodeCreateFlag();
MsgCharSlotCommand EncodeCharSlotCommand(std::uint32_t characterId, const char* name, const char* secondPassword);
MsgSecPassCheck EncodeSecPassCheck(const char* current, const char* replacement);
// `pixels` holds 50 x 60 16-bit pixels row by row (null sends a black picture).
void EncodeFaceUpload(std::uint32_t characterId, const std::uint16_t* pixels, MsgFaceUpload* out);
MsgGameServerRequest EncodeGameServerRequest(std::uint32_t characterId, const char* secondPassword);
MsgGameLogin EncodeGameLogin();
MsgCheckUid EncodeCheckUid(std::uint32_t characterId, std::uint32_t gameServerValue);

// Clears a buffer that held a password, in a way the compiler may not drop.
void WipeSecret(void* buffer, std::size_t size);

// --- replies ----------------------------------------------------------------------------
inline constexpr int kLoginResultBytes = 26;
inline constexpr int kCharacterRecordBytes = 9687;
inline constexpr int kStateDataBytes = 2110;
inline constexpr int kSkillDataBytes = 5555;
inline constexpr int kBagDataBytes = 27600;
inline constexpr int kStoreDataBytes = 28708;
inline constexpr int kMissionDataBytes = 1060;
inline constexpr int kExtraDataBytes = 2460;

// Login results.
inline constexpr std::uint32_t kLoginAccepted = 0;
inline constexpr std::uint32_t kLoginWait = 15;
inline constexpr std::uint32_t kLoginRefusedWithText = 8;

struct LoginResult {  // 2003
  std::uint32_t result = 0;
  std::uint32_t serverFlags = 0;
  std::uint16_t lineCount = 0;
  std::uint16_t secondPasswordState = 0;
  std::uint8_t loads[10] = {};
  std::uint32_t serverMode = 0;
  // Result 8: the server's own text (offset 4 to its NUL, cut to the payload and to this field).
  char text[256] = {};
};
// Accepted and waiting replies must be exactly 26 bytes; any other result needs its 4 bytes.
bool DecodeLoginResult(const void* payload, int length, LoginResult* out);

// 2142: 1 accepted; 0 refused (text 20607); other refused (text 19). Exactly 4 bytes.
bool DecodeServerGroupResult(const void* payload, int length, std::uint32_t* out);
std::int32_t ServerGroupRefusalText(std::uint32_t value);  // 0 when accepted

struct CharacterList {  // 2009
  std::uint32_t ids[3] = {};
  bool hasSlotInfo = false;  // the 17-byte form
  std::uint8_t usableSlots = 0;
  std::int32_t accountValue = 0;
};
bool DecodeCharacterList(const void* payload, int length, CharacterList* out);

struct CreateResult {  // 2011
  std::uint32_t result = 0;
  std::uint32_t characterId = 0;
};
bool DecodeCreateResult(const void* payload, int length, CreateResult* out);
std::int32_t CreateRefusalText(std::uint32_t result);  // 0 when created

struct CreateChoiceResult {  // 2019
  std::uint16_t attributes[6] = {};
  std::uint16_t freePoints = 0;
};
bool DecodeCreateChoiceResult(const void* payload, int length, CreateChoiceResult* out);

struct CreateAttributesResult {  // 2021
  std::uint16_t hp = 0, hpMax = 0, mp = 0, mpMax = 0;
  std::uint16_t record1672 = 0;
};
bool DecodeCreateAttributesResult(const void* payload, int length, CreateAttributesResult* out);

struct CreateFlagResult {  // 2045
  std::uint8_t record5 = 0;
  std::uint16_t record25 = 0;
};
bool DecodeCreateFlagResult(const void* payload, int length, CreateFlagResult* out);

struct SlotCommandResult {  // 2017 and 2122
  std::uint32_t characterId = 0;
  std::uint16_t type = 0;  // 1 = done
};
bool DecodeSlotCommandResult(const void* payload, int length, SlotCommandResult* out);
std::int32_t SlotCommandRefusalText(std::uint16_t type);  // 2017; 0 when done

struct SecPassResult {  // 2151
  std::uint16_t result = 0;  // 1 = changed
  std::uint16_t state = 0;
};
bool DecodeSecPassResult(const void* payload, int length, SecPassResult* out);

struct FaceChanged {  // 2037
  std::uint32_t characterId = 0;
  std::uint32_t stamp = 0;
};
// False also when the trailing field is 0 (the message is to be ignored).
bool DecodeFaceChanged(const void* payload, int length, FaceChanged* out);
bool DecodeFaceCleared(const void* payload, int length, std::uint32_t* characterId);

// The whole records of 2033, 2242, 2029, 2030, 2031 and 2034: taken only at exactly their
// length; answers the record's bytes or null.
const std::uint8_t* DecodeExactRecord(const void* payload, int length, int recordBytes);
// 2118: three blocks (1654, 456 and 350 bytes); null when shorter than 2460 bytes.
const std::uint8_t* DecodeExtraData(const void* payload, int length);

struct GameServerAddress {  // 2043
  char host[25] = {};  // the 24-byte field, always terminated
  std::uint32_t port = 0;
  std::uint32_t gameServerValue = 0;
  std::uint32_t serverType = 0;
};
bool DecodeGameServerAddress(const void* payload, int length, GameServerAddress* out);

// 4001: 0 accepted, else refused (text 20078). Exactly 4 bytes.
bool DecodeGameLoginResult(const void* payload, int length, std::uint32_t* out);

struct CheckUidResult {  // 4002
  std::uint32_t result = 0;  // 0 = refused (text 24)
  std::uint32_t state115651 = 0;
  std::uint32_t state115659 = 0;
  std::uint32_t serverTime = 0;
};
bool DecodeCheckUidResult(const void* payload, int length, CheckUidResult* out);

}  // namespace pregame
