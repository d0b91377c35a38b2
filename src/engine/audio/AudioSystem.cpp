/*
 * Gives playing sources in the scene a voice from a fixed set and mixes the voices into the
 * device's 16-bit stereo stream. Render matches sources to slots and hands their settings to the
 * voices, slot i describing voice i. Hook runs on the mixer's audio thread and pulls samples
 * through MixInto, so the voices are shared between the two sides. Voices keep pointers into the
 * clip map, which is filled before the hook is installed.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"

namespace th {

AudioSystem::AudioSystem(Log& log) : log_(log) {
    // Names and Generate read the same table, so the optional always holds a clip. This comes
    // before the device is tried because Render looks clips up even when nothing is heard.
    for (const std::string& name : AudioClip::Names()) clips_.emplace(name, *AudioClip::Generate(name));
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_.Warning(std::string("audio: no audio system (") + SDL_GetError() + "); the game runs silently");
        return;
    }
    if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
        log_.Warning(std::string("audio: no audio device (") + Mix_GetError() + "); the game runs silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    // Our voices are mixed in the music hook; the mixer's own channels stay free for nothing else.
    Mix_HookMusic(&AudioSystem::Hook, this);
}

AudioSystem::~AudioSystem() {
    if (!open_) return;
    // Unhooked first, so the audio thread no longer calls into this object while its voices and
    // clips are destroyed.
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioSystem::Hook(void* self, uint8_t* stream, int length) {
    auto* sys = static_cast<AudioSystem*>(self);
    // A frame is two 16-bit samples, 4 bytes: 4096 bytes give 1024 frames and 2048 floats in the
    // mix.
    int frames = length / int(2 * sizeof(int16_t));
    sys->mix_.assign(size_t(frames) * 2, 0.0f);
    sys->MixInto(sys->mix_.data(), frames);
    auto* out = reinterpret_cast<int16_t*>(stream);
    for (size_t i = 0; i < sys->mix_.size(); ++i) {
        // A soft knee keeps several loud sources from clipping harshly.
        float v = std::tanh(sys->mix_[i]);
        // tanh stays within -1..1, so the product fits 16 bits: a sum of 2.0 becomes 0.964 and is
        // written as 31588.
        out[i] = int16_t(std::lround(v * 32767.0f));
    }
}

void AudioSystem::MixInto(float* out, int frames) {
    for (auto& v : voices_) v.MixInto(out, frames);
}

int AudioSystem::FreeVoice() const {
    for (int i = 0; i < kVoices; ++i)
        if (!slots_[i].source && !voices_[i].busy()) return i;
    return -1;
}

int AudioSystem::playingVoices() const {
    int n = 0;
    for (const auto& s : slots_) n += s.source ? 1 : 0;
    return n;
}

const AudioVoice* AudioSystem::VoiceOf(const AudioSource& source) const {
    for (int i = 0; i < kVoices; ++i)
        if (slots_[i].source == &source) return &voices_[i];
    return nullptr;
}

const AudioSystem::Playing* AudioSystem::PlayingOf(const AudioSource& source) const {
    for (const auto& s : slots_)
        if (s.source == &source) return &s.playing;
    return nullptr;
}

void AudioSystem::Render(Scene& scene) {
    for (auto& s : slots_) s.seen = false;
    for (AudioSource* a : scene.FindObjectsOfType<AudioSource>()) {
        if (!a->isPlaying()) continue;
        int slot = -1;
        // The owner check keeps a new source allocated at a dead one's address from inheriting its
        // slot; the stale slot is released by the last loop.
        for (int i = 0; i < kVoices; ++i)
            if (slots_[i].source == a && !slots_[i].owner.expired()) slot = i;
        auto clip = clips_.find(a->clip);
        if (clip == clips_.end()) {
            if (!reportedClips_[a->clip])
                log_.Warning("audio: " + a->entity().Path() + ": no clip named '" + a->clip + "'");
            reportedClips_[a->clip] = true;
            // The slot stays unseen, so a source switched to an unknown name also loses the voice
            // it had.
            continue;
        }
        if (slot >= 0 && voices_[slot].finished()) {
            // A one-shot clip has played out: the source stops, as it would on a device.
            a->Stop();
            slots_[slot] = Slot{};
            continue;
        }
        if (slot >= 0 && slots_[slot].playing.clip != a->clip) {
            voices_[slot].Start(&clip->second, a->loop);
            slots_[slot].playing.clip = a->clip;
        }
        if (slot < 0) {
            slot = FreeVoice();
            if (slot < 0) continue;  // every voice is taken; the newest sources wait
            slots_[slot].owner = a->shared_from_this();
            slots_[slot].source = a;
            slots_[slot].playing.clip = a->clip;
            voices_[slot].Start(&clip->second, a->loop);
        }
        Slot& s = slots_[slot];
        s.seen = true;
        s.playing.pitch = a->pitch;
        s.playing.volume = Clamp01(a->volume) * Clamp01(master_);
        voices_[slot].SetPitch(s.playing.pitch);
        voices_[slot].SetVolume(s.playing.volume);
    }
    // Tests the source pointer without following it, since a source that was not seen may already
    // be destroyed.
    for (int i = 0; i < kVoices; ++i)
        if (slots_[i].source && !slots_[i].seen) {
            voices_[i].Stop();
            slots_[i] = Slot{};
        }
}

void AudioSystem::OnSceneUnloading(Scene& /*scene*/) {
    for (int i = 0; i < kVoices; ++i) {
        voices_[i].Stop();
        slots_[i] = Slot{};
    }
}

}  // namespace th
