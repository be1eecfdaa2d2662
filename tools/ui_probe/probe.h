#pragma once
// The ui_probe runner: starts the client's own code in this process on a game directory (its
// start-up, boot, scene runner and frame loop, headless unless told otherwise), with its
// default connection reaching a fake game server in the same process, and runs a scenario's
// commands between the client's frames (through the scene runner's pass hook). Dumps are
// collected into one transcript. One run per process: the client's module state is not reset.
//
// Commands (one a line; coordinates are client pixels; KEY is a name or a virtual-key number):
//   register ID NAME          the probe window NAME answers menu id ID (test, gallery)
//   open ID | close ID        Menu_Open / Menu_Close
//   frames N                  let N frames run
//   frames N background       the same with the client's window behind another: its background
//                             pass (everything runs, no frame is shown), for long waits on a count
//   background on|off         the frames between run so (a long waitroad or waitstate)
//   scene N [LEVEL]           the client changes to scene N and the probe waits until it is in
//   move X Y                  the pointer moves
//   down [left|right] | up [left|right]   a button goes down / up where the pointer is
//   click X Y [left|right]    move, down, two frames, up, two frames (controls see the pointer a frame late)
//   wheel X Y NOTCHES         the wheel turns (positive: away from the player), then one frame
//   keydown KEY | keyup KEY   a key goes down / up (Tab, Enter, Esc, Backspace also type their character)
//   key KEY                   down, one frame, up, one frame
//   type "TEXT"               the UTF-8 text's Big5 bytes as typed characters; one frame per byte and one more
//   loginserver               the login window reopens on a server list of the fake server alone
//   box 75|76 [ANSWER]        a message box's kind and text, answered with ANSWER when given
//   charselect                three sample characters in the slots, then the character-select window
//   connect                   the client's default connection opens to the fake server (waits for it)
//   feed CODE HEX|@FILE|- [serial=N] [packed]   the fake server sends a message (connects first when needed);
//                             it is dispatched in the client's next frame. @FILE is a file of hex text
//                             beside the scenario.
//   reply CODE HEX|@FILE|- [packed]   the same with the serial of the last message the client sent
//   waitsent CODE [FRAMES]    frames run until the client has sent a message CODE (since the last
//                             `dump sent`; default limit 600 frames)
//   dump objects [MENU_ID]    live objects in plane order, or one open menu's window and its controls
//   dump draw [FIRST LAST]    the frame's draw list (planes FIRST..LAST)
//   check visible             the visibility check (visibility.h) on the last frame; every run also ends
//                             in its summary, taken at each dump and screenshot and at the end
//   check clean MENU|CLASS... the same; the run fails at its end (RunResult::checkFailures) when a
//                             listed window is closed or has a finding on that frame
//   dump sent                 the messages the fake server received since the last `dump sent`
//   dump state [FIELD...]     scene, open menus, current windows, connection, edit focus, pointer, and
//                             the GameState fields named (StateFieldNames)
//   objdef N PROCESS          object definition N (running process PROCESS, no shape) when the game
//                             data has none: the sample game defines no character objects
//   dump title                the main window's title
//   dump gamefile NAME        a text file of the game directory (its path written GAMEDIR/, file
//                             handles h=#), e.g. the assistant's gs_load_debug.txt
//   dump characters           the world character table: id, walk cell, position, state/step, leg
//                             (kind, start, target, frames left, speed) and action of each character
//   dump events               the event log since the last `dump events`: menu windows' life states,
//                             the probe windows' button events, pressed ids and edit keys
//   dump chat                 the chat ring's rows from the oldest, the sending channel and the input
//   road                      testpeer's sample road (README's local server) serves on a thread of this
//                             process and the login window reopens on it; its dumps carry no frame numbers
//   include FILE              the commands of FILE (beside the scenario), which includes nothing
//   roadstop                  the road's server ends at once, every connection closed, as a crash would
//   waitroad WORD...          frames run until a line of the road's transcript holds every word
//   waitstate FIELD VALUE     frames run until the state field has the value (both waits let wall time
//                             pass each frame and give up after 60 s)
//   dump road [CODE...]       the road's transcript lines (with CODE only) since the last `dump road`
//   screenshot FILE.png       the screen as it was last presented (relative: to --shots); with the
//                             SDL2 backend this is the picture the real window shows
//   waitfile PATH [SECONDS]   frames run until PATH (relative: to --shots) exists, for a test that
//                             looks at the real window meanwhile (default limit 300 s)
//   numentry MIN MAX INITIAL  the number entry (menu 74) with a callback the event log records;
//                             `numentry dump` shows its range and field
//   form dump | form destroyall   the forms, listeners, pending question and the probe form's edit
//                             lines (`register ID form` puts the probe form under a menu id) / Form_DestroyAll;
//                             `form ask number|confirm`: the probe form asks as its buttons do
//   namebox open ANSWER | namebox dump   the name box (menu 24) with a callback that logs and answers
//                             ANSWER / its field
//   softkey TEXT              each character clicked where its key lies on the soft keyboard (menu 81)
//   v38 rows COUNT EXTENT     new entries of the probe's V38 list window (`register ID v38list`);
//   v38 dump | v38 point up|thumb|down   its place, tab, bar and cells / the pointer to a bar control
//   kmwnd                     (first command only) the client runs with the "kmwnd" word: scene 0
//                             shows the component login window 10004 instead of the C-style screens;
//                             the run goes on once it is up (with `startscreen`: the component
//                             agreement 10003 comes first)
//   waitwindow ID STEP        frames run until component window ID is in step STEP (-1: gone)
//   dump components ID        the component tree of window ID
//   component NAME PARENT X Y W H [MASK]   a logging component in window 10004 (PARENT "window") or
//                             in an earlier component; MASK is its notify mask in hex (default 38)
//   comp NAME VERB [A [B]]    focus, blur, hide, show, disable, enable, drag, handle, repeat MS,
//                             size W H, destroy
//   dump components           window 10004's component tree (handlers, delegates and notifications
//                             of the probe's components go to `dump events`)
//   quit                      ends the run here
// Sent messages reach the fake server when the client writes them (its next poll).
//
// Growing it: a window the probe should open under a menu id of the scenario's choosing is one
// row of kWindows in probe.cpp; a GameState field for `dump state` is one row of kStateFields.
// Scenarios with golden transcripts live in tests/tools/ui_probe/ (see ui_probe_test.cpp).

#include <string>
#include <vector>

namespace uiprobe {

struct RunOptions {
  std::string scenarioPath;
  std::string gameDir;   // the game directory the client boots
  std::string shotsDir;  // where relative screenshot names go
  // When set, a screenshot of each window the check judges, named after the window; the first
  // run to see a window writes it (runs in parallel may share the folder).
  std::string windowShotsDir;
  bool sdl2 = false;     // the SDL2 backend (a real window) instead of the headless one
};

struct RunResult {
  bool ok = false;          // every command ran
  std::string error;        // why not
  std::string transcript;   // the dumps, in order
  // `check clean`: each listed window that was closed or had a finding ("line N: ..."); the
  // run still ran to its end and wrote its transcript.
  std::vector<std::string> checkFailures;
};

RunResult RunScenario(const RunOptions& options);

// The dump state fields `dump state` knows (name list for the usage text).
std::string StateFieldNames();

}  // namespace uiprobe
