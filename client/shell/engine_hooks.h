#pragma once
// The client's answers to what the engine asks of the game: the engine never calls the client
// by name, it calls the hooks installed here. The client's boot installs them first thing
// (Boot_EarlyInit); the tools and test programs that run parts of the client without its boot
// install them at their own start. Installing again is harmless. Main thread only.

// Installs the shape-table script hooks (table values, wave names, problem reports, file sizes,
// script calls), the character sprites' world hooks (orders, own character, view, night light,
// city colour), the sound settings' hooks (warnings, music files, stage music, the played-music
// record, the active window, the no-effects option), the edit boxes' clipboard and the TGA
// readers' data path resolver.
void App_InstallEngineHooks();
