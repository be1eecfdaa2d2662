#pragma once
// The account server the launcher checks at start-up and sends its sign-up and password-change
// requests to: listens on 127.0.0.1, accepts any number of connections, deciphers each read
// with RC4 under the request key and answers it from its accounts (the scenario: the sample
// account player1 with its password, and every account signed up since) with the phrase (code
// page 936) a server gives: "帐号已存在" for a sign-up of a known account, "注册成功" for
// another; "旧密码不正确" for a password change whose old password is not the known account's,
// "修改成功" otherwise. The transcript gets one line per request naming its kind, its account
// and the answer, never a password. Its own RC4, so the launcher's is checked against an
// independent one.

#include <atomic>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/sample_account.h"

namespace testpeer {

std::string Rc4(std::string_view bytes, std::string_view key);

class AccountServer {
 public:
  // `accounts`: account -> password the server knows at the start.
  explicit AccountServer(std::string key = "57wuzelori57",
                         std::map<std::string, std::string> accounts = {{sampleaccount::kAccount, sampleaccount::kPassword}})
      : key_(std::move(key)), accounts_(std::move(accounts)) {}
  ~AccountServer();
  AccountServer(const AccountServer&) = delete;
  AccountServer& operator=(const AccountServer&) = delete;

  // Listens on `port` (0: one of the system's choosing); answers the port, 0 on failure.
  int Listen(int port = 0);
  void SetTranscriptFile(std::string path) { transcript_ = std::move(path); }
  // Serves until `stop` is set (checked at least every 100 ms).
  void Serve(const std::atomic<bool>& stop);
  // The deciphered requests so far.
  const std::vector<std::string>& requests() const { return requests_; }
  int connections() const { return connections_.load(); }

 private:
  void Answer(int socket, std::string_view sealed);

  std::string key_;
  std::map<std::string, std::string> accounts_;
  std::string transcript_;
  int listen_ = -1;
  std::vector<int> clients_;
  std::vector<std::string> requests_;
  std::atomic<int> connections_{0};
};

}  // namespace testpeer
