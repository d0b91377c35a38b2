/*
 * Turns scene and template JSON files into live entities, and checks those files without running
 * them. Builder does the work in two passes: Build creates entities and components recursively and
 * queues each component's JSON, then ApplyFields sets the queued fields, so a Builder must be
 * given all its entities before ApplyFields runs. SceneLibrary wraps this with caches for the
 * build table, parsed templates and template verdicts, all filled on first use. Errors carry the
 * address of the JSON value they concern, which Locate turns into a file and a place while that
 * JSON is still alive. The check functions run the same build in throwaway scenes.
 */
#include "engine/core/SceneLibrary.h"

#include <algorithm>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/TextFile.h"

namespace th {

namespace {

// Keys outside this set are refused by Build, so a misspelt "postion" is an error instead of being
// silently ignored. "comment" is listed so that it is accepted, and nothing reads it.
const std::set<std::string> kEntityKeys = {"name",     "tag",   "layer",      "active",   "position",
                                           "rotation", "scale", "components", "children", "comment"};
// Keys allowed beside "template" where a copy is placed. "components" and "children" are absent: a
// placement can change the copy's root keys but cannot add to its contents.
const std::set<std::string> kInstanceKeys = {"template", "name",     "tag",   "layer",  "active",
                                             "position", "rotation", "scale", "comment"};

// A problem found while building, at the value `at` it is about. `placedBy` is set when the problem is a
// broken template that this value places: the message is then the template's own (its file and line
// first), and `placedBy` says what placed it.
struct BuildError : DataError {
    // `value` is kept by address, not copied, so the parsed document must outlive the error until
    // Locate has run. Catch it by reference: a copy made as DataError would lose `at` and
    // `placedBy`.
    BuildError(const Json& value, const std::string& what, std::string placer = {})
        : DataError(what), at(&value), placedBy(std::move(placer)) {}
    const Json* at;
    std::string placedBy;
};

// One component waiting for its fields. `json` points into the parsed document, so that document
// must stay in place until ApplyFields has emptied the queue.
struct PendingFields {
    Component* component;
    const Json* json;
    std::string where;
    Entity* root;  // references resolve from here; nullptr: from the scene root
};

std::string Under(const Entity* parent) {
    return parent ? parent->Path() : std::string("<root>");
}

// Builds entities from JSON into a scene. Fields are set only once every entity exists, so references
// may point forward in the file. Every problem is a BuildError at the value it is about; the library
// turns that into the file and line the value is written at.
class Builder : public RefResolver {
public:
    // `templateSource` must be set as well before Build meets a "template" key; calling an empty
    // std::function throws std::bad_function_call, which the DataError handlers do not catch.
    Builder(SceneLibrary& lib, Scene& scene) : lib_(lib), scene_(scene) {}

