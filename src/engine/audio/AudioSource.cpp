/*
 * Exposes the audio source to the type registry by name: its settings as fields, Play and Stop as
 * operations, and a description that adds the live enabled and playing state.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/TypeRegistry.h"

namespace th {

void AudioSource::Register(TypeRegistry& types) {
    types.Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop)
        .Describe([](const AudioSource& a, Json& j) {
            j["enabled"] = a.enabled();
            j["playing"] = a.isPlaying();
        });
}

}  // namespace th
