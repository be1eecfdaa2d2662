// Runs a scenario file against the client in this process and prints its dumps; with --golden
// compares them with the scenario's golden transcript.
//
//   ui_probe [--game DIR] [--shots DIR] [--backend headless|sdl2] [--golden DIR [--update]] SCENARIO.scn
//
// Without --game the probe writes the sample game into a temporary directory (the fonts come
// from the TrueType font samplegame uses). --golden DIR: the transcript must equal
// DIR/<scenario name>.txt (exit 1 with a diff when not); --update writes it instead
// (tools/ui_probe/update_goldens.sh, or `ninja ui_probe_goldens`, rewrites every scenario's).
// Exit codes: 0 done (and equal), 1 the transcript differs, 2 usage or a scenario that failed.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/samplegame/sample_game.h"
#include "tools/ui_probe/golden.h"
#include "tools/ui_probe/probe.h"

namespace fs = std::filesystem;

namespace {

// Turns the command line into one in-process scenario run and the run's result into an exit
// status. Options are gathered first and paths made absolute; a game directory is then generated
// if none was named, the scenario is run, and the generated directory is removed before the result
// is looked at. A run that broke off ends there; otherwise its transcript is written to the golden
// file, compared with it, or left as printed. Findings of the visibility check and the input sweep
// come last and can turn a status of 0 into 1, so the golden step is settled before they are
// reported.
void Usage(FILE* to) {
  // The whole help is one printf format: a literal percent sign in it must be doubled, as in "cut
  // N%%", and the single conversion is the %s on the last line. That one is filled from the table
  // behind `dump state` and `waitstate`, so a field added there shows up in the help by itself.
  std::fprintf(to,
               "usage: ui_probe [--game DIR] [--shots DIR] [--window-shots DIR] [--backend headless|sdl2] [--golden DIR [--update]] "
               "SCENARIO.scn\n"
               "Runs the client in this process on a game directory (default: a fresh sample game), with its\n"
               "connection going to a fake game server, and runs the scenario's commands between its frames.\n"
               "  --game DIR      the game directory to boot\n"
               "  --shots DIR     where relative screenshot names are written (default: the current directory)\n"
               "  --window-shots DIR  a screenshot of each window the visibility check judges, DIR/<window>.png,\n"
               "                  written by the first run that sees the window\n"
               "  --backend NAME  headless (default; virtual clock, in-memory screen) or sdl2 (a real window)\n"
               "  --golden DIR    compare the dumps with DIR/<scenario name>.txt; exit 1 with a diff when they differ\n"
               "  --update        write the golden file instead of comparing (every scenario's: ninja ui_probe_goldens)\n"
               "Scenario commands, one a line, '#' starts a comment:\n"
               "  register ID NAME | open ID [WORD...] (the words: the window's argument block) | close ID\n"
               "  frames N [background] | scene N [LEVEL] | money N (the player's money)\n"
               "    (background: the client's window is behind another for those frames; its pass runs, no frame is shown)\n"
               "  background on|off (the frames between run so, e.g. a long waitroad)\n"
               "  magiceffects N (the count of running magic effects set to N)\n"
               "  pulsereset (the highlight pulse starts again, so a pulsing draw falls on known levels)\n"
               "  icon ITEM LEVEL FLAGS X Y (a carried item's icon at X Y every frame, enhanced to LEVEL, with its\n"
               "    state FLAGS: its tint or glow)\n"
               "  move X Y | down [left|right] | up [left|right] | click X Y [left|right] | tap X Y | wheel X Y NOTCHES\n"
               "  keydown KEY | keyup KEY | key KEY | type \"TEXT\"   (TEXT is UTF-8, typed as Big5)\n"
               "  sweep MENU... | sweep open (the input sweep: boxes clicked and typed into, Esc, the second\n"
               "    button on rows; findings fail the run) | busy 1|0 (the own character's busy state)\n"
               "  nologin (closes the login window scene 0 opens)\n"
               "  qvconfig ACCOUNT PASSWORD [LINE [CHARNUM [SECPASS]]] (qvconfig.ini with that ticked entry and its second\n"
               "    password; the client takes it)\n"
               "  assistprofile NAME LINE (character NAME's assistant profile in the game directory: automatic\n"
               "    reconnection on, wanted line LINE)\n"
               "  huntprofile NAME (character NAME's profile: the sample game's profile fighting with the sample skill)\n"
               "  campprofile NAME (character NAME's profile: the sample game's hunting profile with boss camping instead)\n"
               "  fightprofile NAME [cure] [invite] (character NAME's profile: the cure of the poison in the self-buff list,\n"
               "    the automatic party invitations)\n"
               "  skilllevel MAGIC LEVEL (the game state's learned and current level of a skill)\n"
               "  merit N (the player's merit points) | generals CODE... (the own character owns those generals)\n"
               "  boss CODE NAMEID [COUNT] (COUNT boss records of character CODE, named by text NAMEID, in the\n"
               "    boss book's index)\n"
               "  servermode N (the login's server mode) | level N [REBIRTHS] (the player's level and rebirths)\n"
               "  loginserver (reopens the login window on a server.ini listing only the fake server)\n"
               "  box 75|76 [ANSWER] (dumps a message box and answers it) | charselect (three sample slots, then the window)\n"
               "  charselect [empty N] [same] [component] (slot N left empty and chosen; slot 2 with slot 0's id;\n"
               "    component: window 10005 of the kmwnd windows) | charselpress ID\n"
               "  timezone NAME (local time of the client's dates) | devflags N (the debug-bit word)\n"
               "  now SECONDS (the client's local dates, the screenshot caption's among them, read this second since 1970)\n"
               "  msgbox 75|76 KIND \"TEXT\" (opens a message box answering into the probe's word) | msgbox answer\n"
               "  connect [road] (road: straight to testpeer's sample road) | feed CODE HEX|@HEXFILE|- [serial=N] [packed] | reply CODE HEX|@HEXFILE|- [packed]\n"
               "  waitsent CODE [FRAMES]\n"
               "  form dump | form destroyall | form ask number|confirm (the form toolkit and the probe form,\n"
               "    `register ID form`) | namebox open ANSWER | namebox dump (menu 24 with a logging callback)\n"
               "  mail dump (the mail forms' rows, boxes and batch, and the backup files)\n"
               "  switch TICKET SCENE X Y (the fake server sends the server-switch record naming itself; the\n"
               "    switch then runs once a frame until it is through or gives up)\n"
               "  dump objects [MENU_ID] | dump draw [FIRST LAST] | dump sent | dump state [FIELD...] | dump events\n"
               "  dump text [FIRST LAST [X1 Y1 X2 Y2]] (the texts the last frame drew, read back from the glyphs it\n"
               "    queued; those starting in the box) | "
               "waittext TEXT (frames run until a text the last frame drew holds TEXT; wall-clock limit)\n"
               "  waitstill X1 Y1 X2 Y2 (frames run until the box's pixels stay the same for 10 frames; wall-clock limit)\n"
               "  waitsettled MENU_ID (frames run until the menu is open, shown or active and no longer sliding in;\n"
               "    wall-clock limit)\n"
               "    (a text with a fault of its own ends in HIDDEN (cut N%%|covered N%%|faint R:1|hidden R:1))\n"
               "  check visible (the visibility check on the last frame, on the drawn pixels: texts cut, covered,\n"
               "    faint, hidden, overlapping or crossing a control, stray texts and tips, sizeless scroll bars, a\n"
               "    window's entries outside it, overlapping controls, a close button or title bar off the screen;\n"
               "    see tools/ui_probe/README.md). Every run ends in the summary of the check, taken at each dump,\n"
               "    screenshot, with the pointer on each control and at the end (windows only); check visible\n"
               "    MENU_ID... also says whether each\n"
               "    of those menus is open; check clean MENU_ID|CLASS... the same, and the run fails at its end (exit\n"
               "    1, each listed below the golden's verdict) when a listed window is closed or has a finding of\n"
               "    the placement rules (outside, overlap, offscreen)\n"
               "  dump chat (the chat ring's rows, the sending channel and the input line)\n"
               "  dump missing (every text, shape, sound and picture the run asked for and the game lacks)\n"
               "  objdef N PROCESS (object definition N running PROCESS, no shape, when the game has none)\n"
               "  dump characters (id, cell, position, state, leg and action of each world character)\n"
               "  dump switch (the switch's phases so far and the scene it requested)\n"
               "  road [relogin] (testpeer's sample road serves in this process; the login window reopens on it;\n"
               "    relogin: the game directory's server.ini names it too, for the logins after a logout)\n"
               "  road auction (the same road, its account with server option flag 1: the auction and shortcut)\n"
               "  road player (the road tools/run-online.sh serves: every variant that stands beside the others)\n"
               "  road stall (the same road with server option flag 1, the passer-by keeping a stall)\n"
               "  road mall (the same road with server option flag 1 and 1000 mall points)\n"
               "  road gates (the same with flag 1, the first character at level 140 with battle skills and eight gates)\n"
               "  road soul (the same with flag 1, the first character's soul cards and book materials in the bag)\n"
               "  road city (the same road with the city-management NPC in view, the first character in force 1)\n"
               "  road services (the same road with the service NPC and the ferryman in view, server mode 1)\n"
               "  road org (the same road with the organisation NPCs in view, the first character at level 49)\n"
               "  road cards (the same with flag 1, the first character's incarnation cards kept)\n"
               "  road players (the same road with the job-board keeper in view and 12 active missions)\n"
               "  road draw (flag 1, 1000 mall points, the first character's draw tickets; draws, the chief's\n"
               "    second answer (faith window) and the faith request answered)\n"
               "  road assist (the same road, the first character poisoned and hurt as its assistant fights, a visitor\n"
               "    to invite, the village chief's \"gsdz\" once in his party)\n"
               "  road wawa (the same with the first character's wawa items in its bag and its wawa slots kept)\n"
               "  include FILE (the commands of FILE, beside the scenario; one level)\n"
               "  roadstop (the road's server ends at once, every connection closed)\n"
               "  waitroad [N] WORD... (frames run until a line (N lines) of the road's transcript holds every word;\n"
               "    without N, the k-th wait for the same words waits for the k-th such line)\n"
               "  waitstate FIELD VALUE (frames run until a state field has the value; wall-clock limit; foe.hp and\n"
               "    foe.action are the road passer-by's health percentage (-1 out of view) and action; chat.rows the\n"
               "    chat's rows; use.cooling (1 while the global use cool-down runs), use.queued (the item a hot-key\n"
               "    use waits with) and use.armed (the bag item on the pointer waiting for a target))\n"
               "  dump road [CODE...] (the road's transcript since the last dump, without serials)\n"
               "  dump roadbytes CODE (the payloads, in hex, of every message CODE the road received)\n"
               "  own ID X Y [WEAPON] (the own character's id, place and carried weapon item) | cursor (dumps\n"
               "    what the world pointer found) | attack ID | cast SKILL LEVEL ID (the player's orders)\n"
               "  stall ID \"TEXT\" (character ID opens a stall named TEXT: its stall flag and sign)\n"
               "  visit ID (the own character visits character ID's stall: 3120 and menu 43)\n"
               "  hit ID AMOUNT [FLAGS] (a damage number over character ID, as a hit shows it) | dump hud (marquee,\n"
               "    notice queues, floating lines and damage numbers)\n"
               "  soldier ID TARGET (the own soldier ID, one of the soldier list (4094, 4095), is commanded to attack TARGET)\n"
               "  status STATE EFFECT (the own state flags and effect word) | soldierslot PLACE CODE STRENGTH PERCENT\n"
               "  hotkey SLOT KIND ID LEVEL | drag KIND SOURCE SLOT ID EXTRA | cooldown SKILL | bag SLOT ITEM COUNT\n"
               "    | hands (the armed\n"
               "    skill, the held thing, the hot-key page with each cell's cooldown shade step)\n"
               "  bag SLOT ITEM COUNT LEVEL (enhanced to LEVEL) | bagslots N (the own usable bag slots)\n"
               "  numentry MIN MAX INITIAL (the number entry, its answer in the event log) | numentry dump\n"
               "  softkey TEXT (each character clicked on the soft keyboard, menu 81)\n"
               "  contrast softkeys (whether the soft keyboard's digit captions stand out from their keys)\n"
               "  contrast texts X1 Y1 X2 Y2 (how much of each text starting in the box the screen shows, per half of\n"
               "    its line: a text half hidden under a later drawing)\n"
               "  v38 rows COUNT EXTENT | v38 dump | v38 point up|thumb|down (the probe's V38 list window)\n"
               "  gamble dump (the dice table's and the fruit machine's state) | war STAGE (own map STAGE, the war on)\n"
               "  quiz dump (the prize wheel's highlight, target, run-up and buttons; the quiz state and window)\n"
               "  party dump (the party block's leader and slots) | minimap dump (picture, scales, target)\n"
               "  kmwnd (first command: the client shows the component login window 10004, not the C-style screens)\n"
               "  component NAME PARENT X Y W H [MASK] (a logging component in window 10004 or in PARENT)\n"
               "  comp NAME focus|blur|hide|show|disable|enable|drag|handle|repeat MS|size W H|destroy\n"
               "  widgets X Y (a panel of every drawing widget in window 10004)\n"
               "  entry X Y (a panel of the entry widgets in window 10004: edit boxes, list, mini keyboard, model, head)\n"
               "  entry type TEXT | entry key N (typed into the panel's focused edit box) | entry select SLOT | entry scroll N\n"
               "  window show|open|hide|close ID [FLAG] | window msg KIND TEXT | window unmsg SERIAL (the window manager)\n"
               "  dump windows (the window manager's windows: life state, layer, result)\n"
               "  dump components [ID] (window 10004's component tree, or window ID's)\n"
               "  waitwindow ID STEP (until component window ID is in the step; -1: gone)\n"
               "  layout dump (the layout windows: controls, checks, slots, combos, and the editor's selection)\n"
               "  assist mark | assist diff NAME (a snapshot of the assistant's settings; the bytes of NAME's saved\n"
               "    profile that differ from it)\n"
               "  screenshot FILE.png | waitfile PATH [SECONDS] | quit\n"
               "  startscreen (the client shows its agreement and logos first; without it they count as shown)\n"
               "  jpeg PATH [readable] (decodes a JPEG of the game directory and dumps its size and whether it carries the date caption;\n"
               "    readable: and whether the caption reads, against the frame that took the shot) | settings save|load|zero\n"
               "Probe windows: test, gallery, agreement, v38list, form, faults and clean (the visibility check's fixtures).  State fields: %s\n",
               uiprobe::StateFieldNames().c_str());
}

// Reads the file as raw bytes, so line endings reach the comparison as they are on disk. An empty
// string alone does not tell a missing file from an empty one; the caller has to look at ok for
// that.
std::string ReadAll(const fs::path& p, bool* ok) {
  std::ifstream in(p, std::ios::binary);
  *ok = static_cast<bool>(in);
  // Streaming the buffer copies the rest of the file in one go. For an empty file this sets the
  // fail bit of ss, not of the input, and str() still gives the empty string, so ok stays true.
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

// The order here matters: parse, make paths absolute, prepare the game directory, run, clean up,
// judge. Each early return before the run leaves no generated directory behind.
int main(int argc, char** argv) {
  // An empty path in these options means "not given". So an empty argument after --game acts like
  // leaving the option out, and the sample game is generated.
  uiprobe::RunOptions o;
  std::string golden;
  bool update = false;
  // An option that takes a value matches only when another word follows it. A trailing --golden
  // therefore falls to the last branch and ends in the usage text with status 2. The following
  // word is taken whatever it looks like: "--golden --update x.scn" names a directory called
  // "--update" and leaves update false.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      // Help that was asked for goes to stdout with status 0, while the usage text after a mistake
      // goes to stderr with 2. It answers as soon as the word is reached, so bad words after it
      // are not looked at, but a bad word before it has already ended the program.
      Usage(stdout);
      return 0;
    } else if (a == "--game" && i + 1 < argc) {
      // The increment steps over the value, so the loop does not meet it again and take it for the
      // scenario.
      o.gameDir = argv[++i];
    } else if (a == "--shots" && i + 1 < argc) {
      o.shotsDir = argv[++i];
    } else if (a == "--window-shots" && i + 1 < argc) {
      o.windowShotsDir = argv[++i];
    } else if (a == "--golden" && i + 1 < argc) {
      golden = argv[++i];
    } else if (a == "--update") {
      update = true;
    } else if (a == "--backend" && i + 1 < argc) {
      const std::string b = argv[++i];
      // Checked while parsing, because the options keep only a flag: a misspelt name would
      // otherwise quietly run headless.
      if (b != "headless" && b != "sdl2") {
        Usage(stderr);
        return 2;
      }
      // Assigned rather than only set, so the last --backend wins: sdl2 followed by headless gives
      // a headless run.
      o.sdl2 = b == "sdl2";
    } else if (!a.empty() && a[0] != '-' && o.scenarioPath.empty()) {
      // Only the first bare word becomes the scenario. With "a.scn b.scn" the path is already
      // filled when the second word comes, so that word falls through to the usage text and status
      // 2.
      o.scenarioPath = a;
    } else {
      Usage(stderr);
      return 2;
    }
  }
  // Tested after the loop so that --update may stand before or after --golden. Without a directory
  // there is no file to update, which is refused here before the scenario's time is spent.
  if (o.scenarioPath.empty() || (update && golden.empty())) {
    Usage(stderr);
    return 2;
  }
  // Paths are settled while the current directory is still the caller's. The client runs in its
  // game directory, so a relative name resolved later could point there instead.
  if (o.shotsDir.empty()) o.shotsDir = fs::current_path().string();
  o.scenarioPath = fs::absolute(o.scenarioPath).string();
  // This one is not used until after the run, so it depends most on being absolute. The empty
  // check keeps "no golden" recognisable, since emptiness is the flag tested further down.
  if (!golden.empty()) golden = fs::absolute(golden).string();

