// The trade-window kit: money sums and caps, the price text, throttles, the digit-only amount,
// payload decoders, the name box's refused characters, and a trade window's life on the window
// driver: deaf while the game server is down, input held while a dialog waits.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "client/menu/kit/lists.h"
#include "client/menu/kit/widgets.h"
#include "client/net/session.h"
#include "client/tables/text_tables.h"
#include "client/net/socket.h"
#include "client/windows/trade/name_box.h"
#include "client/windows/trade/trade_kit.h"
#include "engine/objects/controls.h"
#include "engine/platform/os/time.h"
#include "tests/support/hud_pool.h"

namespace {

constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

TEST(TradeMoney, SumsSaturateAndCapsCompareUnsigned) {
  // The sum is beyond 32 bits and must come out exact; only a result beyond 64 bits is held at the
  // largest value. A negative factor multiplies to 0.
  EXPECT_EQ(Trade_AddMoney(1500000000, 1500000000), 3000000000LL);
  EXPECT_EQ(Trade_AddMoney(kMax64, 1), kMax64);
  EXPECT_EQ(Trade_MulMoney(2147483647, 9999), 2147483647LL * 9999);
  EXPECT_EQ(Trade_MulMoney(kMax64, 2), kMax64);
  EXPECT_EQ(Trade_MulMoney(-5, 3), 0);
  struct Case {
    std::int64_t have, add, cap;
    bool fits;
  };
  // The cap itself is allowed: 1999999999 + 1 lands on it and fits, 2000000000 + 1 is one over.
  const Case cases[] = {
      {1999999999, 1, kTradeMoneyCap, true},  {2000000000, 1, kTradeMoneyCap, false},
      {0, kTradeMoneyCap, kTradeMoneyCap, true}, {1, kTradeMoneyCapLow, kTradeMoneyCapLow, false},
      {-1, 0, kTradeMoneyCap, false},  // a negative balance read as unsigned is far above the cap
      {0, -1, kTradeMoneyCap, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Trade_MoneyFits(c.have, c.add, c.cap), c.fits) << c.have << " + " << c.add;
}

TEST(TradeMoney, PriceTextHasThousandsCommas) {
  struct Case {
    std::int64_t amount;
    const char* text;
  };
  const Case cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-2000000000, "-2,000,000,000"}};
  char out[32];
  for (const Case& c : cases) {
    EXPECT_EQ(Trade_FormatMoney(c.amount, out, sizeof out), static_cast<std::int32_t>(std::strlen(c.text)));
    EXPECT_STREQ(out, c.text);
  }
  // "12,345" needs seven bytes with its terminator and only five are there. The x filling shows
  // that a refusal empties the buffer instead of leaving old or half-written text.
  char small[5] = "xxxx";
  EXPECT_EQ(Trade_FormatMoney(12345, small, sizeof small), 0);
  EXPECT_STREQ(small, "");
}

TEST(TradeThrottleTest, OnePressPerIntervalWithSecondsLeftRoundedUp) {
  // The clock is set and moved by hand, so the limits can be tested to the millisecond.
  os::headless::SetTick(100000);
  TradeThrottle t{2000};
  EXPECT_TRUE(t.Ready());
  EXPECT_FALSE(t.Ready());
  os::headless::Advance(500);
  // 1500 ms are left, which rounds up to 2 seconds.
  EXPECT_EQ(t.SecondsLeft(), 2);
  os::headless::Advance(1499);
  // At 1999 ms the press is still refused. A refused press does not restart the interval, or the
  // one a millisecond later would fail too.
  EXPECT_FALSE(t.Ready());
  EXPECT_EQ(t.SecondsLeft(), 1);
  os::headless::Advance(1);
  EXPECT_TRUE(t.Ready());
}

