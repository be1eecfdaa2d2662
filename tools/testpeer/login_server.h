#pragma once
// A small login and game server for loopback tests and for playing the client locally: it
// answers the pre-game requests from a scenario (accounts, server lines, three characters,
// probe status, the game-server address) with the request's serial, pushes messages when a
// scenario rule says so, and keeps a transcript of what it received. It serves every client
// connection at once (the status probe, the login connection, the game-server connection) on
// one port. It shares only the wire-format keys with the client.
//
// Scenario file, one directive a line ("#" starts a comment):
//   account NAME PASSWORD        the account that logs in (default sample / sample)
//   refuse RESULT [TEXT]         answer to a wrong password (default 8 "wrong password")
//   login-result RESULT          answer to the right password (default 0)
//   server-flags N               option flags of the login reply
//   lines N [L1,L2,...]          server lines and their loads (default 1 line, load 10)
//   second-password N [PASSWORD] second-password state of the login reply (default 0) and the
//                                account's second password: the entry (2042) and the create
//                                (2010) then say in the transcript whether theirs matched
//   server-mode N
//   group-result N               answer to the line choice (default 1)
//   slots N                      usable character slots (default 3; 0 sends the 12-byte list)
//   account-value N
//   character ID NAME STAGE [X Y]   up to three characters, in slot order
//   status B1,B2,...             status bytes of the probe reply
//   game-server HOST PORT VALUE TYPE   (PORT 0: this server's own port)
//   game-login RESULT|none       answer to the game login (default 0; none: never answered)
//   check-uid RESULT [TIME]      answer to the uid check (default 1)
//   after CODE send CODE2 PAYLOAD   push a message (serial 0) after receiving CODE
//   after CODE reset N           send the sequence reset (167) with N, then use N both ways
//   after CODE close             close that connection
//   packed                       every message goes out packed (zlib), however small
//   world-in / world-walk / world-out / world-entry   world presence pushes (world_presence.h)
//   answer-moves                 answer the player's move requests with the walk (sample_road.h)
//   logout-result N|none         answer to the player's logout, 3004 (default 0; logout.h)
//   gamble-house                 the dice table and the fruit machine answer (gamble_house.h)
//   road-fight ID X Y [BODY NAMEHEX]   the passer-by ID standing at (X, Y) can be fought (road_fight.h)
//   hunt-ground CHARID   monsters and a fallen player for that character only (hunt_ground.h)
//   status-house                 the status window's points, equipment moves, portraits and rebirth
//                                are answered (status_house.h)
//   auction-house                the auction window's requests are answered (auction_house.h)
//   army-house LEADER INVITEE    LEADER leads the sample army, INVITEE is invited (army_house.h)
//   gate-house CHARID            CHARID's battle skills and eight gates are kept (gate_house.h)
//   card-house CHARID            CHARID's incarnation cards are kept (card_house.h)
//   draw-house CHARID            CHARID's mall card draws, the chief's faith answer and the faith
//                                window's request are answered (draw_house.h)
//   soul-house CHARID            CHARID's soul cards and equipment book are kept (soul_house.h)
//   wawa-house CHARID            CHARID's wawa slots are kept (wawa_house.h)
//   city-house NPC LEADER        talking with NPC opens the city entrance; LEADER's army holds the
//                                home city (city_house.h)
//   org-house ORGNPC WARNPC      talking with ORGNPC opens the organisation entrance, with WARNPC
//                                the organisation-war entrance; their requests are answered
//                                (org_house.h)
//   player-house NPC CHARID      talking with NPC opens job 2's player board; the boards' and
//                                missions' requests are answered, CHARID confirms boards
//                                (player_house.h)
// PAYLOAD as for scripts: empty | zeros:N | bytes:N | ramp:N | hex:.. | text:..
// The world-entry directives (game-port, record, delete-result, restore-result): world_entry.h.
// Creation, second-password change and portraits (create-start, create-result, create-flag,
// secpass-result, face-stamp): char_create.h.
//
// Transcript lines: "accept C" ("accept C game" on the game port), "recv C CODE serial=S len=L [fields]", "send C CODE serial=S
// len=L", "closed C". Passwords are never written: a login line says only whether it matched.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tools/testpeer/auction_house.h"
#include "tools/testpeer/army_house.h"
#include "tools/testpeer/assist_house.h"
#include "tools/testpeer/board_house.h"
#include "tools/testpeer/city_house.h"
#include "tools/testpeer/player_house.h"
#include "tools/testpeer/org_house.h"
#include "tools/testpeer/char_create.h"
#include "tools/testpeer/form_house.h"
#include "tools/testpeer/quiz_house.h"
#include "tools/testpeer/gamble_house.h"
#include "tools/testpeer/card_house.h"
#include "tools/testpeer/draw_house.h"
#include "tools/testpeer/soul_house.h"
#include "tools/testpeer/wawa_house.h"
#include "tools/testpeer/gate_house.h"
#include "tools/testpeer/hunt_ground.h"
#include "tools/testpeer/road_fight.h"
#include "tools/testpeer/shop_house.h"
#include "tools/testpeer/room_house.h"
#include "tools/testpeer/soldier_house.h"
#include "tools/testpeer/peer_codec.h"
#include "tools/testpeer/world_entry.h"

