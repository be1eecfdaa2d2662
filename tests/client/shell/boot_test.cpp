// Boot loading: the shape-cache rule, mounting the archives, the version and the splash name in
// process; and the client itself booting the sample game directory (and broken copies of it)
// to its first scene.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/assistant/assistant.h"
#include "client/shell/boot.h"
#include "client/tables/client_flags.h"
#include "client/tables/client_utils.h"
#include "client/shell/problem_reports.h"
#include "client/world/world.h"
#include "client/world/world_camera.h"
#include "client/menu/kit/edit_groups.h"
#include "client/tables/game_state.h"
#include "client/tables/state_helpers.h"
#include "engine/image/image.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/dialog.h"
#include "engine/platform/os/time.h"
#include "engine/platform/platform.h"
#include "engine/resource/pak.h"
#include "tests/support/sample_game_dir.h"
#include "tests/support/test_env.h"
#include "tools/samplegame/sample_game.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, so a client that never started shows up as
// missing text and not as an exception.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool HaveFont() { return fs::exists(samplegame::kDefaultFont); }

// ---- in process -----------------------------------------------------------------------------

TEST(BootBudget, ShapeCacheRule) {
  struct Case {
    const char* name;
    // In the rows that set ramMb, the value is held to 60..1000 and multiplied by 1024000, so 512
    // gives 524288000. The rows with 0 go by the physical byte count.
    std::int32_t ramMb;
    std::uint64_t physical;
    std::uint32_t want;
  };
  // The percentage divides before it multiplies: 268435456 / 100 is 2684354, times 60 is
  // 161061240, whereas multiplying first would give 161061273. The result is held between
  // 122880000 and 204800000, so 128 MB, whose sixty percent is about 80 million, gets the floor.
  const Case cases[] = {
      {"ram 59 is raised to 60", 59, 0, 61440000u},
      {"ram 5000 is cut to 1000", 5000, 0, 1024000000u},
      {"ram 512", 512, 0, 524288000u},
      {"4 GB as reported", 0, 0xFFFFFFFFu, 204800000u},
      {"more than 4 GB", 0, 64ull << 30, 204800000u},
      {"128 MB is raised to the floor", 0, 128ull << 20, 122880000u},
      {"256 MB is sixty percent", 0, 256ull << 20, 161061240u},
      {"300 MB is sixty percent", 0, 300000000u, 180000000u},
  };
  for (const Case& c : cases) EXPECT_EQ(Boot_ShapeCacheBudgetFor(c.ramMb, c.physical), c.want) << c.name;
}

// A sample game directory made current for in-process boot steps; everything is put back after.
class BootInProcess : public qvtest::SampleGameInProcess {};

TEST_F(BootInProcess, ArchivesMountOnceAndTheUpdateArchiveIsReadLast) {
  // QVNUpd.pak is absent and QVNUpd2.pak present: the gap is skipped, the later one mounted.
  ASSERT_EQ(Boot_MountArchives(-1), 1);
  EXPECT_EQ(Boot_ArchivesMounted(), 1);
  // The fourth version number is 4 only because the update archive overrides the earlier data;
  // without that archive it reads 0, as MountingTable checks.
  Boot_ReadVersion();
  const std::uint8_t* v = Boot_GetDataVersion();
  EXPECT_EQ(std::vector<int>(v, v + 4), std::vector<int>({1, 2, 3, 4}));
  // A second request does nothing, even when a required archive has gone meanwhile.
  fs::remove(tmp_.path() / "QVNNpc.pak");
  EXPECT_EQ(Boot_MountArchives(-1), 1);
}

