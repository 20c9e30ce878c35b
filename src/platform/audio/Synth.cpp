/*
 * Turns a SynthSound into a mono clip. Synthesize sizes one buffer to the layer that ends last,
 * has AddLayer mix each layer into it, then scales the sum to the wanted peak. One random
 * generator, seeded once per sound, runs through the layers in order, so inserting or reordering
 * layers changes the noise of those that follow. Times and pitches pass through Seconds and Hertz,
 * which turn negative and non-finite values into 0.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/audio/AudioClip.h"

namespace platform {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// exp(-6.9078) is a thousandth: the decay reaches -60 dB at its end.
constexpr double kDecayToThousandth = 6.907755278982137;
// No sound effect is longer than this; a wild parameter cannot ask for gigabytes.
constexpr double kLongestSeconds = 30.0;

// Clamps rather than rejects: -1 becomes 0 and 45 becomes 30.
double Seconds(float value) {
    return std::isfinite(value) ? std::clamp(static_cast<double>(value), 0.0, kLongestSeconds) : 0.0;
}

double Hertz(float value) { return std::isfinite(value) ? std::max(0.0, static_cast<double>(value)) : 0.0; }

// A one-pole filter's smoothing factor for a corner at `hz`.
double PoleFactor(double hz, int frequency) { return 1.0 - std::exp(-kTwoPi * hz / frequency); }

double Envelope(const SynthLayer& layer, double t) {
    const double attack = Seconds(layer.attack);
    const double hold = Seconds(layer.hold);
    const double decay = Seconds(layer.decay);
    // An attack of 0 cannot divide by zero here, because `t` is never below 0.
    if (t < attack) return t / attack;
    if (t < attack + hold) return 1.0;
    if (decay <= 0.0) return 0.0;
    return std::exp(-kDecayToThousandth * (t - attack - hold) / decay);
}

double LayerSeconds(const SynthLayer& layer) {
    return Seconds(layer.attack) + Seconds(layer.hold) + Seconds(layer.decay);
}

// Noise in -1..1 that is the same on every machine (the standard distributions are not).
double NextNoise(std::minstd_rand& random) {
    return 2.0 * static_cast<double>(random() - std::minstd_rand::min()) /
               static_cast<double>(std::minstd_rand::max() - std::minstd_rand::min()) -
           1.0;
}

// Adds to `out` instead of overwriting it, so overlapping layers sum.
void AddLayer(const SynthLayer& layer, int frequency, std::minstd_rand& random, std::vector<float>& out) {
    const double length = LayerSeconds(layer);
    const auto first = static_cast<size_t>(std::lround(Seconds(layer.delay) * frequency));
    const auto count = static_cast<size_t>(std::lround(length * frequency));
    const double startHz = Hertz(layer.startHz);
    const double endHz = Hertz(layer.endHz);
    // The glide is a power of endHz / startHz, so both must be above 0; otherwise the pitch stays
    // at startHz.
    const bool glides = startHz > 0.0 && endHz > 0.0 && startHz != endHz;
    // A factor of 1 makes the low-pass copy its input, and a factor of 0 keeps highState at 0, so
    // the high-pass subtracts nothing.
    const double lowPass = layer.lowPassHz > 0.0f ? PoleFactor(Hertz(layer.lowPassHz), frequency) : 1.0;
    const double highPass = layer.highPassHz > 0.0f ? PoleFactor(Hertz(layer.highPassHz), frequency) : 0.0;
    const double level = std::isfinite(layer.level) ? layer.level : 0.0;
    const double wobbleHz = Hertz(layer.wobbleHz);
    const double wobbleDepth =
        std::isfinite(layer.wobbleDepth) ? std::clamp(static_cast<double>(layer.wobbleDepth), -1.0, 1.0) : 0.0;

    double phase = 0.0;
    // Drawn whatever the waveform, so even a sine layer moves the shared generator on by one
    // value.
    double held = NextNoise(random);
    double lowState = 0.0;
    double highState = 0.0;
    // The second bound cuts a layer that runs past the 30-second cap, or past the end by a frame
    // through rounding.
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / frequency;
        // Equal times give equal ratios: from 440 to 110 Hz, the halfway pitch is 220.
        double hz = glides ? startHz * std::pow(endHz / startHz, t / length) : startHz;
        if (wobbleHz > 0.0) hz *= 1.0 + wobbleDepth * std::sin(kTwoPi * wobbleHz * t);
        // Phase is summed in cycles frame by frame, so a changing pitch bends the wave without a
        // jump.
        phase += hz / frequency;
        const bool wrapped = phase >= 1.0;
        phase -= std::floor(phase);

        double x = 0.0;
        switch (layer.wave) {
            case Waveform::Sine:
                x = std::sin(kTwoPi * phase);
                break;
            case Waveform::Triangle:
                x = 1.0 - 4.0 * std::fabs(phase - 0.5);
                break;
            case Waveform::Square:
                x = phase < 0.5 ? 1.0 : -1.0;
                break;
            case Waveform::Saw:
                x = 2.0 * phase - 1.0;
                break;
            case Waveform::Noise:
                // A value is held for one cycle: 2205 Hz at 22050 frames per second draws a new
                // one about every 10 frames.
                if (wrapped || hz >= frequency) held = NextNoise(random);
                x = held;
                break;
        }
        lowState += lowPass * (x - lowState);
        x = lowState;
        // The high-pass is the signal minus its own low-passed copy.
        highState += highPass * (x - highState);
        x -= highState;
        // The envelope comes after the filters, so their lingering state fades out with the layer.
        out[first + i] += static_cast<float>(level * Envelope(layer, t) * x);
    }
}

}  // namespace

std::shared_ptr<AudioClip> Synthesize(const SynthSound& sound, int frequency) {
    if (frequency < 1) return nullptr;
    double seconds = 0.0;
    for (const SynthLayer& layer : sound.layers) {
        seconds = std::max(seconds, Seconds(layer.delay) + LayerSeconds(layer));
    }
    seconds = std::min(seconds + Seconds(sound.tail), kLongestSeconds);
    const auto samples = static_cast<long long>(std::lround(seconds * frequency));
    // The upper bound is 5,760,000 frames, so rates above 192 kHz only work for sounds shorter
    // than 30 seconds.
    if (samples < 1 || samples > static_cast<long long>(kLongestSeconds * 192000)) return nullptr;
    auto clip = AudioClip::Create(sound.name, static_cast<int>(samples), 1, frequency);
    if (!clip) return nullptr;

    std::vector<float> data(static_cast<size_t>(samples), 0.0f);
    // A seed of 0 gives the same sequence as 1, since this engine replaces a zero state with 1.
    std::minstd_rand random(sound.seed);
    for (const SynthLayer& layer : sound.layers) AddLayer(layer, frequency, random, data);

    float loudest = 0.0f;
    for (float v : data) loudest = std::max(loudest, std::fabs(v));
    const float peak = std::isfinite(sound.peak) ? std::clamp(sound.peak, 0.0f, 1.0f) : 0.0f;
    // Quiet sums are raised as well as loud ones lowered, so layer levels matter only relative to
    // each other. A silent sum is left alone to avoid dividing by zero.
    if (loudest > 0.0f) {
        const float scale = peak / loudest;
        for (float& v : data) v *= scale;
    }
    clip->SetData(data, 0);
    return clip;
}

}  // namespace platform
