// The alchemy form's messages and life: 3280's request bytes, the answer kept one second (a
// short one ignored), the recipe target that ends with its form however the form ends, and the
// browser released with the form.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "client/forms/alchemy_forms.h"
#include "client/forms/form.h"
#include "engine/platform/platform.h"
#include "engine/platform/errors.h"
#include "tests/support/hud_pool.h"

namespace {

std::vector<std::uint8_t> AlchemyAnswerBytes(std::uint32_t kind, std::uint16_t item, std::uint16_t count,
                                             std::int32_t error, std::size_t size = 16) {
  std::vector<std::uint8_t> b(size, 0);
  auto put = [&b](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n && at + static_cast<std::size_t>(i) < b.size(); ++i)
      b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(0, kind, 4);
  put(4, item, 2);
  put(6, count, 2);
  put(8, 0xdeadbeef, 4);
  put(12, static_cast<std::uint32_t>(error), 4);
  return b;
}

TEST(AlchemyMessages, RequestIsFourLittleEndianWordsEndingInZero) {
  const auto b = Alchemy_EncodeRequest(5, 0x01020304u, 7);
  const std::array<std::uint8_t, 16> want = {5, 0, 0, 0, 4, 3, 2, 1, 7, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(b, want);
}

TEST(AlchemyMessages, AnswerIsKeptForOneSecondAndAShortOneIsIgnored) {
  const auto full = AlchemyAnswerBytes(2, 7711, 3, -98);
  Form_OnAlchemyResult(full.data(), 16, 0, nullptr);
  const AlchemyPendingResult& r = Alchemy_PendingResult();
  ASSERT_TRUE(r.pending);
  EXPECT_EQ(r.kind, 2u);
  EXPECT_EQ(+r.item, 7711);
  EXPECT_EQ(+r.count, 3);
  EXPECT_EQ(r.error, -98);
  EXPECT_EQ(static_cast<std::int32_t>(r.deadline - Plat_GetTicks()), 1000);

  // A shorter answer leaves the kept one as it was.
  const auto shorter = AlchemyAnswerBytes(1, 1, 1, 0, 15);
  Form_OnAlchemyResult(shorter.data(), 15, 0, nullptr);
  EXPECT_EQ(Alchemy_PendingResult().kind, 2u);
  EXPECT_EQ(Alchemy_PendingResult().error, -98);
  Form_OnAlchemyResult(nullptr, 0, 0, nullptr);
  EXPECT_EQ(Alchemy_PendingResult().kind, 2u);
}

class AlchemyFormLife : public ::testing::Test {
 protected:
  void SetUp() override {
    Obj_FreePool();
    ASSERT_TRUE(qvtest::StartHudPool(1024));
    // No display here: the frames' drawing reports it in boxes nobody answers.
    Plat_SuppressMessageBoxes(1);
    Alchemy_ResetTables();
    Alchemy_SetLoaded(false);
  }
  void TearDown() override {
    Form_DestroyAll();
    Alchemy_ResetTables();
    qvtest::StopHudPool();
    Plat_SuppressMessageBoxes(0);
  }
  // The form opened and run until it is shown (its first showing makes it the target).
  SceneObject* OpenShown() {
    auto* w = static_cast<SceneObject*>(Form_OpenAlchemy(nullptr));
    EXPECT_NE(w, nullptr);
    for (int i = 0; i < 20 && Alchemy_RecipeTarget() == nullptr; ++i) qvtest::HudFrame();
    return w;
  }
};

TEST_F(AlchemyFormLife, OpeningReadsTheTablesOnceUntilALoginClearsTheFlag) {
  EXPECT_FALSE(Alchemy_IsLoaded());
  OpenShown();
  EXPECT_TRUE(Alchemy_IsLoaded());
  Form_DestroyAll();
  Form_SetChatCloseFlag(0);  // the login reply
  EXPECT_FALSE(Alchemy_IsLoaded());
}

TEST_F(AlchemyFormLife, TheFirstShowingClearsAPendingAnswerAndBecomesTheTarget) {
  const auto full = AlchemyAnswerBytes(1, 0, 0, 0);
  Form_OnAlchemyResult(full.data(), 16, 0, nullptr);
  ASSERT_TRUE(Alchemy_PendingResult().pending);
  SceneObject* w = OpenShown();
  ASSERT_NE(Alchemy_RecipeTarget(), nullptr);
  EXPECT_EQ(Alchemy_RecipeTarget(), Form_Find(w));
  EXPECT_FALSE(Alchemy_PendingResult().pending);
}

TEST_F(AlchemyFormLife, TheTargetEndsWithItsFormHoweverTheFormEnds) {
  OpenShown();
  ASSERT_NE(Alchemy_RecipeTarget(), nullptr);
  Form_DestroyAll();
  EXPECT_EQ(Alchemy_RecipeTarget(), nullptr);
  EXPECT_EQ(Form_Count(), 0u);

  OpenShown();
  ASSERT_NE(Alchemy_RecipeTarget(), nullptr);
  Alchemy_RecipeTarget()->Release();
  EXPECT_EQ(Alchemy_RecipeTarget(), nullptr);
}

TEST_F(AlchemyFormLife, TheRecipeTabOpensTheBrowserAndItGoesWithTheForm) {
  OpenShown();
  hForm* form = Alchemy_RecipeTarget();
  ASSERT_NE(form, nullptr);
  form->OnMessage(form, kFormButton, 0xdc00 | 5, 1);
  EXPECT_EQ(Form_Count(), 2u);  // the form and the browser beside it
  form->Release();
  EXPECT_EQ(Form_Count(), 0u);
}

}  // namespace
