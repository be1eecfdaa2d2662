// The bonus, requirement and time-limit blocks against golden texts (id n reads "T<n>").

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "client/itemtext/effect_lines.h"
#include "client/tables/carried_items.h"
#include "client/tables/effect_block.h"
#include "tests/client/itemtext/itemtext_fixture.h"

// Checks three text builders by filling an EffectBlock, an ItemRecord or a raw CarriedItem by
// hand, letting the builder append to a text buffer and comparing the result with an exact string.
// The buffer is shared: Effect() seeds it and returns a copy, while the requirement and time-limit
// tests keep one pointer to it and call Text() to reset it between builds, so a result must be
// checked before the next build. In the golden strings # starts a new line, @ plus one character
// switches the colour, and a value may follow a text id without a space.
std::tm Win_Util_LocalTime(std::int64_t seconds);

namespace {

using itemtest::DescriptionTest;
using Blocks = DescriptionTest;

std::string Effect(const EffectBlock& e, std::int32_t mode, std::int32_t bonus = 0, const char* before = "",
                   const MagicRecord* magic = nullptr, std::int32_t level = 0) {
  // The builder appends, so the buffer is seeded with `before` first; text already there makes a
  // block that writes something start with a # break.
  char* t = ItemText_GetTipText();
  std::strcpy(t, before);
  ItemText_AddEffectBlock(t, &e, mode, bonus, magic, level);
  return t;
}

TEST_F(Blocks, AnEmptyBlockWritesNothing) {
  EffectBlock e;
  // The bonus of 5 must not produce a line by itself, and neither a break nor a colour code may
  // follow the x.
  for (std::int32_t mode : {0, 1, 2}) EXPECT_EQ(Effect(e, mode, 5, "x"), "x") << mode;
}

struct EffectCase {
  const char* name;
  EffectBlock block;
  std::int32_t mode, bonus;
  const char* before;
  const char* expected;
};

EffectCase Case(const char* name, std::int32_t mode, std::int32_t bonus, const char* before, const char* expected,
                void (*fill)(EffectBlock&)) {
  // The block starts from its defaults, so a row sets just the fields its case needs. fill must
  // act on c.block, the copy that the row keeps.
  EffectCase c{name, EffectBlock{}, mode, bonus, before, expected};
  fill(c.block);
  return c;
}

TEST_F(Blocks, BonusBlockGoldens) {
  State_SetOwnExtrasForTest(0, 0, 0, 0xFFFF);
  const EffectCase cases[] = {
      Case("mode 0 without attack kinds still breaks and colours before effect2", 0, 0, "x",
           "x#@5@5T24404T24055:T21117(T211182%)#T24055T240311%#T24203:3s", [](EffectBlock& e) {
             // The three values land in different places: [2] is the 2% inside the brackets, [0]
             // is the 1% on the next line, and [1] is 3000 ms, shown as 3s.
             e.kinds = 0x10000;
             e.kinds2 = 0x8;
             e.formC[0][0] = 1;
             e.formC[0][1] = 3000;
             e.formC[0][2] = 2;
           }),
      Case("mode 1 with 0x800 writes its two lines alone; stage 0xFFFF is ---", 1, 0, "",
           "@4T24238#T24240: ---", [](EffectBlock& e) {
             // The 0x400 kind, the range of 5 and the effect2 bit are set to prove that 0x800
             // suppresses them.
             e.kinds = 0x800 | 0x400 | 0x10000000;
             e.range10000000 = 5;
             e.kinds2 = 0x1;
           }),
      Case("sub-flag 0x8000 with bonus 0 shows 1 and raises the rest by 1", 2, 0, "",
           "@5T24090, T240441%T24055#T24026+6", [](EffectBlock& e) {
             // Status 0x8000 shows its own 1%, and the range of 5 comes out as 5 + 1 = 6 although
             // the bonus argument is 0.
             e.kinds = 0x40000000 | 0x10000000;
             e.status = 0x8000;
             e.range10000000 = 5;
           }),
      Case("a status list", 1, 0, "", "@4T24048:T24049,T24051T24055", [](EffectBlock& e) {
        // A status bit's position is added to id 24049: 0x5 has bits 0 and 2, so T24049 and T24051
        // are listed.
        e.kinds = 0x40000000;
        e.status = 0x5;
      }),
      Case("the later duration wins", 2, 0, "", "@5T24027+3%#T24031+4%#T24203:5s", [](EffectBlock& e) {
        // Both kinds print their own percentage but share a single duration line, and 5000 ms
        // beats 2000 ms.
        e.kinds = 0x800000 | 0x20000;
        e.k800000[0] = 2000;
        e.k800000[1] = 3;
        e.k20000[0] = 5000;
        e.k20000[1] = 4;
      }),
      Case("999 ms shows 0 seconds", 2, 0, "", "@5T24058#T24203:0s", [](EffectBlock& e) {
        // Milliseconds are cut to whole seconds, not rounded, yet a duration that isn't zero still
        // gets its line.
        e.kinds = 0x4000;
        e.k4000[0] = 999;
      }),
      Case("a pair averages its halves", 1, 0, "", "@4T24025+7", [](EffectBlock& e) {
        // The halves are 10 and 4, so the line shows (10 + 4) / 2 = 7.
        e.kinds = 0x20000000;
        e.range20000000 = 0x000A0004;
      }),
      Case("jobs other than 2 and 3 double a skill's 0x20000000 line", 2, 1, "", "@5T24025+12", [](EffectBlock& e) {
        // The bonus is added before doubling: (5 + 1) * 2 = 12.
        e.kinds = 0x20000000;
        e.range20000000 = 5;
      }),
      Case("attribute percentages, signed in mode 1", 1, 0, "", "@4T24034+5%,T24087-2%", [](EffectBlock& e) {
        // The attribute bytes are read as signed, so the stored 0xFE prints as -2 with its own
        // sign.
        e.kinds = 0x200000;
        e.attributes[0] = 5;
        e.attributes[8] = static_cast<std::uint8_t>(-2);
      }),
      Case("0x80 and 0x40 lines", 2, 1, "", "@5T243504%#T24372#T24025+3%#T24357#T24372", [](EffectBlock& e) {
        // The bonus of 1 raises both amounts: 3 becomes 4% and 2 becomes +3%.
        e.kinds = 0x80 | 0x40;
        e.k80[1] = 3;
        e.k40[0] = 2;
      }),
      Case("attack kinds with a rate and the last kind's duration", 1, 0, "",
           "@4T24055:T24049,T24052#T24209:5/200#T24203:7s", [](EffectBlock& e) {
             // The 7s comes from kind 0x8; the 3000 ms of kind 0x1 isn't shown.
             e.kinds = 0x1 | 0x8;
             e.k1[0] = 3000;
             e.k1[2] = 20;
             e.k8[0] = 7000;
           }),
      Case("effect2 0x01 and 0x08: the first set bit wins", 2, 0, "", "@5T24055:T21111(T21112)", [](EffectBlock& e) {
        e.kinds2 = 0x1 | 0x8;
        e.formC[0][2] = 9;
      }),
      Case("effect2 0x80000000 formats the value and goes to the tail", 2, 0, "", "@5T21141:6#T24203:2s",
           [](EffectBlock& e) {
             // The 6 is printed on the value line, while the 2000 ms wait for the duration line at
             // the end.
             e.kinds2 = 0x80000000u | 0x4;
             e.formA[0][0] = 2000;
             e.formA[0][1] = 6;
           }),
      Case("effect2 0x2000000 wins over 0x1000000", 1, 0, "", "@4T5000499:4", [](EffectBlock& e) {
        e.kinds2 = 0x2000000 | 0x1000000;
        e.formA[2][1] = 4;
        e.formA[3][1] = 8;
      }),
      Case("effect2 without entries or forms stops after its colour", 1, 0, "", "@4T21143", [](EffectBlock& e) {
        e.kinds2 = 0x10000000;
      }),
  };
  for (const EffectCase& c : cases) EXPECT_EQ(Effect(c.block, c.mode, c.bonus, c.before), c.expected) << c.name;
}

// Sums and products of table values wrap as 32-bit words (the sanitizer build stops on an
// overflow); numbers then show in at most nine characters.
TEST_F(Blocks, ExtremeTableValuesWrapAsWords) {
  // INT32_MAX + 5 wraps to -2147483644. The 0x800000 line prints it cut to nine characters,
  // -21474836; the 0x20000000 line doubles it, which wraps again to 8.
  EffectBlock e;
  e.kinds = 0x800000 | 0x20000000;
  e.k800000[1] = 5;
  e.range20000000 = 5;
  EXPECT_EQ(Effect(e, 2, INT32_MAX), "@5T24025+8#T24027-21474836%");
}

TEST_F(Blocks, AMagicsAddendsLengthenDurationsButMakeNoLineOfTheirOwn) {
  MagicRecord m;
  m.code = 9;
  m.spcStart = 500;
  m.function2TimeAdd = 100;
  m.function2HitAdd = 3;
  m.function2PowerAdd = 4;
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  EffectBlock e;
  e.kinds = 0x4000;
  // The magic's 500 ms are added just to a duration that is already there. At level 1 the
  // per-level increments count zero times, so spcStart is the one addend at work here.
  EXPECT_EQ(Effect(e, 2, 0, "", &m, 1), "@5T24058") << "a duration of 0 gives no line";
  e.k4000[0] = 999;
  EXPECT_EQ(Effect(e, 2, 0, "", &m, 1), "@5T24058#T24203:1s") << "999 + 500 ms";
  EffectBlock two;
  // The amount becomes 1 + 6 = 7 and the percentage 2 + 8 = 10; 1000 + 200 ms still shows as 1s.
  two.kinds2 = 0x8;
  two.formC[0][0] = 1;
  two.formC[0][1] = 1000;
  two.formC[0][2] = 2;
  // Level 3: the increments times 2 start the amount (6) and percentage (8) and lengthen the duration (200).
  EXPECT_EQ(Effect(two, 2, 0, "", &m, 3), "@5T24055:T21117(T2111810%)#T24055T240317%#T24203:1s");
}

TEST_F(Blocks, RequirementGoldens) {
  SetOwnJobRow(2);
  SetOwnLevel(20);
  SetOwn<std::uint8_t>(873, 1);  // sex bits
  ItemRecord r;
  CarriedItem item{};
  r.limitJob = 63;
  // The later Text() calls reset this same buffer, which is why t can be compared after builds
  // that were handed Text() directly.
  char* t = Text();
  ItemText_AddRequirementLines(&item, &r, t);
  EXPECT_STREQ(t, "") << "every job: no job line, nothing else asked";

  r.limitJob = 5;  // jobs 1 and 3
  ItemText_AddRequirementLines(&item, &r, Text());
  EXPECT_STREQ(t, "@2T24012T20004,T20006@1") << "row 2 may not use it";
  SetOwnJobRow(3);
  ItemText_AddRequirementLines(&item, &r, Text());
  EXPECT_STREQ(t, "T24012T20004,T20006");

  r.limitJob = 63;
  r.limitLevel = 10;
  // Byte 71 is a signed change to the level asked for: 10 - 2 = 8, printed after colour code @3.
  item.raw[71] = static_cast<std::uint8_t>(-2);
  ItemText_AddRequirementLines(&item, &r, Text());
  EXPECT_STREQ(t, "@1T24002@1T24003@38@1") << "a lowered requirement in colour 3";
  r.limitLevel = 2;
  item.raw[71] = static_cast<std::uint8_t>(-5);
  ItemText_AddRequirementLines(&item, &r, Text());
  EXPECT_STREQ(t, "@1T24002@1T24003@31@1") << "never below 1";

  item.raw[71] = 0;
  r.limitLevel = 0;
  r.limitSex = 2;
  ItemText_AddRequirementLines(&item, &r, Text());
  EXPECT_STREQ(t, "@2T24002@1@2T24004@1") << "only the sex unmet turns the heading red";

  r.limitSex = 1;
  r.limitLevel = 30;
  r.limitStr = 5;
  // Having exactly the 5 that is asked for counts as met, so this line stays @1 beside the unmet
  // level 30.
  SetOwnAttribute(0, 5);
  ItemText_AddRequirementLines(&item, &r, Text());
  EXPECT_STREQ(t, "@2T24002@1@2T24003@130@1,T240065@1,T24005") << "numbers after an unmet one end in @1";

  r = ItemRecord{};
  r.limitJob = 63;
  r.limitRebirth = 3;
  ItemText_AddRequirementLines(&item, &r, Text());
  EXPECT_STREQ(t, "@2T24002@1@2T5000308@1");
  // The own byte at 7139 now equals the rebirth asked for, so the heading is no longer red; the
  // seeded a brings the # break.
  SetOwn<std::uint8_t>(7139, 1);
  r.limitRebirth = 1;
  ItemText_AddRequirementLines(&item, &r, Text("a"));
  EXPECT_STREQ(t, "a#@1T24002@1T50001191");
}

TEST_F(Blocks, TimeLimitGoldens) {
  ItemRecord r;
  CarriedItem item{};
  char* t = Text("a");
  ItemText_AddTimeLimitLineAt(&item, &r, t, 0, 0);
  EXPECT_STREQ(t, "a") << "no use_duedate";

  // The limit is a length in seconds: 3600 is printed as 1 while the item hasn't been started, and
  // just in mode 0.
  r.useDuedate = 3600;
  ItemText_AddTimeLimitLineAt(&item, &r, Text(), 1, 0);
  EXPECT_STREQ(t, "") << "not started, mode 1";
  ItemText_AddTimeLimitLineAt(&item, &r, Text("a"), 0, 0);
  EXPECT_STREQ(t, "a#@4T24180" "1T24182");

  const std::uint32_t start = 1000000;
  std::memcpy(item.raw + carried::kIdLow, &start, sizeof start);
  // The limit ends at start + 3600. Converting it with the client's own local-time function keeps
  // the expected date right in any time zone, and to_string matches the unpadded numbers of this
  // line.
  const std::tm d = Win_Util_LocalTime(start + 3600);
  const std::string date = std::to_string(d.tm_year + 1900) + "-" + std::to_string(d.tm_mon + 1) + "-" +
                           std::to_string(d.tm_mday) + " " + std::to_string(d.tm_hour) + ":" + std::to_string(d.tm_min);
  ItemText_AddTimeLimitLineAt(&item, &r, Text(), 1, start);
  EXPECT_EQ(std::string(t), "@DT24179:" + date + "@1") << "running";
  ItemText_AddTimeLimitLineAt(&item, &r, Text(), 1, start + 3601);
  EXPECT_EQ(std::string(t), "@2T24179:" + date + "@1") << "passed";
  // This bit reverses the meaning of the date: the line is red until the date has passed, and the
  // text id changes from 24179 to 24510.
  r.type2 = 0x4000000;
  ItemText_AddTimeLimitLineAt(&item, &r, Text(), 0, start);
  EXPECT_EQ(std::string(t), "@2T24510:" + date + "@1") << "duedateO_only before its date";
  ItemText_AddTimeLimitLineAt(&item, &r, Text(), 0, start + 3601);
  EXPECT_EQ(std::string(t), "@DT24510:" + date + "@1") << "duedateO_only after it";
}

}  // namespace
