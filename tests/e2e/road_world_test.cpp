// The world part of the player's first road against the local test server (testpeer started as
// a program with its default scenario, the sample road), with the client's code in this
// process, starting from an open game connection: the status bar and chat open and the
// server's welcome notice shows in the chat; the player's first frame brings the passer-by into
// view and it walks across; the player's click on the ground goes out as a move
// request, the server answers with the walk and the player's character ends on the clicked
// cell. Then the server dies mid-walk: the connection-lost box shows, and answering it leads
// back to the login scene. A failure names the step.

#include "tests/e2e/road_fixture.h"

namespace {

class RoadWorld : public roadtest::RoadFixture {
 protected:
  void SetUp() override {
    RoadFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(Net_Connect("127.0.0.1", server_.port()), 0) << "step: the game connection opens";
    ASSERT_TRUE(FramesUntil([] { return Net_IsConnected() == 1; })) << "step: the game connection opens";
  }
};

TEST_F(RoadWorld, APasserByWalksAndAClickOnTheGroundWalksThePlayerThere) {
  ASSERT_NO_FATAL_FAILURE(FirstFrameInTheWorld());
  ASSERT_NO_FATAL_FAILURE(TheStatusBarAndChatShow());
  ASSERT_NO_FATAL_FAILURE(APasserByWalksAcross());
  ASSERT_NO_FATAL_FAILURE(AClickWalksThePlayerThere());
}

TEST_F(RoadWorld, TheServerDyingMidWalkShowsTheConnectionLostBoxAndLeadsBackToLogin) {
  ASSERT_NO_FATAL_FAILURE(FirstFrameInTheWorld());
  ASSERT_NO_FATAL_FAILURE(TheServerDiesMidWalk());
}

}  // namespace
