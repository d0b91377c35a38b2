// Scene files and templates: fields set before Awake, forward references, template copies, and broken
// files rejected with their place.
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "CoreTestSupport.h"
#include "engine/core/SceneLibrary.h"

using namespace th;
using namespace th::test;

namespace {

using SceneLibraryTest = CoreTest;

TEST_F(SceneLibraryTest, SceneFieldsAreSetBeforeAwakeAndReferencesResolve) {
    Scene& s = Load("probe.json");
    auto* p = s.Find("A")->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->speed, 1.5f);  // constructor default kept
    ASSERT_TRUE(p->target);
    EXPECT_EQ(p->target->Path(), "A/Child");  // a forward reference
    EXPECT_EQ(p->list.size(), 2u);
    EXPECT_EQ(s.FindWithTag("Vehicle")->name(), "Child");
}

TEST_F(SceneLibraryTest, TemplatesCopyWithTheirOwnReferences) {
    Scene& s = Load("probe.json");
    Entity& t = s.Instantiate(TemplateRef{"Crate"}, {1, 2, 3}, Quat::Identity());
    EXPECT_EQ(t.name(), "Crate");
    EXPECT_EQ(t.transform().position(), Vec3(1, 2, 3));
    auto* p = t.GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->target);
    EXPECT_EQ(p->target.Get(), t.FindChild("Lid"));
    Entity& t2 = s.Instantiate(TemplateRef{"Crate"});
    EXPECT_EQ(t2.GetComponent<Probe>()->target.Get(), t2.FindChild("Lid"));
}

TEST_F(SceneLibraryTest, BrokenTemplateCopyIsLoggedAndGivesAnEmptyEntity) {
    Scene& s = Load("probe.json");
    Entity& e = s.Instantiate(TemplateRef{"NoSuchThing"});
    EXPECT_EQ(e.name(), "NoSuchThing");
    EXPECT_TRUE(engine.log().Contains("no template named 'NoSuchThing'"));
}

// A file may build only so much, copies of templates included, so that a generated or mistyped file
// cannot take the machine's memory; the bound is checked while building, before the memory is spent.
TEST_F(SceneLibraryTest, AFileBuildingTooManyEntitiesOrComponentsIsRefused) {
    auto repeat = [](size_t n, const std::string& item) {
        std::string out;
        for (size_t i = 0; i < n; ++i) out += (i ? ", " : "") + item;
        return out;
    };
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {R"({"entities": [)" + repeat(kMaxEntitiesPerBuild + 1, R"({"name": "E"})") + "]}",
         ": more than 20000 entities"},
        {R"({"entities": [{"name": "E", "components": [)" +
             repeat(kMaxComponentsPerBuild + 1, R"({"type": "Quiet"})") + "]}]}",
         "entity 'E': more than 50000 components"},
    };
    std::filesystem::path file = testing::TempDir() + "too_big-" + std::to_string(::getpid()) + ".json";
    for (const Case& c : cases) {
        std::ofstream(file) << c.text;
        try {
            engine.LoadSceneFileNow(file, 1);
            FAIL() << "loaded";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

struct BadScene {
    const char* file;
    const char* message;
};
void PrintTo(const BadScene& b, std::ostream* os) {
    *os << b.file;
}

class BadSceneTest : public CoreTest, public testing::WithParamInterface<BadScene> {};

// The broken file is built as far as it goes and dropped without a single callback: the current scene
// neither ends nor hears anything.
TEST_P(BadSceneTest, IsRejectedWithItsPlaceAndTheCurrentSceneStays) {
    Load("probe.json");
    Take();
    try {
        Load(GetParam().file);
        FAIL() << "loaded a broken scene";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
    EXPECT_NE(engine.scene()->Find("A"), nullptr);
    EXPECT_TRUE(Take().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSceneTest,
    testing::Values(
        BadScene{"bad_type.json", "bad_type.json:1:53: entity 'X': unknown component type 'Nope'"},
        BadScene{"bad_field.json",
                 "bad_field.json:1:71: entity 'X': component 'Probe': unknown field 'cuont'"},
        BadScene{
            "bad_value.json",
            "bad_value.json:1:71: entity 'X': component 'Probe': field 'count': expected an integer, got a "
            "string"},
        BadScene{"bad_ref.json", "field 'target': no entity at path 'Nowhere'"},
        BadScene{"bad_state.json", "field 'updates' is internal state"},
        BadScene{"bad_json.json", "bad_json.json:3:"},
        BadScene{"bad_template.json", "no template named 'Ghost'"},
        BadScene{"bad_name.json", "bad_name.json:1:51: entity under 'A' needs a non-empty \"name\""},
        // A broken template is blamed on itself, and the scene that places it is named after it.
        BadScene{"bad_template_use.json",
                 "templates/Broken.json:2:55: entity 'Broken': component 'Probe': field 'count': expected an "
                 "integer, got a string (placed by "},
        BadScene{"bad_template_use.json", "bad_template_use.json:2:28: template copy under '<root>')"},
        BadScene{"bad_template_field.json",
                 "templates/Broken.json:2:55: entity 'Broken': component 'Probe': field 'count'"},
        BadScene{"bad_template_field.json",
                 "scenes/bad_template_field.json:2:62: entity 'Yard': "
                 "component 'Probe': field 'spawn')"},
        BadScene{"missing.json", "missing.json: cannot be read"}));

}  // namespace
