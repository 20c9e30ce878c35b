#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AudioClip;

enum class Waveform { Sine, Triangle, Square, Saw, Noise };

// One voice of a synthesised sound: an oscillator (or noise) whose pitch glides from `startHz` to
// `endHz`, shaped by an attack-hold-decay envelope and a one-pole low-pass and high-pass filter.
// For noise the pitch is how often a new random value is drawn: high is a hiss, low a rumble.
struct SynthLayer {
    Waveform wave = Waveform::Sine;
    float startHz = 440.0f;
    float endHz = 440.0f;   // reached at the end of the decay, gliding evenly in octaves
    float delay = 0.0f;     // seconds of silence before the layer starts
    float attack = 0.002f;  // seconds rising to full level
    float hold = 0.0f;      // seconds at full level
    float decay = 0.1f;     // seconds falling to a thousandth of full level
    float level = 1.0f;
    float lowPassHz = 0.0f;    // 0 for no low-pass
    float highPassHz = 0.0f;   // 0 for no high-pass
    float wobbleHz = 0.0f;     // a slow pitch wobble (a growl's tremble) ...
    float wobbleDepth = 0.0f;  // ... of this fraction of the pitch
};

// A sound effect: its layers summed and scaled so the loudest sample is `peak`. The clip ends with
// its last layer, plus `tail` seconds of silence (a footstep's clip length sets the walking cadence).
// The noise follows `seed`, so a sound is the same on every run.
struct SynthSound {
    std::string name;
    std::vector<SynthLayer> layers;
    float peak = 0.5f;
    float tail = 0.0f;
    uint32_t seed = 1;
};

// The sound as a mono clip at `frequency` frames per second; nullptr for a sound of no length or a
// rate the clips refuse.
std::shared_ptr<AudioClip> Synthesize(const SynthSound& sound, int frequency = 22050);

}  // namespace platform