    // `templateRoot`: this entity is the root of a template copy, so references below it resolve from it.
    Entity& Build(const Json& j, Entity* parent, Entity* root, bool templateRoot, int depth) {
        // Top-level entities start at depth 0, so depth 64 still builds and 65 is refused. A
        // template copy uses an extra level, because BuildInstance builds the template's root at
        // depth + 1.
        if (depth > 64) throw BuildError(j, "entities nested deeper than 64 levels");
        if (!j.is_object()) throw BuildError(j, "an entity must be an object, got " + JsonKindName(j));
        if (j.contains("template")) return BuildInstance(j, parent, depth);

        auto named = j.find("name");
        if (named == j.end() || !named->is_string() || named->get_ref<const std::string&>().empty())
            throw BuildError(named == j.end() ? j : *named,
                             "entity under '" + Under(parent) + "' needs a non-empty \"name\"");
        // Checked before the entity is created, so created_ never grows past the limit. Entities
        // inside template copies pass through here too, and therefore count.
        if (created_.size() >= kMaxEntitiesPerBuild)
            throw BuildError(j, "more than " + std::to_string(kMaxEntitiesPerBuild) +
                                    " entities (copies of templates included)");
        Entity& e = scene_.CreateEntity(named->get<std::string>(), parent);
        created_.push_back(&e);
        // From here down, this entity is the reference root for its own components and its
        // descendants. A nested copy starts again with its own root, so references inside it do
        // not see the outer template.
        if (templateRoot) root = &e;
        std::string where = "entity '" + e.Path() + "'";
        // The keys are checked after the entity exists so that the message can give its full path.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!kEntityKeys.count(it.key()))
                throw BuildError(it.value(), where + ": unknown key \"" + OutsideText(it.key(), 80) + "\"");
        ApplyEntityKeys(e, j, where);
        Entity* fieldRoot = root;
        if (auto comps = j.find("components"); comps != j.end()) {
            if (!comps->is_array()) throw BuildError(*comps, where + ": \"components\" must be a list");
            for (const Json& cj : *comps) {
                auto type = cj.is_object() ? cj.find("type") : cj.end();
                if (!cj.is_object() || type == cj.end() || !type->is_string())
                    throw BuildError(cj, where + ": each component needs a \"type\" string");
                const std::string& typeName = type->get_ref<const std::string&>();
                const TypeInfo* info = scene_.engine().types().Find(typeName);
                if (!info)
                    throw BuildError(*type,
                                     where + ": unknown component type '" + OutsideText(typeName, 80) + "'");
                // Each component built adds one entry to pending_, and the queue is emptied only
                // by ApplyFields, so its size is the component count of the whole build so far.
                if (pending_.size() >= kMaxComponentsPerBuild)
                    throw BuildError(cj, where + ": more than " + std::to_string(kMaxComponentsPerBuild) +
                                             " components in the file (copies of templates included)");
                // The component is added without waking, since its fields are still unset. It
                // wakes when the created entities are handed to Scene::Activate; in a check that
                // never happens.
                Component& c = scene_.AddComponentDeferred(e, *info);
                if (auto enabled = cj.find("enabled"); enabled != cj.end()) {
                    if (!enabled->is_boolean())
                        throw BuildError(*enabled, where + ": component '" + typeName +
                                                       "': \"enabled\" must be true or false");
                    c.SetEnabled(enabled->get<bool>());
                }
                pending_.push_back({&c, &cj, where + ": component '" + typeName + "'", fieldRoot});
            }
        }
        if (auto kids = j.find("children"); kids != j.end()) {
            if (!kids->is_array()) throw BuildError(*kids, where + ": \"children\" must be a list");
            // Children inherit `root` and are not template roots themselves, so in a scene file's
            // own entities root stays null all the way down and references resolve from the scene.
            for (const Json& k : *kids) Build(k, &e, root, false, depth + 1);
        }
        return e;
    }

    // Second pass, run once after all Build calls. It goes through components in creation order
    // and stops at the first problem, leaving the rest of the queue unset.
    void ApplyFields() {
        for (auto& p : pending_) {
            currentRoot_ = p.root;
            for (auto it = p.json->begin(); it != p.json->end(); ++it) {
                const std::string& key = it.key();
                // Build has already dealt with "type" and "enabled", and "comment" is free text;
                // none of them is looked up as a field of the component.
                if (key == "type" || key == "enabled" || key == "comment") continue;
                const FieldInfo* f = p.component->type().FindField(key);
                if (!f)
                    throw BuildError(it.value(), p.where + ": unknown field '" + OutsideText(key, 80) + "'");
                if (!f->sceneSettable)
                    throw BuildError(it.value(), p.where + ": field '" + key +
                                                     "' is internal state; scenes cannot set it");
                try {
                    f->set(*p.component, it.value(), *this);
                } catch (const TemplateError& e) {
                    // The template is what is wrong: its own place comes first.
                    throw BuildError(it.value(), e.what(), p.where + ": field '" + key + "'");
                } catch (const DataError& e) {
                    throw BuildError(it.value(), p.where + ": field '" + key + "': " + e.what());
                } catch (const Json::exception& e) {
                    // A wrong JSON kind can surface as the JSON library's own exception.
                    // Converting it here gives it a position and lets callers handle DataError
                    // alone.
                    throw BuildError(it.value(), p.where + ": field '" + key + "': " + OutsideText(e.what()));
                }
            }
            // The rule runs once this component's own fields are all set, but components later in
            // the queue still have their initial values, so a rule must not depend on them.
            if (const auto& rule = p.component->type().contentRule)
                if (std::string why = rule(*p.component); !why.empty())
                    throw BuildError(*p.json, p.where + ": " + why);
        }
        pending_.clear();
    }