TEST(TradeAmountTest, DigitsOnlyAndClamped) {
  TradeAmount a;
  EXPECT_EQ(a.Key('7'), 1);
  EXPECT_TRUE(a.changed);
  EXPECT_EQ(a.Key('x'), 0);
  EXPECT_EQ(a.Key('-'), 0);
  // 8 is the backspace character, which is accepted although it is no digit.
  EXPECT_EQ(a.Key(8), 1);
  // Written past Key to get a value above the cap; Clamp must correct the text as well as return
  // the number.
  std::strcpy(a.text, "9999999999");
  EXPECT_EQ(a.Clamp(kTradeMoneyCap), kTradeMoneyCap);
  EXPECT_STREQ(a.text, "2000000000");
  // An empty box counts as 0 and is rewritten as "0", so it does not stay blank.
  a.text[0] = '\0';
  EXPECT_EQ(a.Clamp(10), 0);
  EXPECT_STREQ(a.text, "0");
}

TEST(TradeAmountTest, ShowKeepsAnAmountTooLongForTheBoxWithinIt) {
  TradeAmount a;
  a.Show(12345678901);  // eleven digits: the box holds ten
  EXPECT_STREQ(a.text, "9999999999");
  // Ten nines do not fit in 32 bits, so the value has to be read back as a 64-bit number.
  EXPECT_EQ(a.Value(), 9999999999);
  a.Show(-5);
  EXPECT_STREQ(a.text, "0");
  a.Show(2000000000);
  EXPECT_STREQ(a.text, "2000000000");
}

TEST(TradeDecoderTest, ShortPayloadsAreRefusedAndTextsCutWhole) {
  const std::uint8_t shortPayload[3] = {1, 2, 3};
  EXPECT_FALSE(TradeDecoder(shortPayload, 3, 4).ok());
  // A null payload is refused even when no bytes are required.
  EXPECT_FALSE(TradeDecoder(nullptr, 0, 0).ok());
  // A 6-byte field "ab" + Big5 + lead byte into 4 bytes of room: the half character goes.
  const std::uint8_t payload[10] = {7, 0, 0, 0, 'a', 'b', 0xA4, 0xA4, 0xA4, 0};
  TradeDecoder d(payload, 10, 10);
  EXPECT_EQ(d.I32(), 7);
  char text[5];
  d.Text(6, text, sizeof text);
  EXPECT_TRUE(d.ok());
  EXPECT_STREQ(text, "ab\xA4\xA4");
  // Room for three characters and the terminator: "ab" and the first byte of the Big5 pair would
  // fit, but the pair is kept or dropped as one, so only "ab" remains.
  char two[4];
  TradeDecoder e(payload + 4, 6, 6);
  e.Text(6, two, sizeof two);
  EXPECT_STREQ(two, "ab");
}

TEST(NameBox, RefusesPunctuationAndTheSpaceButTakesLettersAndBig5) {
  const std::string refused = "~`!@#$%^&*()=+{}\\|/?:;\"'<>, ";
  // The cast keeps the argument non-negative, in the same form as the Big5 bytes 0xA4 and 0xE5
  // tested below.
  for (char c : refused) EXPECT_TRUE(Win_NpcAmount_Refuses(static_cast<unsigned char>(c))) << c;
  for (std::int32_t c : {std::int32_t{'a'}, std::int32_t{'Z'}, std::int32_t{'0'}, std::int32_t{'-'}, std::int32_t{'_'}, std::int32_t{'.'}, 0xA4, 0xE5}) EXPECT_FALSE(Win_NpcAmount_Refuses(c)) << c;
}

// ---- a trade window's life ----

std::vector<std::int32_t> g_pressed;

// Notes each press the driver reports and, when hold is set, keeps input off the way a window does
// while its dialog is open.
struct ProbeTradeWindow : TradeWindow {
  bool hold = false;
  TradeList list;
  void Build(WindowRef& w) override {
    list.Build(w, 9, 10, 10, 2, 3, 20, 20, 0);
    Trade_AddPressedButton(w, 10, 60, 3, kServiceCaptions);
  }
  void OnInputOff(WindowRef& w, std::int32_t id) override {
    g_pressed.push_back(id);
    if (hold) HoldInput(w);
  }
};

