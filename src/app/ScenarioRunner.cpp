/*
 * Runs a JSON script of steps against an engine and turns the outcome into a status: 0 when all
 * steps held, 1 when something expected or waited for did not happen, 2 for any other error. Run
 * checks the top-level keys and seeds the random numbers, then has KindOf match each step to a row
 * of the StepKinds table and calls that row's method. Steps find their targets through ComponentAt
 * and EntityAt, move time through Advance and read state through Dump. Failures travel as
 * exceptions up to Run, which logs them and keeps the text in lastError_.
 */
#include "app/ScenarioRunner.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>
#include <thread>

#include "engine/core/OperationCall.h"
#include "engine/core/SceneLibrary.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiScript.h"

namespace th {

namespace {

// A problem with the script itself: status 2.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// An expectation that did not hold: status 1.
struct ExpectFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One step never runs more frames than this (about 46 hours at 60 Hz), so a typo cannot hang a run.
constexpr int64_t kMaxFrames = 10'000'000;
// The default float tolerance of "expect", relative to the larger magnitude (and at least absolute).
constexpr double kDefaultTolerance = 1e-4;

// Resolves references written by scripts: absolute paths in the current scene.
class SceneResolver : public RefResolver {
public:
    // Keeps only a reference to the engine and looks the scene up at each call, so it follows
    // scene changes but must not outlive the engine.
    explicit SceneResolver(Engine& e) : engine_(e) {}
    Entity& ResolveEntity(const std::string& path) override {
        Entity* e = engine_.scene() ? engine_.scene()->Find(path) : nullptr;
        // Throws DataError rather than ScriptError, so that Set can catch it and put the address
        // being set in front of the message.
        if (!e) throw DataError("no entity at path '" + path + "'");
        return *e;
    }
    void CheckTemplate(const std::string& name) override { engine_.library().ValidateTemplate(name); }

private:
    Engine& engine_;
};

// Integers compare exactly; a float (in the dump or the script) compares within the tolerance. The
// actual value decides: an integer in the game is never "close enough" to another integer, and one
// written with a fraction part in the script ("25952.0") must equal it to the unit. The comparison never
// goes through a double, which rounds integers beyond 2^53.
bool NumbersMatch(const Json& actual, const Json& expected, double tolerance) {
    if (actual.is_number_integer()) {
        if (expected.is_number_integer()) return actual == expected;  // exact, signed or not
        const double y = expected.get<double>();
        // An expected value with a fraction can never equal an integer, whatever the tolerance: 3
        // against 3.5 fails here.
        if (y != std::trunc(y)) return false;
        // The bounds are checked before the casts because converting a double outside the target
        // type's range is undefined behaviour. A negative value must fit int64_t, and an unsigned
        // actual can never equal it.
        if (y < 0)
            return y >= -0x1p63 && !actual.is_number_unsigned() &&
                   actual.get<int64_t>() == static_cast<int64_t>(y);
        // From here the expected value is zero or more, so a negative actual fails before it could
        // wrap round to a huge unsigned number.
        if (y >= 0x1p64 || (!actual.is_number_unsigned() && actual.get<int64_t>() < 0)) return false;
        return actual.get<uint64_t>() == static_cast<uint64_t>(y);
    }
    double x = actual.get<double>(), y = expected.get<double>();
    // The tolerance grows with the larger magnitude but never drops below its absolute size. With
    // 1e-4, 2000.1 matches 2000 because 0.1 is under about 0.2, while near zero the allowed
    // difference stays 0.0001.
    return std::fabs(x - y) <= tolerance * std::max({1.0, std::fabs(x), std::fabs(y)});
}

// Deep comparison; an expected object needs only the keys it names.
bool JsonMatches(const Json& actual, const Json& expected, double tolerance) {
    // Numbers go first so that an integer and a float can match each other, which the type checks
    // further down would not allow.
    if (actual.is_number() && expected.is_number()) return NumbersMatch(actual, expected, tolerance);
    if (actual.is_array() && expected.is_array()) {
        // Lists must have the same length, unlike objects, where keys the script does not name are
        // ignored.
        if (actual.size() != expected.size()) return false;
        for (size_t i = 0; i < actual.size(); ++i)
            if (!JsonMatches(actual[i], expected[i], tolerance)) return false;
        return true;
    }
    if (actual.is_object() && expected.is_object()) {
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (!actual.contains(it.key()) || !JsonMatches(actual[it.key()], it.value(), tolerance))
                return false;
        return true;
    }
    // Reached by texts, booleans, nulls and values of different kinds. The tolerance plays no
    // part, and a number never equals a text.
    return actual == expected;
}

// Keeps empty pieces: "a..b" gives "a", "" and "b". The result starts with one empty piece, so
// even an empty text yields one element and Expect can read parts[0] without a check.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// What a script gave, for a message: a short number, boolean or text as written, anything else by its
// kind ("a list").
std::string Given(const Json& j) {
    if (j.is_number() || j.is_boolean()) return OutsideText(j.dump(), 40);
    if (j.is_string()) return "\"" + OutsideText(j.get<std::string>(), 40) + "\"";
    return JsonKindName(j);
}

// The one form of a script error about a value: "KEY: expected WHAT, got GIVEN". When KEY is the step's
// kind the step's name says it already, and Run leaves it out ("step 3 (frames): expected ...").
[[noreturn]] void Expected(const std::string& key, const std::string& what, const Json& given) {
    throw ScriptError((key.empty() ? "" : key + ": ") + "expected " + what + ", got " + Given(given));
}

// `message` without a leading "KIND: " that repeats the step's kind.
std::string WithoutKey(const std::string& message, const std::string& kind) {
    // rfind with position 0 tests for a prefix only. For kind "frames", "frames: expected ..."
    // loses its first 8 characters, while "prefs.coins: ..." in a "prefs" step stays whole because
    // a dot follows the kind, not a colon.
    return message.rfind(kind + ": ", 0) == 0 ? message.substr(kind.size() + 2) : message;
}

int64_t IntegerIn(const Json& j, int64_t low, int64_t high, const std::string& key, const std::string& what) {
    auto v = JsonIntegerIn(j, low, high);
    // Expected never returns, so the dereference below is reached only with a value.
    if (!v) Expected(key, what, j);
    return *v;
}

double NumberIn(const Json& j, double low, double high, const std::string& key, const std::string& what) {
    // The range test is written as a negated "inside" rather than as two "outside" tests, so a
    // NaN, for which each comparison is false, is refused too.
    if (!j.is_number() || !(j.get<double>() >= low && j.get<double>() <= high)) Expected(key, what, j);
    return j.get<double>();
}

// Limits the value to what a float can hold before narrowing it, since converting a larger double
// is undefined behaviour. JSON can carry 1e300, which is refused here.
float FloatOf(const Json& j, const std::string& key) {
    return static_cast<float>(
        NumberIn(j, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), key, "a number"));
}

// The result refers to the text inside `j`, so it is valid only as long as `j` is. Callers that
// pass a temporary must use the result within the same expression.
const std::string& TextOf(const Json& j, const std::string& key, const std::string& what) {
    if (!j.is_string()) Expected(key, what, j);
    return j.get_ref<const std::string&>();
}

}  // namespace

