/*
 * Plays the login and game server for a client under test, following a scenario parsed from text.
 * ServeOnce polls the sockets, ReadClient cuts the bytes into frames and Handle answers each
 * message, first with a direct reply and then with whatever the enabled houses and rules add. Each
 * connection owns its houses, while the scenario s_ is shared, so changes to its records and bag
 * outlast a connection. Listen must come before serving. The mutex guards just the transcript and
 * the received messages, which can be copied out while the server runs.
 */
#include "tools/testpeer/login_server.h"
#include "tools/testpeer/status_house.h"
#include "tools/testpeer/hermetic_house.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/platform/format_keys.h"
#include "tools/testpeer/logout.h"
#include "tools/testpeer/peer.h"
#include "tools/testpeer/world_presence.h"
#include "tools/testpeer/request_headers.h"
#include "tools/testpeer/sample_road.h"

namespace testpeer {

namespace {
constexpr uint16_t kArmyDataRequest = 3157, kArmyList = 4141, kDrawRequest = 3315, kBagSlotUpdate = 4096;
constexpr size_t kBagRecordBytes = 138;

constexpr size_t kCharacterRecordBytes = 9687;

// Reads numbers from 0 to 255 split by commas. On failure the output holds the items before the
// bad one: "1,2,300" leaves 1 and 2.
bool ByteList(const std::string& s, std::vector<uint8_t>* out) {
  out->clear();
  std::istringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) {
    long long v;
    if (!ParseNumber(item, &v) || v < 0 || v > 255) return false;
    out->push_back(static_cast<uint8_t>(v));
  }
  return true;
}

void LoginPut16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void LoginPut32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// A field past the end reads as 0, which lets Handle take values from a short request without
// checking its length each time.
uint32_t LoginGet32(const Bytes& b, size_t at) {
  if (b.size() < at + 4) return 0;
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t LoginGet16(const Bytes& b, size_t at) {
  if (b.size() < at + 2) return 0;
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
// Stops at the first zero byte, at the field's width or at the end of the message, whichever comes
// first.
std::string LoginField(const Bytes& b, size_t at, size_t width) {
  std::string s;
  for (size_t i = at; i < at + width && i < b.size() && b[i] != 0; ++i) s.push_back(static_cast<char>(b[i]));
  return s;
}

// Replies the server gives to a request carrying a character id: (request, reply, size).
struct RecordReply {
  uint16_t request, reply;
  size_t size;
};
// These replies are zero-filled to the given size; Handle then patches the bag into 2030 and may
// replace 2029 with the road's skill tables.
constexpr RecordReply kRecordReplies[] = {
    {2241, 2242, 2110}, {2022, 2029, 5555}, {2023, 2030, 27600},
    {2024, 2031, 28708}, {2026, 2034, 1060}, {2117, 2118, 2460},
};

}  // namespace

// Works on a local Scenario and moves it to *out at the very end, so a failed parse leaves the
// caller's value as it was. Each line goes to the first branch that fits, and one with the wrong
// number of words falls through to the parsers at the bottom.
bool ParseScenario(const std::string& text, Scenario* out, std::string* error) {
  Scenario s;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    // The cut falls at the first #, even inside a word, so no value can contain that character.
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    const std::string& d = w[0];
    long long v = 0, v2 = 0;
    // Checks the index as well, so asking for a missing word is simply false and optional words
    // need no size test.
    auto num = [&](size_t i, long long* o) { return i < w.size() && ParseNumber(w[i], o); };
    if (d == "account" && w.size() == 3) {
      s.account = w[1];
      s.password = w[2];
    } else if (d == "refuse" && num(1, &v)) {
      s.refuseResult = static_cast<uint32_t>(v);
      s.refuseText.clear();
      // The text is rebuilt from words with single spaces, so longer runs of blanks shrink to one.
      for (size_t i = 2; i < w.size(); ++i) s.refuseText += (i > 2 ? " " : "") + w[i];
    } else if (d == "login-result" && num(1, &v)) {
      s.loginResult = static_cast<uint32_t>(v);
    } else if (d == "server-flags" && num(1, &v)) {
      s.serverFlags = static_cast<uint32_t>(v);
    } else if (d == "lines" && num(1, &v)) {
      s.lines = static_cast<uint16_t>(v);
      if (w.size() > 2 && !ByteList(w[2], &s.loads)) return fail("bad load list");
    } else if (d == "second-password" && num(1, &v)) {
      s.secondPasswordState = static_cast<uint16_t>(v);
      s.secondPassword = w.size() > 2 ? w[2] : std::string();
      if (s.secondPassword.size() > 20) return fail("second password longer than 20 characters");
      // The creation answers keep their own copy, so both must be set together.
      s.create.secondPassword = s.secondPassword;
    } else if (d == "server-mode" && num(1, &v)) {
      s.serverMode = static_cast<uint32_t>(v);
    } else if (d == "group-result" && num(1, &v)) {
      s.groupResult = static_cast<uint32_t>(v);
    } else if (d == "slots" && num(1, &v)) {
      s.slots = static_cast<uint8_t>(v);
    } else if (d == "account-value" && num(1, &v)) {
      s.accountValue = static_cast<int32_t>(v);
    } else if (d == "character" && w.size() >= 4 && num(1, &v) && num(3, &v2)) {
      // The character list reply (2008) has room for three ids.
      if (s.characters.size() == 3) return fail("at most three characters");
      ScenarioCharacter c;
      c.id = static_cast<uint32_t>(v);
      c.name = w[2];
      c.stage = static_cast<uint16_t>(v2);
      long long x = 0, y = 0;
      // A position counts only when both coordinates are numbers; otherwise the defaults of
      // ScenarioCharacter stay.
      if (w.size() >= 6 && num(4, &x) && num(5, &y)) {
        c.x = static_cast<int32_t>(x);
        c.y = static_cast<int32_t>(y);
      }
      s.characters.push_back(c);
    } else if (d == "status" && w.size() == 2) {
      if (!ByteList(w[1], &s.status)) return fail("bad status list");
    } else if (d == "game-server" && w.size() == 5) {
      long long port, value, type;
      if (!num(2, &port) || !num(3, &value) || !num(4, &type)) return fail("bad game-server");
      s.gameHost = w[1];
      s.gamePort = static_cast<uint32_t>(port);
      s.gameValue = static_cast<uint32_t>(value);
      s.serverType = static_cast<uint32_t>(type);
    } else if (d == "game-login" && w.size() == 2 && w[1] == "none") {
      // With no answer, the 3001 request is still logged, but its reply code stays 0. The numeric
      // form in the next branch turns the answer back on.
      s.answerGameLogin = false;
    } else if (d == "game-login" && num(1, &v)) {
      s.gameLoginResult = static_cast<uint32_t>(v);
      s.answerGameLogin = true;
    } else if (d == "check-uid" && num(1, &v)) {
      s.checkUidResult = static_cast<uint32_t>(v);
      if (num(2, &v2)) s.serverTime = static_cast<uint32_t>(v2);
    } else if (d == "packed" && w.size() == 1) {
      s.packed = true;
    } else if (d == "answer-moves" && w.size() == 1) {
      s.answerMoves = true;
    } else if (d == "gamble-house" && w.size() == 1) {
      s.gambleHouse = true;
    } else if (long long y = 0; d == "road-fight" && (w.size() == 4 || w.size() == 6) && num(1, &v) && num(2, &v2) &&
                                num(3, &y)) {
      long long body = 12;
      if (w.size() == 6) {
        if (!num(4, &body)) return fail("bad road-fight");
        // The name is written as pairs of hex digits, so it can hold bytes that would otherwise
        // split the word: 4120 gives an A and a space. An odd last digit is ignored.
        for (size_t k = 0; k + 1 < w[5].size(); k += 2)
          s.fightName += static_cast<char>(std::strtol(w[5].substr(k, 2).c_str(), nullptr, 16));
      }
      s.fightBody = static_cast<uint16_t>(body);
      s.roadFight = true;
      s.fightFoe = static_cast<uint32_t>(v);
      s.fightX = static_cast<int32_t>(v2);
      s.fightY = static_cast<int32_t>(y);
    } else if (d == "hunt-ground" && w.size() == 2 && num(1, &v)) {
      s.huntGround = static_cast<uint32_t>(v);
    } else if (d == "shop-house" && w.size() == 1) {
      s.shopHouse = true;
    } else if (d == "status-house" && w.size() == 1) {
      s.statusHouse = true;
    } else if (d == "auction-house" && w.size() == 1) {
      s.auctionHouse = true;
    } else if (d == "army-house" && w.size() == 3 && num(1, &v) && num(2, &v2)) {
      s.armyLeader = static_cast<uint32_t>(v);
      s.armyInvitee = static_cast<uint32_t>(v2);
    } else if (d == "soldier-house" && (w.size() == 1 || (w.size() == 2 && num(1, &v)))) {
      s.soldierHouse = true;
      // Without an id the player is 0.
      s.soldierPlayer = w.size() == 2 ? static_cast<uint32_t>(v) : 0;
    } else if (d == "board-house" && w.size() == 2 && num(1, &v)) {
      s.boardViewer = static_cast<uint32_t>(v);
    } else if (d == "gate-house" && w.size() == 2 && num(1, &v)) {
      s.gateHouse = static_cast<uint32_t>(v);
    } else if (d == "card-house" && w.size() == 2 && num(1, &v)) {
      s.cardHouse = static_cast<uint32_t>(v);
    } else if (d == "draw-house" && w.size() == 2 && num(1, &v)) {
      s.drawHouse = static_cast<uint32_t>(v);
    } else if (d == "soul-house" && w.size() == 2 && num(1, &v)) {
      s.soulHouse = static_cast<uint32_t>(v);
    } else if (d == "wawa-house" && w.size() == 2 && num(1, &v)) {
      s.wawaHouse = static_cast<uint32_t>(v);
    } else if (d == "city-house" && w.size() == 3 && num(1, &v) && num(2, &v2)) {
      s.cityNpc = static_cast<uint32_t>(v);
      s.cityLeader = static_cast<uint32_t>(v2);
    } else if (d == "player-house" && w.size() == 3 && num(1, &v) && num(2, &v2)) {
      s.playerNpc = static_cast<uint32_t>(v);
      s.playerBoarder = static_cast<uint32_t>(v2);
    } else if (d == "org-house" && w.size() == 3 && num(1, &v) && num(2, &v2)) {
      s.orgNpc = static_cast<uint32_t>(v);
      s.warNpc = static_cast<uint32_t>(v2);
    } else if (d == "assist-house" && w.size() == 2 && num(1, &v)) {
      s.assistHouse = static_cast<uint32_t>(v);
    } else if (d == "service-house" && w.size() == 4 && num(1, &v) && num(2, &v2) && num(3, &y)) {
      // y is the variable declared in the road-fight condition above; it stays in scope for all
      // later branches of the chain, and num(3, &y) has just filled it.
      s.services.serviceNpc = static_cast<uint32_t>(v);
      s.services.ferryNpc = static_cast<uint32_t>(v2);
      s.services.money = static_cast<uint32_t>(y);
    } else if (d == "after" && w.size() >= 3 && num(1, &v)) {
      ScenarioRule r;
      r.after = static_cast<uint16_t>(v);
      if (w[2] == "send" && w.size() == 5 && num(3, &v2)) {
        r.kind = ScenarioRule::kSend;
        r.code = static_cast<uint16_t>(v2);
        // The payload is built while parsing, so a bad one is reported with its line number
        // instead of failing in the middle of a run.
        if (!MakePayload(w[4], {}, &r.payload)) return fail("bad payload " + w[4]);
      } else if (w[2] == "reset" && w.size() == 4 && num(3, &v2)) {
        r.kind = ScenarioRule::kReset;
        r.sequence = static_cast<uint16_t>(v2);
      } else if (w[2] == "close" && w.size() == 3) {
        r.kind = ScenarioRule::kClose;
      } else {
        return fail("bad rule");
      }
      s.rules.push_back(std::move(r));
    } else if (std::string why; const int world = ParseWorldDirective(w, &s.rules, &why)) {
      // A result of 0 means the line is not a world directive and goes on to the next parser. A
      // negative one means it is but cannot be read.
      if (world < 0) return fail(why);
    } else if (std::string why; ParseLogoutDirective(w, &s.logout, &why)) {
      // This parser and the two below return true when the line is theirs, even if it is bad; the
      // filled reason tells the two cases apart.
      if (!why.empty()) return fail(why);
    } else if (std::string why; ParseWorldEntryDirective(w, &s.world, &why)) {
      if (!why.empty()) return fail(why);
    } else if (std::string why; ParseCreateDirective(w, &s.create, &why)) {
      if (!why.empty()) return fail(why);
    } else {
      return fail("cannot read: " + line);
    }
  }
  *out = std::move(s);
  return true;
}

// Builds a zero-filled record with just the fields a scenario character has. Callers lay the
// scenario's record patches over it afterwards, so a patch wins over these values.
Bytes MakeCharacterRecord(const ScenarioCharacter& c) {
  Bytes r(kCharacterRecordBytes, 0);
  r[6] = 100;  // HP and MP percent
  r[7] = 100;
  LoginPut32(r, 8, c.id);
  LoginPut32(r, 15, static_cast<uint32_t>(c.x));
  LoginPut32(r, 19, static_cast<uint32_t>(c.y));
  // The name is cut at 14 bytes; a shorter one is followed by zeros from the fill above.
  for (size_t i = 0; i < c.name.size() && i < 14; ++i) r[41 + i] = static_cast<uint8_t>(c.name[i]);
  LoginPut16(r, 1699, c.stage);
  return r;
}

LoginServer::LoginServer(Scenario scenario) : s_(std::move(scenario)) {}

LoginServer::~LoginServer() {
  for (Client& c : clients_) CloseClient(c);
  if (listen_ >= 0) ::close(listen_);
  if (gameListen_ >= 0) ::close(gameListen_);
}

namespace {
// A listening socket on 127.0.0.1 on `*port` (0: an OS-chosen one, written back); -1 on failure.
int OpenListener(int* port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  int one = 1;
  // Lets a new run bind the port while old connections on it are still in TIME_WAIT.
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(static_cast<uint16_t>(*port));
  socklen_t len = sizeof sa;
  // getsockname writes the bound address back into sa, which is how a port chosen by the system
  // becomes known.
  if (::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(s, 16) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    ::close(s);
    return -1;
  }
  *port = ntohs(sa.sin_port);
  return s;
}
}  // namespace

// Returns the login port, or 0 when a listener cannot be opened. The separate game port is always
// chosen by the system and is told to the client in the 2043 reply.
int LoginServer::Listen(int port) {
  port_ = port;
  listen_ = OpenListener(&port_);
  if (listen_ < 0) return 0;
  gamePort_ = 0;
  if (s_.world.separateGamePort && (gameListen_ = OpenListener(&gamePort_)) < 0) return 0;
  return port_;
}

// stop is looked at between rounds, so a quiet server can take up to tickMs to notice it.
void LoginServer::Serve(const std::atomic<bool>& stop, int tickMs) {
  while (!stop.load()) ServeOnce(tickMs);
}

// Runs one round: wait, accept, read, send the timed pushes, then drop closed clients. Connections
// closed on the way are only marked with socket -1 and leave clients_ at the very end, so no loop
// here loses its place.
void LoginServer::ServeOnce(int timeoutMs, int wakeFd) {
  std::vector<pollfd> fds;
  // The first three entries have fixed positions, and the loop over clients starts at 3 to match.
  // A new fixed entry must move that start.
  fds.push_back({listen_, POLLIN, 0});
  fds.push_back({gameListen_, POLLIN, 0});  // -1 (no game port) is skipped by poll
  fds.push_back({wakeFd, POLLIN, 0});
  for (const Client& c : clients_) fds.push_back({c.socket, POLLIN, 0});
  if (::poll(fds.data(), fds.size(), timeoutMs) > 0) {
    // A client accepted here is not in fds yet, so its first bytes wait for the next round.
    if (fds[0].revents & POLLIN) Accept(listen_);
    if (fds[1].revents & POLLIN) Accept(gameListen_);
    if (fds[2].revents & POLLIN) {
      // Reading takes the wake signal away; left in place, it would make the next poll return at
      // once. The value itself is not used.
      std::uint64_t drained = 0;
      [[maybe_unused]] const ssize_t n = ::read(wakeFd, &drained, sizeof drained);
    }
    for (size_t i = 3; i < fds.size(); ++i) {
      // A hang-up or an error also goes to ReadClient, where recv reports it and the connection is
      // closed.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      // Found by socket and not by a kept pointer, since Accept may have grown clients_ and moved
      // its elements.
      auto it = std::find_if(clients_.begin(), clients_.end(), [&](const Client& c) { return c.socket == fds[i].fd; });
      if (it != clients_.end() && !ReadClient(*it)) CloseClient(*it);
    }
  }
  // The gambling house's timed pushes go out whether or not anything arrived.
  if (s_.gambleHouse) {
    const auto now = GambleHouse::Clock::now();
    for (Client& c : clients_) {
      if (c.socket < 0) continue;
      // The gambling house works on its own copy of the purse: it is lent the shop's value before
      // each call, and SetPurse takes the result back. Without the loan it would overwrite what
      // the shop had spent meanwhile.
      c.gamble.SetPurse(c.shop.purse);
      const std::vector<GamblePush> pushes = c.gamble.Due(now);
      SetPurse(c, c.gamble.Purse(), c.shop.purse);
      for (const GamblePush& push : pushes)
        if (!Reply(c, push.code, push.serial, push.payload)) {
          CloseClient(c);
          break;
        }
    }
  }
  // The road fight brings the passer-by back when its time has come, and the hunting ground
  // its monsters.
  const auto fightNow = RoadFight::Clock::now();
  for (Client& c : clients_) {
    if (c.socket < 0) continue;
    std::vector<FightPush> due;
    // Both kinds of fight share one list, with the road fight's pushes ahead of the hunting
    // ground's.
    if (s_.roadFight) due = c.fight.Due(fightNow);
    if (s_.huntGround != 0)
      for (FightPush& p : c.hunt.Due(fightNow)) due.push_back(std::move(p));
    for (const FightPush& push : due)
      if (!Reply(c, push.code, 0, push.payload)) {
        CloseClient(c);
        break;
      }
  }
  clients_.erase(std::remove_if(clients_.begin(), clients_.end(), [](const Client& c) { return c.socket < 0; }),
                 clients_.end());
}

// Tells a caller that some open connection has a push waiting for its time. Such pushes leave only
// through ServeOnce, so it must run again even if no bytes arrive.
bool LoginServer::TimedPushesPending() const {
  for (const Client& c : clients_) {
    if (c.socket < 0) continue;
    if ((s_.gambleHouse && c.gamble.Timed()) || (s_.roadFight && c.fight.Timed()) ||
        (s_.huntGround != 0 && c.hunt.Timed()))
      return true;
  }
  return false;
}

void LoginServer::Accept(int listenSocket) {
  const int s = ::accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
  if (s < 0) return;
  // A push right after a reply must not wait for the client's delayed acknowledgement.
  const int one = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // All houses are set up before the client is moved into clients_, so each connection starts with
  // fresh ones. What must carry over to the next connection has to live in s_.
  Client c;
  c.id = nextId_++;
  c.socket = s;
  // Without a separate game port gameListen_ is -1, which no listening socket equals, so the flag
  // stays false.
  c.game = listenSocket == gameListen_;
  c.fight = RoadFight(s_.fightFoe, s_.fightX, s_.fightY, s_.fightBody, s_.fightName);
  c.hunt = HuntGround(s_.huntGround);
  {
    // The army's leader is the account's character as the other houses show it.
    std::string leaderName = "Alpha";
    // The name and level start from values that serve when the scenario does not describe the
    // leader.
    uint32_t level = 1;
    for (const auto& ch : s_.characters)
      if (ch.id == s_.armyLeader) leaderName = ch.name;
    RecordField(s_.world, s_.armyLeader, "level", &level);
    c.army = ArmyHouse(s_.armyLeader, s_.armyInvitee, leaderName, static_cast<uint16_t>(level));
  }
  c.soldiers = SoldierHouse(s_.soldierPlayer);
  c.gates = GateHouse(s_.gateHouse);
  c.cards = CardHouse(s_.cardHouse);
  c.draws = DrawHouse(s_.drawHouse);
  c.souls = SoulHouse(s_.soulHouse);
  c.city = CityHouse(s_.cityNpc, s_.cityLeader);
  c.org = OrgHouse(s_.orgNpc, s_.warNpc);
  c.players = PlayerHouse(s_.playerNpc, s_.playerBoarder);
  for (const auto& ch : s_.characters)
    if (s_.assistHouse != 0 && ch.id == s_.assistHouse) c.assist = AssistHouse(ch.id, ch.name);
  if (s_.services.serviceNpc != 0 || s_.services.ferryNpc != 0) {
    ServiceHouse services = s_.services;
    // The services belong to the scenario's first character. With no characters the id is 0 and
    // the name is empty.
    services.player = s_.characters.empty() ? 0 : s_.characters[0].id;
    services.playerName = s_.characters.empty() ? std::string() : s_.characters[0].name;
    // Only that character's bag entries are passed on, since s_.world.bag can hold those of
    // several ids.
    std::vector<BagPatch> bag;
    for (const BagPatch& p : s_.world.bag)
      if (p.id == services.player) bag.push_back(p);
    c.shop.OpenServices(services, bag);
  }
  // The purse is the record's money where the record names it (else the shop's own start).
  if (uint32_t money = 0; PurseOwner() != 0 && RecordField(s_.world, PurseOwner(), "money", &money))
    c.shop.purse = money;
  clients_.push_back(std::move(c));
  // c was moved from on the line above, so the log reads the stored client.
  Log("accept " + std::to_string(clients_.back().id) + (clients_.back().game ? " game" : ""));
}

// Returns false when the connection should be closed: on end of stream, a receive error, a bad
// frame or message, or when Handle asks for it. One recv may bring several frames or part of one,
// so the loop handles every complete frame and leaves the rest in the reader.
bool LoginServer::ReadClient(Client& c) {
  uint8_t buf[65536];
  const ssize_t n = ::recv(c.socket, buf, sizeof buf, 0);
  if (n <= 0) return false;
  c.reader.Append(buf, static_cast<size_t>(n));
  for (;;) {
    std::string error;
    auto frame = c.reader.Next(&error);
    // The error is tested before the missing frame, because no frame without an error just means
    // that more bytes are needed.
    if (!error.empty()) {
      Log("error " + std::to_string(c.id) + " bad frame: " + error);
      return false;
    }
    if (!frame) return true;
    auto m = DecodeMessage(*frame, &error);
    if (!m) {
      Log("error " + std::to_string(c.id) + " bad message: " + error);
      return false;
    }
    if (!Handle(c, *m)) return false;
  }
}

// Sends one message as a frame with the connection's next sequence number. False means the
// connection is no longer usable, and callers close it or pass the false upward.
bool LoginServer::Reply(Client& c, uint16_t code, uint32_t serial, const Bytes& payload) {
  Message m;
  m.code = code;
  m.serial = serial;
  m.payload = payload;
  EncodeOptions options;
  options.forcePack = s_.packed;
  // The counter moves on with each frame, so frames must be sent in the order they are encoded.
  const Bytes frame = EncodeFrame(EncodeMessage(m, options), c.sendSequence++);
  // Logged before it goes: a client may read the answer and act on it before the send returns,
  // and whoever reads the transcript then must find it. A send that fails closes the connection,
  // which the transcript says next.
  Log("send " + std::to_string(c.id) + " " + std::to_string(code) + " serial=" + std::to_string(serial) +
      " len=" + std::to_string(payload.size()) + (s_.packed ? " packed" : ""));
  size_t sent = 0;
  // send may take only part of the frame, so the loop goes on from where it stopped. MSG_NOSIGNAL
  // turns a closed peer into an error result; a plain send could end the process with SIGPIPE.
  while (sent < frame.size()) {
    const ssize_t n = ::send(c.socket, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Answers one message in a fixed order: the reply from the switch, the pushes of the enabled
// houses, the scenario's rules, then the army and soldier houses. Several houses may react to the
// same code, so this order is what the client sees. False closes the connection.
bool LoginServer::Handle(Client& c, const Message& m) {
  const Bytes& p = m.payload;
  // The top byte is cast before its shift, because as an int a value of 128 or more would reach
  // the sign bit. The id is used later by the status house.
  if (m.code == 3003 && p.size() >= 4) c.character = static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
  std::string fields;
  Bytes out;
  uint16_t replyCode = 0;
  CreateAnswer created;
  if (s_.world.separateGamePort && WorldEntryPortOf(m.code) != 0 &&
      (WorldEntryPortOf(m.code) == 2) != c.game) {
    // With separate ports, a message on the wrong one is logged and dropped. It gets no reply and
    // is not added to received_, but the connection stays open.
    Log("error " + std::to_string(c.id) + " " + std::to_string(m.code) + " on the " +
        (c.game ? "game" : "login") + " port");
    return true;
  }
  switch (m.code) {
    case 7: {
      replyCode = 8;
      // Ten bytes echo the request and give the list's length; the status bytes follow. Three of
      // them make a reply of 13 bytes.
      out.assign(10 + s_.status.size(), 0);
      LoginPut16(out, 0, LoginGet16(p, 0));
      LoginPut16(out, 2, LoginGet16(p, 2));
      LoginPut32(out, 4, LoginGet32(p, 4));
      LoginPut16(out, 8, static_cast<uint32_t>(s_.status.size()));
      std::copy(s_.status.begin(), s_.status.end(), out.begin() + 10);
      fields = " server=" + std::to_string(LoginGet16(p, 0)) + " index=" + std::to_string(LoginGet16(p, 2));
      break;
    }
    case 2001: {
      const std::string account = LoginField(p, 0, 24);
      const bool match = account == s_.account && LoginField(p, 24, 24) == s_.password;
      // The transcript says just whether the password matched and never shows what was sent.
      fields = " account=" + account + " password=" + (match ? "ok" : "wrong") + " version=" + LoginField(p, 48, 12);
      replyCode = 2003;
      const uint32_t result = match ? s_.loginResult : s_.refuseResult;
      // Results 0 and 15 carry the full 26-byte answer. Others are the bare 4-byte result, and 8
      // adds the refusal text with a closing zero.
      if (result == 0 || result == 15) {
        out.assign(26, 0);
        LoginPut32(out, 0, result);
        LoginPut32(out, 4, s_.serverFlags);
        LoginPut16(out, 8, s_.lines);
        LoginPut16(out, 10, s_.secondPasswordState);
        // Ten load bytes fill offsets 12 to 21; an eleventh would run into the server mode at 22.
        for (size_t i = 0; i < s_.loads.size() && i < 10; ++i) out[12 + i] = s_.loads[i];
        LoginPut32(out, 22, s_.serverMode);
      } else {
        out.assign(4, 0);
        LoginPut32(out, 0, result);
        if (result == 8) {
          out.insert(out.end(), s_.refuseText.begin(), s_.refuseText.end());
          out.push_back(0);
        }
      }
      break;
    }
    case 2004:
      fields = " id=" + std::to_string(LoginGet32(p, 0));
      replyCode = 2003;
      // The same layout as the long login answer, with the result and the flags left at 0.
      out.assign(26, 0);
      LoginPut16(out, 8, s_.lines);
      LoginPut16(out, 10, s_.secondPasswordState);
      for (size_t i = 0; i < s_.loads.size() && i < 10; ++i) out[12 + i] = s_.loads[i];
      LoginPut32(out, 22, s_.serverMode);
      break;
    case 2141:
      fields = " line=" + std::to_string(LoginGet32(p, 0));
      replyCode = 2142;
      out.assign(4, 0);
      LoginPut32(out, 0, s_.groupResult);
      break;
    case 2008:
      fields = " account=" + LoginField(p, 0, 21);
      replyCode = 2009;
      // Three ids of 4 bytes each make 12. A scenario with slots adds one byte for them and four
      // for the account value, which gives 17.
      out.assign(s_.slots > 0 ? 17 : 12, 0);
      // Places without a character keep id 0.
      for (size_t i = 0; i < 3 && i < s_.characters.size(); ++i) LoginPut32(out, 4 * i, s_.characters[i].id);
      if (s_.slots > 0) {
        out[12] = s_.slots;
        LoginPut32(out, 13, static_cast<uint32_t>(s_.accountValue));
      }
      break;
    case 2028: {
      const uint32_t id = LoginGet32(p, 0);
      fields = " id=" + std::to_string(id);
      replyCode = 2033;
      // An id the scenario does not know still gets a record, blank but for the id and the
      // defaults, with any patches for that id.
      ScenarioCharacter c2;
      c2.id = id;
      for (const auto& ch : s_.characters)
        if (ch.id == id) c2 = ch;
      out = MakeCharacterRecord(c2);
      ApplyRecordPatches(s_.world, id, &out);
      break;
    }
    case 2042:
      fields = " id=" + std::to_string(LoginGet32(p, 0));
      if (!s_.secondPassword.empty()) fields += SecondPasswordField(s_.secondPassword, p, 4);
      replyCode = 2043;
      out.assign(36, 0);
      // At most 23 characters are copied, so the 24-byte host field always ends in a zero.
      for (size_t i = 0; i < s_.gameHost.size() && i < 23; ++i) out[i] = static_cast<uint8_t>(s_.gameHost[i]);
      // The scenario's port comes first, then the separate game port, then the login port when one
      // listener serves both.
      LoginPut32(out, 24, s_.gamePort != 0 ? s_.gamePort : static_cast<uint32_t>(gamePort_ != 0 ? gamePort_ : port_));
      LoginPut32(out, 28, s_.gameValue);
      LoginPut32(out, 32, s_.serverType);
      break;
    case 3001: {
      const bool known = LoginGet32(p, 0) == qv::keys::kGameLoginConstant;
      fields = std::string(" constant=") + (known ? "ok" : "wrong");
      replyCode = s_.answerGameLogin ? 4001 : 0;
      out.assign(4, 0);
      // A wrong constant is answered with 1, whatever result the scenario asks for.
      LoginPut32(out, 0, known ? s_.gameLoginResult : 1);
      break;
    }
    case 3002:
      fields = " id=" + std::to_string(LoginGet32(p, 0)) + " value=" + std::to_string(LoginGet32(p, 4));
      replyCode = 4002;
      out.assign(24, 0);
      LoginPut32(out, 0, s_.checkUidResult);
      LoginPut32(out, 20, s_.serverTime);
      break;
    case 2012:
    case 2121:
      fields = " id=" + std::to_string(LoginGet32(p, 0));
      replyCode = m.code == 2012 ? 2017 : 2122;
      out.assign(6, 0);
      LoginPut32(out, 0, LoginGet32(p, 0));
      // Deleting and restoring share a layout: the id echoed in four bytes, then the scenario's
      // two-byte result.
      LoginPut16(out, 4, m.code == 2012 ? s_.world.deleteResult : s_.world.restoreResult);
      break;
    case kLogoutRequest: AnswerLogout(s_.logout, p, &replyCode, &out, &fields); break;
    default:
      if (AnswerCreate(s_.create, m.code, p, &created)) {
        fields = created.fields;
        replyCode = created.replyCode;
        out = created.reply;
        // The job and body are kept on the connection because AddCreatedCharacter needs them when
        // a later message completes the creation.
        if (m.code == 2018 && p.size() >= 2) {
          c.createJob = p[0];
          c.createBody = p[1];
        }
        // The character is added before the reply goes out, so the client's next request for the
        // list or record already finds it.
        if (created.created) AddCreatedCharacter(c, created);
        break;
      }
      for (const RecordReply& r : kRecordReplies) {
        if (r.request != m.code) continue;
        fields = " id=" + std::to_string(LoginGet32(p, 0));
        replyCode = r.reply;
        out.assign(r.size, 0);
        if (r.reply == 2030) ApplyBagPatches(s_.world, LoginGet32(p, 0), &out);
        // The sample road's first character knows the road's skills (room_house.h).
        if (r.reply == 2029 && s_.answerMoves && !s_.characters.empty() &&
            static_cast<uint32_t>(LoginGet32(p, 0)) == s_.characters[0].id)
          out = RoadSkillTables();
      }
      break;
  }
  // A code whose branch above left no description gets the world request's fields in the log.
  if (fields.empty()) fields = WorldRequestFields(m.code, p);
  // The line first: whoever sees the message among those received finds its line too.
  Log("recv " + std::to_string(c.id) + " " + std::to_string(m.code) + " serial=" + std::to_string(m.serial) +
      " len=" + std::to_string(p.size()) + fields);
  // Every request's header against its code's record: a wrong one is an error of the client.
  if (const std::string wrong = CheckRequestHeader(m.code, m.serial, p); !wrong.empty())
    Log("error " + std::to_string(c.id) + " header " + wrong);
  {
    // The lock covers only this block. Reply and Log take the same mutex, so holding it any longer
    // would block this thread on itself.
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(m);
  }
  // The probe's status reply carries no serial of its own; every other reply echoes the request's.
  if (replyCode != 0 && !Reply(c, replyCode, replyCode == 8 ? 0 : m.serial, out)) return false;
  // This push follows the reply of the creation step and carries serial 0, as it answers no
  // request directly.
  if (created.pushCode != 0 && !Reply(c, created.pushCode, 0, created.push)) return false;
  // out is reused as the buffer here; the direct reply has already been sent from it.
  if (uint16_t answerCode = 0; s_.answerMoves && SampleRoadAnswer(m.code, p, &answerCode, &out) &&
                                !Reply(c, answerCode, 0, out))
    return false;
  if (s_.gambleHouse) {
    // The same loan as in ServeOnce: the house gets the current purse first, and the result is
    // stored and logged before the pushes that report it go out.
    c.gamble.SetPurse(c.shop.purse);
    const std::vector<GamblePush> pushes = c.gamble.OnRequest(m.code, m.serial, p, GambleHouse::Clock::now());
    SetPurse(c, c.gamble.Purse(), c.shop.purse);
    for (const GamblePush& push : pushes)
      if (!Reply(c, push.code, push.serial, push.payload)) return false;
  }
  if (s_.roadFight) {
    // Timed() turns true when the foe falls. Comparing it before and after the request finds that
    // very moment, so the reward is given once and not on every message while the foe is down.
    const bool standing = !c.fight.Timed();
    // What the reward adds to: the purse, and the record's experience and skill points (merit).
    RoadStanding before;
    before.money = c.shop.purse;
    if (uint32_t v = 0; PurseOwner() != 0 && RecordField(s_.world, PurseOwner(), "exp", &v)) before.experience = v;
    if (uint32_t v = 0; PurseOwner() != 0 && RecordField(s_.world, PurseOwner(), "merit", &v))
      before.skillPoints = static_cast<uint16_t>(v);
    before.shoutPoints = c.shoutPoints;
    c.fight.SetStanding(before);
    for (const FightPush& push : c.fight.OnRequest(m.code, p, RoadFight::Clock::now()))
      if (!Reply(c, push.code, 0, push.payload)) return false;
    // The passer-by fell: the reward's money goes into the purse the property list announced,
    // its experience into the record, its potions into the bag.
    if (standing && c.fight.Timed()) {
      SetPurse(c, c.shop.purse + kRoadRewardMoney, c.shop.purse);
      // Added to the value read before the fight, and written to the shared scenario, so the next
      // fight and later connections start from the new total.
      if (PurseOwner() != 0) SetRecordField(&s_.world, PurseOwner(), "exp", before.experience + kRoadRewardExp);
      for (const ShopPush& push : c.shop.GiveToBag(kRoadPotion, kRoadRewardPotions))
        if (!Reply(c, push.code, push.serial, push.payload)) return false;
    }
  }
  if (s_.huntGround != 0)
    for (const FightPush& push : c.hunt.OnRequest(m.code, p, RoadFight::Clock::now()))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  if (s_.answerMoves && !s_.characters.empty())
    for (const RoomPush& push : c.rooms.OnRequest(m.code, p, s_.characters[0].id))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  if (s_.shopHouse) {
    // The shop changes its own purse inside OnRequest, so the old amount is kept here; otherwise
    // SetPurse would see no difference and leave the record as it was.
    const uint32_t before = c.shop.purse;
    const std::vector<ShopPush> pushes = c.shop.OnRequest(m.code, m.serial, p);
    SetPurse(c, c.shop.purse, before);
    for (const ShopPush& push : pushes)
      if (!Reply(c, push.code, push.serial, push.payload)) return false;
  }
  if (s_.auctionHouse && AuctionHouse::Handles(m.code))
    for (const AuctionPush& push : c.auction.OnRequest(m.code, p))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  // The record of a character as the scenario describes it (the status and gate houses answer with it).
  const auto recordOf = [this](uint32_t id) {
    // The record is built afresh on each call, so it shows the patches made so far. An unknown id
    // gives an empty one, which GateHouse::Load refuses by its size.
    for (const auto& ch : s_.characters) {
      if (ch.id != id) continue;
      Bytes r = MakeCharacterRecord(ch);
      ApplyRecordPatches(s_.world, id, &r);
      return r;
    }
    return Bytes();
  };
  if (s_.statusHouse && !s_.characters.empty()) {
    // A two-byte request has no room for an id, so it is taken to mean the character that entered
    // on this connection. Before any 3003, and for other lengths, the first character is used.
    const uint32_t whose = p.size() == 2 && c.character != 0 ? c.character : s_.characters[0].id;
    for (const StatusPush& push : StatusHouseAnswer(m.code, p, whose, recordOf))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  }
  if (s_.answerMoves)
    for (const FormPush& push : c.forms.OnRequest(m.code, p))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  // The shop's bag is passed in and changed in place, so the card change shows in whatever the
  // shop sells or lists next.
  if (s_.answerMoves)
    for (const HermeticPush& push : HermeticAnswer(m.code, p, c.shop.bag))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  if (s_.answerMoves && !s_.characters.empty())
    for (const QuizPush& push : c.quiz.OnRequest(m.code, p, s_.characters[0].name))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  if (s_.boardViewer != 0) {
    // Accept does not set this house up. It is built on the first message, when its viewer still
    // differs, and then kept.
    if (c.boards.viewer() != s_.boardViewer) c.boards = BoardHouse(s_.boardViewer);
    for (const BoardPush& push : c.boards.OnRequest(m.code, p))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  }
  if (s_.gateHouse != 0)
    for (const GatePush& push : c.gates.OnRequest(m.code, p, recordOf))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  if (s_.cardHouse != 0)
    for (const CardPush& push : c.cards.OnRequest(m.code, p, recordOf))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  if (s_.drawHouse != 0) {
    // Kept in a variable because whether the house answered decides below if tickets are spent.
    const std::vector<DrawPush> pushes = c.draws.OnRequest(m.code, p);
    for (const DrawPush& push : pushes)
      if (!Reply(c, push.code, 0, push.payload)) return false;
    // A draw that was answered spends its tickets from the bag slot it names: the slot's new
    // count comes back (4096), so the mall's ticket count follows the bag.
    if (m.code == kDrawRequest && !pushes.empty()) {
      const uint32_t tickets = LoginGet16(p, 8), item = LoginGet16(p, 10), slot = LoginGet32(p, 20);
      for (BagPatch& b : s_.world.bag) {
        // Id, slot and item must all match, so a request naming some other item in that slot
        // spends nothing.
        if (b.id != s_.drawHouse || b.slot != slot || b.item != item) continue;
        // Never takes more than is there, as the unsigned count would wrap: 3 in the bag and 5
        // asked leaves 0. The bag belongs to the shared scenario, so the loss holds for later
        // connections too.
        b.count -= std::min(b.count, tickets);
        Bytes update(4 + kBagRecordBytes, 0);
        LoginPut32(update, 0, slot);
        // A slot that ran out is sent as zeros after its number, which marks it empty.
        if (b.count != 0) {
          LoginPut16(update, 4, item);
          LoginPut32(update, 8, 0x1000 + slot);  // the world entry's unique id of the slot
          LoginPut16(update, 16, b.count);
        }
        if (!Reply(c, kBagSlotUpdate, 0, update)) return false;
      }
    }
  }
  if (s_.soulHouse != 0)
    for (const SoulPush& push : c.souls.OnRequest(m.code, p))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  if (s_.wawaHouse != 0) {
    const auto bagItem = [this](uint32_t slot) {
      // Stays 0 when the slot has no entry. If several entries name the slot, the last one counts.
      uint32_t item = 0;
      for (const BagPatch& b : s_.world.bag)
        if (b.id == s_.wawaHouse && b.slot == slot) item = b.item;
      return item;
    };
    for (const WawaPush& push : c.wawa.OnRequest(m.code, p, bagItem))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  }
  if (s_.cityNpc != 0)
    for (const CityPush& push : c.city.OnRequest(m.code, p))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  if (s_.orgNpc != 0 || s_.warNpc != 0)
    for (const OrgPush& push : c.org.OnRequest(m.code, p))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  if (s_.playerNpc != 0)
    for (const PlayerPush& push : c.players.OnRequest(m.code, p))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  if (s_.assistHouse != 0)
    for (const AssistPush& push : c.assist.OnRequest(m.code, p))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  // Every rule for this code runs, in the order written. A close ends the message there, so later
  // rules and the houses after this loop are skipped.
  for (const ScenarioRule& r : s_.rules) {
    if (r.after != m.code) continue;
    if (r.kind == ScenarioRule::kClose) return false;
    if (r.kind == ScenarioRule::kSend) {
      if (!Reply(c, r.code, 0, r.payload)) return false;
      continue;
    }
    // The reset frame itself must go out under the old numbering, so both counters change only
    // after it is sent. With sequence 500, the next frame to the client carries 500 and the next
    // one from it is expected to carry 500.
    Bytes reset(8, 0);
    LoginPut32(reset, 4, r.sequence);
    if (!Reply(c, 167, 0, reset)) return false;
    c.sendSequence = r.sequence;
    c.reader.expectedSequence = r.sequence;
  }
  // Armies asked by id (the city board, the city lord's entrance): army 7001 is the first
  // character's.
  if (m.code == kArmyDataRequest && (s_.armyLeader != 0 || s_.boardViewer != 0 || s_.cityNpc != 0)) {
    // Without an army house the purse owner stands in as leader; if no character has that id, the
    // name stays empty.
    const uint32_t leader = s_.armyLeader != 0 ? s_.armyLeader : PurseOwner();
    std::string leaderName;
    for (const auto& ch : s_.characters)
      if (ch.id == leader) leaderName = ch.name;
    if (Bytes names; ArmyDataAnswer(p, leaderName, &names) && !Reply(c, kArmyList, 0, names)) return false;
  }
  // The army house after the scenario's own pushes, so the road's first frames come as before.
  if (s_.armyLeader != 0)
    for (const ArmyPush& push : c.army.OnRequest(m.code, p))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  // The soldier house after them too: its list comes after the entry's own first frames.
  if (s_.soldierHouse)
    for (const SoldierPush& push : c.soldiers.OnRequest(m.code, p, c.shop.bag))
      if (!Reply(c, push.code, 0, push.payload)) return false;
  return true;
}

// The single way a new amount reaches both the shop and the record. Callers pass the amount from
// before the change, and equal amounts write and log nothing. Accept reads the record's money, so
// a later connection starts with what this one left.
void LoginServer::SetPurse(Client& c, uint32_t money, uint32_t before) {
  c.shop.purse = money;
  // The purse is the account's record money: what it changes, the record says.
  if (money != before && PurseOwner() != 0) {
    SetRecordField(&s_.world, PurseOwner(), "money", money);
    // In the transcript, so a walk can set what the screen shows beside what the server keeps.
    Log("record " + std::to_string(PurseOwner()) + " money " + std::to_string(money));
  }
}

// Adds a finished creation to the shared scenario, so lists, records and later connections treat
// it like a character from the text. The attributes come from the answer; job and body come from
// the connection, where Handle stored them.
void LoginServer::AddCreatedCharacter(const Client& client, const CreateAnswer& a) {
  ScenarioCharacter c;
  c.id = a.id;
  // Cut to the 14 bytes that MakeCharacterRecord can hold.
  c.name = a.name.substr(0, 14);
  c.stage = s_.characters.empty() ? 0 : s_.characters.front().stage;
  // The new character takes the slot it was created in; the list keeps slot order.
  const size_t at = std::min<size_t>(a.slot, s_.characters.size());
  // A slot beyond the end is appended: slot 2 with one character present becomes position 1.
  s_.characters.insert(s_.characters.begin() + static_cast<std::ptrdiff_t>(at), c);
  // Its record: what was chosen, the attributes sent (in the creation's order) and the HP and MP
  // the attribute answer (2021) gave for them.
  static const char* const kCreateOrder[6] = {"attr1", "attr2", "attr5", "attr3", "attr4", "attr6"};
  WorldEntryScenario& record = s_.world;
  uint32_t sum = 0;
  for (int i = 0; i < 6; ++i) {
    // The sum feeds the HP and MP below. Six attributes of 5 add up to 30, which gives 300 HP and
    // 150 MP.
    SetRecordField(&record, c.id, kCreateOrder[i], a.attributes[i]);
    sum += a.attributes[i];
  }
  SetRecordField(&record, c.id, "job", client.createJob);
  SetRecordField(&record, c.id, "class", client.createJob);
  SetRecordField(&record, c.id, "body", client.createBody);
  SetRecordField(&record, c.id, "bodycopy", client.createBody);
  SetRecordField(&record, c.id, "level", 1);
  for (const char* f : {"hp", "hpmax"}) SetRecordField(&record, c.id, f, 10 * sum);
  for (const char* f : {"mp", "mpmax"}) SetRecordField(&record, c.id, f, 5 * sum);
}

// Takes the mutex itself, so it must not be called while the caller holds it.
void LoginServer::Log(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  transcript_.push_back(line);
  if (!transcriptPath_.empty()) {
    // The file is opened and closed for every line, so it is up to date as soon as Log returns.
    std::ofstream out(transcriptPath_, std::ios::app);
    out << line << '\n';
  }
}

// May be called twice for the same client, since a closed one has socket -1 and is left alone. The
// entry stays in clients_ until ServeOnce removes it.
void LoginServer::CloseClient(Client& c) {
  if (c.socket < 0) return;
  ::close(c.socket);
  c.socket = -1;
  Log("closed " + std::to_string(c.id));
}

// Returns a copy made under the lock, so the caller can go through it while the server keeps
// logging.
std::vector<std::string> LoginServer::Transcript() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return transcript_;
}

std::vector<Message> LoginServer::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

}  // namespace testpeer