    // Called back from field setters during ApplyFields, which sets currentRoot_ first. Inside a
    // template copy the path is looked up below the copy's root, so two copies of one template
    // each find their own child; elsewhere it is a path from the scene root, and an empty one is
    // an error.
    Entity& ResolveEntity(const std::string& path) override {
        Entity* e =
            currentRoot_ ? currentRoot_->FindChild(path) : (path.empty() ? nullptr : scene_.Find(path));
        if (!e || !e->IsAlive())
            throw DataError(
                "no entity at path '" + OutsideText(path, 200) + "'" +
                (currentRoot_ ? " below template root '" + currentRoot_->name() + "'" : std::string()));
        return *e;
    }
    void CheckTemplate(const std::string& name) override { lib_.ValidateTemplate(name); }

    // Parents come before their children, and entities from template copies are included, in the
    // order Build made them.
    const std::vector<Entity*>& created() const { return created_; }

    // Touches only what the JSON mentions. A copy goes through here twice, first with the
    // template's keys and then with the placement's: a template with a position and a scale,
    // placed with just a new position, keeps its scale.
    void ApplyEntityKeys(Entity& e, const Json& j, const std::string& where) {
        // The Vec3 and Quat readers take a resolver, but poses hold no references, so one that
        // refuses entity lookups is enough.
        struct NoRefs : RefResolver {
            Entity& ResolveEntity(const std::string& p) override {
                throw DataError("unexpected reference " + p);
            }
            void CheckTemplate(const std::string&) override {}
        } none;
        // Follows the value being read, so the single handler below can report the exact key that
        // failed instead of the whole entity.
        const Json* at = &j;
        try {
            if (auto tag = j.find("tag"); tag != j.end()) {
                at = &*tag;
                if (!tag->is_string()) throw DataError("\"tag\" must be a string");
                e.SetTag(tag->get<std::string>());
            }
            if (auto l = j.find("layer"); l != j.end()) {
                at = &*l;
                std::optional<int> layer;
                if (l->is_string()) layer = LayerFromName(l->get<std::string>());
                // Names and numbers both end up in `layer`. An unknown name, or a number such as
                // 32, leaves it empty and is refused below.
                if (auto n = JsonIntegerIn(*l, 0, 31)) layer = static_cast<int>(*n);
                if (!layer) throw DataError("\"layer\" must be a layer name or a number from 0 to 31");
                e.SetLayer(*layer);
            }
            if (auto p = j.find("position"); p != j.end()) {
                at = &*p;
                Vec3 v;
                FieldTraits<Vec3>::FromJson(v, *p, none);
                e.transform().SetLocalPosition(v);
            }
            if (auto r = j.find("rotation"); r != j.end()) {
                at = &*r;
                Quat q;
                FieldTraits<Quat>::FromJson(q, *r, none);
                e.transform().SetLocalRotation(q);
            }
            if (auto sc = j.find("scale"); sc != j.end()) {
                at = &*sc;
                Vec3 v;
                FieldTraits<Vec3>::FromJson(v, *sc, none);
                e.transform().SetLocalScale(v);
            }
            if (auto a = j.find("active"); a != j.end()) {
                at = &*a;
                if (!a->is_boolean()) throw DataError("\"active\" must be true or false");
                e.SetActive(a->get<bool>());
            }
        } catch (const DataError& err) {
            throw BuildError(*at, where + ": " + err.what());
        }
    }

private:
    // Places a copy of a template: validate it, build its entity under `parent`, then lay the
    // placement's own keys over the result. When a template's root is itself a copy, this nests
    // and the inner overrides are applied first, so the outermost placement wins.
    Entity& BuildInstance(const Json& j, Entity* parent, int depth) {
        std::string where = "template copy under '" + Under(parent) + "'";
        const Json& named = *j.find("template");
        if (!named.is_string()) throw BuildError(named, where + ": \"template\" must be a template name");
        const std::string& name = named.get_ref<const std::string&>();
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!kInstanceKeys.count(it.key()))
                throw BuildError(it.value(), where + ": unknown key \"" + OutsideText(it.key(), 80) + "\"");
        // Validating first means a broken template is reported as the template's fault, with this
        // placement named as the placer, and that a template containing itself is refused before
        // Build could recurse into it.
        try {
            lib_.ValidateTemplate(name);
        } catch (const TemplateError& e) {
            throw BuildError(named, e.what(), where);
        } catch (const DataError& e) {
            throw BuildError(named, where + ": " + e.what());
        }
        Entity& e = Build(templateSource(name), parent, nullptr, true, depth + 1);
        ApplyEntityKeys(e, j, "entity '" + e.Path() + "'");
        // The rename comes last; without a "name" key the copy keeps the name written in the
        // template.
        if (auto rename = j.find("name"); rename != j.end()) {
            if (!rename->is_string() || rename->get_ref<const std::string&>().empty())
                throw BuildError(*rename, where + ": \"name\" must be a non-empty string");
            e.SetName(rename->get<std::string>());
        }
        return e;
    }

