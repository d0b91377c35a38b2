#include "app/Autopilot.h"

#include "app/ScenarioRunner.h"

namespace th {

void InstallAutopilot(ScenarioRunner& runner, Engine& engine) {
    (void)runner;
    (void)engine;
}

}  // namespace th
