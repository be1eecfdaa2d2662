// Character creation's sparkling job buttons: which buttons set-value record 4 offers and where
// they stand, their sixteen dots each (start, drift, restart), the click that stores the id in
// the window's pressed word, and the buttons forgotten when the next window adds its own.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "client/forms/job_buttons.h"
#include "client/forms/notice_buttons.h"
#include "client/menu/kit/menu_registry.h"
#include "client/tables/record_accessors.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"

namespace {

class JobButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearSetValueTable();
    ASSERT_TRUE(qvtest::StartHudPool(512));
    Menu_Init();
  }
  void TearDown() override {
    Form_AddNoticeButtons(nullptr);
    qvtest::StopHudPool();
    Menu_Init();
    Tbl_ClearSetValueTable();
  }
  // Set-value record 4 with the job-type count, or no record at all. The constant beside it is
  // set to a different value so that a read of the wrong field shows.
  void Offer(int value) {
    Tbl_ClearSetValueTable();
    if (value < 0) return;
    const std::string path =
        dir_.Write("Modify_data.txt", "[set_val]\ncode=4\nsetgameMAX_JOB_TYPE=" + std::to_string(value) +
                                          "\nsetSUPER_RES_WEAKEN=" + std::to_string(value == 5 ? 3 : 5) + "\n")
            .string();
    Tbl_LoadSetValueTable(path.c_str());
  }
  static SceneObject* Window() { return Menu_CreateWindow(100, 50, 396, nullptr); }
  qvtest::TempDir dir_;
};

TEST_F(JobButtons, TheOfferFollowsTheValueOfRecordFour) {
  struct Case {
    int value;  // -1: no record 4
    std::int32_t state;
    bool job5, job6;
    std::int32_t job6Y;
  } cases[] = {{-1, 2, true, true, 415}, {0, 2, true, true, 415}, {1, 0, false, false, 0}, {4, 0, false, false, 0},
               {5, 1, false, true, 355}, {6, 2, true, true, 415}, {9, 2, true, true, 415}};
  for (const Case& c : cases) {
    Offer(c.value);
    EXPECT_EQ(Form_NoticeButtonState(), c.state) << "value " << c.value;
    SceneObject* w = Window();
    ASSERT_NE(w, nullptr);
    Form_AddNoticeButtons(w);
    SceneObject* five = Form_GetNoticeButton1();
    SceneObject* six = Form_GetNoticeButton2();
    EXPECT_EQ(five != nullptr, c.job5) << "value " << c.value;
    EXPECT_EQ(six != nullptr, c.job6) << "value " << c.value;
    if (five != nullptr) {
      EXPECT_EQ(ElementView(five).id(), kJobButton5);
      EXPECT_EQ(Menu_GetX(five), 40);
      EXPECT_EQ(Menu_GetY(five), 355);
    }
    if (six != nullptr) {
      EXPECT_EQ(ElementView(six).id(), kJobButton6);
      EXPECT_EQ(Menu_GetX(six), 40);
      EXPECT_EQ(Menu_GetY(six), c.job6Y) << "value " << c.value;
    }
    Menu_DestroyWindow(w);
  }
}

TEST_F(JobButtons, EachButtonHasSixteenDotsThatDriftAndStartAgain) {
  Offer(-1);
  SceneObject* w = Window();
  ASSERT_NE(w, nullptr);
  Form_AddNoticeButtons(w);
  SceneObject* six = Form_GetNoticeButton2();
  ASSERT_NE(six, nullptr);
  const JobSparkleDot* dots = Form_JobSparkles(1);
  ASSERT_NE(dots, nullptr);
  EXPECT_EQ(Form_JobSparkles(2), nullptr);
  for (std::size_t i = 0; i < kJobSparkleDots; ++i) {
    const JobSparkleDot& d = dots[i];
    EXPECT_GE(d.life, 60);
    EXPECT_LT(d.life, 140);
    EXPECT_GE(d.offsetX, -20.0f);
    EXPECT_LT(d.offsetX, 20.0f);
    EXPECT_GE(d.offsetY, -10.0f);
    EXPECT_LT(d.offsetY, 10.0f);
    EXPECT_GE(d.speed, 0.3f);
    EXPECT_LT(d.speed, 1.0f);
    // The x step follows the cosine of the angle, the y step its sine.
    const double radians = d.angle * 0.01745328888888889;
    EXPECT_NEAR(d.velocityX, std::cos(radians) * d.speed, 1e-4);
    EXPECT_NEAR(d.velocityY, std::sin(radians) * d.speed, 1e-4);
    EXPECT_EQ(d.positionX, 0.0f);
  }
  const JobSparkleDot first = dots[0];
  Form_JobButtonCallback(six, ElementEvent_Draw, kJobButton6);
  EXPECT_FLOAT_EQ(dots[0].positionX, first.velocityX);
  EXPECT_FLOAT_EQ(dots[0].positionY, first.velocityY);
  EXPECT_EQ(dots[0].life, first.life - 1);
  // Drawn around the button's centre: its place plus the start offset plus the drift.
  const float cx = static_cast<float>(six->x + (six->collideX1 + six->collideX2) / 2);
  EXPECT_FLOAT_EQ(dots[0].drawX, cx + first.offsetX + first.velocityX);
  // A dot whose life runs out starts again from the centre with a new life.
  for (int n = 1; n < first.life - 1; ++n) Form_JobButtonCallback(six, ElementEvent_Over, kJobButton6);
  EXPECT_EQ(dots[0].life, 1);
  Form_JobButtonCallback(six, ElementEvent_Draw, kJobButton6);
  EXPECT_GE(dots[0].life, 60);
  EXPECT_EQ(dots[0].positionX, 0.0f);
  EXPECT_FLOAT_EQ(dots[0].velocityX, first.velocityX) << "the direction is kept";
  Menu_DestroyWindow(w);
}

TEST_F(JobButtons, AClickStoresTheIdInTheWindowsPressedWord) {
  Offer(5);
  SceneObject* w = Window();
  ASSERT_NE(w, nullptr);
  Form_AddNoticeButtons(w);
  SceneObject* six = Form_GetNoticeButton2();
  ASSERT_NE(six, nullptr);
  Form_JobButtonCallback(six, ElementEvent_Click, kJobButton6);
  EXPECT_EQ(ElementView(w).pressed(), kJobButton6);
  Menu_DestroyWindow(w);
}

TEST_F(JobButtons, ANewWindowForgetsTheButtonsOfTheLast) {
  Offer(-1);
  SceneObject* w = Window();
  ASSERT_NE(w, nullptr);
  Form_AddNoticeButtons(w);
  ASSERT_NE(Form_GetNoticeButton1(), nullptr);
  Menu_DestroyWindow(w);
  Offer(3);
  SceneObject* next = Window();
  ASSERT_NE(next, nullptr);
  Form_AddNoticeButtons(next);
  EXPECT_EQ(Form_GetNoticeButton1(), nullptr);
  EXPECT_EQ(Form_GetNoticeButton2(), nullptr);
  Menu_DestroyWindow(next);
}

}  // namespace