    SceneLibrary& lib_;
    Scene& scene_;
    std::vector<PendingFields> pending_;
    std::vector<Entity*> created_;
    Entity* currentRoot_ = nullptr;

public:
    std::function<const Json&(const std::string&)> templateSource;
};

}  // namespace

SceneLibrary::SceneLibrary(Engine& engine, std::filesystem::path assetDir)
    : engine_(engine), assetDir_(std::move(assetDir)) {}

void SceneLibrary::RequireAssetDir() const {
    // Without it every name would be looked up in the working directory, wherever that happens to be.
    if (assetDir_.empty())
        throw DataError(
            "no asset folder is set (EngineConfig::assetDir; the program takes it from --assets)");
}

// Reads build.json once and keeps the result. build_ is assigned only after every entry has
// passed, so a failed read leaves it unset and the next call tries again.
const std::vector<std::filesystem::path>& SceneLibrary::BuildTable() {
    if (build_) return *build_;
    RequireAssetDir();
    auto file = assetDir_ / "build.json";
    Json j = ReadJsonFile(file);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw DataError(file.string() + ": expected {\"scenes\": [file, ...]}");
    std::vector<std::filesystem::path> out;
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
        const Json& s = j["scenes"][i];
        if (!s.is_string())
            throw DataError(file.string() + ": scene " + std::to_string(i) + " must be a file name");
        std::filesystem::path rel = s.get<std::string>();
        // Normalising first catches climbs hidden in the middle: "a/../../x.json" becomes
        // "../x.json" and is refused, while "levels/../menu.json" becomes "menu.json" and is
        // accepted.
        if (rel.is_absolute() || rel.lexically_normal().string().rfind("..", 0) == 0)
            throw DataError(file.string() + ": scene " + std::to_string(i) +
                            " must stay inside the asset folder");
        out.push_back(assetDir_ / rel);
    }
    build_ = std::move(out);
    return *build_;
}

std::filesystem::path SceneLibrary::SceneFile(int index) {
    const auto& table = BuildTable();
    if (index < 0 || index >= static_cast<int>(table.size()))
        throw DataError("scene " + std::to_string(index) + " is not in the build table (" +
                        std::to_string(table.size()) + " scenes)");
    return table[index];
}

// Parses a template on first request and serves it from templates_ afterwards. BuildError and
// PendingFields keep pointers into this JSON, so cached entries must not be replaced or dropped
// while a build is running.
const Json& SceneLibrary::TemplateJson(const std::string& name) {
    auto it = templates_.find(name);
    if (it != templates_.end()) return it->second.json;
    // Template names are plain names: no path may lead out of the template folder.
    bool plain = !name.empty() && name.find("..") == std::string::npos &&
                 name.find('\\') == std::string::npos && name.front() != '/';
    if (!plain) throw DataError("'" + OutsideText(name, 80) + "' is not a valid template name");
    RequireAssetDir();
    auto file = assetDir_ / "templates" / (name + ".json");
    if (!std::filesystem::exists(file))
        throw DataError("no template named '" + OutsideText(name, 80) + "' (" + file.string() + ")");
    SourceFile source = ReadSource(file);
    if (!source.json.is_object() || !source.json.contains("entity") || !source.json["entity"].is_object())
        throw TemplateError(file.string() + ": expected {\"entity\": {...}}");
    // Stored only after the shape check, so whoever gets JSON from here can use its "entity"
    // object without testing for it.
    return templates_.emplace(name, std::move(source)).first->second.json;
}

