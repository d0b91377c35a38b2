#pragma once
// Builds an engine with everything the game needs: the game's component types, the settings file, the
// HTTP client, the push client, the ads client (on the overlay layer the widget renderer draws last).
// Windowed play, the scenario runner, tests and benchmarks all start from here.

#include <filesystem>
#include <memory>

#include "engine/core/Engine.h"

namespace th {

// `settingsFile`: the settings to use instead of the data folder's settings.json (scripts that point the
// game at their own servers without touching the player's file). Empty: the data folder's, or none at all
// when the store lives in memory.
std::unique_ptr<Engine> CreateGameEngine(EngineConfig config, const std::filesystem::path& settingsFile = {});

}  // namespace th
