/*
 * Mixes the audio sources of a test world straight into a sample buffer and checks the numbers.
 * The source plays a clip of one constant value, so an output sample is simply that value times
 * the volumes in force. The single test changes listener, volume and looping step by step, and
 * later checks rely on the earlier settings.
 */
#include <gtest/gtest.h>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/desktop/AudioOutput.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class AudioOutputTest : public test_support::WorldFixture {
protected:
    AudioSource* MakeSource(float value, int samples) {
        auto clip = AudioClip::Create("tone", samples, 1, AudioOutput::kRate);
        clip->SetData(std::vector<float>(static_cast<size_t>(samples), value), 0);
        GameObject* go = world.CreateGameObject("speaker");
        // Kept inactive during setup, so the object becomes active only once the clip is set and
        // playOnAwake is off; sound then waits for Play.
        go->SetActive(false);
        auto* source = go->AddComponent<AudioSource>();
        source->clip = clip;
        source->playOnAwake = false;
        go->SetActive(true);
        return source;
    }
};

TEST_F(AudioOutputTest, MixesSoundingSourcesAtTheirVolumeOnlyWhileSomeoneListens) {
    AudioSource* source = MakeSource(0.5f, 1000);
    std::vector<float> out;
    source->Play();
    AudioOutput::MixInto(world, 100, out);
    EXPECT_FLOAT_EQ(out[0], 0.0f) << "no listener: silence";

    auto* listener = world.CreateGameObject("ears")->AddComponent<AudioListener>();
    world.GetService<Audio>().SetListenerVolume(0.5f);
    source->volume = 0.8f;
    AudioOutput::MixInto(world, 100, out);
    // 100 frames of two interleaved samples, left then right.
    ASSERT_EQ(out.size(), 200u);
    // Clip 0.5 x source 0.8 x listener 0.5 = 0.2.
    EXPECT_FLOAT_EQ(out[0], 0.5f * 0.8f * 0.5f);
    EXPECT_FLOAT_EQ(out[199], out[0]) << "mono goes to both sides";

    // A clip shorter than the window stops at its end unless it loops.
    AudioOutput::MixInto(world, 1500, out);
    // Frame 1200 lies past the 1000 frames of the clip; the factor 2 turns a frame into the index
    // of its left sample.
    EXPECT_FLOAT_EQ(out[2 * 1200], 0.0f);
    source->loop = true;
    AudioOutput::MixInto(world, 1500, out);
    EXPECT_FLOAT_EQ(out[2 * 1200], 0.2f);

    listener->SetEnabled(false);
    AudioOutput::MixInto(world, 10, out);
    EXPECT_FLOAT_EQ(out[0], 0.0f) << "a disabled listener hears nothing";
}

}  // namespace