  // Doubles as the ownership mark: it is filled only when this run generates the directory, and
  // only then is anything deleted. A directory given with --game must never be put in here, or the
  // cleanup would remove the user's files.
  fs::path made;
  if (o.gameDir.empty()) {
    std::error_code ec;
    // The process id keeps probes running side by side out of each other's directories; process
    // 4211, for example, uses ui_probe-4211.
    made = fs::temp_directory_path(ec) / ("ui_probe-" + std::to_string(getpid()));
    fs::create_directories(made, ec);
    // An empty text means success. The sample game is written only if the directory could be made;
    // otherwise the system's message is the reason.
    const std::string why = ec ? ec.message() : samplegame::WriteSampleGame(made.string(), samplegame::Options{});
    if (!why.empty()) {
      std::fprintf(stderr, "ui_probe: cannot write the sample game: %s\n", why.c_str());
      // The common cleanup further down is not reached from here, so a half-written game is
      // removed on the spot. Reusing ec is fine because the reason has already been copied into
      // why.
      fs::remove_all(made, ec);
      return 2;
    }
    o.gameDir = made.string();
  }
  // Matters for a relative --game: "sample" given in /work becomes /work/sample. A generated path
  // passes through as well.
  o.gameDir = fs::absolute(o.gameDir).string();