ScenarioRunner::ScenarioRunner(Engine& engine, std::ostream& out) : engine_(engine), out_(out) {}

// One row per step kind: the key that names it, the extra keys it accepts and the method that runs
// it. KindOf and Run both read the table, so a new kind needs a row here and its method, nothing
// else in the dispatch. The table is static, so references to its rows stay valid after KindOf
// returns.
const std::vector<ScenarioRunner::StepKind>& ScenarioRunner::StepKinds() {
    static const std::vector<StepKind> kinds = {
        {"prefs", {}, &ScenarioRunner::Prefs},
        {"load", {}, &ScenarioRunner::Load},
        {"frames", {}, &ScenarioRunner::Frames},
        {"seconds", {}, &ScenarioRunner::Seconds},
        {"settle", {}, &ScenarioRunner::Settle},
        {"timescale", {}, &ScenarioRunner::TimeScale},
        {"random", {}, &ScenarioRunner::Random},
        {"call", {"arg"}, &ScenarioRunner::Call},
        {"set", {"value"}, &ScenarioRunner::Set},
        {"press", {}, &ScenarioRunner::Press},
        {"type", {"text"}, &ScenarioRunner::Type},
        {"axis", {}, &ScenarioRunner::Axis},
        {"key", {}, &ScenarioRunner::Key},
        {"drag", {"delta"}, &ScenarioRunner::Drag},
        {"release", {}, &ScenarioRunner::Release},
        {"autopilot", {"timeout"}, &ScenarioRunner::Autopilot},
        {"screenshot", {}, &ScenarioRunner::Screenshot},
        {"dump", {}, &ScenarioRunner::DumpStep},
        {"expect", {"tolerance"}, &ScenarioRunner::Expect},
    };
    return kinds;
}