// The raw text is kept beside the parsed JSON because Locate needs both to work out where a value
// is written.
SceneLibrary::SourceFile SceneLibrary::ReadSource(const std::filesystem::path& file) {
    SourceFile source;
    source.file = file;
    std::string why;
    if (!ReadTextFile(file, source.text, why))
        throw DataError(file.string() + ": cannot be read (" + why + ")");
    source.json = ParseJsonText(source.text, file.string());
    return source;
}

// Gives the message to show for an error. One that is not a BuildError has no value attached and
// is returned unchanged. Pass the scene's source if the build came from a scene file; with null,
// only cached templates are searched.
std::string SceneLibrary::Locate(const std::exception& error, const SourceFile* scene) const {
    const auto* build = dynamic_cast<const BuildError*>(&error);
    if (!build) return error.what();
    // The file the value is written in: the scene's, or a template's (a copy's entities come from it).
    auto where = [&]() -> std::string {
        // The value is searched for by address, first in the scene's document and then in each
        // cached template. An empty position means the value does not belong to that document.
        if (scene)
            if (std::string at = JsonValuePosition(scene->text, scene->json, build->at); !at.empty())
                return scene->file.string() + ":" + at;
        for (const auto& [name, t] : templates_)
            if (std::string at = JsonValuePosition(t.text, t.json, build->at); !at.empty())
                return t.file.string() + ":" + at;
        return scene ? scene->file.string() : std::string("?");
    };
    if (!build->placedBy.empty())
        return std::string(build->what()) + " (placed by " + where() + ": " + build->placedBy + ")";
    return where() + ": " + build->what();
}

// Builds the template once in a throwaway scene and remembers the verdict: an empty string means
// it passed, anything else is the message thrown again on each later call. A template file changed
// on disk afterwards is therefore not noticed.
void SceneLibrary::ValidateTemplate(const std::string& name) {
    auto v = templateVerdicts_.find(name);
    if (v != templateVerdicts_.end()) {
        if (!v->second.empty()) throw TemplateError(v->second);
        return;
    }
    // validating_ holds the templates whose checks are under way, outermost first. If A places B
    // and B places A, the list is A, B when A is asked for again; it has no verdict yet but is on
    // the list, so this throws, and both B and A are recorded as broken.
    if (std::find(validating_.begin(), validating_.end(), name) != validating_.end())
        throw TemplateError("template '" + name + "' contains a copy of itself");
    validating_.push_back(name);
    std::string verdict;
    try {
        const Json& tj = TemplateJson(name);
        // Index -1 marks no place in the build table. The scene is gone by the time the handler
        // below runs, but the error points into the cached template JSON, not into the scene, so
        // it can still be located.
        Scene scratch(engine_, -1, "check");
        Builder b(*this, scratch);
        b.templateSource = [this](const std::string& n) -> const Json& { return TemplateJson(n)["entity"]; };
        b.Build(tj["entity"], nullptr, nullptr, true, 0);
        b.ApplyFields();
    } catch (const DataError& e) {
        verdict = Locate(e, nullptr);
    }
    validating_.pop_back();
    templateVerdicts_[name] = verdict;
    if (!verdict.empty()) throw TemplateError(verdict);
}

std::string SceneLibrary::TemplateEntityName(const TemplateRef& templ) {
    try {
        ValidateTemplate(templ.name);
        const Json* root = &TemplateJson(templ.name)["entity"];
        // A root that is itself a copy of another template keeps that one's name unless it renames it;
        // validation has ruled out cycles.
        while (!root->contains("name") && root->contains("template"))
            root = &TemplateJson((*root)["template"].get<std::string>())["entity"];
        return (*root)["name"].get<std::string>();
    } catch (const DataError&) {
        return templ.name.empty() ? "missing template" : templ.name;
    }
}

