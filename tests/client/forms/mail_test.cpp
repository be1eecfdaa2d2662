// Mail: the record's decoders and requests byte for byte, the backup files (names that can never
// leave their folder, the scan's prefix and extension rule, the reading checks), the receive
// form (backups listed at opening, sorting, a delivery stored and backed up, an id change, take
// and delete), the send form (refusals, the record sent, batches one after each answer) and the
// friend picker, all on the client's object pool with the chat lines the player reads.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/forms/form.h"
#include "client/forms/form_listeners.h"
#include "client/forms/form_questions.h"
#include "client/forms/form_widgets.h"
#include "client/forms/mail_forms.h"
#include "client/forms/mail_record.h"
#include "client/menu/kit/menu_registry.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "engine/platform/errors.h"
#include "tests/support/hud_pool.h"
#include "engine/platform/os/text.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// One message the client tried to send, with its own copy of the payload. Tests trigger a form or
// request, then compare these entries with the expected bytes; answers travel the other way
// through Deliver.
struct MailSent {
  std::int32_t code;
  std::vector<std::uint8_t> bytes;
};
// Global because the send hook is a plain function; SetUp empties it for each test.
std::vector<MailSent> g_mailSent;
// Copies the bytes at once, so an entry does not depend on the sender's buffer after the call.
void RecordMailSend(std::int32_t code, const void* payload, std::int32_t length) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_mailSent.push_back({code, std::vector<std::uint8_t>(p, p + length)});
}
// Keeps the sending order and returns copies, so a result taken earlier does not grow with later
// sends.
std::vector<MailSent> MailSentWith(std::int32_t code) {
  std::vector<MailSent> out;
  for (const MailSent& m : g_mailSent)
    if (m.code == code) out.push_back(m);
  return out;
}

// Builds a delivered mail of version 1, the version the receive form accepts. The 64-bit id is
// split into halves: 0x100000005 gives low 5 and high 1. The texts are copied unchecked, so they
// must fit their fields.
MailRecord MakeMail(std::uint64_t id, const char* title, std::int32_t sent, const char* to = "Alpha",
                    std::uint32_t flags = 0) {
  MailRecord m{};
  m.version = 1;
  m.mailIdLow = static_cast<std::uint32_t>(id);
  m.mailIdHigh = static_cast<std::uint32_t>(id >> 32);
  std::strcpy(m.sender, "Beta");
  std::strcpy(m.recipient, to);
  m.sentTime = sent;
  std::strcpy(m.title, title);
  std::strcpy(m.text, "hello");
  m.flags = flags;
  return m;
}

// Uses the struct's memory as the message itself, which works because MailRecord has the exact
// layout of the 281-byte wire record.
std::vector<std::uint8_t> BytesOf(const MailRecord& m) {
  std::vector<std::uint8_t> b(sizeof m);
  std::memcpy(b.data(), &m, sizeof m);
  return b;
}

// Writes each word lowest byte first, whatever the host order: 0x01020304 becomes 04 03 02 01.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
  std::vector<std::uint8_t> b;
  for (std::uint32_t w : words)
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
  return b;
}

// Hands the message to the listener dispatcher as if it had arrived from the server, with no
// socket between. The header size always matches the payload, so a short message is short in both
// places.
void Deliver(std::int32_t code, const std::vector<std::uint8_t>& payload) {
  const MessageHeader h{static_cast<std::uint16_t>(code), static_cast<std::uint16_t>(payload.size()), 0, 0, 0};
  Form_ListenerHandler(payload.data(), static_cast<int>(payload.size()), 0, &h);
}