// Works in two passes. The first finds the single key that names a kind; the second checks the
// remaining keys against that kind's extras. One pass would not do, because an extra can come
// before its kind: in {"arg": 1, "call": "..."} "arg" may be visited while the kind is still
// unknown.
const ScenarioRunner::StepKind& ScenarioRunner::KindOf(const Json& step) {
    if (!step.is_object() || step.empty()) throw ScriptError("a step is an object such as {\"frames\": 10}");
    const auto& kinds = StepKinds();
    auto find = [&](const std::string& key) {
        return std::find_if(kinds.begin(), kinds.end(), [&](const StepKind& k) { return key == k.name; });
    };
    const StepKind* kind = nullptr;
    for (auto it = step.begin(); it != step.end(); ++it) {
        auto k = find(it.key());
        if (k == kinds.end()) continue;
        if (kind)
            throw ScriptError("a step has exactly one kind; this one has \"" + std::string(kind->name) +
                              "\" and \"" + it.key() + "\"");
        kind = &*k;
    }
    for (auto it = step.begin(); it != step.end(); ++it) {
        const std::string& key = it.key();
        // "comment" is accepted in any step. Other kind names cannot turn up here, since the first
        // pass has refused a second one.
        if (key == "comment" || find(key) != kinds.end()) continue;
        if (kind &&
            std::any_of(kind->extras.begin(), kind->extras.end(), [&](const char* e) { return key == e; }))
            continue;
        // A key some other kind takes: name the mix-up rather than calling it unknown.
        for (const auto& k : kinds)
            for (const char* e : k.extras)
                if (key == e)
                    throw ScriptError(
                        "\"" + key + "\" belongs to a \"" + k.name + "\" step" +
                        (kind ? std::string(", not to \"") + kind->name + "\"" : std::string()));
        throw ScriptError("unknown step key \"" + key + "\"");
    }
    // Checked last, so a step such as {"delta": [1, 2]} is told that "delta" belongs to "drag"
    // rather than getting the general list of kinds.
    if (!kind) {
        std::string all;
        for (const auto& k : kinds) all += std::string(all.empty() ? "" : ", ") + k.name;
        throw ScriptError("a step needs one of: " + all);
    }
    return *kind;
}

// A file that cannot be read or parsed ends with status 2 before the engine is touched, apart from
// its log.
int ScenarioRunner::RunFile(const std::filesystem::path& file, std::optional<uint64_t> seedOverride) {
    Json script;
    try {
        script = ReadJsonFile(file);
    } catch (const DataError& e) {
        lastError_ = e.what();
        engine_.log().Error(lastError_);
        return 2;
    }
    return Run(script, seedOverride);
}

