#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace th {

namespace {

constexpr double kTau = 6.283185307179586;
constexpr int kRate = AudioClip::kSampleRate;

// A small deterministic noise source, so clips are the same on every run.
struct Noise {
    uint32_t s = 0x12345678u;
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return float(s & 0xFFFFFF) / float(0x800000) - 1.0f;
    }
};

// Blends the last `fade` samples into the first ones, so the end runs on into the start seamlessly.
void MakeLoop(std::vector<float>& s, size_t fade) {
    fade = std::min(fade, s.size() / 2);
    size_t n = s.size() - fade;
    for (size_t i = 0; i < fade; ++i) {
        float t = float(i) / float(fade);
        s[i] = s[i] * t + s[n + i] * (1 - t);
    }
    s.resize(n);
}

void Normalise(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (float& v : s) v *= peak / m;
}

AudioClip MenuMusic() {
    // 8 bars of 4 beats at 96 bpm over I–vi–IV–V in C: a plucked arpeggio and a soft bass.
    const double beat = 60.0 / 96.0;
    const int bars = 8;
    size_t n = size_t(bars * 4 * beat * kRate);
    std::vector<float> s(n, 0.0f);
    const double chords[4][3] = {
        {261.63, 329.63, 392.0}, {220.0, 261.63, 329.63}, {174.61, 220.0, 261.63}, {196.0, 246.94, 293.66}};
    auto pluck = [&](double start, double freq, double length, float gain) {
        // Three partials as rotating phasors and a multiplicative decay: no sine per sample.
        size_t a = size_t(start * kRate), len = size_t(std::min(length, 1.4) * kRate);
        double c[3], sn[3], re[3] = {1, 1, 1}, im[3] = {0, 0, 0};
        const double weight[3] = {1.0, 0.3, 0.1};
        for (int h = 0; h < 3; ++h) {
            c[h] = std::cos(kTau * freq * (h + 1) / kRate);
            sn[h] = std::sin(kTau * freq * (h + 1) / kRate);
        }
        const double decay = std::exp(-5.0 / kRate);
        double env = 1;
        for (size_t i = 0; i < len && a + i < n; ++i) {
            double v = 0;
            for (int h = 0; h < 3; ++h) {
                double r = re[h] * c[h] - im[h] * sn[h];
                im[h] = re[h] * sn[h] + im[h] * c[h];
                re[h] = r;
                v += weight[h] * im[h];
            }
            double attack = std::min(1.0, double(i) / 220.0);
            s[a + i] += float(v * env * attack) * gain;
            env *= decay;
        }
    };
    for (int bar = 0; bar < bars; ++bar) {
        const double* c = chords[bar % 4];
        double t0 = bar * 4 * beat;
        pluck(t0, c[0] / 2, 4 * beat, 0.5f);
        for (int k = 0; k < 8; ++k) pluck(t0 + k * beat / 2, c[k % 3] * (k >= 4 ? 2 : 1), beat * 1.5, 0.25f);
    }
    Normalise(s, 0.6f);
    return {std::move(s)};
}

AudioClip ForestAmbience() {
    const double seconds = 12;
    size_t n = size_t((seconds + 1) * kRate);
    std::vector<float> s(n, 0.0f);
    Noise noise;
    float low = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // Wind: low-passed noise swelling slowly.
        low += (noise.Next() - low) * 0.02f;
        float swell = float(0.55 + 0.45 * std::sin(kTau * t / 6.5));
        s[i] = low * 2.5f * swell;
    }
    // Birds: short rising and falling chirps at fixed places in the loop.
    const double calls[][2] = {{0.8, 3100}, {1.1, 3300}, {3.9, 2600}, {4.05, 2800},
                               {7.2, 3600}, {9.6, 2900}, {9.8, 3000}};
    for (const auto& c : calls) {
        size_t a = size_t(c[0] * kRate), len = size_t(0.12 * kRate);
        double phase = 0;
        for (size_t i = 0; i < len && a + i < n; ++i) {
            double u = double(i) / double(len);
            double f = c[1] * (1.0 + 0.25 * std::sin(kTau * u));
            phase += kTau * f / kRate;
            s[a + i] += float(std::sin(phase) * std::sin(kTau * 0.5 * u) * 0.25);
        }
    }
    MakeLoop(s, size_t(kRate));
    Normalise(s, 0.5f);
    return {std::move(s)};
}

AudioClip EngineNote() {
    // A one-second loop of whole-hertz partials (so it repeats exactly): a 45 Hz firing note, its
    // harmonics, and a rasp of noise shaped by the firing pulses.
    size_t n = size_t(kRate);
    std::vector<float> s(n, 0.0f);
    Noise noise;
    const double f = 45;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double pulse = 0.5 + 0.5 * std::sin(kTau * f * t);
        double v = 0.6 * std::sin(kTau * f * t) + 0.35 * std::sin(kTau * 2 * f * t + 0.5) +
                   0.2 * std::sin(kTau * 3 * f * t + 1.1) + 0.12 * std::sin(kTau * 5 * f * t) +
                   0.15 * noise.Next() * pulse * pulse;
        s[i] = float(v);
    }
    Normalise(s, 0.7f);
    return {std::move(s)};
}