TEST_F(BootInProcess, MountingTable) {
  struct Case {
    const char* name;
    const char* remove;
    const char* garbage;  // a file of this name that is no archive
    std::int32_t want;
    int version4;
  };
  const Case cases[] = {
      {"all present", nullptr, nullptr, 1, 4},
      {"optional archive missing", "QVNUpd2.pak", nullptr, 1, 0},
      {"first required archive missing", "QVNMusc.pak", nullptr, 0, -1},
      {"last required archive missing", "QVNNpc2.pak", nullptr, 0, -1},
      {"a present optional archive that is broken", nullptr, "Update3.pak", 0, -1},
      {"a broken required archive", nullptr, "QVNData2.pak", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    samplegame::Options o;
    o.withFonts = false;
    ASSERT_EQ(qvtest::CopySampleGame(tmp_.str(), o), "");
    // The garbage row creates this file, and a leftover would make later mounts fail for the wrong
    // reason. Removing a file that isn't there is no error.
    fs::remove(tmp_.path() / "Update3.pak");
    if (c.remove) fs::remove(tmp_.path() / c.remove);
    if (c.garbage) std::ofstream(tmp_.path() / c.garbage, std::ios::binary | std::ios::trunc) << "not an archive";
    // A repeated mount request is ignored, so without closing the archives and resetting the boot
    // state each row would only see the first row's result.
    Pak_CloseAllArchives();
    Boot_ResetForTests();
    EXPECT_EQ(Boot_MountArchives(-1), c.want);
    EXPECT_EQ(Boot_ArchivesMounted(), c.want);
    if (c.version4 >= 0) {
      Boot_ReadVersion();
      EXPECT_EQ(Boot_GetDataVersion()[3], c.version4);
    }
  }
}

TEST_F(BootInProcess, VersionIsZeroWithoutTheFile) {
  Boot_ReadVersion();  // nothing mounted: no "@:" file at all
  const std::uint8_t* v = Boot_GetDataVersion();
  EXPECT_EQ(std::vector<int>(v, v + 4), std::vector<int>({0, 0, 0, 0}));
}

TEST_F(BootInProcess, SplashFileNames) {
  ASSERT_EQ(Boot_MountArchives(-1), 1);
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "SPL\\MARK0000.JPG"}, {7, "SPL\\MARK0007.JPG"}, {1234, "SPL\\MARK1234.JPG"},
      {-1, "SPL\\user_law.jpg"}, {-9, "SPL\\user_law.jpg"}};
  for (const auto& [n, want] : cases) {
    Boot_SetSplashNumber(n);
    Boot_ShowSplash();  // no display is up: the picture is decoded but not drawn
    EXPECT_STREQ(Boot_LastSplashFile(), want) << n;
  }
}

TEST(BootReset, SessionResetKeepsOnlyTheConnectionWarningAndSavesAtTheStartScene) {
  struct Case {
    const char* name;
    std::int32_t scene;
    bool nameKept;
  };
  for (const Case& c : {Case{"start scene", 0, false}, Case{"map scene", 12, true}}) {
    SCOPED_TRACE(c.name);
    World_GetSceneState().currentScene = c.scene;
    // Every bit starts set, so the equality below proves that the reset clears all the others, and
    // not just that the warning bit is on.
    ClientStateFlags = 0xFFFFFFFFu;
    DevFlags = dev_flags::kAuto | dev_flags::kFps;
    std::strcpy(Assist_CurrentCharacterName(), "hero");
    Boot_ResetSession();
    EXPECT_EQ(ClientStateFlags, client_state::kWarnOnConnectionLoss);
    EXPECT_EQ(DevFlags & dev_flags::kAuto, c.nameKept ? dev_flags::kAuto : 0u);
    EXPECT_STREQ(Assist_CurrentCharacterName(), c.nameKept ? "hero" : "");
    Boot_ResetScripts();
  }
  // These globals outlive the test, so they are put back to blank values for whichever test runs
  // next in the process.
  World_GetSceneState() = SceneState{};
  ClientStateFlags = 0;
  DevFlags = 0;
  Assist_CurrentCharacterName()[0] = 0;
}

// Before the first scene the client seeds its own random pair from the clock, so two runs
// started at different times draw different numbers; a pair already seeded (a test fixing its
// draws) is kept.
TEST(BootPrepare, SeedsTheOwnRandomPairFromTheClockOnce) {
  std::vector<std::uint32_t> firstDraws;
  for (const std::uint32_t tick : {1000u, 2000u}) {
    SCOPED_TRACE(tick);
    // A pair of two zeros counts as not seeded, which is what lets Boot_PrepareWorld() fill it in
    // on both passes.
    App_SetRandomSeed(0, 0);
    os::headless::SetTick(tick);
    const std::uint32_t now = Plat_GetTicks();
    Boot_PrepareWorld();
    std::uint32_t a = 0, b = 0;
    App_GetRandomSeed(&a, &b);
    EXPECT_EQ(a, now);
    // The second half is the complement of the first, so a clock seed can't produce the unseeded
    // 0, 0 pair: even tick 0 would give 0xFFFFFFFF here.
    EXPECT_EQ(b, ~now);
    firstDraws.push_back(App_Random());
  }
  EXPECT_NE(firstDraws[0], firstDraws[1]);
  App_SetRandomSeed(12345, 678);
  Boot_PrepareWorld();
  std::uint32_t a = 0, b = 0;
  App_GetRandomSeed(&a, &b);
  EXPECT_EQ(a, 12345u);
  EXPECT_EQ(b, 678u);
  App_SetRandomSeed(0, 0);
}