// Rebuilds whole messages from the ring, oldest row first, wrapping at kChatRows. A row with
// lineIndex 0 starts a message and others continue it. The empty check covers a ring whose oldest
// row is a continuation.
std::vector<std::string> ChatTexts() {
  const ChatLineRing& r = Win_Chat_GetRing();
  std::vector<std::string> out;
  for (std::int32_t k = 0; k < r.count; ++k) {
    const ChatLine& line = r.lines[static_cast<std::size_t>((r.oldest + k) % kChatRows)];
    if (line.lineIndex == 0 || out.empty()) out.emplace_back();
    out.back() += line.text;
  }
  return out;
}
// Matches a part of a message, and looks at everything since SetUp, so a text found once stays
// found for the rest of the test.
bool ChatHas(const std::string& text) {
  for (const std::string& t : ChatTexts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

// A player "Alpha" (character 77) in a working directory of its own, texts by number.
class MailFixture : public ::testing::Test {
 protected:
  // Backup paths are relative, so the working directory moves into the temporary folder before
  // anything can be written. The texts are short marks such as T-self, which lets a test recognise
  // a chat line by its number's text.
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_.path());
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    SetPlayer("Alpha", 77);
    const std::string texts = dir_.Write("TEXT.TXT",
                                         "[name]\nitem=21058,T-norecipient\nitem=21066,T-self\nitem=21060,T-sending\n"
                                         "item=21061,T-sent\nitem=21065,T-failed\nitem=21068,T-newmail\n"
                                         "item=21070,T-count\nitem=21076,T-taken\nitem=21078,T-settled\n"
                                         "item=21234,Re\nitem=21418,T-busy\nitem=21419,T-batchdone\n"
                                         "item=21420,T-failedfor\nitem=21416,T-askfriends\nitem=21417,T-askarmy\n")
                                  .string();
    Text_ResetTables();
    Text_LoadResourceTables(texts.c_str());
    Win_Chat_GetRing() = ChatLineRing{};
    g_mailSent.clear();
    Mail_SetSendHook(&RecordMailSend);
  }
  void TearDown() override {
    Mail_SetSendHook(nullptr);
    Text_ResetTables();
    State_FreeAllForTest();
    // The old working directory comes back here, before dir_ is destroyed, so the process does not
    // stand in the temporary folder at that time.
    fs::current_path(old_);
  }
  // The name is copied without its terminator, so the field is cleared first; otherwise a shorter
  // name would keep the tail of the previous one. The name must be shorter than the field.
  static void SetPlayer(const char* name, std::int32_t id) {
    GameState* gs = State_GetGameState();
    std::memset(gs->own.head.name, 0, sizeof gs->own.head.name);
    std::memcpy(gs->own.head.name, name, std::strlen(name));
    gs->own.head.id = id;
  }
  // An entry starts with the 4-byte id, followed by a name field of 15 bytes. Clearing the field
  // supplies the terminator, so a name may have at most 14 bytes.
  static void SetFriend(std::int32_t i, std::int32_t id, const char* name) {
    std::uint8_t* e = World_GetFriendEntry(i);
    std::memcpy(e, &id, 4);
    std::memset(e + 4, 0, 15);
    std::memcpy(e + 4, name, std::strlen(name));
  }
  qvtest::TempDir dir_;
  fs::path old_;
};

// ---- record and messages ----

using MailRecordTest = MailFixture;

TEST_F(MailRecordTest, ShortAnswersAreRefusedAndFullOnesDecoded) {
  const MailRecord m = MakeMail(0x100000005ull, "hi", 1000);
  std::vector<std::uint8_t> record = BytesOf(m);
  MailRecord out{};
  // One byte short of the record is refused, and the exact size is enough.
  EXPECT_FALSE(Mail_DecodeRecord(record.data(), 280, &out));
  ASSERT_TRUE(Mail_DecodeRecord(record.data(), 281, &out));
  EXPECT_EQ(Mail_Id(out), 0x100000005ull);
  EXPECT_STREQ(out.title, "hi");

  MailReply6 r6;
  // The words are old id low and high, result, new id low and high. Every decoder here is tried
  // one byte short first.
  const std::vector<std::uint8_t> six = Words({1, 2, 2, 3, 4});
  EXPECT_FALSE(Mail_DecodeReply6(six.data(), 19, &r6));
  ASSERT_TRUE(Mail_DecodeReply6(six.data(), 20, &r6));
  EXPECT_EQ(r6.result, 2u);
  EXPECT_EQ(r6.newHigh, 4u);

  MailReply4 r4;
  const std::vector<std::uint8_t> four = Words({0, 9});
  EXPECT_FALSE(Mail_DecodeReply4(four.data(), 7, &r4));
  ASSERT_TRUE(Mail_DecodeReply4(four.data(), 8, &r4));
  EXPECT_EQ(r4.count, 9u);

  // The result sits unaligned at byte 15. The 0xEE filling before it would show in the value if
  // the decoder read from the wrong place, and the starting 7 shows that the decoder wrote it.
  std::vector<std::uint8_t> three(19, 0xEE);
  three[15] = 1, three[16] = three[17] = three[18] = 0;
  std::uint32_t result = 7;
  EXPECT_FALSE(Mail_DecodeReply3(three.data(), 18, &result));
  ASSERT_TRUE(Mail_DecodeReply3(three.data(), 19, &result));
  EXPECT_EQ(result, 1u);
}

TEST_F(MailRecordTest, DeliveredTextsEndInsideTheirFields) {
  // No field holds a terminator, so the lengths below are the longest texts the decoder leaves:
  // one byte of each field goes to the ending zero.
  std::vector<std::uint8_t> record(281, 'x');
  MailRecord out{};
  ASSERT_TRUE(Mail_DecodeRecord(record.data(), 281, &out));
  EXPECT_EQ(std::strlen(out.sender), 18u);
  EXPECT_EQ(std::strlen(out.title), 28u);
  EXPECT_EQ(std::strlen(out.text), 140u);
}

TEST_F(MailRecordTest, RequestsByteForByte) {
  Mail_SendListRequest();
  Mail_SendCommand(5, 1);
  Mail_SendAskFriendList();
  ASSERT_EQ(g_mailSent.size(), 3u);
  EXPECT_EQ(g_mailSent[0].code, 3246);
  EXPECT_EQ(g_mailSent[0].bytes, Words({0}));
  EXPECT_EQ(g_mailSent[1].code, 3249);
  // The command carries the low and high half of the mail id.
  EXPECT_EQ(g_mailSent[1].bytes, Words({5, 1}));
  EXPECT_EQ(g_mailSent[2].code, 3069);
  // The friend request names the own character, 77 from SetUp.
  EXPECT_EQ(g_mailSent[2].bytes, Words({77}));
}

