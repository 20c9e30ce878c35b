/*
 * Checks how one music controller outlives scene loads and decides per scene whether its music
 * plays. The fixture registers small scenes, and loading SignIn creates the controller that the
 * tests then follow through further loads. Scenes named in blockScenes silence the music, others
 * let it play on or start it again. The last tests work without the fixture, to see what
 * Instance() creates when no controller exists yet.
 */
#include <gtest/gtest.h>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"
#include "ui/music/UniversalAudioManagerController.h"

using namespace platform;

namespace {

// A music object as the first scene authors it: source, listener and controller on one object.
UniversalAudioManagerController* AddMusic(World& world, const std::string& name) {
    GameObject* go = world.CreateGameObject(name);
    auto* source = go->AddComponent<AudioSource>();
    source->clip = AudioClip::Create(name, 44100 * 120, 1, 44100);  // two minutes
    source->loop = true;
    go->AddComponent<AudioListener>();
    auto* controller = go->AddComponent<UniversalAudioManagerController>();
    // These fields are filled after AddComponent, so the controller cannot rely on them while it
    // is being attached, only later.
    controller->backgroundMusic = source;
    controller->blockScenes = {"MainSceneTest"};
    return controller;
}

class MusicTest : public test_support::WorldFixture {
protected:
    void SetUp() override {
        world.Scenes().Register("SignIn", [this](World& w) { first = AddMusic(w, "Music"); });
        world.Scenes().Register("MenuMain", [](World& w) { w.CreateGameObject("Menu"); });
        world.Scenes().Register("MainSceneTest", [](World& w) { w.CreateGameObject("Ground"); });
        world.Scenes().Register("MenuWithMusic", [](World& w) { AddMusic(w, "LaterMusic"); });
        Load("SignIn");
    }

    // The two frames give the load and the controller's reaction to it time to finish. A failed
    // assertion leaves this helper but not the calling test, which carries on with the failure
    // recorded.
    void Load(const std::string& scene) {
        world.LoadScene(scene);
        Step(2);
        ASSERT_EQ(world.ActiveSceneName(), scene);
    }
    AudioSource& Music() { return *first->backgroundMusic; }
    AudioListener& Listener() { return *first->audioListener; }

    // Set by the SignIn scene's builder. The raw pointer stays usable after later loads because
    // the controller is kept across them.
    UniversalAudioManagerController* first = nullptr;
};

TEST_F(MusicTest, MusicStopsInAListedSceneAndStartsAgainFromItsBeginningElsewhere) {
    ASSERT_TRUE(Music().IsPlaying());
    ASSERT_EQ(UniversalAudioManagerController::Instance(), first);
    Load("MenuMain");
    EXPECT_TRUE(Music().IsPlaying()) << "kept across the load, still playing";
    EXPECT_GT(Music().Time(), 0.0f);

    Load("MainSceneTest");
    EXPECT_FALSE(Music().IsPlaying());
    EXPECT_FALSE(Listener().enabled());

    // Emptied here so that the count below covers just the start caused by leaving the listed
    // scene.
    world.GetService<Audio>().ClearPlays();
    Load("MenuMain");
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_TRUE(Listener().enabled());
    ASSERT_EQ(world.GetService<Audio>().Plays().size(), 1u) << "started again from its start";
    // Load steps two frames, so a clip started afresh is about 2/64 = 0.03 s in.
    EXPECT_LT(Music().Time(), 0.1f);
}

TEST_F(MusicTest, MusicStoppedForTheIntroStaysOffUntilAnUnlistedSceneAndLeavesTheListenerAlone) {
    UniversalAudioManagerController::Instance()->StopMusicUntilNextScene();
    Step();
    EXPECT_FALSE(Music().IsPlaying());

    Load("MainSceneTest");
    EXPECT_TRUE(Listener().enabled()) << "the music was not playing, so the listener stays as it was";
    EXPECT_FALSE(Music().IsPlaying());

    Load("MenuMain");
    EXPECT_TRUE(Music().IsPlaying());
}

TEST_F(MusicTest, ASecondControllerArrivingWithALaterSceneRemovesItselfAndTheFirstPlaysOn) {
    Step(10);
    // The reference position lies at least ten frames into the clip. A restart during the load
    // would fall behind it, since Load steps only two frames.
    const float before = Music().Time();
    Load("MenuWithMusic");
    EXPECT_EQ(world.FindObjectsOfType<UniversalAudioManagerController>(true).size(), 1u);
    EXPECT_EQ(UniversalAudioManagerController::Instance(), first);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_GT(Music().Time(), before) << "not restarted";
    EXPECT_EQ(world.GetService<Audio>().ActiveListener(), &Listener());
}

TEST(MusicInstanceTest, AskingWithNoControllerMakesOneWithAListenerAndNoMusic) {
    World world(test_support::QuietConfig());
    // Instance() takes no argument that names a world, so the scope has to make this one current
    // first.
    World::Scope scope(world);
    world.Scenes().Register("MainSceneTest", [](World& w) { w.CreateGameObject("Ground"); });
    world.Scenes().Register("MenuMain", [](World& w) { w.CreateGameObject("Menu"); });

    UniversalAudioManagerController* made = UniversalAudioManagerController::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject().GetName(), "Universal Audio Controller");
    EXPECT_NE(made->GetComponent<AudioListener>(), nullptr);
    EXPECT_EQ(UniversalAudioManagerController::Instance(), made);

    // The controller has no music source here. Being stopped, entering a listed scene and then an
    // unlisted one must each pass without an error in the log.
    made->blockScenes = {"MainSceneTest"};
    made->StopMusicUntilNextScene();
    for (const char* scene : {"MainSceneTest", "MenuMain"}) {
        world.LoadScene(scene);
        world.StepFrames(2, 1.0f / 64.0f);
    }
    EXPECT_EQ(UniversalAudioManagerController::Instance(), made) << "kept across loads";
    EXPECT_THAT(world.GetLog(), test_support::HasNoEntriesOf(LogLevel::Error));
}

TEST(MusicInstanceTest, AskingTwiceWhileASceneIsBuiltMakesOneController) {
    World world(test_support::QuietConfig());
    World::Scope scope(world);
    UniversalAudioManagerController* asked[2] = {nullptr, nullptr};
    world.Scenes().Register("SignIn", [&](World&) {
        // Both calls run inside the scene's builder, before a frame has passed, so the second has
        // to find the controller that the first has only just made.
        asked[0] = UniversalAudioManagerController::Instance();
        asked[1] = UniversalAudioManagerController::Instance();
    });
    world.LoadScene("SignIn");
    world.StepFrames(2, 1.0f / 64.0f);
    EXPECT_EQ(asked[0], asked[1]);
    EXPECT_EQ(world.FindObjectsOfType<UniversalAudioManagerController>(true).size(), 1u);
    EXPECT_EQ(UniversalAudioManagerController::Instance(), asked[0]);
}

}  // namespace