// The settings are checked before any step runs, so a fault in them returns 2 with no step done.
// After that the steps run in order and the first one that throws ends the run; what earlier steps
// changed stays changed. Without a "dt" key, dt_ keeps the value it already had.
int ScenarioRunner::Run(const Json& script, std::optional<uint64_t> seedOverride) {
    try {
        if (!script.is_object()) Expected("", "an object {\"dt\", \"seed\", \"steps\"}", script);
        for (auto it = script.begin(); it != script.end(); ++it)
            if (it.key() != "dt" && it.key() != "seed" && it.key() != "steps" && it.key() != "comment")
                throw ScriptError("unknown script key \"" + it.key() + "\"");
        if (script.contains("dt"))
            dt_ = static_cast<float>(
                NumberIn(script["dt"], 1e-6, 1, "dt", "a number of seconds from 1e-06 to 1"));
        uint64_t seed = 1;
        if (script.contains("seed")) {
            // Only an unsigned integer passes, so -1 and 1.5 are refused instead of being
            // converted to some other seed.
            if (!script["seed"].is_number_unsigned())
                Expected("seed", "an integer from 0 to 18446744073709551615", script["seed"]);
            seed = script["seed"].get<uint64_t>();
        }
        // The caller's seed wins over the script's, but a malformed "seed" in the script is an
        // error even then.
        if (seedOverride) seed = *seedOverride;
        engine_.random().Seed(seed);
        if (!script.contains("steps") || !script["steps"].is_array())
            Expected("steps", "a list of steps", script.contains("steps") ? script["steps"] : Json());
    } catch (const ScriptError& e) {
        lastError_ = "script: " + OutsideText(e.what());
        engine_.log().Error(lastError_);
        return 2;
    }
    const Json& steps = script["steps"];
    // The index is a member because DumpStep writes it into its output. Steps count from 0, in
    // messages as well.
    for (stepIndex_ = 0; stepIndex_ < steps.size(); ++stepIndex_) {
        const Json& step = steps[stepIndex_];
        // Messages name the step by its kind, or by its first key when it has none.
        std::string name = step.is_object() && !step.empty() ? step.begin().key() : std::string("?");
        if (step.is_object())
            for (const auto& k : StepKinds())
                if (step.contains(k.name)) {
                    // Found before KindOf runs, so that an error thrown by KindOf itself, such as
                    // a stray key, can still name the step's kind.
                    name = k.name;
                    break;
                }
        try {
            const StepKind& kind = KindOf(step);
            name = kind.name;
            (this->*kind.run)(step);
        } catch (const ExpectFailed& e) {
            // This handler must stay ahead of the std::exception one, which would also catch
            // ExpectFailed and turn status 1 into 2.
            lastError_ = "step " + std::to_string(stepIndex_) + " (" + OutsideText(name, 60) +
                         "): " + OutsideText(WithoutKey(e.what(), name));
            engine_.log().Error(lastError_);
            // The store is saved on each way out of the step loop, so progress made before a
            // failing step is handed to the store as well.
            PrefStore::Of(engine_).Save();
            return 1;
        } catch (const std::exception& e) {
            // Takes script errors, DataError and whatever standard exception the game's own code
            // throws during a step; all of them end the run with 2.
            lastError_ = "step " + std::to_string(stepIndex_) + " (" + OutsideText(name, 60) +
                         "): " + OutsideText(WithoutKey(e.what(), name));
            engine_.log().Error(lastError_);
            PrefStore::Of(engine_).Save();
            return 2;
        }
    }
    PrefStore::Of(engine_).Save();
    return 0;
}

// The `frame` hook, when set, replaces the engine's own Frame call instead of adding to it, so the
// hook has to run the engine's frame itself. Each frame gets the same dt_, whatever the real time,
// and 0 frames does nothing.
void ScenarioRunner::Advance(int64_t frames) {
    for (int64_t i = 0; i < frames; ++i) {
        if (frame)
            frame(dt_);
        else
            engine_.Frame(dt_);
    }
}

// Finds the component an address names and leaves the member part in `rest`, which may be empty;
// each caller decides whether that is allowed. With an entity path, the component is taken from
// that entity. Without one, the type must occur exactly once among the scene's live components, so
// that a script never acts on an arbitrary one of several.
Component& ScenarioRunner::ComponentAt(const std::string& address, std::string& rest) {
    // "Type.member", "Path/To/Entity/Type.member"
    Scene* scene = engine_.scene();
    if (!scene) throw ScriptError("no scene is loaded");
    CallAddress parts = ParseCallAddress(address);
    rest = parts.member;
    const TypeInfo* type = engine_.types().Find(parts.typeName);
    if (!type) throw ScriptError("unknown component type '" + parts.typeName + "'");
    if (!parts.entityPath.empty()) {
        Entity* e = scene->Find(parts.entityPath);
        if (!e) throw ScriptError("no entity at path '" + parts.entityPath + "'");
        Component* c = e->GetComponent(*type);
        if (!c) throw ScriptError("entity '" + parts.entityPath + "' has no " + parts.typeName);
        return *c;
    }
    Component* found = nullptr;
    int count = 0;
    for (const auto& e : scene->entities())
        for (const auto& c : e->components())
            if (c->IsAlive() && &c->type() == type) {
                found = c.get();
                ++count;
            }
    if (count == 0) throw ScriptError("the scene has no " + parts.typeName);
    if (count > 1)
        throw ScriptError("the scene has " + std::to_string(count) + " components of type " + parts.typeName +
                          "; name one by its entity path");
    return *found;
}

