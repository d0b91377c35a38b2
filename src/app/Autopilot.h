#pragma once
// The autopilot drives the truck along the mission's route into the delivery zone with the real vehicle
// controls and presses the park button. It proves every mission can be won.

namespace th {

class Engine;
class ScenarioRunner;

// Gives the runner its {"autopilot": ...} step.
void InstallAutopilot(ScenarioRunner& runner, Engine& engine);

}  // namespace th
