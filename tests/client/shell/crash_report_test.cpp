/*
 * Drives the crash report formatter with a fake memory reader, so that a test decides which code
 * and stack bytes can be read, and then checks the text. Report() hands the registers and FakeRead
 * to the formatter; FakeRead serves g_code and g_stack, globals that keep their contents between
 * tests, so a test fills the ones it depends on first. The last two tests use the real guarded
 * read and the work text instead.
 */
#include "client/shell/crash_report.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/os/text.h"

namespace {

// A fake address space: code at 0x1000 and a stack at 0x8000 of a chosen readable size.
std::vector<std::uint8_t> g_code(128, 0x90);
std::vector<std::uint8_t> g_stack;

// Succeeds only when the whole range lies in one region, and copies nothing otherwise: with 300
// stack bytes, 512 from 0x8000 fail and 256 succeed.
bool FakeRead(std::uintptr_t address, void* out, std::size_t n) {
  auto inside = [&](std::uintptr_t base, const std::vector<std::uint8_t>& mem) {
    return address >= base && address + n <= base + mem.size();
  };
  if (inside(0x1000, g_code)) {
    std::memcpy(out, g_code.data() + (address - 0x1000), n);
    return true;
  }
  if (inside(0x8000, g_stack)) {
    std::memcpy(out, g_stack.data() + (address - 0x8000), n);
    return true;
  }
  return false;
}

std::size_t CountLines(const std::string& text, std::size_t from) {
  std::size_t n = 0;
  for (std::size_t at = text.find("\r\n", from); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
  return n;
}

std::string Report(const CrashRegisters& r) {
  std::vector<char> out(kCrashReportSize);
  std::size_t n = Crash_FormatReport(out.data(), out.size(), r, FakeRead);
  // The returned count leaves out the terminator, and no zero byte may stand inside the text.
  EXPECT_EQ(n, std::strlen(out.data()));
  return std::string(out.data(), n);
}

TEST(CrashReport, SectionsInOrder) {
  Text_SetWorkText("last work");
  CrashRegisters r{};
  r.rip = 0x1000;
  r.rsp = 0x8000;
  r.rax = 0x1122334455667788ull;
  r.eflags = 0x246;
  g_code.assign(128, 0x90);
  g_code[0] = 0x8B;
  g_code[1] = 0x00;
  g_stack.assign(1024, 'A');
  std::string text = Report(r);
  std::size_t build = text.find("(build time: ");
  std::size_t title = text.find("QarvellanOnLine(" + os::Big5("版本") + ": 0.0.0.0)\r\n\r\n");
  std::size_t work = text.find("last work\r\n");
  std::size_t regs = text.find("RAX=0x1122334455667788, RBX=0x0000000000000000");
  std::size_t flags = text.find("EFLAGS=0x00000246\r\n");
  std::size_t code = text.find("\r\nCPU Code:\r\n8B 00 90 90 90 90 90 90 - 90 90");
  std::size_t dis = text.find("\r\nUnassembly:\r\nMOV EAX,[EAX] \r\nNOP\r\nNOP\r\nNOP\r\nNOP\r\n");
  std::size_t stack = text.find("\r\n\r\nStack: (0x0000000000008000)\r\n");
  for (std::size_t at : {build, title, work, regs, flags, code, dis, stack}) ASSERT_NE(at, std::string::npos) << text;
  EXPECT_LT(build, title);
  EXPECT_LT(title, work);
  EXPECT_LT(work, regs);
  EXPECT_LT(regs, code);
  EXPECT_LT(code, dis);
  EXPECT_LT(dis, stack);
  // 1024 bytes at 16 a line make 64 lines; the +4 skips the two line ends the match begins with.
  EXPECT_EQ(CountLines(text, stack + 4), 1u + 64u);  // the heading and 64 dump lines
  Text_SetWorkText("");
}

TEST(CrashReport, UnreadableCodeEndsAfterTheHeading) {
  CrashRegisters r{};
  r.rip = 0x5000;  // not readable
  r.rsp = 0x8000;
  std::string text = Report(r);
  ASSERT_GE(text.size(), 14u);
  // These 13 bytes are the heading with both its line ends, so neither disassembly nor stack
  // follows.
  EXPECT_EQ(text.substr(text.size() - 13), "\r\nCPU Code:\r\n");
}

TEST(CrashReport, StackDumpTakesTheLargestReadableSize) {
  struct Case {
    // The expected lines fit dumps of 1024, 512, 256 or 128 bytes: 300 readable bytes give 256 /
    // 16 = 16 lines, 100 give none.
    std::size_t readable, lines;
  } cases[] = {{1024, 64}, {1000, 32}, {512, 32}, {300, 16}, {255, 8}, {128, 8}, {100, 0}, {0, 0}};
  CrashRegisters r{};
  r.rip = 0x1000;
  r.rsp = 0x8000;
  g_code.assign(128, 0x90);
  for (const Case& c : cases) {
    g_stack.assign(c.readable, 0x41);
    std::string text = Report(r);
    std::size_t stack = text.find("Stack: (0x");
    ASSERT_NE(stack, std::string::npos);
    EXPECT_EQ(CountLines(text, stack), 1 + c.lines) << c.readable;
  }
}

TEST(CrashReport, DumpLineShowsControlAndBig5BytesAsDots) {
  CrashRegisters r{};
  r.rip = 0x1000;
  r.rsp = 0x8000;
  g_code.assign(128, 0x41);
  g_code[0] = 0x1F;
  g_code[1] = 0xA4;
  g_code[8] = 0x7F;
  g_stack.clear();
  std::string text = Report(r);
  // The literal is split after \x7F because the hex escape would otherwise swallow the A's that
  // follow.
  EXPECT_NE(text.find("1F A4 41 41 41 41 41 41 - 7F 41 41 41 41 41 41 41      ..AAAAAA - \x7F"
                      "AAAAAAA\r\n"),
            std::string::npos)
      << text;
}

TEST(CrashReport, SafeReadNeverFaults) {
  const char buffer[] = "readable";
  char out[9] = {};
  EXPECT_TRUE(Crash_SafeRead(reinterpret_cast<std::uintptr_t>(buffer), out, sizeof buffer));
  EXPECT_STREQ(out, "readable");
  EXPECT_FALSE(Crash_SafeRead(0, out, 4));
  // This page is mapped but unreadable, unlike address 0 above.
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  EXPECT_FALSE(Crash_SafeRead(reinterpret_cast<std::uintptr_t>(page), out, 4));
  munmap(page, 4096);
}

TEST(CrashReport, WorkTextIsCutOnACharacterBoundary) {
  std::string longText(1022, 'x');
  longText += "\xA4\xA4";
  Text_SetWorkText(longText.c_str());
  // The pair would fill bytes 1023 and 1024; a length of 1023 would mean it was split.
  EXPECT_EQ(std::strlen(Text_GetWorkText()), 1022u);
  Text_SetWorkText(nullptr);
  EXPECT_STREQ(Text_GetWorkText(), "");
}

}  // namespace