  // Call this once per process: RunScenario keeps its runner in a static, and a second call would
  // start with the first one's script position, finished flag and results.
  const uiprobe::RunResult r = uiprobe::RunScenario(o);
  // Done before the result is judged, so every return below leaves the disk as it was. The result
  // is a copy in memory and needs nothing from the directory. The error_code overload reports
  // through ec instead of throwing, so trouble in deleting does not change the exit status.
  if (!made.empty()) {
    std::error_code ec;
    fs::remove_all(made, ec);
  }
  // Stands ahead of the golden step on purpose: a run that stopped halfway has a partial
  // transcript, and with --update that would replace a complete golden file.
  if (!r.ok) {
    std::fprintf(stderr, "ui_probe: %s: %s\n", o.scenarioPath.c_str(), r.error.c_str());
    return 2;
  }
  // The findings that fail the run (of windows `check clean` names, and every finding of a window
  // not being mended): said after the golden is written or compared, so a run that fails here
  // still leaves its whole transcript.
  const auto unclean = [&r](int status) {
    // With nothing to report, the status passes through untouched.
    if (r.checkFailures.empty()) return status;
    // Findings go to stderr because the run prints its transcript to stdout, which stays usable in
    // a pipe.
    std::fprintf(stderr, "ui_probe: %zu finding(s) fail the run (see tools/ui_probe/finding_rules.h):\n",
                 r.checkFailures.size());
    for (const std::string& f : r.checkFailures) std::fprintf(stderr, "  %s\n", f.c_str());
    // Findings raise a status but never lower one: unclean(0) with two findings gives 1, and
    // unclean(1) stays 1.
    return status != 0 ? status : 1;
  };
  // The transcript was already printed piece by piece during the run, so without a golden
  // directory only the findings are left to decide the status.
  if (golden.empty()) return unclean(0);