TEST(BootObjects, NameWithoutADotIsProblem206) {
  os::headless::SetBoxEcho(false);
  std::int32_t got = 0;
  // Plat_SetRecoveryPoint() runs the lambda itself and returns a non-zero value when a fatal
  // report cuts it short, so the test goes on and can inspect the text.
  const std::int32_t fatal = Plat_SetRecoveryPoint([&] { got = Boot_ResolveObjectName("NODOT"); });
  EXPECT_NE(fatal, 0);
  EXPECT_EQ(got, 0);  // the fatal report never came back
  EXPECT_NE(std::string(Plat_GetFatalText()).find("NODOT"), std::string::npos) << Plat_GetFatalText();
  Plat_SetFatalText("");
}

TEST(BootSplashTiles, PieceNamesCoverTheFourSets) {
  // Pieces run through the sets without a gap, but the m files start at 03: piece 5 is m_03, so
  // the number in the name is the piece minus 2, while l subtracts 13 and c subtracts 23. The
  // tested pieces outside 1..35 have an empty name.
  const std::pair<std::int32_t, const char*> cases[] = {
      {1, "SPL\\s_01.tga"},  {4, "SPL\\s_04.tga"},  {5, "SPL\\m_03.tga"},  {13, "SPL\\m_11.tga"},
      {14, "SPL\\l_01.tga"}, {23, "SPL\\l_10.tga"}, {24, "SPL\\c_01.tga"}, {35, "SPL\\c_12.tga"},
      {0, ""},                {36, ""},               {-1, ""}};
  for (const auto& [piece, name] : cases) EXPECT_EQ(Boot_SplashTileName(piece), name) << piece;
}

TEST(BootSplashTiles, APieceIsCopiedAroundItsKeyAndClippedAtTheBuffer) {
  qvtest::TempDir dir;
  fs::create_directories(dir.path() / "SPL");
  // A 3 x 2 piece: the key colour in its middle column.
  const std::uint16_t piece[6] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x07E0, 0x0000};
  ASSERT_EQ(Img_WriteTga((dir.path() / "SPL" / "m_05.tga").string().c_str(), 3, 2, piece), 1);
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  Plat_InitDirectories();  // the pieces are looked for from the start directory
  struct Case {
    const char* name;
    std::int32_t x, y;
    std::vector<std::uint16_t> want;  // a 4 x 2 buffer that starts all 0x1111
  };
  const std::uint16_t F = 0x1111;
  // Key pixels leave 0x1111 showing, but 0x0000 is drawn like any other colour. At (2, 1) the
  // 0xF800 lands at index 1 * 4 + 2 = 6, and the key pixel beside it leaves index 7 alone. At (-2,
  // -1) only the last pixel of the piece stays inside, so its 0x0000 lands at index 0.
  const Case cases[] = {
      {"inside", 0, 0, {0xF800, F, 0x001F, F, 0xFFFF, F, 0x0000, F}},
      {"clipped right and below", 2, 1, {F, F, F, F, F, F, 0xF800, F}},
      {"clipped left and above", -2, -1, {0x0000, F, F, F, F, F, F, F}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint16_t> buffer(8, F);
    EXPECT_EQ(Boot_DrawSplashTile(7, c.x, c.y, 4, 2, buffer.data()), 1) << c.name;
    EXPECT_EQ(buffer, c.want) << c.name;
  }
  std::vector<std::uint16_t> buffer(8, F);
  // Piece 8 would be m_06, which was not written, and piece 36 has no name. The buffer is compared
  // once after the three refused calls to show that none of them touched it.
  EXPECT_EQ(Boot_DrawSplashTile(8, 0, 0, 4, 2, buffer.data()), 0) << "a missing piece";
  EXPECT_EQ(Boot_DrawSplashTile(36, 0, 0, 4, 2, buffer.data()), 0);
  EXPECT_EQ(Boot_DrawSplashTile(7, 0, 0, 4, 2, nullptr), 0);
  EXPECT_EQ(buffer, std::vector<std::uint16_t>(8, F));
  // The path goes back first, because Plat_InitDirectories() takes the start directory from it.
  // Leaving out either step would have later tests looking in a temporary directory.
  fs::current_path(previous);
  Plat_InitDirectories();
}