AudioClip Rain() {
    const double seconds = 4;
    size_t n = size_t((seconds + 0.5) * kRate);
    std::vector<float> s(n, 0.0f);
    Noise noise;
    float lp = 0, hp = 0;
    for (size_t i = 0; i < n; ++i) {
        float w = noise.Next();
        lp += (w - lp) * 0.35f;
        hp = w - lp;
        s[i] = lp * 0.6f + hp * 0.25f;
    }
    // Drops: tiny decaying clicks at random places.
    for (int d = 0; d < 90; ++d) {
        size_t a = size_t((noise.Next() * 0.5f + 0.5f) * float(n - 2000));
        double f = 1800 + 1500 * (noise.Next() * 0.5 + 0.5);
        for (size_t i = 0; i < 1500; ++i) {
            double t = double(i) / kRate;
            s[a + i] += float(std::sin(kTau * f * t) * std::exp(-t * 180) * 0.8);
        }
    }
    MakeLoop(s, size_t(kRate / 2));
    Normalise(s, 0.5f);
    return {std::move(s)};
}

AudioClip EngineLoad() {
    // The same firing note working hard: its odd harmonics and a rougher rasp, to be mixed in with the
    // throttle. Whole-hertz partials, so the one-second loop repeats exactly and stays in tune with
    // "engine" at every pitch.
    size_t n = size_t(kRate);
    std::vector<float> s(n, 0.0f);
    Noise noise;
    const double f = 45;
    float rough = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double pulse = 0.5 + 0.5 * std::sin(kTau * f * t);
        rough += (noise.Next() - rough) * 0.3f;
        double v = 0.35 * std::sin(kTau * f * t) + 0.45 * std::sin(kTau * 3 * f * t + 0.4) +
                   0.3 * std::sin(kTau * 5 * f * t + 1.3) + 0.18 * std::sin(kTau * 7 * f * t + 2.0) +
                   0.1 * std::sin(kTau * 11 * f * t) + 0.4 * rough * pulse * pulse * pulse;
        s[i] = float(v);
    }
    Normalise(s, 0.7f);
    return {std::move(s)};
}

AudioClip BrakeHiss() {
    // Air brakes: a band of hiss with a thin squeal of the shoes riding on it.
    const double seconds = 2;
    size_t n = size_t((seconds + 0.25) * kRate);
    std::vector<float> s(n, 0.0f);
    Noise noise;
    float lp = 0, lp2 = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        float w = noise.Next();
        lp += (w - lp) * 0.5f;
        lp2 += (lp - lp2) * 0.5f;
        float hiss = lp - lp2;
        double squeal = std::sin(kTau * 1900 * t + 0.8 * std::sin(kTau * 6 * t)) * 0.12;
        s[i] = float(hiss * 0.9 + squeal);
    }
    MakeLoop(s, size_t(kRate / 4));
    Normalise(s, 0.55f);
    return {std::move(s)};
}

AudioClip AirHorn() {
    // Two trumpets a minor third apart (whole hertz, so the one-second loop is seamless) with a buzz of
    // their reed: held as long as the horn is.
    size_t n = size_t(kRate);
    std::vector<float> s(n, 0.0f);
    const double f1 = 310, f2 = 370;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double v = 0;
        for (int h = 1; h <= 6; ++h) {
            double w = 1.0 / h;
            v += w * (std::sin(kTau * f1 * h * t) + 0.8 * std::sin(kTau * f2 * h * t + 0.3 * h));
        }
        s[i] = float(std::tanh(v * 0.9));
    }
    Normalise(s, 0.6f);
    return {std::move(s)};
}

AudioClip Wind() {
    // Rushing air past the cab: low and wide noise that surges a little.
    const double seconds = 6;
    size_t n = size_t((seconds + 1) * kRate);
    std::vector<float> s(n, 0.0f);
    Noise noise;
    float lp = 0, lp2 = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        lp += (noise.Next() - lp) * 0.08f;
        lp2 += (lp - lp2) * 0.2f;
        float surge = float(0.7 + 0.3 * std::sin(kTau * t / 3.0) * std::sin(kTau * t / 1.7));
        s[i] = lp2 * surge;
    }
    MakeLoop(s, size_t(kRate));
    Normalise(s, 0.5f);
    return {std::move(s)};
}

const std::map<std::string, std::function<AudioClip()>, std::less<>>& Generators() {
    static const std::map<std::string, std::function<AudioClip()>, std::less<>> table = {
        {"menu_music", MenuMusic},
        {"ambient_forest", ForestAmbience},
        {"engine", EngineNote},
        {"engine_load", EngineLoad},
        {"brake", BrakeHiss},
        {"horn", AirHorn},
        {"wind", Wind},
        {"rain", Rain}};
    return table;
}

}  // namespace

std::optional<AudioClip> AudioClip::Generate(std::string_view name) {
    auto it = Generators().find(name);
    if (it == Generators().end()) return std::nullopt;
    return it->second();
}

const std::vector<std::string>& AudioClip::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [n, f] : Generators()) out.push_back(n);
        return out;
    }();
    return names;
}

}  // namespace th
