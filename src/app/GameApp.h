#pragma once
// Builds an engine with everything the game needs: the game's component types, the settings file, the
// HTTP client, the ads client (on the overlay layer the widget renderer draws last). Windowed play, the
// scenario runner, tests and benchmarks all start from here.

#include <memory>

#include "engine/core/Engine.h"

namespace th {

std::unique_ptr<Engine> CreateGameEngine(EngineConfig config);

}  // namespace th