// Does not pass a DataError on: a template that fails is logged and an empty entity is returned,
// so the caller gets a usable reference either way.
Entity& SceneLibrary::Instantiate(Scene& scene, const TemplateRef& templ, const Vec3* position,
                                  const Quat* rotation) {
    try {
        ValidateTemplate(templ.name);
        Builder b(*this, scene);
        b.templateSource = [this](const std::string& n) -> const Json& { return TemplateJson(n)["entity"]; };
        Entity& root = b.Build(TemplateJson(templ.name)["entity"], nullptr, nullptr, true, 0);
        b.ApplyFields();
        // The pose is set after the template's own and before Activate, so components already wake
        // at their final place.
        if (position) root.transform().SetPosition(*position);
        if (rotation) root.transform().SetRotation(*rotation);
        scene.Activate(b.created());
        return root;
    } catch (const DataError& e) {
        engine_.log().Error("cannot copy template: " + Locate(e, nullptr));
        Entity& empty = scene.CreateEntity(templ.name.empty() ? "missing template" : templ.name);
        return empty;
    }
}

// Builds a file's entities but does not wake them; the returned list is what Scene::Activate
// takes. ApplyFields must finish in here, because the queue points into `source`, which ends with
// this function.
std::vector<Entity*> SceneLibrary::BuildSceneFile(Scene& scene, const std::filesystem::path& file) {
    SourceFile source = ReadSource(file);
    const Json& j = source.json;
    if (!j.is_object() || !j.contains("entities") || !j["entities"].is_array())
        throw DataError(file.string() + ": expected {\"entities\": [...]}");
    Builder b(*this, scene);
    b.templateSource = [this](const std::string& n) -> const Json& { return TemplateJson(n)["entity"]; };
    try {
        for (const Json& ej : j["entities"]) b.Build(ej, nullptr, nullptr, false, 0);
        b.ApplyFields();
    } catch (const DataError& e) {
        // Rethrown as a plain DataError with the place already written into the text, since the
        // value the BuildError points at is destroyed together with `source`.
        throw DataError(Locate(e, &source));
    }
    return b.created();
}

std::vector<Entity*> SceneLibrary::BuildInto(Scene& scene, const std::filesystem::path& file) {
    return BuildSceneFile(scene, file);
}

// `inspect` sees the fully built but never activated scene, which is destroyed on return, so it
// must not keep pointers into it. Build errors are thrown before it is called.
void SceneLibrary::BuildScratch(const std::filesystem::path& file,
                                const std::function<void(Scene&)>& inspect) {
    Scene scratch(engine_, -1, "check");
    BuildSceneFile(scratch, file);
    if (inspect) inspect(scratch);
}

void SceneLibrary::CheckSceneFile(const std::filesystem::path& file) {
    BuildScratch(file, nullptr);
}

// Adds to `tags` by reading the JSON directly, without building entities, and follows nested
// templates. `depth` counts templates inside templates, not levels of children.
void SceneLibrary::TemplateTags(const std::string& name, std::set<std::string>& tags, int depth) {
    // Templates that contain themselves were refused by ValidateTemplate; the bound only keeps a broken
    // one from recursing here.
    if (depth > 16) return;
    std::function<void(const Json&)> walk = [&](const Json& e) {
        if (!e.is_object()) return;
        if (e.contains("tag") && e["tag"].is_string()) tags.insert(e["tag"].get<std::string>());
        if (e.contains("template") && e["template"].is_string())
            TemplateTags(e["template"].get<std::string>(), tags, depth + 1);
        if (e.contains("children") && e["children"].is_array())
            for (const Json& c : e["children"]) walk(c);
    };
    try {
        walk(TemplateJson(name)["entity"]);
    } catch (const DataError&) {
        // A template that cannot be read is reported by the template checks.
    }
}

