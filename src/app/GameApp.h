#pragma once
// Builds an engine with everything the game needs. This is where the app plugs the modules into the
// engine, explicitly and in one place: the engine's and the game's component types, the scene services
// every scene gets, and the engine systems (the store, the settings, the HTTP client, the pointer picker,
// the steering-mode table, the push client, the overlay layer and the ads client on it). Windowed play,
// the scenario runner, tests and benchmarks all start from here; windowed play then adds the renderer,
// the widget renderer (which draws the overlay layer last) and audio.

#include <filesystem>
#include <memory>

#include "engine/core/Engine.h"

namespace th {

// Settings come from the data folder's settings.json (none when the store lives in memory), then from
// `settingsFile` when one is given: the keys it sets win. Scripts use it to point the game at their own
// servers without touching the player's file.
std::unique_ptr<Engine> CreateGameEngine(EngineConfig config, const std::filesystem::path& settingsFile = {});

}  // namespace th
