#pragma once
// testpeer's sample road (the login and game server README's first command starts beside the
// client) serving on its own thread inside the probe, so a scenario can walk the player's whole
// road with the client's real login, line choice, character select and world entry, and read
// what the server received and sent.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testpeer {
class LoginServer;
}

namespace uiprobe {

class RoadPeer {
 public:
  // `extraDirectives`: scenario lines added after the sample road's own (e.g. "server-flags 1\n").
  explicit RoadPeer(const std::string& extraDirectives = "");
  ~RoadPeer();
  RoadPeer(const RoadPeer&) = delete;
  RoadPeer& operator=(const RoadPeer&) = delete;

  // The port it listens on; 0 when it could not listen.
  int port() const { return port_; }
  // Ends the server at once, every connection closed, the way a crashed server goes; its
  // transcript stays readable.
  void Stop();
  // Returns once the server has handled everything sent to it before the call and written its
  // answers; true when a timed push is still to come (a dice round, a fallen passer-by's
  // return), which only the passing of real time brings. Only while Serving().
  bool Settle();
  bool Serving() const { return thread_.joinable() && !stop_.load(); }
  std::vector<std::string> Transcript() const;
  // The payloads of the messages with `code` the road received, oldest first (none once stopped).
  std::vector<std::vector<unsigned char>> ReceivedPayloads(unsigned code) const;
  // True once a transcript line holds every word of `words`.
  bool Saw(const std::vector<std::string>& words) const;
  // How many transcript lines hold every word of `words`.
  std::size_t Count(const std::vector<std::string>& words) const;

 private:
  std::unique_ptr<testpeer::LoginServer> server_;
  std::vector<std::string> final_;  // the transcript once stopped
  std::atomic<bool> stop_{false};
  std::thread thread_;
  int port_ = 0;
  // Wakes the serving thread's wait for traffic (an eventfd).
  int wake_ = -1;
  // The serving rounds finished, and whether a timed push was pending after the last one.
  std::mutex roundMutex_;
  std::condition_variable roundDone_;
  std::uint64_t rounds_ = 0;
  bool timed_ = false;
  void Wake();
};

// A transcript line without its serial and connection number ("recv CODE len=L fields"), so
// dumps do not depend on how many connections came before.
std::string WithoutSerialAndConnection(const std::string& line);

}  // namespace uiprobe
