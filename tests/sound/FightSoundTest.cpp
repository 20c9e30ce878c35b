// The sound of a fight in the game scene, played from the first screen and rendered by the mixer the
// desktop client feeds its sound device from, into a buffer: the wave start, a footstep, a shot and
// a hit each sound in their moment, and the settings panel's mute silences every one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "content/GameContent.h"
#include "content/Guns.h"
#include "content/Sounds.h"
#include "content/Turrets.h"
#include "content/WorldTemplates.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/desktop/ScriptedPlayer.h"
#include "platform/input/Input.h"
#include "platform/net/client/NetworkView.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"
#include "player/interaction/TestCharacterController.h"
#include "support/WorldFixture.h"
#include "waves/director/WaveSpawner.h"
#include "waves/enemies/EnemyAI.h"
#include "waves/shops/GunID.h"
#include "waves/shops/WallGuns.h"
#include "waves/turrets/Turret.h"

using namespace platform;

namespace {

constexpr int kRate = 48000;
constexpr int kFramesPerStep = kRate / 64;  // the fixture steps 1/64 s

float Peak(const AudioClip& clip) {
    float peak = 0.0f;
    for (float v : clip.Data()) peak = std::max(peak, std::fabs(v));
    return peak;
}

class FightSoundTest : public test_support::WorldFixture {
protected:
    // One moment of the fight: what happened, the clip it plays, the first sound frame after it and
    // the first entry of the World's record of plays after it.
    struct Moment {
        std::string what;
        std::string clip;
        size_t at = 0;
        size_t playsFrom = 0;
    };
    Moment Mark(std::string what, std::string clip) {
        return {std::move(what), std::move(clip), Now(), world.GetService<Audio>().Plays().size()};
    }

    void SetUp() override {
        content::RegisterGameContent(world);
        world.LoadScene(content::kFirstScene);
    }

    // One frame of the game and the stretch of sound it made.
    void Frame() {
        player.Feed(world);
        Step();
        mixer.Render(world, kFramesPerStep, block);
        heard.insert(heard.end(), block.begin(), block.end());
    }
    void Frames(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 64); ++i) Frame();
    }
    bool FramesUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 64); ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    size_t Now() const { return heard.size() / 2; }

    GameObject* OwnCharacter() {
        for (GameObject* character : world.FindGameObjectsWithTag("Player")) {
            auto* view = character->GetComponent<net::NetworkView>();
            if (view && view->ViewId() != 0 && view->IsMine()) return character;
        }
        return nullptr;
    }
    TestCharacterController* Hands() {
        GameObject* character = OwnCharacter();
        return character ? character->GetComponentInChildren<TestCharacterController>() : nullptr;
    }

    // A finger on the named widget (under `panel`, when given): down for a frame, then up.
    void Tap(const std::string& name, const std::string& panel = "") { Press(name, panel, 1.0 / 64); }
    void Press(const std::string& name, const std::string& panel, double seconds) {
        GameObject* target = nullptr;
        for (UiRect* rect : world.FindObjectsOfType<UiRect>()) {
            GameObject& widget = rect->gameObject();
            if (widget.GetName() != name) continue;
            if (!panel.empty() && widget.transform().GetParent()->gameObject().GetName() != panel) continue;
            if (auto* button = widget.GetComponent<Button>(); button && !button->IsInteractable()) continue;
            target = &widget;
        }
        ASSERT_NE(target, nullptr) << name;
        const glm::vec2 at = RectOf(*target).ScreenRect().Center();
        Input& input = world.GetService<Input>();
        input.SetMousePosition(at);
        input.PointerDown(kMouseLeftPointer, at);
        Frames(seconds);
        input.PointerUp(kMouseLeftPointer, at);
        Frame();
    }

    // From the first screen into the game scene, with the starter gun in hand.
    void EnterTheGame() {
        player.TapInTurn({"AnonymousSignInButton", "PlayButton"});
        ASSERT_TRUE(
            FramesUntil([&] { return world.ActiveSceneName() == "MainSceneTest" && OwnCharacter(); }, 40))
            << "in scene " << world.ActiveSceneName();
        ASSERT_TRUE(FramesUntil([&] { return Hands() && Hands()->HasGun(); }, 5));
        Frames(1.0);
    }

    // The fight, each moment a second or more after the last, so that its sound stands alone.
    std::vector<Moment> Fight() {
        std::vector<Moment> moments;
        moments.push_back(Mark("a footstep", "Footstep"));
        world.GetService<Input>().SetAxis("Vertical", 1.0f);
        Frames(0.25);
        world.GetService<Input>().SetAxis("Vertical", 0.0f);
        Frames(1.5);

        moments.push_back(Mark("the wave start", "RoundStart"));
        Tap("StartWaveButton");
        Frames(2.5);

        moments.push_back(Mark("a shot", content::StarterGun().itemId + "Shot"));
        Press("FireButton", "", 0.15);  // the button fires once it has been held 0.12 s
        Frames(1.5);

        moments.push_back(Mark("a hit", "EnemyHit"));
        std::vector<EnemyAI*> enemies = world.FindObjectsOfType<EnemyAI>();
        if (enemies.empty()) {
            ADD_FAILURE() << "the wave has no enemy to hit";
            return moments;
        }
        enemies.front()->Interact(&Hands()->gameObject());  // what the shot's ray does on an enemy
        Frames(1.5);
        return moments;
    }

    double Rms(size_t from, size_t to) const {
        to = std::min(to, Now());
        if (to <= from) return 0.0;
        double sum = 0.0;
        for (size_t i = 2 * from; i < 2 * to; ++i) sum += static_cast<double>(heard[i]) * heard[i];
        return std::sqrt(sum / static_cast<double>(2 * (to - from)));
    }

    // Whether the moment's clip was played at or after it.
    bool Played(const Moment& moment) {
        const std::vector<AudioPlay>& plays = world.GetService<Audio>().Plays();
        return std::any_of(
            plays.begin() + static_cast<long>(moment.playsFrom), plays.end(),
            [&](const AudioPlay& play) { return play.clip && play.clip->Name() == moment.clip; });
    }

    ScriptedPlayer player;
    AudioMixer mixer{kRate};
    std::vector<float> block;
    std::vector<float> heard;
};