class TradeWindowLife : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any pool left by an earlier test is freed first, so this one starts with its own size.
    Obj_FreePool();
    ASSERT_TRUE(qvtest::StartHudPool(256));
    g_pressed.clear();
    window_ = Trade_OpenWindow<ProbeTradeWindow>({.x = 50, .y = 50, .width = 100, .height = 80, .framed = false});
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // The connection is global state; left up, it would spoil the next test's view of a server
    // that is down.
    Net_Disconnect();
    qvtest::StopHudPool();
  }
  // Brings the connection up without a server: the polled socket is made the game socket first,
  // then the status handler is called directly with an empty payload.
  void Connect() {
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
  }
  // Leaves the window as a click would: inactive, with the pressed id stored. Nothing is reported
  // until a frame runs and the driver finds it so.
  void Press(std::int32_t id) {
    Obj_SetActive(window_, 0);
    ElementView(window_).pressed() = id;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) qvtest::HudFrame();
  }
  SceneObject* window_ = nullptr;
};

TEST_F(TradeWindowLife, DeafWhileTheServerIsDownThenActsOnThePress) {
  Connect();
  // The window needs a few frames to reach its active state; the check below makes sure the later
  // silence is not just a window still opening.
  Frames(3);
  ASSERT_EQ(ElementView(window_).lifeState(), MenuWindow_Active);
  Net_Disconnect();
  Press(5);
  Frames(3);
  EXPECT_TRUE(g_pressed.empty());
  // The window stays inactive with its press stored, which is why one frame after reconnecting is
  // enough to deliver it.
  EXPECT_EQ(Obj_IsActive(window_), 0);
  Connect();
  Frames(1);
  EXPECT_EQ(g_pressed, (std::vector<std::int32_t>{5}));  // the press waited out the deaf frames
  EXPECT_EQ(Obj_IsActive(window_), 1);
}

TEST_F(TradeWindowLife, InputStaysOffWhileADialogWaits) {
  Connect();
  Frames(3);
  // The cast is valid because SetUp opened the window with this very body type.
  auto* body = static_cast<ProbeTradeWindow*>(Trade_GetWindow(window_));
  ASSERT_NE(body, nullptr);
  body->hold = true;
  Press(7);
  Frames(3);
  EXPECT_EQ(g_pressed, (std::vector<std::int32_t>{7}));  // not asked again while the dialog waits
  EXPECT_EQ(Obj_IsActive(window_), 0);
  body->hold = false;
  // ReleaseInput turns the window active at once, without waiting for a frame.
  body->ReleaseInput(window_);
  EXPECT_EQ(Obj_IsActive(window_), 1);
  Frames(1);
  // The press was used up when it was first reported, so releasing the input does not report it
  // again.
  EXPECT_EQ(g_pressed.size(), 1u);
}

TEST_F(TradeWindowLife, ListsFollowTheirRowsAndButtonsTakeTheirCaptionById) {
  auto* body = static_cast<ProbeTradeWindow*>(Trade_GetWindow(window_));
  ASSERT_NE(body, nullptr);
  // No frame has run yet, so a record here shows that opening the window already called Build.
  ASSERT_NE(body->list.record, nullptr);
  body->list.SetRows(30);
  EXPECT_EQ(body->list.record->rowCount, 30);
  // A negative row count is stored as 0.
  body->list.SetRows(-4);
  EXPECT_EQ(body->list.record->rowCount, 0);
  WindowRef ref(window_, body);
  SceneObject* button = ref.Find(3);
  ASSERT_NE(button, nullptr);
  // The button was given no text of its own: id 3 picks the caption out of kServiceCaptions.
  EXPECT_STREQ(Menu_GetCaption(button), Text_GetName(20392));
}

}  // namespace
