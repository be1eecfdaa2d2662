#include "tools/testpeer/sample_road.h"

#include <cstring>

namespace testpeer {

namespace {

constexpr std::size_t kMoveRequestBytes = 56;  // id, count, flags, start, five waypoints
constexpr int kMovePoints = 5;
constexpr std::uint16_t kMoveRequest = 3197;
constexpr std::uint16_t kWalkMessage = 4008;
constexpr std::uint16_t kNpcTalkAction = 3090, kNpcTalkChoice = 3093;
constexpr std::uint16_t kNpcDialog = 4089, kNpcDialogPage = 4090;

std::int32_t Get32(const Bytes& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}
std::int16_t Get16(const Bytes& b, std::size_t at) { return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8)); }
void Put(Bytes& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Little-endian hex of a 32-bit word, as scenario payloads are written.
std::string Hex32(std::uint32_t v) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 4; ++i, v >>= 8) {
    out += kDigits[(v >> 4) & 15];
    out += kDigits[v & 15];
  }
  return out;
}

}  // namespace

std::string SampleRoadScenarioText(const std::string& account, const std::string& password) {
  const std::string at = " " + std::to_string(kRoadStage) + " " + std::to_string(kRoadStartX) + " " +
                         std::to_string(kRoadStartY) + "\n";
  std::string s;
  s += "account " + account + " " + password + "\n";
  s += "lines 2 30,80\n";
  s += "status 30,80\n";
  s += "character " + std::to_string(kRoadCharacterIds[0]) + " Alpha" + at;
  s += "character " + std::to_string(kRoadCharacterIds[1]) + " Beta" + at;
  s += "character " + std::to_string(kRoadCharacterIds[2]) + " Gamma" + at;
  s += "record " + std::to_string(kRoadCharacterIds[0]) + " weapon " + std::to_string(kRoadWeapon) + "\n";
  // Hot-key slot 0 of page 0: kind 2 (a skill), the skill's code, its level.
  const std::uint32_t hotKey = 2u | std::uint32_t{kRoadHotKeySkill} << 8 | std::uint32_t{kRoadHotKeyLevel} << 24;
  s += "record " + std::to_string(kRoadCharacterIds[0]) + " hotkey1 " + std::to_string(hotKey) + "\n";
  // The three are of the sample game's first job, which its character table names.
  for (const std::uint32_t id : kRoadCharacterIds) s += "record " + std::to_string(id) + " job 1\n";
  // Once the player's first frame in the world arrives (3003): the welcome notice in the chat,
  // and a passer-by comes into view and walks across the stage.
  s += "after 3003 send 4087 hex:" + Hex32(kRoadWelcomeText) + "00000000\n";
  const std::string walker = std::to_string(kRoadWalkerId), y = std::to_string(kRoadWalkerY);
  // The village chief comes into view with the passer-by and stands near the start; talking
  // with him is answered below.
  s += "world-in 3003 " + walker + ":" + std::to_string(kRoadWalkerFromX) + ":" + y + " " + std::to_string(kRoadNpcId) +
       ":" + std::to_string(kRoadNpcX) + ":" + std::to_string(kRoadNpcY) + ":1:1:" + std::to_string(kRoadNpcBody) +
       ":0:" + kRoadNpcNameHex + "\n";
  s += "world-walk 3003 " + walker + " " + std::to_string(kRoadWalkerFromX) + " " + y + " " +
       std::to_string(kRoadWalkerToX) + " " + y + " " + std::to_string(kRoadWalkSpeed) + "\n";
  s += "answer-moves\n";
  return s;
}

Scenario SampleRoadScenario(const std::string& account, const std::string& password) {
  Scenario s;
  std::string error;
  ParseScenario(SampleRoadScenarioText(account, password), &s, &error);
  return s;
}

bool SampleRoadAnswer(std::uint16_t requestCode, const Bytes& request, std::uint16_t* code, Bytes* answer) {
  if (requestCode == kNpcTalkAction && request.size() == 4 && static_cast<std::uint32_t>(Get32(request, 0)) == kRoadNpcId) {
    answer->assign(8, 0);
    Put(*answer, 0, kRoadNpcId, 4);
    Put(*answer, 4, kRoadNpcTalk, 4);
    *code = kNpcDialog;
    return true;
  }
  if (requestCode == kNpcTalkChoice && request.size() == 8) {
    const std::int32_t chosen = Get32(request, 0);
    if (chosen <= 0) return false;  // the close row: the client ends the talk itself
    answer->assign(12, 0);
    Put(*answer, 0, 1, 4);
    Put(*answer, 4, static_cast<std::uint32_t>(chosen), 4);
    *code = kNpcDialogPage;
    return true;
  }
  if (requestCode != kMoveRequest || request.size() != kMoveRequestBytes) return false;
  const std::int16_t count = Get16(request, 4);
  // The count includes the start; the last waypoint is the one nearest the target.
  if (count < 2 || count > kMovePoints + 1) return false;
  const std::size_t last = 16 + 8 * static_cast<std::size_t>(count - 2);
  answer->assign(23, 0);
  Put(*answer, 0, static_cast<std::uint32_t>(Get32(request, 0)), 4);
  Put(*answer, 4, static_cast<std::uint32_t>(Get32(request, 8)), 4);
  Put(*answer, 8, static_cast<std::uint32_t>(Get32(request, 12)), 4);
  Put(*answer, 12, static_cast<std::uint32_t>(Get32(request, last)), 4);
  Put(*answer, 16, static_cast<std::uint32_t>(Get32(request, last + 4)), 4);
  Put(*answer, 20, kRoadWalkSpeed, 2);
  *code = kWalkMessage;
  return true;
}

}  // namespace testpeer
