#pragma once
// One playing sound: a clip read at a pitch (1 = as made, 2 = an octave up) and a volume. The main thread
// sets what to play; the audio thread mixes it. Shared values are atomics, so neither side waits.

#include <atomic>

#include "engine/audio/AudioClip.h"

namespace th {

class AudioVoice {
public:
    // Main thread. The clip must outlive the voice's use of it (the audio system owns the clips).
    void Start(const AudioClip* clip, bool loop);
    void Stop() { clip_.store(nullptr); }
    void SetPitch(float pitch) { pitch_.store(pitch); }
    void SetVolume(float volume) { volume_.store(volume); }
    bool busy() const { return clip_.load() != nullptr; }
    // True once a non-looping clip has played to its end (the voice is then free again).
    bool finished() const { return finished_.load(); }

    // Audio thread: adds `frames` stereo frames to `out` (interleaved left, right).
    void MixInto(float* out, int frames);

private:
    std::atomic<const AudioClip*> clip_{nullptr};
    std::atomic<float> pitch_{1};
    std::atomic<float> volume_{1};
    std::atomic<bool> loop_{true};
    std::atomic<bool> restart_{false};
    std::atomic<bool> finished_{false};
    // Audio thread only.
    double position_ = 0;
    // Smoothed gain, so that starts, stops and volume changes do not click.
    float gain_ = 0;
};

}  // namespace th