// ---- backup files ----

using MailBackup = MailFixture;

struct NameCase {
  const char* name;
  const char* in;
  const char* out;  // "" no file name
};

TEST_F(MailBackup, PlayerNamesNeverLeaveTheFolder) {
  // Separators become underscores, while a name that is wholly "." or ".." is refused. Names are
  // Big5: in A5 5C the second byte looks like a backslash but is half of a character and must
  // stay, whereas a lead byte with nothing after it is replaced.
  const NameCase cases[] = {
      {"StarsBecomeBangs", "**Bo", "!!Bo"},
      {"OneStar", "*Bo", "!Bo"},
      {"SecondStarOnlyStays", "B*o", "B*o"},
      {"SlashReplaced", "../x", ".._x"},
      {"BackslashAndColon", "a\\b:c", "a_b_c"},
      {"DotDotRefused", "..", ""},
      {"DotRefused", ".", ""},
      {"EmptyRefused", "", ""},
      {"ControlByte", "a\tb", "a_b"},
      {"Big5TrailBackslashKept", "\xA5\x5C\xB1\x7C", "\xA5\x5C\xB1\x7C"},
      {"LoneLeadByte", "ab\xA5", "ab_"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(MailBackup_PlayerFileName(c.in), c.out) << c.name;
}

TEST_F(MailBackup, FileNamesCarryCharacterAndPaddedId) {
  EXPECT_STREQ(MailBackup_FileName(5, 0), "hTemp/Mail Backup/Alpha-77-005.hdb");
  // The id is padded to three digits but never cut: low 1 and high 1 make 4294967297.
  EXPECT_STREQ(MailBackup_FileName(1, 1), "hTemp/Mail Backup/Alpha-77-4294967297.hdb");
  SetPlayer("..", 77);
  EXPECT_STREQ(MailBackup_FileName(5, 0), "");
  EXPECT_FALSE(MailBackup_Write(MakeMail(5, "x", 1, "..")));
  // The refused name stops the write before any folder is made.
  EXPECT_FALSE(fs::exists("hTemp"));
}

TEST_F(MailBackup, WrittenScannedAndReadBackWithHTempMade) {
  // The recipient differs from the player "Alpha" only in case, and reading it back below must
  // still accept it.
  const MailRecord m = MakeMail(12, "first", 100, "ALPHA");
  ASSERT_TRUE(MailBackup_Write(m));
  // The file is 16 bytes longer than the 281-byte record.
  EXPECT_EQ(fs::file_size("hTemp/Mail Backup/Alpha-77-012.hdb"), 297u);
  // Capitals in the extension qualify; another character's and other files do not.
  fs::copy_file("hTemp/Mail Backup/Alpha-77-012.hdb", "hTemp/Mail Backup/Alpha-77-013.HDB");
  fs::copy_file("hTemp/Mail Backup/Alpha-77-012.hdb", "hTemp/Mail Backup/Alpha-78-012.hdb");
  fs::copy_file("hTemp/Mail Backup/Alpha-77-012.hdb", "hTemp/Mail Backup/Alpha-77-012.txt");
  // A directory whose name fits the pattern must not be listed as a backup.
  fs::create_directory("hTemp/Mail Backup/Alpha-77-9.hdb");
  std::vector<std::string> names;
  MailBackup_Scan(names);
  // The order of a directory scan is not defined, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha-77-012.hdb", "Alpha-77-013.HDB"}));
  MailRecord back{};
  ASSERT_TRUE(MailBackup_Read("Alpha-77-012.hdb", &back));
  EXPECT_EQ(BytesOf(back), BytesOf(m));
  MailBackup_Remove(12, 0);
  EXPECT_FALSE(fs::exists("hTemp/Mail Backup/Alpha-77-012.hdb"));
  MailBackup_Remove(12, 0);  // a missing file is no error
}

TEST_F(MailBackup, ReadingRefusesForeignShortAndOldFiles) {
  ASSERT_TRUE(MailBackup_Write(MakeMail(1, "mine", 1)));
  // The file name carries the current player even for another recipient, so this file looks like
  // Alpha's and only the recipient inside can refuse it.
  ASSERT_TRUE(MailBackup_Write(MakeMail(2, "theirs", 1, "Gamma")));
  std::vector<std::uint8_t> bytes(297);
  std::ifstream("hTemp/Mail Backup/Alpha-77-001.hdb", std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), 297);
  MailRecord out{};
  EXPECT_TRUE(MailBackup_Parse(bytes.data(), 297, "alpha", &out));
  EXPECT_FALSE(MailBackup_Parse(bytes.data(), 296, "Alpha", &out));
  EXPECT_FALSE(MailBackup_Read("Alpha-77-002.hdb", &out));
  // A refused read leaves the output as it was, here all zero.
  EXPECT_EQ(Mail_Id(out), 0u);
  // Only the first byte changes, and the otherwise valid file is refused.
  bytes[0] = 2;
  EXPECT_FALSE(MailBackup_Parse(bytes.data(), 297, "Alpha", &out));
  EXPECT_FALSE(MailBackup_Read("../TEXT.TXT", &out));
}

std::string FileText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(MailBackup, ARewriteThatFailsPartWayKeepsTheOldBackup) {
  ASSERT_TRUE(MailBackup_Write(MakeMail(12, "first", 100)));
  // The disk takes only 100 bytes of the next write (a full disk or a quota).
  struct sigaction ignore {}, old {};
  // The default action of SIGXFSZ ends the process. When it is ignored, a write beyond the limit
  // fails with an error that the code under test can handle.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit limit{}, saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  // 100 bytes is less than the 297 of a backup, so the write stops inside the file.
  limit.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &limit);
  const bool written = MailBackup_Write(MakeMail(12, "second", 200));
  // Limit and signal are restored before the first check, so later writes by the test process are
  // not cut as well.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_FALSE(written);
  EXPECT_EQ(fs::file_size("hTemp/Mail Backup/Alpha-77-012.hdb"), 297u);
  MailRecord back{};
  ASSERT_TRUE(MailBackup_Read("Alpha-77-012.hdb", &back));
  EXPECT_STREQ(back.title, "first");
}