  // Only the file name counts, less its last extension: flows/login.scn maps to login.txt and
  // a.b.scn to a.b.txt. Scenarios of the same name in different directories would share one golden
  // file, so names must be unique per golden directory.
  const fs::path file = fs::path(golden) / (fs::path(o.scenarioPath).stem().string() + ".txt");
  if (update) {
    // Replaces the old content entirely. The stream creates the file but not its directory, which
    // must exist.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << r.transcript;
    // Flushing before the test brings out errors of buffered writes, and a failed open shows here
    // too, so "wrote" is printed only once the stream has taken everything.
    if (!out.flush()) {
      std::fprintf(stderr, "ui_probe: cannot write %s\n", file.string().c_str());
      return 2;
    }
    std::fprintf(stderr, "ui_probe: wrote %s\n", file.string().c_str());
    // The file is kept even if findings then make the status 1.
    return unclean(0);
  }
  bool ok = false;
  const std::string expected = ReadAll(file, &ok);
  // A missing file counts as a difference, status 1, not as a broken run. An existing but empty
  // file goes on to the comparison.
  if (!ok) {
    std::fprintf(stderr, "ui_probe: no golden file %s (run with --update to make it)\n", file.string().c_str());
    return 1;
  }
  // Argument order gives the signs their meaning: the golden text comes first and is marked "-",
  // this run second and marked "+". An empty result means equal.
  const std::string diff = uiprobe::DiffLines(expected, r.transcript);
  // Equal transcripts can still end in 1, since findings recorded in the golden file may also be
  // ones that fail the run.
  if (diff.empty()) return unclean(0);
  std::fprintf(stderr, "ui_probe: the dumps differ from %s (- golden, + this run):\n%s", file.string().c_str(),
               diff.c_str());
  // The status is 1 either way; the call is there so that the findings are listed below the diff.
  return unclean(1);
}
