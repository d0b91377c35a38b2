#pragma once
// Builds an engine with everything the game needs: the game's component types, the settings file, the
// HTTP client, the push client, the ads client (on the overlay layer the widget renderer draws last).
// Windowed play, the scenario runner, tests and benchmarks all start from here.

#include <filesystem>
#include <memory>

#include "engine/core/Engine.h"

namespace th {

// Settings come from the data folder's settings.json (none when the store lives in memory), then from
// `settingsFile` when one is given: the keys it sets win. Scripts use it to point the game at their own
// servers without touching the player's file.
std::unique_ptr<Engine> CreateGameEngine(EngineConfig config, const std::filesystem::path& settingsFile = {});

}  // namespace th
