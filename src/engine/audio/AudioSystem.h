#pragma once
// Plays the scene's audio sources through SDL2_mixer. Every enabled source on an active entity that is
// playing gets a voice with its clip, volume and pitch, updated each frame; a source that stops, is
// disabled or ends releases its voice. Without an audio device (Mix_OpenAudio fails) the game runs on
// silently: sources keep their state, nothing is heard.
//
// The clips are generated once when the system starts. SDL_AUDIODRIVER=dummy gives a device that plays
// into nothing, for tests.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/Engine.h"

namespace th {

class AudioSource;

class AudioSystem : public EngineSystem {
public:
    static constexpr int kVoices = 16;

    explicit AudioSystem(Log& log);
    ~AudioSystem() override;

    void Render(Scene& scene) override;
    void OnSceneUnloading(Scene& scene) override;

    bool deviceOpen() const { return open_; }
    // Sources that have a voice now.
    int playingVoices() const;
    // The voice of a source, or nullptr (tests).
    const AudioVoice* VoiceOf(const AudioSource& source) const;
    // Pitch and volume last handed to a source's voice.
    struct Playing {
        std::string clip;
        float pitch = 1;
        float volume = 1;
    };
    const Playing* PlayingOf(const AudioSource& source) const;
    // Everyone's volume (0..1).
    void SetMasterVolume(float v) { master_ = v; }

    // Mixes every voice into an interleaved stereo float buffer (the device callback's work, callable
    // directly for tests).
    void MixInto(float* out, int frames);

private:
    struct Slot {
        std::weak_ptr<Component> owner;
        const AudioSource* source = nullptr;
        Playing playing;
        bool seen = false;
    };

    static void Hook(void* self, uint8_t* stream, int length);
    int FreeVoice() const;

    Log& log_;
    bool open_ = false;
    std::map<std::string, AudioClip, std::less<>> clips_;
    AudioVoice voices_[kVoices];
    Slot slots_[kVoices];
    std::vector<float> mix_;  // audio thread only
    float master_ = 1;
    std::map<std::string, bool, std::less<>> reportedClips_;
};

}  // namespace th
