// The starter's profile buttons on profiles written at test time: the import (one row per new
// account, the sidecar's password, the line and character ranges, subfolders, profile names)
// and the reconnect-line patch (exactly the line fields change, two profiles of one account,
// the empty line edit, a short profile, a failed write), and the walk (no directory link).

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "client/assistant/profile/profile_account.h"
#include "engine/platform/os/text.h"
#include "tests/quickstart/starter_fixture.h"

namespace {

namespace fs = std::filesystem;
using qvtest::StarterTest;

// A profile's bytes: `size` bytes of a pattern, the account block filled as the client leaves
// it (passwords as zeros).
std::string ProfileBytes(const std::string& account, std::int32_t line, std::int32_t character,
                         std::size_t size = kProfileRecordBytes) {
  std::string b(size, '\0');
  // A varied filler (3, 10, 17 and so on, modulo 256), so a byte changed or moved by mistake shows
  // up in a comparison.
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  auto put = [&b](std::size_t at, const void* data, std::size_t n) {
    // A field that does not fit whole is left out, so a short profile keeps its pattern there
    // instead of being written past its end.
    if (at + n <= b.size()) std::memcpy(b.data() + at, data, n);
  };
  char field[20] = {};
  // At most 19 bytes are copied into the zeroed 20, so the field always ends in a zero.
  std::memcpy(field, account.data(), std::min<std::size_t>(account.size(), 19));
  put(kProfileAccountOffset, field, 20);
  const char zeros[40] = {};
  put(kProfilePasswordOffset, zeros, 40);
  put(kProfileReconnectLineOffset, &line, 4);
  put(kProfileCharacterNumberOffset, &character, 4);
  return b;
}

class ProfileTools : public StarterTest {
 protected:
  fs::path Profiles() const { return game().path() / "Profile"; }
  // Creates the folders in between, so a name such as "sub/0002_Deep.set" works directly.
  fs::path Write(const std::string& relative, const std::string& bytes) {
    const fs::path p = Profiles() / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Returns the messages since the test began, not just those of the last click; the tests compare
  // growing counts.
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& m : sys().messages()) texts.push_back(m.text);
    return texts;
  }
  // Goes through the edits and the button, so the handler reads its input as it would from a user.
  // Both edits must be set before the click.
  void Patch(const std::string& account, const std::string& line) {
    form().SetText(kAccountEdit, account);
    form().SetText(kReconnectLineEdit, line);
    form().Click(kPatchReconnectLineButton);
  }
};

TEST_F(ProfileTools, ImportAddsOneRowPerNewAccountWithItsRangesAndProfileName) {
  struct Case {
    const char* file;
    const char* account;
    std::int32_t line, character;
    bool row;
    const char* shownLine;
    const char* shownCharacter;
  };
  const Case cases[] = {
      {"0001_Five.set", "abcde", 2, 2, false, "", ""},          // five bytes: not imported
      {"0001_Six.set", "abcdef", 0, 4, true, "1", "1"},         // line 0 and character 4 read 1
      {"0001_Eleven.set", "line11", 11, 3, true, "1", "3"},
      {"sub/0002_Deep.set", "deeper", 0x0107, 2, true, "7", "2"},  // the low byte counts
      {"noname.set", "noname", 3, 1, true, "3", "1"},           // no "_": an empty profile name
  };
  for (const Case& c : cases) Write(c.file, ProfileBytes(c.account, c.line, c.character));
  form().Click(kImportAccountsButton);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Rows are looked up by account because the order in which a folder is walked is not fixed.
    // The row stays -1 when the account was not imported, as for "abcde".
    int row = -1;
    for (int r = 0; r < form().RowCount(kAccountList); ++r)
      if (Cell(r, kColAccount) == c.account) row = r;
    ASSERT_EQ(row >= 0, c.row);
    if (!c.row) continue;
    EXPECT_FALSE(form().IsChecked(kAccountList, row));
    EXPECT_EQ(Cell(row, kColLine), c.shownLine);
    EXPECT_EQ(Cell(row, kColCharacter), c.shownCharacter);
    EXPECT_EQ(Cell(row, kColPid), "0");
    EXPECT_EQ(Cell(row, kColAttack), "0");
    const std::string name = fs::path(c.file).filename().string();
    // Drops the 5 characters up to "_" and the 4 of ".set": "0001_Six.set" has 12 characters, and
    // 12 - 9 leaves the 3 of "Six".
    EXPECT_EQ(Cell(row, kColProfile), name == "noname.set" ? "" : name.substr(5, name.size() - 9));
  }
  EXPECT_EQ(form().RowCount(kAccountList), 4);
  EXPECT_TRUE(form().IsEnabled(kImportAccountsButton));
  EXPECT_TRUE(form().IsEnabled(kPatchReconnectLineButton));
}