TEST_F(MailBackup, OnlyRegularFilesAreReadAndLinksAreNeverWrittenThrough) {
  ASSERT_TRUE(MailBackup_Write(MakeMail(1, "mine", 1)));
  // A FIFO under a backup's name answers at once instead of waiting for a writer.
  ASSERT_EQ(::mkfifo("hTemp/Mail Backup/Alpha-77-005.hdb", 0600), 0);
  // Opening a FIFO for reading can block until a writer appears, so the read runs on its own
  // thread and the test can give up on it.
  auto reading = std::async(std::launch::async, [] {
    MailRecord out{};
    return MailBackup_Read("Alpha-77-005.hdb", &out);
  });
  if (reading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    // Without this a blocked reader would never end, and get() would hang the test run. A
    // non-blocking open for writing fails when nobody has the FIFO open for reading, hence the
    // check of the descriptor.
    const int writer = ::open("hTemp/Mail Backup/Alpha-77-005.hdb", O_WRONLY | O_NONBLOCK);  // lets the read end
    if (writer >= 0) ::close(writer);
    ADD_FAILURE() << "reading a FIFO backup waits for a writer";
  }
  EXPECT_FALSE(reading.get());
  // A link to a good backup elsewhere is not read.
  fs::copy_file("hTemp/Mail Backup/Alpha-77-001.hdb", "outside.hdb");
  // The link target is resolved from the backup folder, so two steps up lead to the working
  // directory. It points to a valid backup, which leaves the link itself as the reason for the
  // refusal.
  fs::create_symlink("../../outside.hdb", "hTemp/Mail Backup/Alpha-77-006.hdb");
  MailRecord out{};
  EXPECT_FALSE(MailBackup_Read("Alpha-77-006.hdb", &out));
  // A link under the name of a backup being written is replaced; its target stays as it was.
  std::ofstream("victim.txt", std::ios::binary) << "keep me";
  fs::create_symlink("../../victim.txt", "hTemp/Mail Backup/Alpha-77-008.hdb");
  EXPECT_TRUE(MailBackup_Write(MakeMail(8, "eight", 1)));
  EXPECT_EQ(FileText("victim.txt"), "keep me");
  // symlink_status looks at the entry itself; a plain status would follow a link and call its
  // target a regular file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("hTemp/Mail Backup/Alpha-77-008.hdb")));
  ASSERT_TRUE(MailBackup_Read("Alpha-77-008.hdb", &out));
  EXPECT_STREQ(out.title, "eight");
}

// ---- the forms ----

class MailForms : public MailFixture {
 protected:
  // The base fixture comes first because the forms read the player and the texts. The pool must
  // run before Menu_Init and before a form is opened.
  void SetUp() override {
    MailFixture::SetUp();
    Plat_SuppressMessageBoxes(1);  // the test game has no shapes
    Obj_FreePool();
    ASSERT_TRUE(qvtest::StartHudPool(2048));
    Menu_Init();
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
  }
  // Undoes SetUp from the top down: forms are destroyed while the pool still exists, and the game
  // state goes last.
  void TearDown() override {
    Form_DestroyAll();
    Form_ClearQuestion();
    Net_Disconnect();
    qvtest::StopHudPool();
    Plat_SuppressMessageBoxes(0);
    MailFixture::TearDown();
  }
  // Opening and closing of forms completes over frames, so tests step some before they look at the
  // result.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) qvtest::HudFrame();
  }
  // Gives null for a null window, for a window without a form and for a form of another type, so
  // one check in the test covers all three.
  template <class F>
  static F* FormOf(SceneObject* w) {
    return w != nullptr ? dynamic_cast<F*>(Form_Find(w)) : nullptr;
  }
  hFormMenuRecvMail* OpenRecv() {
    auto* f = FormOf<hFormMenuRecvMail>(Form_OpenRecvMail());
    Frames(3);
    return f;
  }
  // Rows with mail id zero are unused and are skipped, so the result shows the mails in display
  // order.
  static std::vector<std::string> Titles(hListRecvMail* list) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < list->RowCount(); ++i)
      if (Mail_Id(list->Row(i)->mail) != 0) out.emplace_back(list->Row(i)->mail.title);
    return out;
  }
  // Trailing newlines are removed, so a test can compare with the text alone.
  static std::string Text(const hEdit* e) {
    char b[512] = {};
    e->GetText(b, sizeof b);
    std::string t = b;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
  }
};