// Returns broken scene rules as a list, but throws DataError if the file cannot be built at all,
// since then there is no scene to look at.
std::vector<std::string> SceneLibrary::CheckSceneRules(const std::filesystem::path& file) {
    std::vector<std::string> problems;
    const std::string fname = file.string();
    BuildScratch(file, [&](Scene& scene) {
        std::map<const TypeInfo*, std::vector<std::string>> placed;  // entity paths, per type, file order
        // `placed` is keyed by pointer, whose order means nothing, so the order of first
        // appearance is kept here to make the report follow the file.
        std::vector<const TypeInfo*> order;
        std::set<std::string> tags;
        // The tag sets of the templates each template field would place: a tag is there for sure when
        // every template one field may place carries it.
        std::vector<std::vector<std::set<std::string>>> placements;
        for (const auto& e : scene.entities()) {
            tags.insert(e->tag());
            for (const auto& c : e->components()) {
                auto& paths = placed[&c->type()];
                if (paths.empty()) order.push_back(&c->type());
                paths.push_back(e->Path());
                for (const FieldInfo& f : c->type().fields) {
                    if (f.typeName != "template" && f.typeName != "list of template") continue;
                    Json value = f.get(*c);
                    std::vector<std::set<std::string>> templates;
                    // A single template is wrapped in a list so both kinds of field take one path.
                    // A name whose template cannot be read adds an empty set, and its field then
                    // vouches for no tag.
                    for (const Json& name : value.is_array() ? value : Json::array({value}))
                        if (name.is_string())
                            TemplateTags(name.get<std::string>(), templates.emplace_back(), 0);
                    // An empty list must stay out: std::all_of is true for an empty range, so it
                    // would make every tag count as present.
                    if (!templates.empty()) placements.push_back(std::move(templates));
                }
            }
        }
        // With a field that may place one template tagged "Enemy" and another holding "Enemy" and
        // "Boss", "Enemy" counts as present but "Boss" does not, as the field might place the
        // first.
        auto present = [&](const std::string& tag) {
            if (tags.count(tag)) return true;
            for (const auto& templates : placements)
                if (std::all_of(templates.begin(), templates.end(),
                                [&](const auto& t) { return t.count(tag) > 0; }))
                    return true;
            return false;
        };
        for (const TypeInfo* type : order) {
            const auto& paths = placed[type];
            if (type->singleInScene && paths.size() > 1) {
                std::string list;
                // Names at most three paths: five of them give three quoted paths followed by "
                // and 2 more".
                for (size_t i = 0; i < paths.size() && i < 3; ++i) list += (i ? ", '" : "'") + paths[i] + "'";
                if (paths.size() > 3) list += " and " + std::to_string(paths.size() - 3) + " more";
                problems.push_back(fname + ": " + type->name + " must be single in a scene, but " +
                                   std::to_string(paths.size()) + " entities have one: " + list);
            }
            for (const std::string& tag : type->lookedUpTags)
                if (!present(tag))
                    problems.push_back(fname + ": " + type->name + " (on '" + paths.front() +
                                       "') looks up an entity tagged \"" + tag +
                                       "\", but no entity of the scene carries that tag, nor every template "
                                       "that one of its components places");
        }
    });
    return problems;
}

// Lists the template folder itself and not its subfolders, and a missing folder gives an empty
// list. Sorting is needed because directory iteration has no defined order.
std::vector<std::string> SceneLibrary::TemplateNames() const {
    std::vector<std::string> out;
    auto dir = assetDir_ / "templates";
    if (!std::filesystem::exists(dir)) return out;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".json") out.push_back(entry.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Collects problems instead of stopping. Each template and scene has its own handler, so one that
// fails adds its first error and the rest are still checked; the outer handler is for a build
// table that cannot be read.
std::vector<std::string> SceneLibrary::CheckAll() {
    std::vector<std::string> problems;
    for (const auto& name : TemplateNames()) {
        try {
            ValidateTemplate(name);
        } catch (const DataError& e) {
            problems.push_back(e.what());
        }
    }
    try {
        for (const auto& file : BuildTable()) {
            try {
                for (std::string& p : CheckSceneRules(file)) problems.push_back(std::move(p));
            } catch (const DataError& e) {
                problems.push_back(e.what());
            }
        }
    } catch (const DataError& e) {
        problems.push_back(e.what());
    }
    return problems;
}

}  // namespace th