TEST_F(ProfileTools, ImportTakesThePasswordFromTheSidecarElseFromALegacyField) {
  const fs::path sealed = Write("0001_Alpha.set", ProfileBytes("player1", 1, 1));
  // The sidecar has the profile's stem with the extension .acc. The password bytes in the profile
  // are zeros, so "sample" can come only from here.
  std::ofstream(Profiles() / "0001_Alpha.acc", std::ios::binary) << Assist_FormatAccountSidecar("sample", "prot12");
  std::string legacy = ProfileBytes("player2", 1, 1);
  // Writes 7 bytes over the zeros of the password block; the zeros that follow end the string.
  std::memcpy(legacy.data() + kProfilePasswordOffset, "legacy9", 7);
  Write("0001_Beta.set", legacy);
  AddRow("player3", "typed1");
  Write("0001_Gamma.set", ProfileBytes("player3", 5, 1));  // already in the list
  form().Click(kImportAccountsButton);
  ASSERT_EQ(form().RowCount(kAccountList), 3);
  // Row 0 is player3, added before the import. The two imported rows may come in either order, so
  // each is told apart by its account.
  for (int r = 1; r < 3; ++r) {
    if (Cell(r, kColAccount) == "player1") {
      EXPECT_EQ(Cell(r, kColPassword), "sample");
      EXPECT_EQ(Cell(r, kColProtect), "prot12");
    } else {
      EXPECT_EQ(Cell(r, kColAccount), "player2");
      EXPECT_EQ(Cell(r, kColPassword), "legacy9");
    }
  }
  EXPECT_EQ(Cell(0, kColLine), "") << "a row the list held keeps its own values";
}

TEST_F(ProfileTools, PatchChangesOnlyTheLineFieldsOfEveryProfileOfTheAccount) {
  const std::string first = ProfileBytes("player1", 1, 1), second = ProfileBytes("player1", 2, 2);
  const fs::path a = Write("0001_Alpha.set", first), b = Write("deep/0001_Gamma.set", second);
  const std::string other = ProfileBytes("player2", 1, 1);
  const fs::path c = Write("0001_Other.set", other);
  AddRow("player1", "sample", "1");
  Patch("player1", "7");
  for (const auto& [path, before] : {std::pair{a, first}, std::pair{b, second}}) {
    const std::string after = Read(path);
    ASSERT_EQ(after.size(), kProfileRecordBytes);
    for (std::size_t i = 0; i < after.size(); ++i) {
      // Two separate 4-byte fields hold the line, and the patch has to set both. Every byte
      // outside them must stay as it was.
      const bool lineByte = (i >= kProfileReconnectLineOffset && i < kProfileReconnectLineOffset + 4) ||
                            (i >= kProfileWantedLineOffset && i < kProfileWantedLineOffset + 4);
      if (!lineByte) {
        // An assert stops at the first wrong byte instead of reporting thousands.
        ASSERT_EQ(after[i], before[i]) << "byte " << i;
      }
    }
    std::int32_t reconnect = 0, wanted = 0;
    std::memcpy(&reconnect, after.data() + kProfileReconnectLineOffset, 4);
    std::memcpy(&wanted, after.data() + kProfileWantedLineOffset, 4);
    EXPECT_EQ(reconnect, 7);
    EXPECT_EQ(wanted, 7) << "the login reads the wanted line";
  }
  EXPECT_EQ(Read(c), other);
  // The last two bytes are given raw because they belong to a different code page from the Big5
  // text before them; gbkFrom marks where the reading changes.
  const std::string done = os::Big5("修改成功遊戲內掛連接") + "7\xCF\xDF";
  // One message per patched profile, in the top folder and the subfolder alike, and none for
  // player2.
  EXPECT_EQ(Messages(), (std::vector<std::string>{done, done}));
  // The screen reads the closing pair through code page 936.
  for (const crt::headless::MessageRecord& m : sys().messages())
    EXPECT_EQ(crt::ShownText(m.text.substr(0, m.gbkFrom), crt::CodePage::Big5) +
                  crt::ShownText(m.text.substr(m.gbkFrom), crt::CodePage::Gbk),
              "修改成功遊戲內掛連接7线");
  // The patch also updates the account's row in the list, from 1 to 7.
  EXPECT_EQ(Cell(0, kColLine), "7");
}

