/*
 * Plays one clip into a stereo buffer, resampling by pitch and adding to what is already there;
 * Start leaves a request that the next MixInto picks up.
 */
#include "engine/audio/AudioVoice.h"

#include <algorithm>
#include <cmath>

namespace th {

void AudioVoice::Start(const AudioClip* clip, bool loop) {
    loop_.store(loop);
    finished_.store(false);
    restart_.store(true);
    // Stored last, so a mix that sees the new clip also sees its loop flag and restart request.
    clip_.store(clip);
}

void AudioVoice::MixInto(float* out, int frames) {
    const AudioClip* clip = clip_.load();
    if (restart_.exchange(false)) {
        position_ = 0;
        gain_ = 0;
    }
    if (!clip || clip->samples.empty()) return;
    const auto& s = clip->samples;
    const double size = double(s.size());
    const double step = std::clamp(double(pitch_.load()), 0.05, 8.0);
    const float target = std::clamp(volume_.load(), 0.0f, 1.0f);
    const bool loop = loop_.load();
    for (int i = 0; i < frames; ++i) {
        if (position_ >= size) {
            if (!loop) {
                finished_.store(true);
                clip_.store(nullptr);
                return;
            }
            position_ = std::fmod(position_, size);
        }
        size_t a = size_t(position_);
        // When looping, the last sample blends into the first: with 100 samples, position 99.5
        // lies halfway between samples 99 and 0.
        size_t b = a + 1 < s.size() ? a + 1 : (loop ? 0 : a);
        float t = float(position_ - double(a));
        float v = s[a] + (s[b] - s[a]) * t;
        // Closes 0.2% of the gap per sample, about 63% in 500 samples, so starts and volume
        // changes ramp instead of clicking.
        gain_ += (target - gain_) * 0.002f;
        out[2 * i] += v * gain_;
        out[2 * i + 1] += v * gain_;
        position_ += step;
    }
}

}  // namespace th
