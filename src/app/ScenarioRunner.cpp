#include "app/ScenarioRunner.h"

#include <cmath>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>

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

// Resolves references written by scripts: absolute paths in the current scene.
class SceneResolver : public RefResolver {
public:
    SceneResolver(Engine& e) : engine_(e) {}
    Entity& ResolveEntity(const std::string& path) override {
        Entity* e = engine_.scene() ? engine_.scene()->Find(path) : nullptr;
        if (!e) throw DataError("no entity at path '" + path + "'");
        return *e;
    }
    void CheckTemplate(const std::string& name) override { engine_.library().ValidateTemplate(name); }

private:
    Engine& engine_;
};

bool NumbersClose(const Json& a, const Json& b) {
    double x = a.get<double>(), y = b.get<double>();
    return std::fabs(x - y) <= 1e-4 * std::max(1.0, std::max(std::fabs(x), std::fabs(y)));
}

// Deep comparison where numbers compare within a small relative tolerance (floats pass through JSON).
bool JsonMatches(const Json& actual, const Json& expected) {
    if (actual.is_number() && expected.is_number()) return NumbersClose(actual, expected);
    if (actual.is_array() && expected.is_array()) {
        if (actual.size() != expected.size()) return false;
        for (size_t i = 0; i < actual.size(); ++i)
            if (!JsonMatches(actual[i], expected[i])) return false;
        return true;
    }
    if (actual.is_object() && expected.is_object()) {
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (!actual.contains(it.key()) || !JsonMatches(actual[it.key()], it.value())) return false;
        return true;
    }
    return actual == expected;
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

const std::set<std::string> kStepKinds = {"prefs", "load",   "frames",    "seconds", "timescale",  "random",
                                          "call",  "arg",    "set",       "value",   "press",      "type",
                                          "text",  "axis",   "key",       "drag",    "delta",      "release",
                                          "dump",  "expect", "autopilot", "timeout", "screenshot", "comment"};

}  // namespace

ScenarioRunner::ScenarioRunner(Engine& engine, std::ostream& out) : engine_(engine), out_(out) {}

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

int ScenarioRunner::Run(const Json& script, std::optional<uint64_t> seedOverride) {
    try {
        if (!script.is_object()) throw ScriptError("a script is an object {\"dt\", \"seed\", \"steps\"}");
        for (auto it = script.begin(); it != script.end(); ++it)
            if (it.key() != "dt" && it.key() != "seed" && it.key() != "steps" && it.key() != "comment")
                throw ScriptError("unknown script key \"" + it.key() + "\"");
        if (script.contains("dt")) {
            if (!script["dt"].is_number() || script["dt"].get<double>() <= 0 ||
                script["dt"].get<double>() > 1)
                throw ScriptError("\"dt\" must be a number of seconds in (0, 1]");
            dt_ = script["dt"].get<float>();
        }
        uint64_t seed = 1;
        if (script.contains("seed")) {
            if (!script["seed"].is_number_unsigned())
                throw ScriptError("\"seed\" must be a non-negative integer");
            seed = script["seed"].get<uint64_t>();
        }
        if (seedOverride) seed = *seedOverride;
        engine_.random().Seed(seed);
        if (!script.contains("steps") || !script["steps"].is_array())
            throw ScriptError("\"steps\" must be a list");
    } catch (const ScriptError& e) {
        lastError_ = std::string("script: ") + e.what();
        engine_.log().Error(lastError_);
        return 2;
    }
    const Json& steps = script["steps"];
    for (stepIndex_ = 0; stepIndex_ < steps.size(); ++stepIndex_) {
        const Json& step = steps[stepIndex_];
        stepName_ = step.is_object() && !step.empty() ? step.begin().key() : std::string("?");
        try {
            RunStep(step);
        } catch (const ExpectFailed& e) {
            lastError_ = "step " + std::to_string(stepIndex_) + " (expect): " + e.what();
            engine_.log().Error(lastError_);
            PrefStore::Of(engine_).Save();
            return 1;
        } catch (const std::exception& e) {
            lastError_ = "step " + std::to_string(stepIndex_) + " (" + stepName_ + "): " + e.what();
            engine_.log().Error(lastError_);
            PrefStore::Of(engine_).Save();
            return 2;
        }
    }
    PrefStore::Of(engine_).Save();
    return 0;
}