using RecvMail = MailForms;

TEST_F(RecvMail, ListsTheBackupsUnsettledFirstNewestFirst) {
  MailBackup_Write(MakeMail(1, "old", 100));
  MailBackup_Write(MakeMail(2, "new", 300));
  // Settled mail sorts behind the rest whatever its time: sent at 900, it still follows the ones
  // from 300 and 100.
  MailBackup_Write(MakeMail(3, "settled-new", 900, "Alpha", kMailFlagSettled));
  MailBackup_Write(MakeMail(4, "foreign", 999, "Gamma"));
  hFormMenuRecvMail* f = OpenRecv();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Titles(f->list()), (std::vector<std::string>{"new", "old", "settled-new"}));
  // The list has 36 rows for three titles; the others have id zero, which Titles skips.
  EXPECT_EQ(f->list()->RowCount(), 4 + 32);
  EXPECT_FALSE(f->deleteButton()->shown());
}

TEST_F(RecvMail, DeliveryIsListedBackedUpAndARepeatOverwritesItsRow) {
  hFormMenuRecvMail* f = OpenRecv();
  ASSERT_NE(f, nullptr);
  // The list answer holds a result and a count, and the count of 2 appears in the chat line below.
  Deliver(3247, Words({0, 2}));
  Deliver(3248, BytesOf(MakeMail(7, "one", 10)));
  Deliver(3248, BytesOf(MakeMail(8, "two", 20)));
  EXPECT_EQ(Titles(f->list()), (std::vector<std::string>{"two", "one"}));
  EXPECT_TRUE(ChatHas("T-count : 2"));
  EXPECT_TRUE(ChatHas("T-newmail : one"));
  EXPECT_TRUE(fs::exists("hTemp/Mail Backup/Alpha-77-007.hdb"));
  const std::size_t lines = ChatTexts().size();
  // A known id replaces its row and its file, but is not announced as new mail, so the number of
  // chat lines stays the same.
  Deliver(3248, BytesOf(MakeMail(7, "one again", 10)));
  EXPECT_EQ(Titles(f->list()), (std::vector<std::string>{"two", "one again"}));
  EXPECT_EQ(ChatTexts().size(), lines);
  MailRecord back{};
  ASSERT_TRUE(MailBackup_Read("Alpha-77-007.hdb", &back));
  EXPECT_STREQ(back.title, "one again");
  // An old version and a short record are dropped.
  MailRecord old = MakeMail(9, "old", 1);
  old.version = 2;
  Deliver(3248, BytesOf(old));
  std::vector<std::uint8_t> shortRecord = BytesOf(MakeMail(10, "short", 1));
  shortRecord.pop_back();
  Deliver(3248, shortRecord);
  EXPECT_TRUE(ChatHas("Mail Version-Old."));
  EXPECT_EQ(Titles(f->list()).size(), 2u);
  EXPECT_FALSE(fs::exists("hTemp/Mail Backup/Alpha-77-010.hdb"));
  // Closed and opened again: the list comes back from the files.
  Form_DestroyAll();
  // DestroyAll dropped the old list, so these titles can only come from the files, including the
  // text of the overwritten one.
  f = OpenRecv();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Titles(f->list()), (std::vector<std::string>{"two", "one again"}));
}

