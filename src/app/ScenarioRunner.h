#pragma once
// Runs a scenario script against an engine: store values, scene loads, frames, input, button presses,
// calls, field writes, forced random draws, the autopilot, dumps and expectations. Dumps are the only
// output (one JSON object a line on `out`); everything else goes to the log.
//
// Exit status of Run: 0 all steps passed, 1 an expectation failed, 2 the script itself is wrong (the
// message names the step).

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "engine/core/Engine.h"

namespace th {

class ScenarioRunner {
public:
    ScenarioRunner(Engine& engine, std::ostream& out);

    int Run(const Json& script, std::optional<uint64_t> seedOverride = std::nullopt);
    // Reads and runs a script file; a missing or malformed file is status 2.
    int RunFile(const std::filesystem::path& file, std::optional<uint64_t> seedOverride = std::nullopt);

    // Windowed runs draw and pump the window between frames.
    std::function<void(float dt)> frame;
    // Writes a screenshot; headless runs have none and log the step instead.
    std::function<bool(const std::string& name)> screenshot;
    // Drives the truck to the delivery zone; returns false on timeout (see the autopilot).
    std::function<bool(const std::string& mode, float timeoutSeconds)> autopilot;

    float dt() const { return dt_; }
    const std::string& lastError() const { return lastError_; }

    // The value a dump of `source` would print (also what "expect" compares against).
    Json Dump(const std::string& source);

private:
    void RunStep(const Json& step);
    void Advance(int frames);
    Component& ComponentAt(const std::string& address, std::string& rest);
    Json DumpFields(const std::string& address);
    void RunPointerStep(const Json& step);

    Engine& engine_;
    std::ostream& out_;
    float dt_ = 1.0f / 60.0f;
    size_t stepIndex_ = 0;
    std::string stepName_;
    std::string lastError_;
};

}  // namespace th
