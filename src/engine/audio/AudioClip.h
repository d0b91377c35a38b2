#pragma once
// The game's sounds, made at start-up from a few lines of synthesis each rather than shipped as files:
// "menu_music" (an 8-bar loop), "ambient_forest" (wind and birds), "engine" (a diesel note at 1× pitch,
// raised with engine speed), "engine_load" (the same note working hard, mixed in with the throttle),
// "brake" (air brakes' hiss and squeal), "horn" (a two-trumpet air horn), "wind" (air rushing past the
// cab), "rain" (hiss with drops). Every clip loops without a click.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace th {

struct AudioClip {
    static constexpr int kSampleRate = 44100;
    // Mono, -1..1.
    std::vector<float> samples;

    double Seconds() const { return double(samples.size()) / kSampleRate; }
    // Generates the named clip; nullopt for an unknown name.
    static std::optional<AudioClip> Generate(std::string_view name);
    static const std::vector<std::string>& Names();
};

}  // namespace th