namespace testpeer {

struct ScenarioCharacter {
  uint32_t id = 0;
  std::string name;
  uint16_t stage = 0;
  int32_t x = 0, y = 0;
};

struct ScenarioRule {
  uint16_t after = 0;
  enum Kind { kSend, kReset, kClose } kind = kSend;
  uint16_t code = 0;
  Bytes payload;
  uint16_t sequence = 0;
};

// The answer to the player's logout (logout.h).
struct LogoutScenario {
  bool answer = true;
  uint32_t result = 0;
};

struct Scenario {
  std::string account = "sample";
  std::string password = "sample";
  uint32_t refuseResult = 8;
  std::string refuseText = "wrong password";
  uint32_t loginResult = 0;
  uint32_t serverFlags = 0;
  uint16_t lines = 1;
  std::vector<uint8_t> loads{10};
  uint16_t secondPasswordState = 0;
  std::string secondPassword;  // empty: not checked
  uint32_t serverMode = 0;
  uint32_t groupResult = 1;
  uint8_t slots = 3;
  int32_t accountValue = 0;
  std::vector<ScenarioCharacter> characters;
  std::vector<uint8_t> status;
  std::string gameHost = "127.0.0.1";
  uint32_t gamePort = 0;
  uint32_t gameValue = 7;
  uint32_t serverType = 0;
  uint32_t gameLoginResult = 0;
  bool answerGameLogin = true;
  uint32_t checkUidResult = 1;
  uint32_t serverTime = 0;
  std::vector<ScenarioRule> rules;
  bool packed = false;
  WorldEntryScenario world;  // game port, record fields, deletion answers (world_entry.h)
  bool answerMoves = false;
  bool gambleHouse = false;
  bool roadFight = false;
  uint32_t fightFoe = 0;
  int32_t fightX = 0, fightY = 0;
  uint16_t fightBody = 12;
  std::string fightName;
  bool shopHouse = false;
  uint32_t huntGround = 0;  // the character the hunting ground shows itself to (hunt_ground.h); 0 none
  bool statusHouse = false;  // status_house.h
  bool auctionHouse = false;  // auction_house.h
  uint32_t armyLeader = 0, armyInvitee = 0;  // army_house.h; 0 none
  bool soldierHouse = false;  // soldier_house.h
  uint32_t soldierPlayer = 0;  // the character whose entry brings its soldiers; 0 none
  uint32_t boardViewer = 0;  // board_house.h; 0 none
  uint32_t gateHouse = 0;  // the character whose battle skills and gates are kept (gate_house.h); 0 none
  uint32_t cardHouse = 0;  // the character whose incarnation cards are kept (card_house.h); 0 none
  uint32_t drawHouse = 0;  // the character whose card draws are answered (draw_house.h); 0 none
  uint32_t soulHouse = 0;  // the character whose soul cards and book are kept (soul_house.h); 0 none
  uint32_t wawaHouse = 0;  // the character whose wawa slots are kept (wawa_house.h); 0 none
  uint32_t cityNpc = 0, cityLeader = 0;  // city_house.h; 0 none
  uint32_t playerNpc = 0, playerBoarder = 0;  // player_house.h; 0 none
  uint32_t orgNpc = 0, warNpc = 0;  // org_house.h; 0 none
  uint32_t assistHouse = 0;  // the character whose assistant fights on the road (assist_house.h); 0 none
  ServiceHouse services;  // the service NPC and the ferryman (shop_house.h); no NPC: none
  LogoutScenario logout;
  CreateScenario create;  // creation, second-password change, portraits (char_create.h)
};

bool ParseScenario(const std::string& text, Scenario* out, std::string* error);

// The 9687-byte character record the scenario describes (id, name, stage, position).
Bytes MakeCharacterRecord(const ScenarioCharacter& c);

class LoginServer {
 public:
  explicit LoginServer(Scenario scenario);
  ~LoginServer();
  LoginServer(const LoginServer&) = delete;
  LoginServer& operator=(const LoginServer&) = delete;

