#include "content/Sounds.h"

#include <map>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

using namespace platform;

namespace content {

namespace {

using W = Waveform;

// A layer in the order the table below reads: wave, pitch from and to, delay, attack, hold, decay,
// level, low-pass and high-pass corners.
SynthLayer L(W wave, float fromHz, float toHz, float delay, float attack, float hold, float decay,
             float level, float lowPassHz = 0.0f, float highPassHz = 0.0f) {
    SynthLayer layer;
    layer.wave = wave;
    layer.startHz = fromHz;
    layer.endHz = toHz;
    layer.delay = delay;
    layer.attack = attack;
    layer.hold = hold;
    layer.decay = decay;
    layer.level = level;
    layer.lowPassHz = lowPassHz;
    layer.highPassHz = highPassHz;
    return layer;
}

SynthLayer Wobbling(SynthLayer layer, float hz, float depth) {
    layer.wobbleHz = hz;
    layer.wobbleDepth = depth;
    return layer;
}

// A gunshot: the crack of the muzzle (bright noise), the blast behind it (darker noise) and the
// thump of the charge (a sine falling away). Heavier guns ring longer and lower.
SynthSound Shot(const std::string& gun, float crack, float blast, float thumpHz, float thump,
                float brightness, uint32_t seed) {
    return {gun + "Shot",
            {L(W::Noise, 22050, 22050, 0, 0.001f, 0.004f, crack, 1.0f, brightness, 900),
             L(W::Noise, 6000, 2500, 0, 0.002f, 0.01f, blast, 0.8f, brightness * 0.4f, 80),
             L(W::Sine, thumpHz, thumpHz * 0.35f, 0, 0.001f, 0.0f, thump, 0.9f)},
            0.55f,
            0.0f,
            seed};
}

// Notes one after another, each a soft square with a sine an octave up, `gap` seconds apart.
std::vector<SynthLayer> Notes(const std::vector<float>& hertz, float gap, float hold, float decay,
                              float level) {
    std::vector<SynthLayer> layers;
    float at = 0.0f;
    for (float hz : hertz) {
        layers.push_back(L(W::Square, hz, hz, at, 0.01f, hold, decay, level, 2800));
        layers.push_back(L(W::Sine, hz * 2, hz * 2, at, 0.01f, hold, decay, level * 0.5f));
        at += gap;
    }
    return layers;
}

// The gun box's roll: a ticking wheel that slows down over the four seconds the guns turn, over a
// quiet music-box figure.
SynthSound BoxRoll() {
    SynthSound sound{"BoxRoll", {}, 0.45f, 0.0f, 41};
    const float tune[] = {1046.5f, 1318.5f, 1568.0f, 1318.5f};
    float at = 0.0f;
    float gap = 0.09f;
    for (int tick = 0; at < 4.1f; ++tick) {
        sound.layers.push_back(L(W::Noise, 22050, 22050, at, 0.001f, 0.002f, 0.03f, 0.5f, 6000, 1500));
        if (tick % 3 == 0) {
            const float hz = tune[(tick / 3) % 4];
            sound.layers.push_back(L(W::Triangle, hz, hz, at, 0.003f, 0.0f, 0.35f, 0.35f));
        }
        at += gap;
        gap *= 1.035f;
    }
    return sound;
}

std::vector<SynthSound> Recipes() {
    std::vector<SynthSound> sounds = {
        //   gun        crack  blast  thump Hz  thump  brightness  seed
        Shot("pistol", 0.05f, 0.12f, 170.0f, 0.08f, 7000.0f, 11),
        Shot("revolver", 0.07f, 0.22f, 120.0f, 0.14f, 5000.0f, 12),
        Shot("smg", 0.035f, 0.07f, 210.0f, 0.05f, 8000.0f, 13),
        Shot("shotgun", 0.08f, 0.35f, 95.0f, 0.22f, 3500.0f, 14),
        Shot("rifle", 0.05f, 0.2f, 130.0f, 0.12f, 7500.0f, 15),
        Shot("lmg", 0.045f, 0.14f, 115.0f, 0.1f, 6000.0f, 16),
        Shot("sniper", 0.09f, 0.55f, 80.0f, 0.3f, 6500.0f, 17),
        // A boot on packed earth; the silence after it keeps the steps about a third of a second apart.
        {"Footstep",
         {L(W::Noise, 3000, 1200, 0, 0.004f, 0.01f, 0.07f, 1.0f, 700, 60),
          L(W::Sine, 95, 60, 0, 0.003f, 0.0f, 0.06f, 0.6f)},
         0.3f,
         0.26f,
         21},
        {"RoundStart", Notes({523.25f, 659.25f, 783.99f, 1046.5f}, 0.14f, 0.08f, 0.45f, 1.0f), 0.5f, 0.0f,
         22},
        {"RoundEnd", Notes({783.99f, 523.25f}, 0.22f, 0.1f, 0.6f, 1.0f), 0.45f, 0.0f, 23},
        BoxRoll(),
        // The lid comes up with a creak and a glint.
        {"BoxOpen",
         {L(W::Saw, 180, 120, 0, 0.02f, 0.08f, 0.12f, 0.4f, 900),
          L(W::Triangle, 1568, 3136, 0.12f, 0.005f, 0.02f, 0.3f, 0.8f),
          L(W::Sine, 2093, 2093, 0.18f, 0.005f, 0.0f, 0.35f, 0.5f)},
         0.45f,
         0.0f,
         31},
        // Coins and the till's bell.
        {"Cash",
         {L(W::Noise, 22050, 22050, 0, 0.001f, 0.01f, 0.06f, 0.6f, 9000, 3000),
          L(W::Triangle, 1318.5f, 1318.5f, 0.04f, 0.003f, 0.02f, 0.3f, 0.8f),
          L(W::Triangle, 1760, 1760, 0.11f, 0.003f, 0.02f, 0.4f, 0.8f)},
         0.45f,
         0.0f,
         32},
        // The turret's cannon: an electric zap falling in pitch over a short burst.
        {"TurretShot",
         {L(W::Square, 1400, 180, 0, 0.002f, 0.0f, 0.16f, 0.7f, 4500),
          L(W::Noise, 22050, 22050, 0, 0.001f, 0.0f, 0.04f, 0.6f, 8000, 2000)},
         0.45f,
         0.0f,
         33},
        // A bullet striking flesh.
        {"EnemyHit",
         {L(W::Noise, 8000, 2000, 0, 0.001f, 0.005f, 0.06f, 1.0f, 2500, 200),
          L(W::Sine, 320, 110, 0, 0.002f, 0.0f, 0.09f, 0.7f)},
         0.45f,
         0.0f,
         34},
        // A claw's swipe through the air with a snarl under it, sudden: it sounds as the claw lands.
        {"EnemyAttack",
         {L(W::Noise, 22050, 22050, 0, 0.02f, 0.03f, 0.15f, 0.8f, 2600, 500),
          Wobbling(L(W::Saw, 150, 95, 0, 0.01f, 0.08f, 0.2f, 0.5f, 900), 23, 0.06f)},
         0.45f,
         0.0f,
         35},
        // The boss of the fifth wave roars as it arrives.
        {"BossArrival",
         {Wobbling(L(W::Saw, 110, 70, 0, 0.15f, 0.5f, 0.7f, 0.8f, 1100), 9, 0.07f),
          Wobbling(L(W::Saw, 165, 105, 0, 0.15f, 0.5f, 0.7f, 0.4f, 1400), 11, 0.05f),
          L(W::Noise, 400, 250, 0, 0.2f, 0.4f, 0.7f, 0.6f, 900, 80)},
         0.55f,
         0.0f,
         36},
        // The final monster: a long, deep bellow over a rumble of the ground.
        {"MonsterArrival",
         {Wobbling(L(W::Saw, 70, 42, 0, 0.3f, 0.9f, 1.3f, 0.8f, 700), 6, 0.08f),
          L(W::Sine, 45, 32, 0, 0.2f, 1.0f, 1.4f, 0.9f),
          L(W::Noise, 120, 60, 0, 0.4f, 1.0f, 1.2f, 0.7f, 400, 30)},
         0.6f,
         0.0f,
         37},
    };
    return sounds;
}

const std::map<std::string, std::shared_ptr<AudioClip>>& Library() {
    static const auto library = [] {
        std::map<std::string, std::shared_ptr<AudioClip>> clips;
        for (const SynthSound& sound : Recipes()) clips[sound.name] = Synthesize(sound);
        return clips;
    }();
    return library;
}

}  // namespace

std::shared_ptr<AudioClip> GameSound(const std::string& name) {
    const auto& library = Library();
    auto it = library.find(name);
    return it == library.end() ? nullptr : it->second;
}

std::vector<std::string> GameSoundNames() {
    std::vector<std::string> names;
    for (const auto& [name, clip] : Library()) names.push_back(name);
    return names;
}

AudioSource* AddSoundOnAppear(GameObject& parent, const std::string& sound) {
    GameObject* speaker = parent.world().CreateGameObject(sound + "Sound", &parent.transform());
    auto* source = speaker->AddComponent<AudioSource>();
    source->clip = GameSound(sound);
    source->playOnAwake = true;
    return source;
}

}  // namespace content