// Reads the entity path from the step's own key. That key must be present, as it is for a step's
// kind after KindOf; operator[] on a const object does not create missing keys.
Entity& ScenarioRunner::EntityAt(const Json& step, const char* key) {
    Scene* scene = engine_.scene();
    if (!scene) throw ScriptError("no scene is loaded");
    const std::string& path = TextOf(step[key], key, "an entity path");
    Entity* e = scene->Find(path);
    if (!e) throw ScriptError(std::string(key) + ": no entity at path '" + path + "'");
    return *e;
}

// Writes the entity's path first, then the fields, then the process-wide values, into one flat
// object. A later entry replaces an earlier one of the same name, so a field called "path" would
// hide the entity's path.
Json ScenarioRunner::DumpFields(const std::string& address) {
    std::string rest;
    Component& c = ComponentAt(address, rest);
    if (!rest.empty()) throw ScriptError("fields:" + address + ": name a type, not a member");
    Json j = Json::object();
    j["path"] = c.entity().Path();
    for (const auto& f : c.type().fields) j[f.name] = f.get(c);
    for (const auto& s : c.type().statics) j[s.name] = s.get();
    return j;
}

// Builds a fresh snapshot of one source and changes nothing in the game. DumpStep prints the
// result and Expect walks into it, so both see state in the same shape.
Json ScenarioRunner::Dump(const std::string& source) {
    if (source == "prefs") {
        Json j = Json::object();
        for (const auto& e : PrefStore::Of(engine_).Snapshot())
            j[e.key] = e.isInt ? Json(e.intValue) : Json(e.stringValue);
        return j;
    }
    if (source == "log") {
        Json a = Json::array();
        // Only peeks at the captured lines, so an "expect" on the log leaves them there for later
        // steps; DumpStep is the one that removes them.
        for (const auto& l : engine_.log().PeekCaptured())
            a.push_back({{"level", LogLevelName(l.level)}, {"text", l.text}});
        return a;
    }
    if (source == "active") {
        Json j = Json::object();
        // Without a scene the result is an empty object, not an error. Entities that share a path
        // share one entry, and the last one visited decides it.
        if (engine_.scene())
            for (const auto& e : engine_.scene()->entities())
                if (e->IsAlive()) j[e->Path()] = e->activeInHierarchy();
        return j;
    }
    // The 7 is the length of "fields:", so "fields:Path/Type" passes "Path/Type" on as the
    // address.
    if (source.rfind("fields:", 0) == 0) return DumpFields(source.substr(7));
    throw ScriptError("unknown dump source '" + source +
                      "' (prefs, log, active, fields:TYPE, fields:PATH/TYPE)");
}

// ---- the steps, in the order of the table ----

void ScenarioRunner::Prefs(const Json& step) {
    const Json& p = step["prefs"];
    if (!p.is_object()) Expected("prefs", "an object of store keys and values", p);
    // Entries are stored one at a time, so when a later one is refused the earlier ones have
    // already been set. Booleans and numbers with a fraction are refused, as are integers beyond
    // 32 bits.
    for (auto it = p.begin(); it != p.end(); ++it) {
        const std::string key = "prefs." + it.key();
        if (it->is_number_integer()) {
            auto v = IntegerIn(*it, INT32_MIN, INT32_MAX, key, "a 32-bit integer");
            PrefStore::Of(engine_).SetInt(it.key(), static_cast<int32_t>(v));
        } else if (it->is_string()) {
            PrefStore::Of(engine_).SetString(it.key(), it->get<std::string>());
        } else {
            Expected(key, "an integer or a string", *it);
        }
    }
}

void ScenarioRunner::Load(const Json& step) {
    auto index = IntegerIn(step["load"], 0, INT32_MAX, "load", "a scene index");
    engine_.LoadSceneNow(static_cast<int>(index));
    // One frame runs at once, so the next step already sees a scene that has been through a frame.
    Advance(1);
}

