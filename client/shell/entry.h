#pragma once
// The entry point and main routine of the client: single-instance slot, start-up in a fixed
// order, the game run under recovery points, and shutdown in a fixed order.

#include <cstdint>

// Number of single-instance slots and the stem of their names ("KMTRDE_QRVOL0" ...).
inline constexpr int kInstanceSlots = 12;
inline constexpr const char* kInstanceSlotStem = "KMTRDE_QRVOL";

// The program entry (argv as given to main). Answers the exit code (0).
int App_Entry(int argc, char** argv);
// Arms the recovery point and runs App_Main; a fatal error comes back here.
void App_MainGuarded();
// The start-up sequence; returns when the run is over or start-up stopped.
void App_Main();
// Arms the recovery point again and runs the game.
void App_RunGameGuarded();
// The first scene request, the main loop and the run's own shutdown (the tail of the game run).
void App_RunMainLoop();
// The run's own shutdown alone: settings and profile saved, archives closed, engine and sound
// down (also reached when the message handlers could not be registered).
void App_ShutdownRun();
// The process's shutdown after App_MainGuarded, always in this order: instance slot, log,
// network tables and connection, platform.
void App_ShutdownProcess();

// Claims the lowest free slot: answers its number, or -1 when all twelve are taken.
std::int32_t App_ClaimInstanceSlot();
void App_ReleaseInstanceSlot();
