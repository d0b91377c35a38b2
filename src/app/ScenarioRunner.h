#pragma once
// Runs a scenario script against an engine: store values, scene loads, frames, input, button presses,
// calls, field writes, forced random draws, the autopilot, dumps and expectations. Dumps are the only
// output (one JSON object a line on `out`); everything else goes to the log.
//
// A step is an object with exactly one kind ({"frames": 10}) and only the keys that kind allows beside
// it ({"call": "Type.Op", "arg": 3}; "comment" is allowed everywhere). The kinds, their keys and their
// handlers are one table (StepKinds in ScenarioRunner.cpp).
//
// "expect" compares by the kind of the actual value. An integer (store values, integer fields) must be
// equal to the unit, whatever the tolerance: 25952 is not 25950, and 2000000000 is not 2000150000; the
// script may write it as 25952 or 25952.0. A float (float fields, times) matches within a tolerance:
// |actual - expected| <= t * max(1, |actual|, |expected|), with t = 1e-4 unless the step gives
// "tolerance". A store key that was never written compares as what the store reads for it: 0 (so an
// "expect" of 0 on it passes), or "" against a string.
//
// Exit status of Run: 0 all steps passed, 1 an expectation failed, 2 the script itself is wrong (the
// message names the step).

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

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

    // The table of step kinds, in the order the README lists them; also read by tools that write scripts
    // (a fuzzer's dictionary, for one).
    struct StepKind {
        const char* name;
        // Keys the step may have beside its kind and "comment".
        std::vector<const char*> extras;
        void (ScenarioRunner::*run)(const Json& step);
    };
    static const std::vector<StepKind>& StepKinds();

private:
    // The step's one kind; throws when it has none, several, or a key its kind does not take.
    static const StepKind& KindOf(const Json& step);

    void Prefs(const Json& step);
    void Load(const Json& step);
    void Frames(const Json& step);
    void Seconds(const Json& step);
    // Runs frames of no game time until no engine system has network work in flight, for at most the
    // step's seconds of real time; work still in flight then fails the script (status 1).
    void Settle(const Json& step);
    void TimeScale(const Json& step);
    void Random(const Json& step);
    void Call(const Json& step);
    void Set(const Json& step);
    void Press(const Json& step);
    void Type(const Json& step);
    void Axis(const Json& step);
    void Key(const Json& step);
    void Drag(const Json& step);
    void Release(const Json& step);
    void Autopilot(const Json& step);
    void Screenshot(const Json& step);
    void DumpStep(const Json& step);
    void Expect(const Json& step);

    void Advance(int64_t frames);
    Component& ComponentAt(const std::string& address, std::string& rest);
    Entity& EntityAt(const Json& step, const char* key);
    Json DumpFields(const std::string& address);

    Engine& engine_;
    std::ostream& out_;
    float dt_ = 1.0f / 60.0f;
    size_t stepIndex_ = 0;
    std::string lastError_;
};

}  // namespace th