void ScenarioRunner::Frames(const Json& step) {
    Advance(IntegerIn(step["frames"], 0, kMaxFrames, "frames",
                      "an integer from 0 to " + std::to_string(kMaxFrames)));
}

void ScenarioRunner::Seconds(const Json& step) {
    double seconds = NumberIn(step["seconds"], 0, kMaxFrames * double(dt_), "seconds",
                              "a number of seconds from 0 to " + std::to_string(kMaxFrames) + " frames");
    // Rounds to the nearest frame instead of cutting off. With dt 0.1 the stored float is slightly
    // above 0.1, so 1 second divides to about 9.9999999; rounding gives 10 frames where truncation
    // would give 9.
    Advance(std::llround(seconds / dt_));
}

// Runs frames until no engine system has a transfer in flight. Running out of time counts as a
// failed expectation (status 1), since the script itself is well formed.
void ScenarioRunner::Settle(const Json& step) {
    // A script waiting longer than this for the network is waiting for something that will not come.
    constexpr double kMaxSettleSeconds = 600;
    const double limit = NumberIn(step["settle"], 0, kMaxSettleSeconds, "settle",
                                  "the most seconds of real time to wait, from 0 to " +
                                      std::to_string(static_cast<int>(kMaxSettleSeconds)));
    // The frames take no game time, so what the script sees afterwards does not depend on how long the
    // server took: only the frame counter moves. Between frames the runner sleeps a little rather than
    // spin while the answers travel.
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit));
    for (size_t busy; (busy = engine_.systems().TransfersInFlight()) > 0;) {
        // Tested only while something is in flight, so a limit of 0 passes when nothing is pending
        // and fails at once otherwise.
        if (Clock::now() >= deadline) {
            std::ostringstream msg;
            msg << busy << " network transfer" << (busy == 1 ? " is" : "s are") << " still in flight after "
                << limit << " s";
            throw ExpectFailed(msg.str());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (frame)
            frame(0);
        else
            engine_.Frame(0);
    }
}

void ScenarioRunner::TimeScale(const Json& step) {
    engine_.time().timeScale =
        static_cast<float>(NumberIn(step["timescale"], 0, 100, "timescale", "a number from 0 to 100"));
}

void ScenarioRunner::Random(const Json& step) {
    const Json& r = step["random"];
    if (!r.is_array()) Expected("random", "a list of 32-bit integers", r);
    std::vector<int> values;
    for (size_t i = 0; i < r.size(); ++i)
        values.push_back(static_cast<int>(
            IntegerIn(r[i], INT32_MIN, INT32_MAX, "random." + std::to_string(i), "a 32-bit integer")));
    // Reached only after the whole list has been checked, so a bad entry leaves the random source
    // as it was.
    engine_.random().Force(values);
}

void ScenarioRunner::Call(const Json& step) {
    const std::string& address =
        TextOf(step["call"], "call", "\"Type.Operation\" or \"Path/Type.Operation\"");
    std::string opName;
    Component& c = ComponentAt(address, opName);
    if (opName.empty()) throw ScriptError("call: \"" + address + "\" needs an operation after the type");
    // A null argument tells ResolveCall that the script gave no "arg", which differs from an
    // explicit JSON null.
    ResolvedCall call = ResolveCall(c.type(), opName, step.contains("arg") ? &step["arg"] : nullptr);
    call.op->call(c, call.arg);
}

