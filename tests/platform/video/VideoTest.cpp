/*
 * Steps a world's clock by hand and checks when a video player raises its end event. The fixture
 * builds a player on a game object and counts its ends in one shared counter, which each test
 * compares with the number of passes the stepped time holds. Play has to come before the stepping,
 * because the expected counts start from there.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/video/VideoPlayer.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class VideoTest : public test_support::WorldFixture {
protected:
    VideoPlayer* MakePlayer(double length, bool looping) {
        auto* player = world.CreateGameObject("Intro")->AddComponent<VideoPlayer>();
        player->clip = VideoClip::Create("intro", length);
        player->isLooping = looping;
        player->EndReached().Add([this](VideoPlayer*) { ++ends; });
        return player;
    }
    int ends = 0;
};

TEST_F(VideoTest, NonLoopingVideoEndsOnceAndStops) {
    VideoPlayer* player = MakePlayer(1.0, false);
    player->Play();
    StepSeconds(0.5);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_DOUBLE_EQ(player->Time(), 0.5);
    StepSeconds(2.0);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player->IsPlaying());

    // Played again from the start, it ends once more.
    player->SetTime(0.0);
    player->Play();
    StepSeconds(1.0);
    EXPECT_EQ(ends, 2);
}

TEST_F(VideoTest, LoopingVideoRaisesTheEndAtEveryPass) {
    VideoPlayer* player = MakePlayer(0.25, true);
    player->Play();
    StepSeconds(1.0);
    EXPECT_EQ(ends, 4);
    EXPECT_TRUE(player->IsPlaying());
    world.Step(0.75f);  // one long frame holding three passes
    // The end is raised once per pass, not once per frame: 0.75 s of a 0.25 s clip adds 3 to the 4
    // already counted.
    EXPECT_EQ(ends, 7);
}

TEST_F(VideoTest, AHandlerCanUnsubscribeItselfAndBadClipsDoNotPlay) {
    VideoPlayer* player = MakePlayer(0.25, true);
    int heard = 0;
    int id = 0;
    // The handler reads id by reference, because Add returns the id only after the handler has
    // been built.
    id = player->EndReached().Add([&](VideoPlayer* p) {
        ++heard;
        p->EndReached().Remove(id);
    });
    player->Play();
    StepSeconds(1.0);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(ends, 4);

    player->Stop();
    player->clip = VideoClip::Create("broken", 0.0);
    player->Play();
    EXPECT_FALSE(player->IsPlaying());
    player->clip = nullptr;
    player->Play();
    // The zero-length clip and the null clip log one error each.
    EXPECT_EQ(world.GetLog().Count(LogLevel::Error), 2u);
}

}  // namespace