void ScenarioRunner::Advance(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (frame)
            frame(dt_);
        else
            engine_.Frame(dt_);
    }
}

Component& ScenarioRunner::ComponentAt(const std::string& address, std::string& rest) {
    // "Type.member", "Path/To/Entity/Type.member"
    Scene* scene = engine_.scene();
    if (!scene) throw ScriptError("no scene is loaded");
    CallAddress parts = ParseCallAddress(address);
    const std::string& entityPath = parts.entityPath;
    const std::string& typeName = parts.typeName;
    rest = parts.member;
    const TypeInfo* type = engine_.types().Find(typeName);
    if (!type) throw ScriptError("unknown component type '" + typeName + "'");
    if (!entityPath.empty()) {
        Entity* e = scene->Find(entityPath);
        if (!e) throw ScriptError("no entity at path '" + entityPath + "'");
        Component* c = e->GetComponent(*type);
        if (!c) throw ScriptError("entity '" + entityPath + "' has no " + typeName);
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
    if (count == 0) throw ScriptError("the scene has no " + typeName);
    if (count > 1)
        throw ScriptError("the scene has " + std::to_string(count) + " components of type " + typeName +
                          "; name one by its entity path");
    return *found;
}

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

Json ScenarioRunner::Dump(const std::string& source) {
    if (source == "prefs") {
        Json j = Json::object();
        for (const auto& e : PrefStore::Of(engine_).Snapshot())
            j[e.key] = e.isInt ? Json(e.intValue) : Json(e.stringValue);
        return j;
    }
    if (source == "log") {
        Json a = Json::array();
        for (const auto& l : engine_.log().PeekCaptured())
            a.push_back({{"level", LogLevelName(l.level)}, {"text", l.text}});
        return a;
    }
    if (source == "active") {
        Json j = Json::object();
        if (engine_.scene())
            for (const auto& e : engine_.scene()->entities())
                if (e->IsAlive()) j[e->Path()] = e->activeInHierarchy();
        return j;
    }
    if (source.rfind("fields:", 0) == 0) return DumpFields(source.substr(7));
    throw ScriptError("unknown dump source '" + source +
                      "' (prefs, log, active, fields:TYPE, fields:PATH/TYPE)");
}

void ScenarioRunner::RunStep(const Json& step) {
    if (!step.is_object() || step.empty()) throw ScriptError("a step is an object such as {\"frames\": 10}");
    for (auto it = step.begin(); it != step.end(); ++it)
        if (!kStepKinds.count(it.key())) throw ScriptError("unknown step key \"" + it.key() + "\"");
    Scene* scene = engine_.scene();

    if (step.contains("prefs")) {
        const Json& p = step["prefs"];
        if (!p.is_object()) throw ScriptError("\"prefs\" must be an object of keys and values");
        for (auto it = p.begin(); it != p.end(); ++it) {
            if (it->is_number_integer()) {
                int64_t v = it->get<int64_t>();
                if (v < INT32_MIN || v > INT32_MAX)
                    throw ScriptError("pref " + it.key() + " is out of the 32-bit range");
                PrefStore::Of(engine_).SetInt(it.key(), static_cast<int32_t>(v));
            } else if (it->is_string()) {
                PrefStore::Of(engine_).SetString(it.key(), it->get<std::string>());
            } else {
                throw ScriptError("pref " + it.key() + " must be an integer or a string");
            }
        }
    } else if (step.contains("load")) {
        if (!step["load"].is_number_integer()) throw ScriptError("\"load\" takes a scene index");
        engine_.LoadSceneNow(step["load"].get<int>());
        Advance(1);
    } else if (step.contains("frames")) {
        if (!step["frames"].is_number_integer() || step["frames"].get<int64_t>() < 0)
            throw ScriptError("\"frames\" takes a non-negative integer");
        Advance(step["frames"].get<int>());
    } else if (step.contains("seconds")) {
        if (!step["seconds"].is_number() || step["seconds"].get<double>() < 0)
            throw ScriptError("\"seconds\" takes a non-negative number");
        Advance(static_cast<int>(std::lround(step["seconds"].get<double>() / dt_)));
    } else if (step.contains("timescale")) {
        if (!step["timescale"].is_number() || step["timescale"].get<double>() < 0)
            throw ScriptError("\"timescale\" takes a non-negative number");
        engine_.time().timeScale = step["timescale"].get<float>();
    } else if (step.contains("random")) {
        const Json& r = step["random"];
        if (!r.is_array()) throw ScriptError("\"random\" takes a list of integers");
        std::vector<int> values;
        for (const Json& v : r) {
            if (!v.is_number_integer()) throw ScriptError("\"random\" takes a list of integers");
            values.push_back(v.get<int>());
        }
        engine_.random().Force(values);
    } else if (step.contains("call")) {
        if (!step["call"].is_string())
            throw ScriptError("\"call\" takes \"Type.Operation\" or \"Path/Type.Operation\"");
        std::string opName;
        Component& c = ComponentAt(step["call"].get<std::string>(), opName);
        if (opName.empty()) throw ScriptError("\"call\" needs an operation after the type");
        ResolvedCall call = ResolveCall(c.type(), opName, step.contains("arg") ? &step["arg"] : nullptr);
        call.op->call(c, call.arg);
    } else if (step.contains("set")) {
        if (!step["set"].is_string() || !step.contains("value"))
            throw ScriptError(
                "\"set\" takes \"Type::value\", \"Type.field\" or \"Path/Type.field\" and a \"value\"");
        std::string address = step["set"].get<std::string>();
        size_t colons = address.find("::");
        try {
            if (colons != std::string::npos) {
                const TypeInfo* type = engine_.types().Find(address.substr(0, colons));
                if (!type) throw ScriptError("unknown component type '" + address.substr(0, colons) + "'");
                const StaticValueInfo* s = type->FindStatic(address.substr(colons + 2));
                if (!s)
                    throw ScriptError(type->name + " has no process-wide value '" +
                                      address.substr(colons + 2) + "'");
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
            throw ScriptError(address + ": " + e.what());
        }
    } else if (step.contains("axis")) {
        const Json& a = step["axis"];
        if (!a.is_object()) throw ScriptError("\"axis\" takes an object of axis names and values");
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!it->is_number()) throw ScriptError("axis " + it.key() + " takes a number");
            engine_.input().SetAxis(it.key(), it->get<float>());
        }
    } else if (step.contains("key")) {
        const Json& k = step["key"];
        if (!k.is_object()) throw ScriptError("\"key\" takes an object of key names and true/false");
        for (auto it = k.begin(); it != k.end(); ++it) {
            if (!it->is_boolean()) throw ScriptError("key " + it.key() + " takes true or false");
            engine_.input().SetKey(it.key(), it->get<bool>());
        }
    } else if (step.contains("press") || step.contains("type") || step.contains("drag") ||
               step.contains("release")) {
        RunPointerStep(step);
    } else if (step.contains("autopilot")) {
        if (!step["autopilot"].is_string())
            throw ScriptError("\"autopilot\" takes a mode such as \"deliver\"");
        float timeout = step.contains("timeout") ? step["timeout"].get<float>() : 600.0f;
        if (!autopilot) throw ScriptError("this build has no autopilot");
        if (!autopilot(step["autopilot"].get<std::string>(), timeout))
            throw ExpectFailed("the autopilot did not finish \"" + step["autopilot"].get<std::string>() +
                               "\" within " + std::to_string(timeout) + " s");
    } else if (step.contains("screenshot")) {
        if (!step["screenshot"].is_string())
            throw ScriptError("\"screenshot\" takes a file name without extension");
        std::string name = step["screenshot"].get<std::string>();
        if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
            throw ScriptError("screenshot names are plain file names");
        if (screenshot) {
            if (!screenshot(name)) throw ScriptError("screenshot " + name + " could not be written");
        } else {
            engine_.log().Info("screenshot " + name + " skipped (no window)");
        }
    } else if (step.contains("dump")) {
        const Json& d = step["dump"];
        if (!d.is_array()) throw ScriptError("\"dump\" takes a list of sources");
        Json line = Json::object();
        line["step"] = stepIndex_;
        line["scene"] = engine_.currentSceneIndex();
        line["frame"] = engine_.time().frameCount;
        line["time"] = FloatToJson(static_cast<float>(engine_.time().time));
        for (const Json& s : d) {
            if (!s.is_string()) throw ScriptError("\"dump\" sources are strings");
            line[s.get<std::string>()] = Dump(s.get<std::string>());
            if (s.get<std::string>() == "log") engine_.log().TakeCaptured();
        }
        out_ << line.dump() << "\n";
        out_.flush();
    } else if (step.contains("expect")) {
        const Json& e = step["expect"];
        if (!e.is_object()) throw ScriptError("\"expect\" takes an object of dotted paths and values");
        for (auto it = e.begin(); it != e.end(); ++it) {
            std::vector<std::string> parts = Split(it.key(), '.');
            Json cur = Dump(parts[0]);
            std::string walked = parts[0];
            for (size_t i = 1; i < parts.size(); ++i) {
                const std::string& p = parts[i];
                if (cur.is_object() && cur.contains(p)) {
                    cur = cur[p];
                } else if (cur.is_array() && !p.empty() && std::all_of(p.begin(), p.end(), ::isdigit) &&
                           std::stoul(p) < cur.size()) {
                    cur = cur[std::stoul(p)];
                } else {
                    throw ExpectFailed(it.key() + ": " + walked + " has no '" + p + "'");
                }
                walked += "." + p;
            }
            if (!JsonMatches(cur, it.value()))
                throw ExpectFailed(it.key() + ": expected " + it.value().dump() + ", got " + cur.dump());
        }
    } else {
        throw ScriptError(
            "a step needs one of: prefs, load, frames, seconds, timescale, random, call, set, press, "
            "type, axis, key, drag, release, autopilot, screenshot, dump, expect");
    }
    (void)scene;
}

