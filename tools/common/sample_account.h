#pragma once
// The sample game's test account and local server, shared by the sample game directory's
// server.ini (tools/samplegame) and the test server's default scenario (tools/testpeer), so a
// freshly made sample directory logs in against a freshly started testpeer. Test data only:
// no real server knows this account.

#include <cstdint>

namespace sampleaccount {

inline constexpr const char* kAccount = "player1";
inline constexpr const char* kPassword = "sample";
// The account's second password: character select asks it before a character enters the world,
// is created or is deleted.
inline constexpr const char* kSecondPassword = "2468";
// The port server.ini names and testpeer's default scenario listens on (127.0.0.1).
inline constexpr std::uint16_t kServerPort = 8001;

}  // namespace sampleaccount
