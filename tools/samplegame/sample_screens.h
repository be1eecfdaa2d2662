#pragma once
// What the built screens show of the sample game: the texts of the name table and the error
// catalogue that the boot, the login window, the line pop-up, character select, the status
// bar, the system menu and the message boxes name; drawn pictures for the shapes they name
// (frames, buttons, icons, digits, the mouse pointer and the ground cursor, the feature
// buttons, weapon lights and the bare figures the character drawing looks for); the stage
// pictures; and the sounds (a click effect and three music tracks synthesised into Ogg
// Vorbis) with their table rows. Texts are written in UTF-8 and converted to Big5 by the
// sample game's writer.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pak/pak_tool.h"
#include "tools/shapewriter/shape_writer.h"

namespace samplegame {

struct SampleText {
  int id;
  const char* utf8;
};

// Name-table texts of the screens (captions, labels, legends, tips).
const std::vector<SampleText>& ScreenNameTexts();
// Error-catalogue texts beyond the boot's own (the sound device's notices and the data
// problems the boot can report).
const std::vector<SampleText>& ScreenCatalogueTexts();

// The drawn picture of a shape the screens name, by its name as written in the archive
// ("SHAPE\MENU\STATUSFRM.SHP"; any case); false when the name is not one of them.
bool ScreenShape(const std::string& name, shapewriter::Picture* out);
// A small bevelled tile with a lamp (colour by `index`) for system shapes no screen shows yet.
shapewriter::Picture ScreenTile(int index);
// Every shape name ScreenShape draws.
std::vector<std::string> ScreenShapeNames();
// The shape names that were given more than one drawing (upper case, each once; the first
// drawing is the one kept); empty when every name has exactly one.
std::vector<std::string> ScreenShapeRedefinitions();

// The TrueType face the words some pictures carry are drawn with (the synthesis picker's
// category buttons; default the sample's face), and why they cannot be drawn (empty when they can).
void SetPictureWordsFont(const std::string& fontPath);
std::string PictureWordsError();

// The start screen's picture (stage 0's, behind the login window and character select), drawn
// from the screen's top-left corner.
std::string ScreenPictures(std::vector<paktool::Entry>* entries);
inline constexpr int kStartPictureWidth = 1024;
inline constexpr int kStartPictureHeight = 768;
// The user agreement (UTF-8) written as DATA\user_law.txt, with the start screen's pictures.
const char* AgreementText();
// The start picture's RGB pixel at (x, y) (what the JPEG was made from).
void StartPictureColour(int x, int y, std::uint8_t rgb[3]);

// The click effect (WAV\CLICK.WAV) and the music tracks (MUSIC\*.OGG), added to `entries`;
// `waveRows` and `musicRows` get the "id,file" values of the text tables' [wave] and [music]
// blocks.
std::string ScreenSounds(std::vector<paktool::Entry>* entries, std::vector<SampleText>* waveRows,
                         std::vector<SampleText>* musicRows);

// A tenth of a second of silence as an Ogg Vorbis stream (22050 Hz, mono): MUSIC\NULL.WAV,
// which the boot reads as a stream for its silent buffer. Empty when it cannot be encoded.
std::string SilentOggStream();

}  // namespace samplegame