TEST_F(ProfileTools, AnEmptyLineAsksOncePerProfileAndAnEmptyAccountDoesNothing) {
  const std::string bytes = ProfileBytes("player1", 1, 1);
  Write("0001_A.set", bytes);
  Write("0001_B.set", ProfileBytes("player2", 1, 1));
  Write("x/0001_C.set", ProfileBytes("player3", 1, 1));
  Patch("player1", "");
  // All three profiles ask, although only one belongs to player1: the empty line is noticed before
  // the account is compared.
  EXPECT_EQ(Messages(), std::vector<std::string>(3, os::Big5("請輸入修改數據")));
  // The line is filled in here, so only the empty account can stop the patch. The count stays at 3
  // because nothing new is said.
  Patch("", "5");
  EXPECT_EQ(Messages().size(), 3u);
  EXPECT_EQ(Read(Profiles() / "0001_A.set"), bytes);
}

TEST_F(ProfileTools, AProfileThatCannotBePatchedKeepsItsBytesAndSaysSo) {
  // One byte short of holding the 4-byte reconnect line, so the field cannot be written whole and
  // the file must stay untouched.
  const std::string shortBytes = ProfileBytes("player1", 1, 1, kProfileReconnectLineOffset + 3);
  const fs::path shortPath = Write("0001_Short.set", shortBytes);
  Patch("player1", "4");
  EXPECT_EQ(Read(shortPath), shortBytes);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind(os::Big5("修改內掛存檔線路失敗："), 0), 0u);
  // Root is not held back by the folder's mode, so the second half could not fail as intended. The
  // short profile has been checked by then.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  const std::string bytes = ProfileBytes("player9", 1, 1);
  const fs::path locked = Write("ro/0001_Locked.set", bytes);
  ::chmod((Profiles() / "ro").c_str(), 0500);
  // The folder is read-only at this point, so no new file can be created in it or renamed there.
  // Its mode is restored before the checks, so that its contents can be deleted again.
  Patch("player9", "4");
  ::chmod((Profiles() / "ro").c_str(), 0700);
  EXPECT_EQ(Read(locked), bytes);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1].rfind(os::Big5("修改內掛存檔線路失敗："), 0), 0u) << "no success for a failed write";
}

// The patch writes a new file beside the profile and renames it over the old one, so a reader
// never meets half a profile: another name for the old file (a hard link) keeps the old bytes,
// the profile holds the new ones, and no temporary file is left. This holds for root too.
TEST_F(ProfileTools, ThePatchReplacesTheProfileWholeThroughATemporaryFile) {
  const std::string bytes = ProfileBytes("player1", 1, 1);
  const fs::path profile = Write("0001_Alpha.set", bytes);
  const fs::path old = Profiles() / "kept.old";
  // Both names refer to the same data, so a write in place would show through this one too. The
  // name does not end in .set, and the single message below confirms that only the profile was
  // patched.
  fs::create_hard_link(profile, old);
  Patch("player1", "7");
  ASSERT_EQ(Messages().size(), 1u);
  const std::string after = Read(profile);
  ASSERT_EQ(after.size(), bytes.size());
  std::int32_t reconnect = 0;
  std::memcpy(&reconnect, after.data() + kProfileReconnectLineOffset, 4);
  EXPECT_EQ(reconnect, 7);
  EXPECT_EQ(Read(old), bytes) << "the profile was rewritten in place";
  // The count was 2 after linking. The rename gave the profile's name to a new file, so each name
  // now stands alone.
  EXPECT_EQ(fs::hard_link_count(profile), 1u);
  for (const auto& e : fs::directory_iterator(Profiles()))
    EXPECT_TRUE(e.path() == profile || e.path() == old) << e.path();
}

TEST_F(ProfileTools, TheWalkFollowsNoDirectoryLink) {
  Write("0001_Alpha.set", ProfileBytes("player1", 1, 1));
  // A link back to its own parent: a walk that followed it would meet the same profile again at
  // every level.
  fs::create_directory_symlink(Profiles(), Profiles() / "loop");
  fs::create_directories(game().path() / "elsewhere");
  // Written directly because Write places files under Profile, and this one must be reachable only
  // through the link.
  std::ofstream(game().path() / "elsewhere" / "0001_Far.set", std::ios::binary) << ProfileBytes("faraway", 1, 1);
  fs::create_directory_symlink(game().path() / "elsewhere", Profiles() / "far");
  std::vector<std::string> seen;
  // The pattern is in capitals and the file name is not, so matching has to ignore case. The
  // folder is passed with its closing separator, which lets dir + name form the full path.
  Qs_WalkFiles(starter(), Profiles().string(), "*.SET",
               [&seen](const std::string& dir, const std::string& name) { seen.push_back(dir + name); });
  EXPECT_EQ(seen, (std::vector<std::string>{(Profiles() / "0001_Alpha.set").string()}));
}

}  // namespace
