#pragma once
// The test login and game server (tools/testpeer's LoginServer) serving a scenario on its own
// thread for the life of the object, with the views of its transcript the loopback tests check.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tools/testpeer/login_server.h"

namespace qvtest {

class LoginServerThread {
 public:
  explicit LoginServerThread(const std::string& scenarioText) : LoginServerThread(Parse(scenarioText)) {}
  explicit LoginServerThread(testpeer::Scenario scenario) {
    server_ = std::make_unique<testpeer::LoginServer>(std::move(scenario));
    port_ = server_->Listen();
    thread_ = std::thread([this] { server_->Serve(stop_, 5); });
  }
  ~LoginServerThread() {
    stop_ = true;
    thread_.join();
  }
  LoginServerThread(const LoginServerThread&) = delete;
  LoginServerThread& operator=(const LoginServerThread&) = delete;

  int port() const { return port_; }
  int gamePort() const { return server_->GamePort(); }
  std::vector<std::string> Transcript() const { return server_->Transcript(); }
  std::vector<testpeer::Message> Messages() const { return server_->Received(); }
  // The transcript's "recv" lines.
  std::vector<std::string> Received() const { return Lines("recv"); }
  // The "recv" lines without their serials ("recv C CODE len=L fields").
  std::vector<std::string> ReceivedWithoutSerials() const {
    std::vector<std::string> out;
    for (const std::string& l : Lines("recv")) {
      const auto s = l.find(" serial=");
      out.push_back(s == std::string::npos ? l : l.substr(0, s) + l.substr(l.find(' ', s + 1)));
    }
    return out;
  }
  // The "send" lines up to their length.
  std::vector<std::string> Sent() const {
    std::vector<std::string> out;
    for (const std::string& l : Lines("send")) out.push_back(l.substr(0, l.find(" len=")));
    return out;
  }

 private:
  static testpeer::Scenario Parse(const std::string& text) {
    testpeer::Scenario scenario;
    std::string error;
    EXPECT_TRUE(testpeer::ParseScenario(text, &scenario, &error)) << error;
    return scenario;
  }
  std::vector<std::string> Lines(const char* kind) const {
    std::vector<std::string> out;
    for (const std::string& l : server_->Transcript())
      if (l.rfind(kind, 0) == 0) out.push_back(l);
    return out;
  }

  std::unique_ptr<testpeer::LoginServer> server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  int port_ = 0;
};

}  // namespace qvtest