// Takes two forms of address. "Type::value" sets a process-wide value and needs no loaded scene;
// "Type.field", with or without an entity path, sets a field on a live component found by
// ComponentAt.
void ScenarioRunner::Set(const Json& step) {
    std::string address =
        TextOf(step["set"], "set", "\"Type::value\", \"Type.field\" or \"Path/Type.field\"");
    if (!step.contains("value")) throw ScriptError("set: " + address + " needs a \"value\"");
    // For "Type::value" this is 4, so the type is the first 4 characters and the value's name
    // starts at 6.
    size_t colons = address.find("::");
    try {
        if (colons != std::string::npos) {
            const TypeInfo* type = engine_.types().Find(address.substr(0, colons));
            if (!type) throw ScriptError("unknown component type '" + address.substr(0, colons) + "'");
            const StaticValueInfo* s = type->FindStatic(address.substr(colons + 2));
            if (!s)
                throw ScriptError(type->name + " has no process-wide value '" + address.substr(colons + 2) +
                                  "'");
            s->set(step["value"]);
        } else {
            std::string fieldName;
            Component& c = ComponentAt(address, fieldName);
            const FieldInfo* f = c.type().FindField(fieldName);
            if (!f) throw ScriptError(c.TypeName() + " has no field '" + fieldName + "'");
            SceneResolver resolver(engine_);
            f->set(c, step["value"], resolver);
        }
    } catch (const DataError& e) {
        // Adds the address to an error about the value. Run later drops the leading "set: ", which
        // its message already gives as the step's kind. ScriptErrors thrown above pass this
        // handler by and keep their own words.
        throw ScriptError("set: " + address + ": " + e.what());
    }
}

// A widget that is not interactable (or hidden) ignores the player: that is not a script error.
void ScenarioRunner::Press(const Json& step) {
    PressButton(EntityAt(step, "press"));
}

void ScenarioRunner::Type(const Json& step) {
    Entity& e = EntityAt(step, "type");
    // A missing "text" becomes a null, which TextOf refuses with the usual message. The temporary
    // lives to the end of the full expression, so the text stays valid while TypeInto runs.
    TypeInto(e, TextOf(step.contains("text") ? step["text"] : Json(), "text", "the text to type"));
}

void ScenarioRunner::Axis(const Json& step) {
    const Json& a = step["axis"];
    if (!a.is_object()) Expected("axis", "an object of axis names and values", a);
    // Each value is checked just before it is applied, so axes ahead of a bad one have already
    // been set.
    for (auto it = a.begin(); it != a.end(); ++it)
        engine_.input().SetAxis(it.key(), FloatOf(*it, "axis." + it.key()));
}

void ScenarioRunner::Key(const Json& step) {
    const Json& k = step["key"];
    if (!k.is_object()) Expected("key", "an object of key names and true or false", k);
    for (auto it = k.begin(); it != k.end(); ++it) {
        if (!it->is_boolean()) Expected("key." + it.key(), "true or false", *it);
        engine_.input().SetKey(it.key(), it->get<bool>());
    }
}

void ScenarioRunner::Drag(const Json& step) {
    Entity& e = EntityAt(step, "drag");
    const Json& d = step.contains("delta") ? step["delta"] : Json();
    // A missing "delta" arrives here as null and gets the same message as a malformed one.
    if (!d.is_array() || d.size() != 2) Expected("delta", "[x, y] in pixels, y upward", d);
    engine_.scene()->Service<UiEventSystem>().DragOn(e, {FloatOf(d[0], "delta.0"), FloatOf(d[1], "delta.1")});
}

void ScenarioRunner::Release(const Json& step) {
    if (!engine_.scene()) throw ScriptError("no scene is loaded");
    auto button = IntegerIn(step["release"], 0, 2, "release", "a pointer button: 0, 1 or 2");
    engine_.scene()->Service<UiEventSystem>().Release(static_cast<int>(button));
}

// A missing hook is a script error (2), while a hook that returns false is a failed expectation
// (1). The timeout is 600 seconds unless the step gives one.
void ScenarioRunner::Autopilot(const Json& step) {
    const std::string mode = TextOf(step["autopilot"], "autopilot", "a mode such as \"deliver\"");
    float timeout = 600;
    if (step.contains("timeout"))
        timeout = static_cast<float>(
            NumberIn(step["timeout"], 1e-3, 86400, "timeout", "a number of seconds from 0.001 to 86400"));
    if (!autopilot) throw ScriptError("this build has no autopilot");
    if (!autopilot(mode, timeout))
        throw ExpectFailed("the autopilot did not finish \"" + mode + "\" within " + std::to_string(timeout) +
                           " s");
}

