#pragma once
// Writes a small sample game directory with the project's own tools: the five required pack
// archives and one optional update archive, the error catalogue, the boot list, text tables,
// the data version, the splash picture, the shape-name table with the system shapes, compiled
// boot scripts, bitmap fonts rendered from a TrueType face, SET.INI and a server.ini that
// points at 127.0.0.1. Every file the client learns to read adds its generated form here.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/sample_account.h"

namespace samplegame {

inline constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/arphic/uming.ttc";

struct Options {
  std::string fontPath = kDefaultFont;
  // Archive file names ("QVNData.pak"), loose files ("DATA/FONT16-00.FNT") or archive entries
  // ("DATA\\BOOTUP.TXT") to leave out: the broken directories of the tests.
  std::vector<std::string> omit;
  std::uint16_t serverPort = sampleaccount::kServerPort;
  // False leaves the fonts out (directories for tests that end before the fonts load).
  bool withFonts = true;
};

// The data version of the base archive and of the optional update archive (mounted last).
inline constexpr std::uint8_t kBaseVersion[4] = {1, 2, 3, 0};
inline constexpr std::uint8_t kUpdateVersion[4] = {1, 2, 3, 4};
// The optional archive the sample carries (the one before it in the mount order is absent).
inline constexpr const char* kUpdateArchive = "QVNUpd2.pak";
// The splash picture's size and the boot scripts' file name inside the archives.
inline constexpr int kSplashWidth = 800;
inline constexpr int kSplashHeight = 600;
inline constexpr const char* kBootScript = "SCRIPT\\BOOT.SCR";

// One text the sample's fonts must draw whole (Big5), and where it comes from.
struct FontText {
  std::string source;
  std::string big5;
};
// Every text the road can show: the catalogue and name texts, the agreement, the names and
// lines testpeer's sample road sends, and every character the sources write (the client's own
// texts among them). The fonts are made from these; writing the game fails when the TrueType
// face lacks a glyph for any of them.
std::vector<FontText> FontTexts();

// The plain panels' names (upper case, each once) that also have a drawing, or that are listed
// twice: a picture has one definition, so the sample game is not written while any is left.
std::vector<std::string> ShadowedPanelShapes();

// Writes the directory (created when missing; files it writes are replaced). Empty on success,
// else the reason.
std::string WriteSampleGame(const std::string& directory, const Options& options);
// The game's server.ini alone: its one local server on `port`.
bool WriteServerList(const std::string& directory, std::uint16_t port);
// The ID of the one server of server.ini (the four digits of the profile names).
inline constexpr std::int32_t kSampleServerId = 1;
// The road's second character (Gamma) keeps an assistant profile (Profile/0001_Gamma.set) that answers
// every party query by itself, hunts stage 1's strip and revives fallen players; it names no
// skill, as the road teaches Gamma none.
inline constexpr const char* kSampleProfileName = "Gamma";
bool WriteAssistantProfile(const std::string& directory);
// Gamma's profile fighting with the sample skill (magic 1) in slot 0 of skill set 1, for runs in
// which the character has learned it, written for characterName (Big5) in directory's Profile
// folder.
bool WriteHuntingProfile(const std::string& directory, const char* characterName);
// The hunting profile with boss camping instead of the strip's hunt (optionWord bit 0x8 on, the
// hunt step off), written the same way.
bool WriteCampingProfile(const std::string& directory, const char* characterName);

// The splash picture's RGB pixel at (x, y) (what the JPEG was made from).
void SplashColour(int x, int y, std::uint8_t rgb[3]);

}  // namespace samplegame