TEST(BootView, TheViewZoomStartsAtOneFifthOfItsMaximumWhateverItWasBefore) {
  // Starting from both ends of the range shows that the layout sets an absolute zoom instead of
  // adjusting the current one.
  for (const std::int32_t before : {0, kViewMaxZoom}) {
    SCOPED_TRACE(before);
    Win_View_SetZoom(before);
    Boot_LayoutView();
    EXPECT_EQ(Win_View_GetZoomStep(), kViewMaxZoom / 5);
  }
  Win_View_SetZoom(0);
  Win_View_Reset();
}

TEST(BootPrepare, TheGameTimeStartsOver) {
  Tbl_LoadPlayersTable(nullptr);
  GameState* g = State_GetGameState();
  ASSERT_NE(g, nullptr);
  for (int i = 0; i < 9; ++i) g->gameTime[i] = 7;
  // A seeded pair is kept by Boot_PrepareWorld(), so the clock does not reseed the draws in this
  // test.
  App_SetRandomSeed(1, 2);
  Boot_PrepareWorld();
  EXPECT_EQ(static_cast<int>(g->gameTime[0]), 0);
  EXPECT_EQ(static_cast<int>(g->gameTime[1]), 0);
  EXPECT_EQ(static_cast<int>(g->gameTime[2]), 0);
  EXPECT_EQ(static_cast<int>(g->gameTime[3]), 7) << "the date stays";
  EXPECT_FALSE(State_IsSignalPlaying());
  const std::int32_t next = State_GetNextSignalHour();
  EXPECT_TRUE(next == 0 || next == 4 || next == 8 || next == 12 || next == 16) << next;
  App_SetRandomSeed(0, 0);
}

TEST(BootReset, TheSessionResetLeavesNoActiveEditGroup) {
  // The group lives on this test's stack, so a pointer left active after the reset would dangle
  // once the test returns.
  EditGroup group{};
  Menu_SetActiveEditGroup(&group);
  World_GetSceneState().currentScene = 12;
  Boot_ResetSession();
  EXPECT_EQ(Menu_GetActiveEditGroup(), nullptr);
  Boot_ResetScripts();
  World_GetSceneState() = SceneState{};
  ClientStateFlags = 0;
}

// ---- the client itself ----------------------------------------------------------------------

struct OnlineRun {
  // Holds -1000 until the child has been spawned and waited for, so a failed launch can't be
  // mistaken for exit code 0. A child killed by a signal gives the negative signal number.
  int exit = -1000;
  std::string out, err;
};

// Runs a copy of online from the game directory (the client takes its own directory as the
// game directory) until it quits after its first frame.
OnlineRun RunOnline(const fs::path& dir, const std::string& stem) {
  const fs::path prog = dir / "online";
  fs::copy_file(qvtest::BuildDir() / "online", prog, fs::copy_options::overwrite_existing);
  OnlineRun r;
  const fs::path out = dir / "out.txt", err = dir / "err.txt";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Both streams go to files and not to pipes, so the parent can simply wait; an unread pipe could
  // fill up and block the child. The file actions run in the order they are added, with the two
  // opens before the change of directory.
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  std::vector<std::string> envs;
  // QV_TEST_ settings inherited from the caller are dropped, so the child gets only the ones added
  // below; the rest of the environment is passed through.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QV_TEST_", 8) != 0) envs.emplace_back(*e);
  envs.push_back("QV_TEST_FRAMES=1");
  // The one frame goes to the first scene, not to the start screen's agreement.
  envs.push_back("QV_TEST_START_SHOWN=1");
  envs.push_back("QV_TEST_SLOT_STEM=" + stem);
  // posix_spawn() wants a null-terminated array of char*. The pointers refer to the strings inside
  // envs, so envs must not grow or change once this loop has begun.
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string p = prog.string(), headless = "--headless";
  char* argv[] = {p.data(), headless.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, p.c_str(), &fa, nullptr, argv, envp.data()) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid) r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

