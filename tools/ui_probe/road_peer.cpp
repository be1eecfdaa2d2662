#include "tools/ui_probe/road_peer.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <sstream>

#include "tools/common/sample_account.h"
#include "tools/testpeer/login_server.h"
#include "tools/testpeer/peer_codec.h"
#include "tools/testpeer/sample_road.h"

namespace uiprobe {

namespace {

testpeer::Scenario RoadScenarioWith(const std::string& extra) {
  if (extra.empty()) return testpeer::SampleRoadScenario(sampleaccount::kAccount, sampleaccount::kPassword);
  testpeer::Scenario s;
  std::string error;
  testpeer::ParseScenario(testpeer::SampleRoadScenarioText(sampleaccount::kAccount, sampleaccount::kPassword) + extra, &s,
                          &error);
  return s;
}

}  // namespace

RoadPeer::RoadPeer(const std::string& extraDirectives)
    : server_(std::make_unique<testpeer::LoginServer>(RoadScenarioWith(extraDirectives))) {
  port_ = server_->Listen();
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // A request, a Settle and the stop wake the server at once; the tick only paces its timed
  // pushes (a second and more apart): a 2 ms one woke the thread 500 times a second, about a
  // tenth of a road scenario's CPU under the sanitizers. Without the eventfd a Settle waits for
  // the ticks instead.
  if (port_ != 0) thread_ = std::thread([this] {
    while (!stop_.load()) {
      server_->ServeOnce(20, wake_);
      const bool timed = server_->TimedPushesPending();
      {
        std::lock_guard<std::mutex> lock(roundMutex_);
        ++rounds_;
        timed_ = timed;
      }
      roundDone_.notify_all();
    }
  });
}

RoadPeer::~RoadPeer() {
  Stop();
  if (wake_ >= 0) ::close(wake_);
}

void RoadPeer::Wake() {
  if (wake_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

void RoadPeer::Stop() {
  stop_ = true;
  if (thread_.joinable()) {
    Wake();
    thread_.join();
  }
  if (server_) {
    final_ = server_->Transcript();
    server_.reset();
  }
}

bool RoadPeer::Settle() {
  if (!Serving()) return false;
  // The round under way when the server is woken may have looked for traffic before the
  // caller's last message came, so the wait is for the round after it: one that starts after
  // the first wake has been seen, woken again so that it does not sit out its tick.
  std::unique_lock<std::mutex> lock(roundMutex_);
  for (int i = 0; i < 2; ++i) {
    Wake();
    const std::uint64_t seen = rounds_;
    roundDone_.wait(lock, [&] { return rounds_ > seen; });
  }
  return timed_;
}

std::vector<std::string> RoadPeer::Transcript() const { return server_ ? server_->Transcript() : final_; }

std::vector<std::vector<unsigned char>> RoadPeer::ReceivedPayloads(unsigned code) const {
  std::vector<std::vector<unsigned char>> out;
  if (!server_) return out;
  for (const testpeer::Message& m : server_->Received())
    if (m.code == code) out.emplace_back(m.payload.begin(), m.payload.end());
  return out;
}

std::size_t RoadPeer::Count(const std::vector<std::string>& words) const {
  std::size_t n = 0;
  for (const std::string& line : Transcript()) {
    const std::string padded = " " + line + " ";
    bool all = true;
    for (const std::string& w : words) all = all && padded.find(w) != std::string::npos;
    if (all) ++n;
  }
  return n;
}

bool RoadPeer::Saw(const std::vector<std::string>& words) const { return Count(words) > 0; }

std::string WithoutSerialAndConnection(const std::string& line) {
  std::istringstream in(line);
  std::string word, out;
  int index = 0;
  while (in >> word) {
    const bool connection = index == 1 && (line.rfind("recv", 0) == 0 || line.rfind("send", 0) == 0);
    if (!connection && word.rfind("serial=", 0) != 0) out += (out.empty() ? "" : " ") + word;
    ++index;
  }
  return out;
}

}  // namespace uiprobe
