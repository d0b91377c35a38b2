#pragma once
// Scene files, templates and the build table. Everything read from outside is validated against the
// type registry; a problem is reported with the file, the entity, the component and the field.
//
// build table (assets/build.json):  {"scenes": ["scenes/menu.json", "scenes/mission1.json", ...]}
// scene file:                       {"entities": [ENTITY, ...]}
// template file (templates/N.json): {"entity": ENTITY}
// ENTITY: {"name", "tag", "layer", "active", "position", "rotation" (Euler degrees or [x,y,z,w]), "scale",
//          "components": [{"type": "Text", "enabled": true, FIELD: VALUE, ...}], "children": [ENTITY, ...]}
//      or {"template": "Truck0", "name"?, "position"?, "rotation"?, "active"?, "tag"?} for a copy of a
//      template.
// References name entities by path: from the scene root in a scene file ("HUD/Panel/Time"), from the
// template's root in a template ("" is the root itself, "Cab/Light" a descendant).

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace th {

class Engine;
class Scene;
class Entity;

// What one scene file or template copy may build, copies of templates inside it included: about a
// hundred times the menu scene. A file past them is refused at load instead of taking the memory.
inline constexpr size_t kMaxEntitiesPerBuild = 20000;
inline constexpr size_t kMaxComponentsPerBuild = 50000;

// A template that cannot be used; the message starts with the template's file and line.
class TemplateError : public DataError {
public:
    using DataError::DataError;
};

class SceneLibrary {
public:
    SceneLibrary(Engine& engine, std::filesystem::path assetDir);

    const std::filesystem::path& assetDir() const { return assetDir_; }
    // Scene files by build index; reads the build table on first use. Throws DataError.
    const std::vector<std::filesystem::path>& BuildTable();
    std::filesystem::path SceneFile(int index);
    int SceneCount() { return static_cast<int>(BuildTable().size()); }

    // Reads `file` into `scene` without waking anything (Scene::Activate does, given the entities this
    // returns in creation order). Throws DataError; the scene is then unusable and is dropped unwoken.
    std::vector<Entity*> BuildInto(Scene& scene, const std::filesystem::path& file);
    // A copy of a template in `scene`, awake. A broken template is logged and gives an empty entity of the
    // template's name, so that the game keeps running.
    Entity& Instantiate(Scene& scene, const TemplateRef& templ, const Vec3* position, const Quat* rotation);

    std::vector<std::string> TemplateNames() const;
    // The name a copy of the template gets (its root entity's name), without making a copy. A template
    // that cannot be read gives its own name, as its empty stand-in copy does.
    std::string TemplateEntityName(const TemplateRef& templ);
    // Validates a template fully (once; the verdict is cached). Throws TemplateError.
    void ValidateTemplate(const std::string& name);
    // Validates every scene of the build table and every template, and checks each scene against the
    // scene rules of its component types (CheckSceneRules); returns the problems found.
    std::vector<std::string> CheckAll();
    // Validates one scene file by loading it into a scratch scene without waking it.
    void CheckSceneFile(const std::filesystem::path& file);
    // What a valid scene file breaks of the rules its component types declare (TypeInfo::singleInScene,
    // lookedUpTags), one message each naming the file. Such a scene still loads: these are for `check`.
    std::vector<std::string> CheckSceneRules(const std::filesystem::path& file);

private:
    // A file's text beside the document read from it, so that messages can say where a value is.
    struct SourceFile {
        std::filesystem::path file;
        std::string text;
        Json json;
    };
    static SourceFile ReadSource(const std::filesystem::path& file);
    // The message of a problem found while building, with the file and line of the value it is about
    // (in `scene`, or in a template).
    std::string Locate(const std::exception& error, const SourceFile* scene) const;
    std::vector<Entity*> BuildSceneFile(Scene& scene, const std::filesystem::path& file);
    const Json& TemplateJson(const std::string& name);
    // Builds `file` into a scratch scene without waking it and hands the scene to `inspect`.
    void BuildScratch(const std::filesystem::path& file, const std::function<void(Scene&)>& inspect);
    // Every tag the entities of template `name` carry, copies of other templates inside it included.
    void TemplateTags(const std::string& name, std::set<std::string>& tags, int depth);
    void RequireAssetDir() const;

    Engine& engine_;
    std::filesystem::path assetDir_;
    std::optional<std::vector<std::filesystem::path>> build_;
    std::map<std::string, SourceFile> templates_;
    std::map<std::string, std::string> templateVerdicts_;  // "" = valid
    std::vector<std::string> validating_;                  // guards against a template that contains itself
};

}  // namespace th