std::string Stem(const char* tag) { return "QVTEST_BOOT_" + std::to_string(getpid()) + "_" + tag + "_"; }

class BootOnline : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(qvtest::BuildDir() / "online")) GTEST_SKIP() << "online is not built";
    if (!HaveFont()) GTEST_SKIP() << "no TrueType face at " << samplegame::kDefaultFont;
  }
};

TEST_F(BootOnline, SampleGameBootsToTheFirstSceneInOrderAndShutsDown) {
  qvtest::TempDir tmp;
  ASSERT_EQ(qvtest::CopySampleGame(tmp.str(), samplegame::Options{}), "");
  const OnlineRun r = RunOnline(tmp.path(), Stem("full"));
  EXPECT_EQ(r.exit, 0);
  const char* order[] = {
      "boot: archives mounted",
      "boot: error catalogue",
      "window 1024x768 windowed",
      "boot: data version 1.2.3.4",
      "boot: splash SPL\\MARK0000.JPG",
      "boot: sound",
      "boot: engine",
      "boot: text tables 1",
      "boot: script host",
      "boot: fonts",
      "boot: scripts 1",
      "boot: system shapes",
      "boot: record tables",
      "boot: message handlers",
      "boot: title QarvellanOnLine SVN:4574 GAME:1.2.3.4",
      "boot: first scene",
      "scene 0 entered",
      "the run is shut down",
  };
  std::size_t at = 0;
  for (const char* line : order) {
    // Each search starts at the previous match, so the lines must appear in this order, though
    // other output may come between them. A line that is printed too early is therefore reported
    // as missing.
    const std::size_t found = r.out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << r.out << r.err;
    at = found;
  }
  EXPECT_TRUE(fs::exists(tmp.path() / "SAVES" / "QRVO.CFG"));
}

TEST_F(BootOnline, BrokenGameDirectories) {
  struct Case {
    const char* name;
    std::vector<std::string> omit;
    std::vector<std::string> inOut;  // expected on standard output
    std::vector<std::string> inErr;  // expected among the boxes (standard error)
    bool reachesScene;
  };
  // The expected output also shows how far a run got: a missing font ends it only after the script
  // host step, and a missing boot script only after the fonts.
  const Case cases[] = {
      {"optional archive missing is skipped", {samplegame::kUpdateArchive},
       {"boot: title QarvellanOnLine SVN:4574 GAME:1.2.3.0"}, {}, true},
      {"required archive missing", {"QVNNpc2.pak"}, {}, {"遊戲資料檔案不存在 !"}, false},
      {"boot list missing", {"DATA\\BOOTUP.TXT"}, {"a fatal error ended the run"},
       {"(207)找不到開機清單檔。", "DATA\\BOOTUP.TXT"}, false},
      {"boot script missing", {samplegame::kBootScript}, {"boot: fonts", "a fatal error ended the run"},
       {"(212)無法載入腳本檔。", samplegame::kBootScript}, false},
      {"font missing", {"DATA/FONT12.FNT"}, {"boot: script host", "a fatal error ended the run"},
       {"無法載入字型檔。"}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory per row keeps an earlier copy from supplying the omitted file, and an old
    // QRVO.CFG from hiding a run that saved nothing.
    qvtest::TempDir tmp;
    samplegame::Options o;
    o.omit = c.omit;
    ASSERT_EQ(qvtest::CopySampleGame(tmp.str(), o), "");
    const OnlineRun r = RunOnline(tmp.path(), Stem(("c" + std::to_string(n++)).c_str()));
    // A fatal boot error still ends in an orderly exit with code 0, so the checks below are what
    // tell a failed boot from a good one.
    EXPECT_EQ(r.exit, 0) << r.out << r.err;
    for (const std::string& s : c.inOut) EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
    for (const std::string& s : c.inErr) EXPECT_NE(r.err.find(s), std::string::npos) << s << "\n" << r.err;
    EXPECT_EQ(r.out.find("scene 0 entered") != std::string::npos, c.reachesScene) << r.out;
    // Only a run that got to its main loop saves the settings.
    EXPECT_EQ(fs::exists(tmp.path() / "SAVES" / "QRVO.CFG"), c.reachesScene);
  }
}

}  // namespace