TEST_F(RecvMail, ClickShowsTheMailAndTakeAskOrRefuse) {
  hFormMenuRecvMail* f = OpenRecv();
  ASSERT_NE(f, nullptr);
  f->OnMessage(nullptr, kFormButton, 164, 1);  // take with nothing selected
  EXPECT_TRUE(MailSentWith(3249).empty());
  // The id has a high half: low 3, high 2, which are the words the take command must carry.
  Deliver(3248, BytesOf(MakeMail(0x200000003ull, "subject", 86400 * 365)));
  f->list()->OnItemClick(0);
  EXPECT_EQ(Text(f->textView()), "hello");
  EXPECT_EQ(f->titleText()->caption, "subject");
  // Only the length of the date text is checked.
  EXPECT_EQ(f->dateText()->caption.size(), 16u);
  EXPECT_STREQ(f->reply().sender, "Beta");
  f->OnMessage(nullptr, kFormButton, 164, 1);
  ASSERT_EQ(MailSentWith(3249).size(), 1u);
  EXPECT_EQ(MailSentWith(3249)[0].bytes, Words({3, 2}));
  // Settled: take refuses, delete is offered and removes row and file.
  Deliver(3247, Words({0, 1}));
  // No record with the settled flag was sent; the second list answer alone made the listed mail
  // settled. The click selects the row again before the buttons are tried.
  f->list()->OnItemClick(0);
  EXPECT_TRUE(f->deleteButton()->shown());
  f->OnMessage(nullptr, kFormButton, 164, 1);
  // The count is still the one from the first take, so this press sent nothing.
  EXPECT_EQ(MailSentWith(3249).size(), 1u);
  EXPECT_TRUE(ChatHas("T-settled"));
  f->OnMessage(nullptr, kFormButton, 163, 1);
  EXPECT_TRUE(Titles(f->list()).empty());
  // The name is built from both id halves, low 3 and high 2.
  EXPECT_FALSE(fs::exists(MailBackup_FileName(3, 2)));
}

TEST_F(RecvMail, IdChangeMovesTheBackup) {
  hFormMenuRecvMail* f = OpenRecv();
  ASSERT_NE(f, nullptr);
  Deliver(3248, BytesOf(MakeMail(7, "moving", 10)));
  // Mail 7 with result 2 means its id is now 70: the row takes the new id and the file moves with
  // it.
  Deliver(3250, Words({7, 0, 2, 70, 0}));
  EXPECT_FALSE(fs::exists("hTemp/Mail Backup/Alpha-77-007.hdb"));
  EXPECT_TRUE(fs::exists("hTemp/Mail Backup/Alpha-77-070.hdb"));
  EXPECT_NE(f->list()->FindMail(70), nullptr);
  // Result 0 reports a completed take.
  Deliver(3250, Words({70, 0, 0, 0, 0}));
  EXPECT_TRUE(ChatHas("T-taken"));
  Deliver(3250, Words({70, 0, 1, 0}));  // 16 bytes: dropped
  // The message had result 1, which would have reported a failure, but five words are required and
  // only four came.
  EXPECT_FALSE(ChatHas("T-failed"));
}

TEST_F(RecvMail, AnIdChangeKeepsTheOldBackupUntilTheNewOneIsWritten) {
  hFormMenuRecvMail* f = OpenRecv();
  ASSERT_NE(f, nullptr);
  Deliver(3248, BytesOf(MakeMail(7, "moving", 10)));
  // Something under the new name that a file cannot replace: the new backup cannot be written.
  fs::create_directory("hTemp/Mail Backup/Alpha-77-070.hdb");
  Deliver(3250, Words({7, 0, 2, 70, 0}));
  // The row takes the new id although its backup could not follow.
  EXPECT_NE(f->list()->FindMail(70), nullptr);
  MailRecord back{};
  ASSERT_TRUE(MailBackup_Read("Alpha-77-007.hdb", &back));
  EXPECT_STREQ(back.title, "moving");
}

TEST_F(RecvMail, ABackupThatCannotBeWrittenIsToldToThePlayer) {
  hFormMenuRecvMail* f = OpenRecv();
  ASSERT_NE(f, nullptr);
  // The literal is converted to Big5 so that its bytes match those in the chat lines.
  const std::string unsaved = os::Big5("信件備份無法存檔: ");
  // Something under the backup's name that a file cannot replace, as a full disk or a read-only
  // folder would: the mail is listed, and the player hears that it was not saved.
  fs::create_directories("hTemp/Mail Backup/Alpha-77-009.hdb");
  Deliver(3248, BytesOf(MakeMail(9, "nine", 10)));
  EXPECT_NE(f->list()->FindMail(9), nullptr);
  EXPECT_TRUE(ChatHas(unsaved + "nine"));
  // A saved one says nothing of the kind.
  Deliver(3248, BytesOf(MakeMail(8, "eight", 10)));
  EXPECT_FALSE(ChatHas(unsaved + "eight"));
  // An id change whose new file cannot be written is told too, and the old file stays.
  fs::create_directory("hTemp/Mail Backup/Alpha-77-080.hdb");
  // Title "eight" was saved silently a moment ago, so the notice checked next can only come from
  // this change.
  Deliver(3250, Words({8, 0, 2, 80, 0}));
  EXPECT_TRUE(ChatHas(unsaved + "eight"));
  EXPECT_TRUE(fs::exists("hTemp/Mail Backup/Alpha-77-008.hdb"));
  // No temporary file is left behind.
  for (const auto& e : fs::directory_iterator("hTemp/Mail Backup"))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(RecvMail, AnIdChangeToZeroKeepsTheMailAndItsBackup) {
  hFormMenuRecvMail* f = OpenRecv();
  ASSERT_NE(f, nullptr);
  Deliver(3248, BytesOf(MakeMail(7, "keep", 10)));
  // The new id is zero, the value that marks an unused row. Taking it would make the mail vanish
  // from the list, so row and file keep id 7.
  Deliver(3250, Words({7, 0, 2, 0, 0}));
  EXPECT_NE(f->list()->FindMail(7), nullptr);
  MailRecord back{};
  ASSERT_TRUE(MailBackup_Read("Alpha-77-007.hdb", &back));
  EXPECT_STREQ(back.title, "keep");
  EXPECT_FALSE(fs::exists("hTemp/Mail Backup/Alpha-77-000.hdb"));
  // The next opening lists it again.
  f->OnMessage(nullptr, kFormButton, 160, 1);  // its close button
  // The form has to finish closing first, so that the next opening builds a new list from the
  // files.
  Frames(2);
  hFormMenuRecvMail* again = OpenRecv();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Titles(again->list()), (std::vector<std::string>{"keep"}));
}