void ScenarioRunner::RunPointerStep(const Json& step) {
    Scene* scene = engine_.scene();
    if (!scene) throw ScriptError("no scene is loaded");
    auto entityAt = [&](const char* key) -> Entity& {
        if (!step[key].is_string()) throw ScriptError(std::string("\"") + key + "\" takes an entity path");
        Entity* e = scene->Find(step[key].get<std::string>());
        if (!e) throw ScriptError("no entity at path '" + step[key].get<std::string>() + "'");
        return *e;
    };
    // A widget that is not interactable (or hidden) ignores the player: that is not a script error.
    if (step.contains("press")) {
        PressButton(entityAt("press"));
    } else if (step.contains("type")) {
        Entity& e = entityAt("type");
        if (!step.contains("text") || !step["text"].is_string())
            throw ScriptError("\"type\" needs a \"text\" string");
        TypeInto(e, step["text"].get<std::string>());
    } else if (step.contains("drag")) {
        Entity& e = entityAt("drag");
        const Json& d = step.contains("delta") ? step["delta"] : Json();
        if (!d.is_array() || d.size() != 2 || !d[0].is_number() || !d[1].is_number())
            throw ScriptError("\"drag\" needs a \"delta\": [x, y] in pixels, y upward");
        scene->Service<UiEventSystem>().DragOn(e, {d[0].get<float>(), d[1].get<float>()});
    } else {
        const Json& b = step["release"];
        if (!b.is_number_integer() || b.get<int>() < 0 || b.get<int>() > 2)
            throw ScriptError("\"release\" takes a pointer button: 0, 1 or 2");
        scene->Service<UiEventSystem>().Release(b.get<int>());
    }
}

}  // namespace th
