#pragma once
// The start screen: before the login window first opens in a process, scene 0 shows the user
// agreement over its full-screen picture and, once the player agrees, two logo pictures. Each
// runs its own small frame loop over the engine with a fade in, a hold and a fade out of the
// picture, presenting through the frame routine's World_Tick. Each is shown once per process.
// Main thread only.

#include <cstdint>

// The agreement: 1 at once when it was already shown in this process (or the game lacks its
// picture); otherwise the player's answer (1 agreed, 0 declined; a quit asked for meanwhile
// answers 0).
std::int32_t World_RunUserAgreement();
// The same for a client that runs the component windows: the component agreement (window
// 10003) over the agreement picture, answered through the agreement answer word; the window is
// hidden and destroyed once the player has answered.
std::int32_t World_RunComponentAgreement();
// The agreement answer word: -1 while the agreement is open, 1 after agree, 0 after disagree.
std::int32_t& World_AgreementAnswer();
// Logo picture 3, respectively 1, once per process, holding `holdFrames` frames unless a key
// (Esc, Enter, Space, keypad 0) or a mouse button cuts the hold short.
void World_ShowFirstLogo(std::int32_t holdFrames);
void World_ShowSecondLogo(std::int32_t holdFrames);
// One logo picture "SPL\MARKnnnn.JPG" (the fades and the hold above).
void World_ShowLogoPicture(std::int32_t picture, std::int32_t holdFrames);
// Reads picture `picture` ("SPL\MARKnnnn.JPG"; -1 the agreement picture "SPL\user_law.jpg")
// into the shape slot, decoded at the display brightness. 1 with its size; 0 on any failure
// (the slot stays empty).
std::int32_t World_LoadSplashPicture(std::int32_t picture, std::int32_t slot, std::int32_t* width,
                                     std::int32_t* height);
// Prepares the agreement text in place: CR becomes a blank, LF the line break "#", a lead byte
// without its trail byte ends the text.
void World_CleanLawText(char* text);

// Counts the agreement and both logos as shown in this process (the probe's runs and window
// tests that start at the login window), or as not shown yet.
void World_SetStartScreenShown(bool shown);

// Where a picture of the size goes on the screen: the offset of its top left and its 16.16
// zoom (0x10000 when drawn 1:1). `agreement` uses the agreement's rule (zoomed whenever the
// size differs from the screen).
struct SplashPlacement {
  std::int32_t x = 0, y = 0;
  std::int32_t zoomX = 0x10000, zoomY = 0x10000;
  bool zoomed = false;
};
SplashPlacement World_PlaceSplash(std::int32_t width, std::int32_t height, std::int32_t screenWidth,
                                  std::int32_t screenHeight, bool agreement);

// The phases of the last start-screen loop, one letter a frame ("0".."4"), and the picture
// shown now (-1 the agreement, 3 or 1 a logo, 0 none), for tests and the probe.
const char* World_GetStartScreenTrace();
std::int32_t World_GetStartScreenPicture();
// Whether the agreement was answered and both logos have gone: the login window is the
// player's from then on.
bool World_IsStartScreenOver();
