#pragma once
// A stand-alone server for loopback tests: listens on 127.0.0.1 on a port of the system's
// choosing and plays a script against one client connection at a time. A script is a list
// of commands (one per line in a file, or separated by ";" on the command line):
//
//   accept                       wait for the next client (done before the first command that needs one)
//   timeout MS                   how long reads wait (default 10000)
//   expect CODE [SIZE] [packed|scrambled] [serial=N] [payload=PAYLOAD]   the next message must match
//   recv                         read the next message, whatever it is
//   send CODE SERIAL PAYLOAD [packed]   SERIAL is a number or "last" (the last message read)
//   reply CODE PAYLOAD [packed]  send with the serial of the last message read
//   echo [N]                     send back N messages as read (no N: until the client closes)
//   bad CODE SERIAL PAYLOAD [len=N] [plen=N] [badsum] [cut=N] [forcepack]   a forged message
//   frame PAYLOAD [seq=N] [len=N] [badsum]   a frame around raw bytes (no message inside)
//   split CODE SERIAL PAYLOAD AT  one message whose frame is written in two parts
//   flood N CODE SIZE            N scrambled messages of SIZE bytes, serials 1..N
//   seq N                        both sequence counters (sent and expected) take the value
//   raw PAYLOAD                  bytes written as they are
//   sleep MS
//   close                        close the connection
//   wait-close                   read until the client closes
//
// PAYLOAD: empty | zeros:N | bytes:N (pseudo-random) | ramp:N | hex:0a0b.. | text:abc | same
// (the payload of the last message read).

#include <cstdint>
#include <string>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

struct Command {
  std::string name;
  std::vector<std::string> args;
  int line = 0;
};

// Parses a script; an error text (and false) for a line that cannot be read.
bool ParseScript(const std::string& text, char separator, std::vector<Command>* out, std::string* error);
bool MakePayload(const std::string& desc, const Bytes& last, Bytes* out);

class Peer {
 public:
  Peer();
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Listens on 127.0.0.1 with an OS-chosen port; answers the port, 0 on failure.
  int Listen();
  // Runs the script to its end; false with an error text when a step fails.
  bool Run(const std::vector<Command>& script, std::string* error);
  // Messages read so far (for library users).
  const std::vector<Message>& received() const { return received_; }

 private:
  bool Step(const Command& c, std::string* error);
  bool EnsureClient(std::string* error);
  bool ReadMessage(Message* m, std::string* error, bool* closed);
  bool WriteAll(const Bytes& bytes, std::string* error);
  bool SendMessage(const Message& m, const EncodeOptions& o, std::string* error);
  void CloseClient();

  int listen_ = -1;
  int client_ = -1;
  int timeoutMs_ = 10000;
  uint16_t sendSequence_ = 1;
  FrameReader reader_;
  Message last_;
  std::vector<Message> received_;
};

}  // namespace testpeer