void ScenarioRunner::Screenshot(const Json& step) {
    std::string name = TextOf(step["screenshot"], "screenshot", "a file name without extension");
    // The name must be plain: an empty one, one with a slash or one with ".." is refused before
    // the hook sees it.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        Expected("screenshot", "a plain file name without extension", step["screenshot"]);
    // Without a hook the step logs a line and succeeds, so the same script also runs where there
    // is no window.
    if (!screenshot) {
        engine_.log().Info("screenshot " + name + " skipped (no window)");
        return;
    }
    if (!screenshot(name)) throw ScriptError("screenshot " + name + " could not be written");
}

// Writes one JSON object on one line per step, with the step, scene, frame and time ahead of the
// requested sources. A bad source throws before anything is written, so no partial line appears.
void ScenarioRunner::DumpStep(const Json& step) {
    const Json& d = step["dump"];
    if (!d.is_array()) Expected("dump", "a list of sources", d);
    Json line = Json::object();
    line["step"] = stepIndex_;
    line["scene"] = engine_.currentSceneIndex();
    line["frame"] = engine_.time().frameCount;
    line["time"] = FloatToJson(static_cast<float>(engine_.time().time));
    for (size_t i = 0; i < d.size(); ++i) {
        const std::string& source = TextOf(d[i], "dump." + std::to_string(i), "a source name");
        line[source] = Dump(source);
        // Removes the captured lines once they are in the output, so the next log dump holds only
        // what was logged since.
        if (source == "log") engine_.log().TakeCaptured();
    }
    out_ << line.dump() << "\n";
    // Flushed at each step, so the lines written so far are not left in the buffer if the process
    // ends early.
    out_.flush();
}

// Each key is a dotted path whose first part names a Dump source. For "log.0.text" the walk goes
// from the whole log to its entry 0 and then to that entry's "text". The source is dumped anew for
// each key, and the first mismatch ends the step.
void ScenarioRunner::Expect(const Json& step) {
    const Json& e = step["expect"];
    if (!e.is_object()) Expected("expect", "an object of dotted paths and values", e);
    double tolerance = kDefaultTolerance;
    if (step.contains("tolerance"))
        tolerance = NumberIn(step["tolerance"], 0, 1e9, "tolerance", "a number from 0 to 1000000000");
    for (auto it = e.begin(); it != e.end(); ++it) {
        std::vector<std::string> parts = Split(it.key(), '.');
        // The store holds integers and strings only: expecting anything else of a key is the script's
        // mistake, not a failed expectation.
        if (parts[0] == "prefs" && parts.size() == 2 && !it->is_number() && !it->is_string())
            Expected(it.key(), "a number or a string", *it);
        Json cur = Dump(parts[0]);
        std::string walked = parts[0];
        bool unwrittenPref = false;
        // A key with no dots skips this loop, so the whole dump is compared: {"prefs": {"a": 1}}
        // checks "a" and ignores other store keys.
        for (size_t i = 1; i < parts.size(); ++i) {
            const std::string& p = parts[i];
            if (cur.is_object() && cur.contains(p)) {
                cur = cur[p];
            } else if (cur.is_array() && !p.empty() && p.size() < 10 &&
                       std::all_of(p.begin(), p.end(),
                                   [](unsigned char c) { return std::isdigit(c) != 0; }) &&
                       std::stoul(p) < cur.size()) {
                // The part holds at most 9 digits and is below the list's size, so std::stoul
                // cannot overflow and the index exists.
                cur = cur[std::stoul(p)];
            } else if (walked == "prefs" && parts.size() == 2) {
                // Only a plain "prefs.KEY" gets this treatment; a missing part of any other source
                // is a failed expectation.
                unwrittenPref = true;
                break;
            } else {
                throw ExpectFailed(it.key() + ": " + walked + " has no '" + p + "'");
            }
            walked += "." + p;
        }
        if (unwrittenPref) {
            // The store reads a key never written as 0 (an integer key) or "" (a string key), so that is
            // what the game sees and what is compared; a failure says the key was never written.
            const Json read = it.value().is_string() ? Json("") : Json(0);
            if (JsonMatches(read, it.value(), tolerance)) continue;
            throw ExpectFailed(it.key() + ": expected " + it.value().dump() + ", got " + read.dump() +
                               " (the key was never written)");
        }
        if (!JsonMatches(cur, it.value(), tolerance))
            throw ExpectFailed(it.key() + ": expected " + it.value().dump() + ", got " + cur.dump());
    }
}

}  // namespace th