TEST_F(RecvMail, ReplyOpensTheSendFormWithTitleAndSender) {
  hFormMenuRecvMail* f = OpenRecv();
  ASSERT_NE(f, nullptr);
  Deliver(3248, BytesOf(MakeMail(7, "question", 10)));
  f->list()->OnItemClick(0);
  f->OnMessage(nullptr, kFormButton, 165, 1);
  // Enough frames for the receive form to close and the send form to open.
  Frames(8);
  // Opening the send form asks for the friend list once.
  ASSERT_EQ(MailSentWith(3069).size(), 1u);
  // The send form listens for the send answers.
  auto* s = dynamic_cast<hFormMenuSendMail*>(Form_GetListener(kListenSendMail));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Text(s->recipientBox()), "Beta");
  EXPECT_EQ(Text(s->titleBox()), "Re:question");
  EXPECT_EQ(Form_Count(), 1u);  // the receive form has closed
}

// ---- send form ----

class SendMail : public MailForms {
 protected:
  hFormMenuSendMail* OpenSend(const MailReplyBlock* reply = nullptr) {
    auto* f = FormOf<hFormMenuSendMail>(Form_OpenSendMail(reply));
    Frames(3);
    return f;
  }
  // Returns the i-th mail sent with code 3244. If it is absent or has another size, the record
  // stays all zero, so the caller's comparison fails instead of reading out of range.
  static MailRecord SentRecord(std::size_t i) {
    MailRecord m{};
    const std::vector<MailSent> sent = MailSentWith(3244);
    if (i < sent.size() && sent[i].bytes.size() == sizeof m) std::memcpy(&m, sent[i].bytes.data(), sizeof m);
    return m;
  }
};

TEST_F(SendMail, ReplyBlockPrefillsTitleAndRecipient) {
  MailReplyBlock reply;
  std::strcpy(reply.title, "a title that is rather long!!");
  std::strcpy(reply.sender, "Beta");
  hFormMenuSendMail* f = OpenSend(&reply);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Text(f->recipientBox()), "Beta");
  // "Re:" and the first 25 characters of the title make 28, the longest title the record can hold.
  EXPECT_EQ(Text(f->titleBox()), "Re:a title that is rather lo");
  // The first form is still open here; a form without a reply block must not show its texts.
  hFormMenuSendMail* empty = OpenSend(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(Text(empty->recipientBox()), "");
  EXPECT_EQ(Text(empty->titleBox()), "");
}

TEST_F(SendMail, RefusesNoRecipientAndSelfAndSendsTheComposedRecord) {
  hFormMenuSendMail* f = OpenSend();
  ASSERT_NE(f, nullptr);
  f->OnMessage(nullptr, kFormButton, 165, 1);
  EXPECT_TRUE(ChatHas("T-norecipient"));
  // The own name is recognised without regard to case.
  f->recipientBox()->SetText("aLPHA");
  f->OnMessage(nullptr, kFormButton, 165, 1);
  EXPECT_TRUE(ChatHas("T-self"));
  EXPECT_TRUE(MailSentWith(3244).empty());
  f->recipientBox()->SetText("Beta");
  f->titleBox()->SetText("hi");
  f->textBox()->SetText("body");
  f->OnMessage(nullptr, kFormButton, 165, 1);
  ASSERT_EQ(MailSentWith(3244).size(), 1u);
  const MailRecord m = SentRecord(0);
  // The unary plus passes the value as a plain int instead of a reference to the record's field.
  // An outgoing record has version 0 and id 0, unlike a delivered one.
  EXPECT_EQ(+m.version, 0);
  EXPECT_EQ(Mail_Id(m), 0u);
  EXPECT_STREQ(m.recipient, "Beta");
  EXPECT_STREQ(m.title, "hi");
  EXPECT_STREQ(m.text, "body");
  EXPECT_TRUE(ChatHas("T-sending"));
}

