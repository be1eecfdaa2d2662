#pragma once
// Watch mode: a game master's client watches another character. The game server mirrors that
// character's traffic inside 4157; this module replays the mirrored server messages through the
// client's own handlers, takes over the watched character's state blocks, and writes every
// mirrored message as a labelled line into a log file under "Log\<line>\" and, unless silenced,
// as a floating notice. Client state flag 0x1000 is set while watching.
//
// Every length in an entry is checked against the entry and the unpack buffer before use; the
// label details read only bytes the message holds; the log's file name is built from the line
// name and the watched character's name with every path, control and reserved character
// replaced. Main thread only.

#include <cstdint>
#include <string>

#include "client/net/message.h"

inline constexpr std::uint32_t kWatchModeFlag = 0x1000;
inline constexpr int kWatchEntryHeader = 17;

// Handler of 4157.
int Msg_OnWatchStream(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
// A state block of a reply-slot code: with `restore` set 2029, 2030, 2031, 2033, 2034 and 2035
// are taken over; anything else logs a "Menu: (%d)" line.
void Msg_ReplayRestore(bool restore, std::uint32_t time, const std::uint8_t* payload, int length,
                       const MessageHeader* header);
// Copies or inflates the stored message of an entry into out[capacity]: 1 on success (`*stored`
// its length; a stored length of 0 gives an empty message), 0 when the entry is short, the sizes
// do not fit or the inflated size differs from the stored length.
int Msg_UnpackWatched(std::uint8_t* out, int capacity, const std::uint8_t* entry, int entryLength, int* stored);
// The labelled line of one message (prefix, label, details) written with Msg_LogLine, unless the
// flags or the code say it is not written: true when written, the text after the date in
// `text` when given ("" when none).
bool Msg_LogMessage(const char* prefix, std::uint32_t time, std::int32_t flags, const std::uint8_t* payload,
                    int length, const MessageHeader* header, bool toServer, std::string* text = nullptr);
// Writes "yy/mm/dd hh:mm:ss(code) text" to the log and shows the part after the date as a
// floating notice unless silenced; the whole line in `line` when given.
void Msg_LogLine(std::int32_t code, std::uint32_t time, const char* text, std::int32_t flags,
                 std::string* line = nullptr);

// The log file of a line and character at a time: "<dir>Log\<line>\yyyymmdd_hhmmss_<name>.log".
std::string Watch_LogFileName(const char* programDir, const char* lineName, std::uint32_t time,
                              const char* characterName);
// Silences the floating notices; the player's own id kept at the first take-over (0 none).
void Watch_SetNoticesSilenced(bool silenced);
std::uint32_t Watch_GetOwnIdBeforeWatching();
// The floating notices shown last (text and colour), for the tests.
const std::string& Watch_GetLastNotice();
std::uint32_t Watch_GetLastNoticeColour();
// Test support: every value back to its start, the log closed.
void Watch_ResetForTest();