  // Listens on 127.0.0.1 on `port` (0: an OS-chosen one); answers the port, 0 on failure. With
  // `game-port separate` a second, OS-chosen port serves the game server.
  int Listen(int port = 0);
  int GamePort() const { return gamePort_; }
  // Serves until `stop` is raised (checked every `tickMs`).
  void Serve(const std::atomic<bool>& stop, int tickMs = 20);
  // One round: waits up to `timeoutMs` for traffic (or for `wakeFd`, -1: none, to be readable:
  // it is drained) and handles what arrived.
  void ServeOnce(int timeoutMs, int wakeFd = -1);
  // True while a connection still has a timed push to come (a dice round, a fallen passer-by
  // or monster to return): the serving thread's own view, to be asked on that thread.
  bool TimedPushesPending() const;

  std::vector<std::string> Transcript() const;
  // Every transcript line is also appended to this file (empty: none).
  void SetTranscriptFile(const std::string& path) { transcriptPath_ = path; }
  // Messages received on all connections, in order.
  std::vector<Message> Received() const;

 private:
  struct Client {
    int id = 0;
    int socket = -1;
    FrameReader reader;
    uint16_t sendSequence = 1;
    bool game = false;  // accepted on the game-server port
    uint32_t character = 0;  // the character in the world (its 3003)
    uint8_t createJob = 0, createBody = 0;  // the job and body of the creation under way (2018)
    // The player's shout points as the server keeps them (the road gives none): what a gains
    // notice repeats.
    uint16_t shoutPoints = 0;
    GambleHouse gamble;
    RoadFight fight{0, 0, 0};
    ShopHouse shop;
    HuntGround hunt;
    AuctionHouse auction;
    ArmyHouse army;
    RoomHouse rooms;
    SoldierHouse soldiers;
    FormHouse forms;  // the help, hermetic soldier and item key forms' answers
    QuizHouse quiz;   // the prize wheel, PK list, quiz and change-response answers
    BoardHouse boards;
    GateHouse gates;
    CardHouse cards;
    DrawHouse draws;
    SoulHouse souls;
    WawaHouse wawa;
    CityHouse city;
    PlayerHouse players;
    OrgHouse org;
    AssistHouse assist;
  };

  void Accept(int listenSocket);
  bool ReadClient(Client& c);  // false when the connection ends
  bool Handle(Client& c, const Message& m);
  bool Reply(Client& c, uint16_t code, uint32_t serial, const Bytes& payload);
  void Log(const std::string& line);
  // The new character in the account's record: its slot, name and stage, and the job and body
  // chosen (`c`'s last 2018), its attributes and the HP and MP they give.
  void AddCreatedCharacter(const Client& c, const CreateAnswer& a);
  // The character whose money the shop's purse is: the first of the account.
  uint32_t PurseOwner() const { return s_.characters.empty() ? 0 : s_.characters.front().id; }
  void CloseClient(Client& c);
  // The one money figure of the player, whichever house changed it: the shop's purse (which the
  // gambling house and the fight's reward use too) and the first character's record money.
  void SetPurse(Client& c, uint32_t money, uint32_t before);

  Scenario s_;
  int listen_ = -1;
  int port_ = 0;
  int gameListen_ = -1;
  int gamePort_ = 0;
  int nextId_ = 1;
  std::vector<Client> clients_;
  mutable std::mutex mutex_;
  std::vector<std::string> transcript_;
  std::vector<Message> received_;
  std::string transcriptPath_;
};

}  // namespace testpeer
