/*
 * Checks the client's shared flag words, the 512 script bits with their file chunk, and the
 * controller that activates objects by step. The words and bits are process-wide, so the tests set
 * them to a known state before use and clear them at the end. Testing a flag word returns the
 * matching bits themselves, not 0 or 1, whereas a script bit reads as 0 or 1.
 */
#include <gtest/gtest.h>

#include "client/tables/client_flags.h"
#include "engine/platform/os/fs.h"
#include "engine/platform/platform.h"
#include "tests/support/test_env.h"

namespace {

TEST(ClientFlags, StateWordSetClearTest) {
  ClientStateFlags = 0;
  EXPECT_EQ(App_SetStateFlags(0x40008000u), 0x40008000u);
  EXPECT_EQ(App_TestStateFlags(client_state::kQuit), client_state::kQuit);
  App_ClearStateFlags(client_state::kQuit);
  // Only 0x8000 is left, so clearing one flag does not disturb its neighbours.
  EXPECT_EQ(App_TestStateFlags(0xFFFFFFFFu), 0x8000u);
  ClientStateFlags = 0;
}

TEST(ClientFlags, SmallWords) {
  App_SetOptionFlagsWord(0);
  App_SetOptionFlags(0x10);
  App_SetOptionFlags(0x1);
  App_ClearOptionFlags(0x1);
  EXPECT_EQ(App_GetOptionFlags(), 0x10u);
  EXPECT_EQ(App_TestOptionFlags(0x11), 0x10u);
  App_SetAuxFlags(2);
  EXPECT_EQ(App_TestAuxFlags(2), 2u);
  App_ClearAuxFlags(2);
  EXPECT_EQ(App_TestAuxFlags(2), 0u);
  App_SetWorldFlags(0x80);
  EXPECT_EQ(App_TestWorldFlags(0xFF), 0x80u);
  App_ClearWorldFlags(0xFFFFFFFFu);
  EXPECT_EQ(App_TestWorldFlags(0xFF), 0u);
  App_SetOptionFlagsWord(0);
}

TEST(ScriptBits, RangeIsZeroTo511) {
  App_ClearScriptBits();
  // 7 and 8 lie on either side of a byte boundary; 511 is the last valid number.
  for (int n : {0, 7, 8, 255, 511}) {
    App_SetScriptBit(n);
    EXPECT_EQ(App_TestScriptBit(n), 1) << n;
    App_ClearScriptBit(n);
    EXPECT_EQ(App_TestScriptBit(n), 0) << n;
  }
  // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
  for (int n : {512, -1, 100000, -2147483647 - 1}) {
    App_SetScriptBit(n);
    EXPECT_EQ(App_TestScriptBit(n), 0) << n;
  }
  App_SetScriptBit(3);
  App_ClearScriptBits();
  EXPECT_EQ(App_TestScriptBit(3), 0);
}

TEST(ScriptBits, ChunkRoundTrip) {
  qvtest::TempDir tmp;
  const std::string file = os::ToGamePath(tmp.str()) + "\\bits.dat";
  App_ClearScriptBits();
  App_SetScriptBit(5);
  App_SetScriptBit(500);
  PlatHandle h = Plat_CreateFileAlways(file.c_str(), 0);
  ASSERT_NE(h, kPlatInvalidHandle);
  EXPECT_EQ(App_WriteScriptBitsChunk(h, 0x53544942u), 1);
  // The bits are cleared between writing and reading, so what is found afterwards can only come
  // from the file.
  App_ClearScriptBits();
  Plat_SeekFile(h, 0, 0);
  EXPECT_EQ(App_ReadScriptBitsChunk(h, 0x53544942u), 1);
  EXPECT_EQ(App_TestScriptBit(5), 1);
  EXPECT_EQ(App_TestScriptBit(500), 1);
  EXPECT_EQ(App_TestScriptBit(6), 0);
  Plat_SeekFile(h, 0, 0);
  // Bit 7 is not in the file; it would be lost if the chunk were loaded before its tag was
  // checked.
  App_SetScriptBit(7);
  EXPECT_EQ(App_ReadScriptBitsChunk(h, 0x1u), 0);  // wrong tag: nothing changes
  EXPECT_EQ(App_TestScriptBit(7), 1);
  Plat_CloseFile(h);
  App_ClearScriptBits();
}

TEST(StepController, ActiveOnlyWhenEnabledAndInAListedStep) {
  CController controller;
  EXPECT_EQ(controller.GetEnabled(), 0);
  EXPECT_EQ(controller.GetStep(), 0);
  CControlled free;
  EXPECT_EQ(free.IsActive(), 1);  // no controller

  CControlled control;
  // The object refers to the controller and does not copy its state: the later SetStep and
  // SetEnabled calls change what IsActive returns. The controller is declared first and so
  // outlives it.
  control.SetController(&controller);
  control.AddStep(2);
  control.AddStep(4);
  controller.SetStep(2);
  EXPECT_EQ(control.IsActive(), 0);  // disabled controller: inactive whatever the steps
  controller.SetEnabled(1);
  EXPECT_EQ(control.IsActive(), 1);
  EXPECT_EQ(controller.SetStep(3), 3);
  EXPECT_EQ(control.IsActive(), 0);
  controller.Reset();
  EXPECT_EQ(controller.GetEnabled(), 0);
  EXPECT_EQ(controller.GetStep(), 0);
}

}  // namespace
