#pragma once
// An audio source: a clip played (usually looping) while the component is enabled on an active entity.
// Headless runs keep the state without a device; the audio system plays what is enabled.

#include <string>

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class AudioSource : public Component {
public:
    // Name of a generated clip ("menu_music", "ambient_forest", "engine", "rain").
    std::string clip;
    bool loop = true;
    float volume = 1;
    // 1 = the clip's own pitch; the engine note raises it with engine speed.
    float pitch = 1;
    bool playOnAwake = true;

    // Whether it would be heard now (enabled, active, playing).
    bool isPlaying() const { return isActiveAndEnabled() && playing_; }
    void Play() { playing_ = true; }
    void Stop() { playing_ = false; }

    void Awake() override { playing_ = playOnAwake; }

    static void Register(TypeRegistry& types);

private:
    bool playing_ = false;
};

}  // namespace th