TEST_F(FightSoundTest, EachMomentOfTheFightIsHeardInItsWindowAndNothingClips) {
    ASSERT_NO_FATAL_FAILURE(EnterTheGame());
    const size_t quietFrom = Now();
    Frames(0.5);
    EXPECT_LT(Rms(quietFrom, Now()), 1e-4) << "nothing sounds before the fight";

    for (const Moment& moment : Fight()) {
        SCOPED_TRACE(moment.what);
        EXPECT_TRUE(Played(moment)) << moment.clip;
        const size_t window = kRate / 4;
        const double during = Rms(moment.at, moment.at + window);
        const double before = Rms(moment.at - window, moment.at);
        EXPECT_GT(during, 0.005) << "heard in its quarter of a second";
        EXPECT_GT(during, 3.0 * before) << "louder than what came before it";
    }
    float loudest = 0.0f;
    for (float sample : heard) loudest = std::max(loudest, std::fabs(sample));
    EXPECT_LE(loudest, AudioMixer::kCeiling);
}

TEST_F(FightSoundTest, TheSettingsPanelsMuteSilencesTheWholeFight) {
    ASSERT_NO_FATAL_FAILURE(EnterTheGame());
    Tap("SettingsButton");
    Tap("MuteButton");
    Tap("CloseButton", "SettingsPanel");
    const size_t mutedFrom = Now();

    const std::vector<Moment> moments = Fight();
    EXPECT_EQ(Rms(mutedFrom, Now()), 0.0);
    // The sounds were played all the same: the mute is what kept them from the speakers.
    for (const Moment& moment : moments) EXPECT_TRUE(Played(moment)) << moment.what;
}

// Every clip the game gives a source or a sound field, in the game scene and on the templates that
// the fight makes (enemies, bosses, the box, turrets, hit effects, guns), is a sound one can hear,
// and every one of the game's sounds reaches one of them.
TEST_F(FightSoundTest, NoClipTheGameAuthorsIsSilent) {
    ASSERT_NO_FATAL_FAILURE(EnterTheGame());
    std::vector<std::string> templates = {content::kDirectorTemplate, content::kEnemyTemplate,
                                          content::kBossTemplate,     content::kMonsterTemplate,
                                          content::kGunBoxTemplate,   content::kHitEffectTemplate,
                                          content::kTurretTemplate};
    for (const content::GunKind& gun : content::Guns()) templates.push_back(gun.templateName);
    for (const std::string& name : templates) {
        GameObject* copy = world.Instantiate(name, glm::vec3(0.0f, -50.0f, 0.0f), glm::quat(1, 0, 0, 0));
        ASSERT_NE(copy, nullptr) << name;
        copy->SetActive(false);  // only looked at
    }

    std::map<std::string, std::shared_ptr<AudioClip>> clips;
    auto note = [&](const std::shared_ptr<AudioClip>& clip) {
        if (clip) clips[clip->Name()] = clip;
    };
    for (AudioSource* source : world.FindObjectsOfType<AudioSource>(true)) note(source->clip);
    for (GunID* gun : world.FindObjectsOfType<GunID>(true)) {
        EXPECT_NE(gun->shotSound, nullptr) << gun->gameObject().GetName();
        note(gun->shotSound);
    }
    for (WaveSpawner* director : world.FindObjectsOfType<WaveSpawner>(true)) {
        note(director->startRound);
        note(director->stopRound);
    }
    for (WallGuns* rack : world.FindObjectsOfType<WallGuns>(true)) note(rack->cashSound);
    for (Turret* turret : world.FindObjectsOfType<Turret>(true)) note(turret->attackSound);

    for (const auto& [name, clip] : clips) EXPECT_GT(Peak(*clip), 0.1f) << name << " is silent";
    for (const std::string& name : content::GameSoundNames()) {
        EXPECT_TRUE(clips.count(name)) << name << " is never used";
    }
}

}  // namespace