TEST_F(SendMail, AllFriendsGoOneAfterEachAnswerAndAFailureIsNamed) {
  SetFriend(0, 11, "Beta");
  // An entry with an id but no name is passed over, as are the unset entries between the others.
  SetFriend(3, 12, "");
  SetFriend(5, 13, "Delta");
  SetFriend(9, 14, "Eps");
  hFormMenuSendMail* f = OpenSend();
  ASSERT_NE(f, nullptr);
  // The button only sets the mode and asks; the first mail leaves after the accepted answer.
  f->OnMessage(nullptr, kFormButton, 167, 1);
  EXPECT_EQ(f->mode(), kMailModeFriends);
  f->OnMessage(nullptr, kFormQuestionAnswer, kFormAccepted, 0);
  ASSERT_EQ(MailSentWith(3244).size(), 1u);
  EXPECT_STREQ(SentRecord(0).recipient, "Beta");
  // Another batch while names wait is refused.
  f->OnMessage(nullptr, kFormButton, 168, 1);
  EXPECT_TRUE(ChatHas("T-busy"));
  std::vector<std::uint8_t> answer(19, 0);
  // The result is at byte 15 of the 19, so an all-zero answer means success and releases the next
  // name.
  Deliver(3245, answer);
  ASSERT_EQ(MailSentWith(3244).size(), 2u);
  EXPECT_STREQ(SentRecord(1).recipient, "Delta");
  answer[15] = 1;
  Deliver(3245, answer);
  // A failure names the recipient it belongs to and does not stop the batch.
  EXPECT_TRUE(ChatHas("T-failedfor:Delta"));
  ASSERT_EQ(MailSentWith(3244).size(), 3u);
  EXPECT_STREQ(SentRecord(2).recipient, "Eps");
  answer.pop_back();
  Deliver(3245, answer);  // 18 bytes: dropped, the batch waits
  // Had the short answer counted, the batch would have ended here, since Eps was the last name.
  EXPECT_EQ(f->mode(), kMailModeFriends);
  answer.push_back(0);
  answer[15] = 0;
  Deliver(3245, answer);
  EXPECT_TRUE(ChatHas("T-batchdone"));
  EXPECT_EQ(f->mode(), kMailModeNone);
  // The end of the batch also clears the recipient box.
  EXPECT_EQ(Text(f->recipientBox()), "");
  EXPECT_EQ(MailSentWith(3244).size(), 3u);
}

TEST_F(SendMail, ArmyBatchLeavesOutTheOwnCharacter) {
  GameState* gs = State_GetGameState();
  const std::uint16_t count = 3;
  // The member count is a 16-bit value at offset 1624 of the army block. Each member has its name
  // at offset 0 and its id at offset 15.
  std::memcpy(gs->armyBlock + 1624, &count, 2);
  const char* names[] = {"Alpha", "Beta", "Gamma"};
  const std::int32_t ids[] = {77, 11, 12};
  for (int i = 0; i < 3; ++i) {
    std::uint8_t* m = World_GetArmyMember(i);
    std::memcpy(m, names[i], std::strlen(names[i]));
    std::memcpy(m + 15, &ids[i], 4);
  }
  hFormMenuSendMail* f = OpenSend();
  ASSERT_NE(f, nullptr);
  f->OnMessage(nullptr, kFormButton, 168, 1);
  f->OnMessage(nullptr, kFormQuestionAnswer, kFormAccepted, 0);
  // Beta was sent as soon as the question was accepted, so only Gamma still waits; Alpha, the own
  // character, was never queued.
  ASSERT_EQ(f->queue().size(), 1u);
  EXPECT_EQ(f->queue().front(), "Gamma");
  EXPECT_STREQ(SentRecord(0).recipient, "Beta");
}

// ---- friend picker ----

using FriendPicker = MailForms;

TEST_F(FriendPicker, PickFillsTheRecipientAndClosingTellsTheOwner) {
  SetFriend(2, 11, "Beta");
  auto* s = FormOf<hFormMenuSendMail>(Form_OpenSendMail(nullptr));
  ASSERT_NE(s, nullptr);
  Frames(3);
  s->OnMessage(nullptr, kFormButton, 163, 1);
  hFormFriendItem* picker = s->picker();
  ASSERT_NE(picker, nullptr);
  Frames(3);
  // The list keeps all 80 friend places, blank ones included, so a row number is the friend's
  // index and Beta is row 2.
  ASSERT_EQ(picker->list()->friends.size(), 80u);
  EXPECT_STREQ(picker->list()->friends[0].name, "");
  picker->list()->OnItemClick(2);
  EXPECT_EQ(Text(s->recipientBox()), "Beta");
  Frames(8);  // the picker was asked to close
  // The send form must forget the picker when it closes, or it would hold a pointer to a form that
  // is gone.
  EXPECT_EQ(s->picker(), nullptr);
  EXPECT_EQ(Form_Count(), 1u);
  // A new picker closed with its own button is forgotten too; the next command opens another.
  s->OnMessage(nullptr, kFormButton, 163, 1);
  ASSERT_NE(s->picker(), nullptr);
  Frames(3);
  // This time nothing is picked: button 160 closes the picker, and the send form must hear of it
  // just the same.
  s->picker()->OnMessage(nullptr, kFormButton, 160, 1);
  Frames(8);
  EXPECT_EQ(s->picker(), nullptr);
}

}  // namespace
