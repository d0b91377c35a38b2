/*
 * Runs a real Engine with physics installed on small scene files, steps it frame by frame, and
 * compares poses, velocities, ray hits and event lines with values worked out by hand. Nearly
 * every test goes through one fixture, which builds a new engine, registers the component types
 * and empties the shared journal; the test then loads its scene, finds entities by path and acts
 * on them. The journal is one static list for the whole process, so it has to be cleared before
 * each test. The determinism test at the end builds its own engines, because it needs two separate
 * runs to compare.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "PhysicsTestSupport.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/TerrainTreeCollider.h"

using namespace th;
using namespace th::test;

namespace th::test {
// The list lives in a function-local static, so it is built on first use and every caller gets the
// same object. It outlives a single test, which is why the fixture empties it.
std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}
}  // namespace th::test

namespace {

class PhysicsWorldTest : public testing::Test {
protected:
    // Physics and Recorder are registered before any test body loads a scene, since the scene
    // files name components by type and trigger.json already holds Recorders.
    PhysicsWorldTest() : engine(TestConfig(std::string(TIMBERHAUL_TEST_ROOT) + "/engine/physics/data")) {
        InstallPhysics(engine);
        Recorder::Register(engine.types());
        Journal().clear();
    }
    // Reads engine.scene() after the load, so the reference returned belongs to the scene just
    // loaded. A test that loads again should use the new reference and look its entities up
    // afresh.
    Scene& Load(const std::string& file) {
        engine.LoadSceneFileNow(engine.config().assetDir / "scenes" / file, 1);
        return *engine.scene();
    }
    // Takes a path such as "Cart/Front", with a slash before each child. The path must exist in
    // the loaded scene: the expectation only puts the path into the failure output, and the
    // pointer is dereferenced either way.
    Entity& Find(const std::string& path) {
        Entity* e = engine.scene()->Find(path);
        EXPECT_NE(e, nullptr) << path;
        return *e;
    }
    // The entity must carry a Rigidbody, as the component pointer is dereferenced directly.
    Rigidbody& Body(const std::string& path) { return *Find(path).GetComponent<Rigidbody>(); }
    PhysicsWorld& World() { return engine.scene()->Service<PhysicsWorld>(); }
    // Counts lines equal to the whole text, not lines that contain it, so "ball hit Ground" does
    // not count "ground hit Ball".
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(Journal().begin(), Journal().end(), line));
    }
    Engine engine;
};

TEST_F(PhysicsWorldTest, TriggerEnterAndExitFireOnceEachOnBothSides) {
    Load("trigger.json");
    RunSeconds(engine, 3);
    for (const char* line : {"zone enter Ball", "ball enter Zone", "zone exit Ball", "ball exit Zone"})
        EXPECT_EQ(Count(line), 1) << line;
    // Gives the index of the first matching line, or the journal's size if there is none. A
    // missing "enter" would therefore fail the comparison below; a missing "exit" is caught by the
    // counts above.
    auto at = [](const char* line) {
        return std::find(Journal().begin(), Journal().end(), line) - Journal().begin();
    };
    EXPECT_LT(at("zone enter Ball"), at("zone exit Ball"));
    // The ball comes to rest on the ground: one collision each side, none with the trigger.
    EXPECT_EQ(Count("ball hit Ground"), 1);
    EXPECT_EQ(Count("ground hit Ball"), 1);
    // A trigger reports enter and exit but takes no part in contacts, so the ball passes through
    // it without a hit line.
    EXPECT_EQ(Count("zone hit Ball"), 0);
    EXPECT_NEAR(Find("Ball").transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsWorldTest, CollisionReportsRelativeVelocityAndContactNormal) {
    Load("trigger.json");
    RunSeconds(engine, 3);
    auto& ball = *Find("Ball").GetComponent<Recorder>();
    auto& ground = *Find("Ground").GetComponent<Recorder>();
    ASSERT_EQ(ball.collisions.size(), 1u);
    ASSERT_EQ(ground.collisions.size(), 1u);
    // The ball's view of the contact. The relative velocity is the other side's minus its own: the
    // ground stands still and the ball falls at about -12.1, which gives +12.1.
    const Collision& c = ball.collisions[0];
    // Dropped from 7.5 m above the touching point: about sqrt(2 g h) = 12.1 m/s.
    EXPECT_NEAR(c.relativeVelocity.y, std::sqrt(2 * 9.81f * 7.5f), 0.6f);
    EXPECT_NEAR(c.relativeVelocity.x, 0, 1e-3f);
    ASSERT_FALSE(c.contacts.empty());
    EXPECT_NEAR(c.contacts[0].normal.y, 1, 1e-3f);  // from the ground toward the ball
    EXPECT_NEAR(c.contacts[0].point.y, 0, 0.05f);
    EXPECT_EQ(c.collider->entity().name(), "Ground");
    EXPECT_EQ(c.thisCollider->entity().name(), "Ball");
    // The ground has a collider but no body, so the handle to the other side's rigidbody is empty.
    // In the ground's own report it is set, because the ball has one.
    EXPECT_FALSE(c.rigidbody);
    EXPECT_GT(c.impulse.y, 0);
    // The same contact seen from the ground: velocity and normal keep their size and change sign.
    const Collision& g = ground.collisions[0];
    EXPECT_NEAR(g.relativeVelocity.y, -c.relativeVelocity.y, 1e-4f);
    EXPECT_NEAR(g.contacts[0].normal.y, -1, 1e-3f);
    EXPECT_TRUE(g.rigidbody);
}

TEST_F(PhysicsWorldTest, ADisabledTriggerStopsReportingAndAReenabledOneReportsAgain) {
    Scene& s = Load("trigger.json");
    // Puts the zone where the ball comes to rest (centre at y 0.5), so the two still overlap when
    // the zone is switched off and on again.
    Find("Zone").transform().SetPosition({0, 0.5f, 0});
    RunSeconds(engine, 2);
    EXPECT_EQ(Count("zone enter Ball"), 1);
    Find("Zone").SetActive(false);
    RunFrames(engine, 5);
    EXPECT_EQ(Count("zone exit Ball"), 0);  // leaving the simulation is not an exit
    Find("Zone").SetActive(true);
    RunFrames(engine, 5);
    // The ball never moved, yet the zone's return counts as a new overlap, so the total goes from
    // one enter to two.
    EXPECT_EQ(Count("zone enter Ball"), 2);
    (void)s;
}

// One ray against casts.json and what it should meet first. The distance is not looked at when
// expectHit is null.
struct CastCase {
    const char* name;
    Vec3 origin;
    Vec3 direction;
    LayerMask mask;
    bool hitTriggers;
    const char* expectHit;  // nullptr: no hit
    float distance;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes. It has to stay in the namespace of CastCase.
void PrintTo(const CastCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the engine fixture with a parameter, so the cast cases can use Load and World as well as
// GetParam.
class CastTest : public PhysicsWorldTest, public testing::WithParamInterface<CastCase> {};

TEST_P(CastTest, RaycastRespectsMasksAndTriggers) {
    Load("casts.json");
    const CastCase& c = GetParam();
    RaycastHit hit;
    bool got = World().Raycast(c.origin, c.direction, hit, kInfiniteDistance, c.mask, c.hitTriggers);
    if (!c.expectHit) {
        EXPECT_FALSE(got);
        return;
    }
    ASSERT_TRUE(got);
    ASSERT_NE(hit.entity(), nullptr);
    EXPECT_EQ(hit.entity()->name(), c.expectHit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // Holds because each case that expects a hit shoots along +z at a face looking back along -z.
    // The next line relies on the same: a ray from z -5000 that travels 5009.5 ends at 9.5, where
    // the ray from the origin meets the same wall. A case with another direction would need other
    // checks.
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.origin.z + c.distance, 1e-3f);
}

// Clears a single bit of the default mask. Zone and Wall then drop out, and the ray from the
// origin goes on to Crate at 14.5.
constexpr LayerMask kNoDefault = kDefaultRaycastMask & ~(1u << layers::kDefault);

// The nearest collider let through by mask and trigger flag wins: along the first line Skip is at
// 2.5, Zone at 4.5, Wall at 9.5 and Crate at 14.5. The cart's children are filtered by their own
// layers, so the cargo mask passes Front and finds Back. The lambda turns each name into part of
// the test's name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Layers, CastTest,
    testing::Values(
        CastCase{"TriggerByDefault", {0, 0, 0}, {0, 0, 1}, kDefaultRaycastMask, true, "Zone", 4.5f},
        CastCase{"SkipTriggers", {0, 0, 0}, {0, 0, 1}, kDefaultRaycastMask, false, "Wall", 9.5f},
        CastCase{"MaskLeavesLayerOut", {0, 0, 0}, {0, 0, 1}, kNoDefault, true, "Crate", 14.5f},
        CastCase{"IgnoreRaycastSeenByAll", {0, 0, 0}, {0, 0, 1}, kAllLayers, true, "Skip", 2.5f},
        CastCase{"FromFarAway", {0, 0, -5000}, {0, 0, 1}, kDefaultRaycastMask, false, "Wall", 5009.5f},
        CastCase{"Nothing", {0, 0, 0}, {0, 0, -1}, kAllLayers, true, nullptr, 0},
        CastCase{"CompoundChild", {10, 0, 0}, {0, 0, 1}, kDefaultRaycastMask, true, "Front", 8.5f},
        CastCase{
            "CompoundChildByItsLayer", {10, 0, 0}, {0, 0, 1}, 1u << layers::kCargo, true, "Back", 10.5f}),
    [](const testing::TestParamInfo<CastCase>& i) { return std::string(i.param.name); });

TEST_F(PhysicsWorldTest, LinecastAndSphereCastFollowTheSameRules) {
    Load("casts.json");
    RaycastHit hit;
    EXPECT_TRUE(World().Linecast({0, 0, 0}, {0, 0, 8}, hit));
    EXPECT_EQ(hit.entity()->name(), "Zone");
    // Without triggers the line passes Zone and ends at 8, short of the wall's face at 9.5. The
    // line of length 12 below reaches it.
    EXPECT_FALSE(World().Linecast({0, 0, 0}, {0, 0, 8}, hit, kDefaultRaycastMask, false));
    EXPECT_TRUE(World().Linecast({0, 0, 0}, {0, 0, 12}, hit, kDefaultRaycastMask, false));
    EXPECT_EQ(hit.entity()->name(), "Wall");
    EXPECT_FALSE(hit.rigidbody);

    ASSERT_TRUE(World().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 100, kDefaultRaycastMask, false));
    EXPECT_EQ(hit.entity()->name(), "Wall");
    // The distance is how far the sphere's centre travels: with radius 0.5 it touches the face at
    // 9.5 after 9.0. The hit point lies on the face, not at the centre.
    EXPECT_NEAR(hit.distance, 9.0f, 0.02f);
    EXPECT_NEAR(hit.point.z, 9.5f, 0.02f);

    RaycastHit cart;
    ASSERT_TRUE(World().Raycast({10, 0, 0}, {0, 0, 1}, cart));
    ASSERT_TRUE(cart.rigidbody);
    // The ray meets a child's collider, but the body reported is the one on the parent that the
    // child is compounded onto.
    EXPECT_EQ(cart.rigidbody->entity().name(), "Cart");

    auto all = World().RaycastAll({0, 0, 0}, {0, 0, 1}, kInfiniteDistance, kAllLayers);
    std::vector<std::string> names;
    for (auto& h : all) names.push_back(h.entity()->name());
    // The order matters here: RaycastAll returns hits from near to far, and with all layers on,
    // Skip and the trigger Zone are among them.
    EXPECT_EQ(names, (std::vector<std::string>{"Skip", "Zone", "Wall", "Crate"}));

    // A box four kilometres long is hit exactly at its far end (wheels stand on long road slabs).
    Entity& road = engine.scene()->CreateEntity("Road");
    road.transform().SetPosition({0, -50, 0});
    road.AddComponent<BoxCollider>().size = {10, 1, 4000};
    // The slab's centre is at y -50 and it is 1 thick, so its top is at -49.5; z ±1990 is 10 m
    // inside each end. No frame runs after the box is added, so the cast itself has to see the new
    // collider.
    for (float z : {-1990.0f, 0.0f, 1990.0f}) {
        ASSERT_TRUE(World().Raycast({1, -40, z}, Vec3::Down(), hit));
        EXPECT_EQ(hit.entity()->name(), "Road");
        EXPECT_NEAR(hit.point.y, -49.5f, 1e-4f) << z;
        EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
    }
    // Casts that start inside a collider do not report it (the camera's line from inside the truck).
    ASSERT_TRUE(World().Raycast({0, 0, 10}, {0, 0, 1}, hit, 100, kDefaultRaycastMask, false));
    EXPECT_EQ(hit.entity()->name(), "Crate");
    // A sphere of radius 0.5 at z 9.2 reaches to 9.7, past the wall's face at 9.5. It overlaps the
    // wall from the start, so the wall is skipped like it is for a ray.
    ASSERT_TRUE(World().SphereCast({0, 0, 9.2f}, 0.5f, {0, 0, 1}, hit, 100, kDefaultRaycastMask, false));
    EXPECT_EQ(hit.entity()->name(), "Crate");

    auto near = World().OverlapSphere({0, 0, 10}, 1.0f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->entity().name(), "Wall");
}

TEST_F(PhysicsWorldTest, ABodyFallsAndComesToRestOnTheTerrain) {
    Scene& s = Load("terrain.json");
    Terrain* t = Terrain::Active(s);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->SampleHeight({0, 0, 0}), 6.0f, 1e-3f);  // the flattened area
    // Long enough for the box to fall, settle and fall asleep; the sleep check below would fail if
    // the run stopped while it still moved. At rest its centre is half a metre above the flattened
    // ground: 6.0 + 0.5 = 6.5.
    RunSeconds(engine, 6);
    Rigidbody& box = Body("Box");
    EXPECT_LT(box.velocity().Magnitude(), 0.05f);
    EXPECT_NEAR(Find("Box").transform().position().y, 6.5f, 0.03f);
    EXPECT_TRUE(box.IsSleeping());
}

TEST_F(PhysicsWorldTest, SampleHeightFollowsTheColliderOnSlopes) {
    Scene& s = Load("terrain.json");
    Terrain* t = Terrain::Active(s);
    int checked = 0;
    for (int i = 0; i < 40; ++i) {
        // Spreads 40 points over the ground without random numbers: x goes from -97.3 to about
        // 92.6, and z wraps round every 190 m. Point 14, for example, has 14 * 13.7 = 191.8, which
        // wraps to 1.8 and gives z -93.3.
        Vec3 p{-97.3f + i * 4.87f, 100, -95.1f + std::fmod(i * 13.7f, 190.0f)};
        RaycastHit hit;
        ASSERT_TRUE(World().Raycast(p, Vec3::Down(), hit));
        // Something else may stand on the terrain under a point; its top says nothing about the
        // ground, so the point is skipped. The count at the end makes sure that skipping does not
        // leave the test empty.
        if (hit.entity()->name() != "Terrain") continue;
        EXPECT_NEAR(hit.point.y, t->SampleHeight(p), 2e-3f) << p;
        ++checked;
    }
    EXPECT_GT(checked, 30);
}

TEST_F(PhysicsWorldTest, TreesAreScatteredOffTheFlatsAndReplacedAsAWhole) {
    Scene& s = Load("terrain.json");
    Entity& e = s.CreateEntity("Forest");
    // The entity is switched off while the fields are set, so that activation generates from the
    // finished values and not from the defaults.
    e.SetActive(false);
    auto& t = e.AddComponent<Terrain>();
    t.size = {200, 40, 200};
    t.heightmapResolution = 65;
    t.flatAreas = {{100, 100, 50}};
    t.treePrototypes = {TreePrototype{"tree", {}}, TreePrototype{"pine", {}}};
    t.randomTreeCount = 60;
    e.SetActive(true);
    ASSERT_EQ(t.treeInstanceCount(), 60);
    for (const TreeInstance& tree : t.treeInstances()) {
        // Tree positions are fractions of the terrain's size, so x 0.9 on 200 m is 180 m from its
        // corner and 80 m from the flat area's centre at 100. The squared distance must be at
        // least 50 squared.
        float dx = tree.position.x * 200 - 100, dz = tree.position.z * 200 - 100;
        EXPECT_GE(dx * dx + dz * dz, 50.0f * 50.0f);
        EXPECT_LT(tree.prototypeIndex, 2);
        // The base sits on the ground: y is the normalised terrain height there.
        EXPECT_NEAR(tree.position.y * 40, t.SampleHeight({tree.position.x * 200, 0, tree.position.z * 200}),
                    1e-3f);
    }
    int version = t.version();
    std::vector<TreeInstance> kept(t.treeInstances().begin(), t.treeInstances().begin() + 10);
    t.SetTreeInstances(kept);
    // Exactly the ten given trees remain, so setting a list replaces the scattered trees and does
    // not add to them.
    EXPECT_EQ(t.treeInstances(), kept);
    EXPECT_GT(t.version(), version);
}

// Trees taken out in place: the others stay in their order, places out of the list or given twice are
// ignored, and each call is one change of the trees (none of the heights), also when it takes none.
TEST_F(PhysicsWorldTest, TreesTakenOutInPlaceLeaveTheRestInOrder) {
    Scene& s = Load("terrain.json");
    Terrain& t = *Terrain::Active(s);
    std::vector<TreeInstance> list;
    for (int i = 0; i < 8; ++i) {
        TreeInstance tree;
        tree.position = {0.1f * float(i), 0, 0.5f};
        // The rotation serves as a label: tree i is turned by i, so the trees left over can be
        // told apart and their order read back.
        tree.rotation = float(i);
        list.push_back(tree);
    }
    struct Case {
        const char* what;
        std::vector<uint32_t> places;
        std::vector<int> kept;  // rotations of the trees left
    };
    const Case cases[] = {
        {"none", {}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"first, middle and last", {0, 4, 7}, {1, 2, 3, 5, 6}},
        {"twice and beyond the list", {2, 2, 3, 8, 100}, {0, 1, 4, 5, 6, 7}},
        {"all", {0, 1, 2, 3, 4, 5, 6, 7}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.SetTreeInstances(list);
        // Read after the list is put back, as the test wants only the change made by the removal.
        // With places 2, 2, 3, 8 and 100 on eight trees, two trees go, yet the tree version still
        // rises by exactly one.
        int trees = t.treesVersion(), heights = t.heightsVersion();
        t.RemoveTreeInstances(c.places);
        std::vector<int> kept;
        for (const TreeInstance& tree : t.treeInstances()) kept.push_back(int(tree.rotation));
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(t.treesVersion(), trees + 1);
        EXPECT_EQ(t.heightsVersion(), heights);
    }
}

TEST_F(PhysicsWorldTest, BadTreeDataIsRejectedWithItsPlace) {
    const TypeInfo& type = engine.types().Get<Terrain>();
    const FieldInfo* f = type.FindField("treeInstances");
    ASSERT_NE(f, nullptr);
    Scene& s = Load("terrain.json");
    // The setter needs a resolver for references to other entities. Tree data holds none, so a
    // request for an entity would be an error and throws.
    struct NoRefs : RefResolver {
        Entity& ResolveEntity(const std::string& p) override { throw DataError(p); }
        void CheckTemplate(const std::string&) override {}
    } none;
    Terrain& t = *Terrain::Active(s);
    try {
        // The key in the second entry is misspelt on purpose. Entries are counted from 0, so the
        // message has to say "entry 1".
        f->set(t, Json::parse(R"([{"position": [0.5, 0, 0.5]}, {"positon": [1, 0, 1]}])"), none);
        FAIL() << "accepted a misspelt key";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("entry 1: tree instance: unknown key \"positon\""),
                  std::string::npos)
            << e.what();
    }
    f->set(t, Json::parse(R"([{"position": [0.5, 0, 0.5], "prototypeIndex": 1, "rotation": 90}])"), none);
    ASSERT_EQ(t.treeInstanceCount(), 1);
    EXPECT_EQ(t.treeInstances()[0].prototypeIndex, 1);
    EXPECT_FLOAT_EQ(t.treeInstances()[0].rotation, 90);
}

// Counts and sizes a typo could blow up are refused at load, naming the field (or, for the work all
// of them add up to, the terrain), before anything is generated.
TEST_F(PhysicsWorldTest, TerrainValuesPastTheirBoundsAreRefusedAtLoad) {
    // Builds a JSON array of n equal entries: list(2, "[1, 1, 1]") gives "[[1, 1, 1], [1, 1, 1]]".
    auto list = [](int n, const char* entry) {
        std::string out = "[";
        for (int i = 0; i < n; ++i) out += std::string(i ? ", " : "") + entry;
        return out + "]";
    };
    struct Case {
        std::string fields;
        std::string message;
    };
    // The first six cases each break the bound of one field. In the last two every field is within
    // its own bound and only the product is too large: 4097 * 4097 heights times 100 hills is
    // 1678540900 steps. Nested places are counted from 0, so "entry 1: entry 0" is the first
    // number of the second area.
    const Case cases[] = {
        {R"("hillCount": 2147483647)", "field 'hillCount': 2147483647 is outside 0 to 1000"},
        {R"("randomTreeCount": 2147483647)", "field 'randomTreeCount': 2147483647 is outside 0 to 1000000"},
        {R"("heightmapResolution": 100000)", "field 'heightmapResolution': 100000 is outside 2 to 4097"},
        {R"("size": [500, 0, 500])", "field 'size': entry 1: 0 is outside 0.1 to 100000"},
        {R"("flatAreas": [[10, 10, 5], [1e9, 0, 1]])",
         "field 'flatAreas': entry 1: entry 0: 1000000000 is outside -100000 to 100000"},
        {"\"flatAreas\": " + list(300, "[1, 1, 1]"), "field 'flatAreas': has 300 entries, at most 256"},
        {R"("heightmapResolution": 4097, "hillCount": 100)",
         "component 'Terrain': generating this terrain takes 1678540900 steps"},
        {R"("randomTreeCount": 1000000, "flatAreas": )" + list(50, "[1, 1, 1]"),
         "component 'Terrain': generating this terrain takes"},
    };
    // The process id keeps test processes that run at the same time from writing to the same file.
    std::filesystem::path file =
        testing::TempDir() + "terrain_bounds-" + std::to_string(::getpid()) + ".json";
    for (const Case& c : cases) {
        // Cut to 80 characters, since the case with 300 areas would otherwise flood the failure
        // output.
        SCOPED_TRACE(c.fields.substr(0, 80));
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the engine opens the file.
        std::ofstream(file) << R"({"entities": [{"name": "Ground", "components": [{"type": "Terrain", )"
                            << c.fields << "}]}]}";
        try {
            engine.LoadSceneFileNow(file, 1);
            FAIL() << "loaded";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find("entity 'Ground': component 'Terrain': "), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(PhysicsWorldTest, HeightmapFileSetsTheHeights) {
    Scene& s = Load("heightmap.json");
    Terrain* t = Terrain::Active(s);
    ASSERT_EQ(t->resolution(), 5);
    EXPECT_FLOAT_EQ(t->GetHeight(2, 0), 0);
    EXPECT_FLOAT_EQ(t->GetHeight(2, 4), 8);
    // Sampling between the stored heights and a ray on the collider must both give 3, so the
    // file's heights reach the query and the physics shape alike.
    EXPECT_NEAR(t->SampleHeight({20, 0, 15}), 3, 1e-4f);
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast({20, 50, 15}, Vec3::Down(), hit));
    EXPECT_NEAR(hit.point.y, 3, 1e-3f);
}

TEST_F(PhysicsWorldTest, BadHeightmapFilesAreReportedAndHeightsGenerated) {
    struct Case {
        const char* file;
        const char* message;
    };
    // Four ways to fail: no such file, a path that leaves the asset folder, an image cut short,
    // and a readable file of another kind. The messages differ, so a log entry from one round
    // cannot pass for another's.
    for (Case c :
         {Case{"heightmaps/missing.pgm", "cannot be read"}, Case{"../outside.pgm", "inside the asset folder"},
          Case{"heightmaps/short.pgm", "ends early"}, Case{"scenes/trigger.json", "not a PGM image"}}) {
        Scene& s = Load("heightmap.json");
        Entity& e = s.CreateEntity("Other");
        e.SetActive(false);
        auto& t = e.AddComponent<Terrain>();
        t.heightmapFile = c.file;
        t.heightmapResolution = 9;
        e.SetActive(true);
        // The fallback keeps the resolution that was asked for, 9; the good file in the test above
        // gives 5 instead.
        EXPECT_EQ(t.resolution(), 9) << c.file;
        EXPECT_TRUE(engine.log().Contains(c.message)) << c.file;
    }
}

TEST_F(PhysicsWorldTest, ExplosionThrowsBodiesOutward) {
    Load("explosion.json");
    RunFrames(engine, 2);
    for (const char* n : {"East", "West", "North", "South", "Far"})
        Body(n).AddExplosionForce(400, {0, 0, 0}, 30, 1, ForceMode::Impulse);
    RunFrames(engine, 1);
    for (const char* n : {"East", "West", "North", "South"}) {
        Vec3 out = Find(n).transform().position();
        // Drops the height so that only the horizontal direction away from the blast is compared;
        // the lift is checked on its own below.
        out.y = 0;
        Vec3 v = Body(n).velocity();
        EXPECT_GT(Vec3::Dot(v, out.Normalized()), 3.0f) << n;
        EXPECT_GT(v.y, 0.0f) << n;  // the upwards modifier lifts
    }
    EXPECT_LT(Body("Far").velocity().Magnitude(), 1e-3f);  // outside the radius
}

// The model behind AddExplosionForce: the push falls off linearly from the blast to nothing at the radius
// (measured to the body's nearest point, where it is applied) and points away from the blast moved down
// by the upwards modifier, so a positive modifier lifts and a negative one presses down.
TEST_F(PhysicsWorldTest, ExplosionFallsOffOverTheRadiusAndTheModifierMovesTheApparentCentre) {
    Load("explosion.json");
    RunFrames(engine, 1);
    struct Case {
        const char* what;
        Vec3 centre;
        float radius, modifier;
        Vec3 velocity;  // of the 10 kg cube at (0, 50, 0) after an impulse of strength 300
    };
    const float s = std::sqrt(0.5f), a = 2 / std::sqrt(5.0f), b = 1 / std::sqrt(5.0f);
    // Full strength gives 300 / 10 kg = 30 m/s. The cube's near face is at z -0.5, so a blast at
    // -10.5 is 10 m away and leaves 1 - 10/30 of that, 20 m/s. The modifier turns the push but
    // does not weaken it: with +10 the push goes 10 up for 10 along, at 45 degrees, so 14.1 each
    // way. At -31 the face is 30.5 m away, just outside.
    const Case cases[] = {
        {"10 m off a 30 m radius, level", {0, 50, -10.5f}, 30, 0, {0, 0, 20}},
        {"25 m off", {0, 50, -25.5f}, 30, 0, {0, 0, 5}},
        {"lifted by +10", {0, 50, -10.5f}, 30, 10, {0, 20 * s, 20 * s}},
        {"pressed down by -20", {0, 50, -10.5f}, 30, -20, {0, -20 * a, 20 * b}},
        {"beyond the radius", {0, 50, -31}, 30, 0, {0, 0, 0}},
        {"radius 0: full strength anywhere", {0, 50, -100.5f}, 0, 0, {0, 0, 30}},
    };
    Rigidbody& cube = Body("Floater");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same pose and at rest, since the push depends on the nearest
        // point and adds to the velocity already there.
        Find("Floater").transform().SetPositionAndRotation({0, 50, 0}, Quat::Identity());
        cube.SetVelocity({0, 0, 0});
        cube.SetAngularVelocity({0, 0, 0});
        cube.AddExplosionForce(300, c.centre, c.radius, c.modifier, ForceMode::Impulse);
        // Read without a frame in between: an impulse changes the velocity at once, so neither
        // gravity nor damping gets into the numbers.
        Vec3 v = cube.velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-3f);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-3f);
        EXPECT_NEAR(v.z, c.velocity.z, 1e-3f);
    }
}

TEST_F(PhysicsWorldTest, TreesOfASolidKindStandInTheWayUntilTheyLeaveTheList) {
    Load("trees.json");
    RunFrames(engine, 1);
    struct Case {
        const char* what;
        Vec3 origin, direction;
        float distance;  // to the hit, or -1 for none
    };
    // The trunk's radius is taken off the 10 m to its axis: 0.5 gives 9.5, and the doubled width
    // gives a radius of 1 and so 9. The last two rays pass above trunks 6 m and 3 m high.
    const Case cases[] = {
        {"a solid tree 10 m east, radius 0.5", {0, 2, 0}, {1, 0, 0}, 9.5f},
        {"a tree of a kind without a collider", {0, 2, 0}, {-1, 0, 0}, -1},
        {"a solid tree scaled twice as wide", {0, 2, 0}, {0, 0, 1}, 9},
        {"over the top of the 6 m trunk", {0, 6.5f, 0}, {1, 0, 0}, -1},
        {"over the half-height trunk", {0, 3.5f, 0}, {0, 0, 1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        bool any = World().Raycast(c.origin, c.direction, hit, 40);
        EXPECT_EQ(any, c.distance >= 0);
        if (any && c.distance >= 0) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
            // Trees are no entities of their own; a hit on a trunk reports the terrain.
            EXPECT_EQ(hit.entity(), &Find("Terrain"));
        }
    }
    auto& trees = *Find("Terrain").GetComponent<TerrainTreeCollider>();
    EXPECT_EQ(trees.solidTreeCount(), 2);
    Terrain& t = *Find("Terrain").GetComponent<Terrain>();
    // A copy, so erasing from it leaves the terrain alone until SetTreeInstances is called. The
    // first entry is the solid tree to the east.
    auto list = t.treeInstances();
    list.erase(list.begin());
    t.SetTreeInstances(list);
    EXPECT_FALSE(World().Raycast({0, 2, 0}, {1, 0, 0}, 40)) << "felled: the way is free";
    EXPECT_TRUE(World().Raycast({0, 2, 0}, {0, 0, 1}, 40));
    EXPECT_EQ(trees.solidTreeCount(), 1);
    EXPECT_TRUE(World().Raycast({0, 5, 0}, {0, -1, 0}, 10)) << "the ground is still there";
    // After the erase, place 0 is the tree without a collider and place 1 the solid one along +z.
    // One tree therefore stays in the list while no solid one is left.
    t.RemoveTreeInstances({1});  // in place: the other solid tree leaves as well
    EXPECT_FALSE(World().Raycast({0, 2, 0}, {0, 0, 1}, 40));
    EXPECT_EQ(trees.solidTreeCount(), 0);
    EXPECT_EQ(t.treeInstanceCount(), 1);
}

TEST_F(PhysicsWorldTest, MaximumAngularVelocityHoldsEveryStep) {
    Load("explosion.json");
    Rigidbody& s = Body("Spinner");
    s.SetAngularVelocity({0, 50, 0});
    // The limit already applies when the velocity is set: 50 is cut to 2 before any step runs.
    EXPECT_NEAR(s.angularVelocity().Magnitude(), 2, 1e-4f);
    for (int i = 0; i < 60; ++i) {
        s.AddTorque({30, 200, 10}, ForceMode::Impulse);
        engine.Frame(1.0f / 60.0f);
        ASSERT_LE(s.angularVelocity().Magnitude(), 2.0f + 1e-4f) << "frame " << i;
    }
    // The limit caps the spin and does not stop it, so under steady torque the body stays close to
    // 2.
    EXPECT_GT(s.angularVelocity().Magnitude(), 1.9f);
}

TEST_F(PhysicsWorldTest, ForceModesScaleAsTheirUnitsSay) {
    Load("explosion.json");
    Rigidbody& s = Body("Spinner");  // 5 kg, no gravity
    // An impulse is divided by the mass, 10 / 5 = 2 m/s, while a velocity change ignores it and
    // adds 1. Both show at once; the two continuous modes further down need a frame to act.
    s.AddForce({10, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(s.velocity().x, 2, 1e-4f);
    s.AddForce({1, 0, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(s.velocity().x, 3, 1e-4f);
    s.SetVelocity({});
    s.AddForce({50, 0, 0}, ForceMode::Force);  // 10 m/s² for one step
    engine.Frame(1.0f / 60.0f);
    EXPECT_NEAR(s.velocity().x, 10.0f / 60.0f, 1e-4f);
    s.SetVelocity({});
    // Acceleration leaves the mass out as well: 3 m/s² over one step of 1/60 s is 0.05 m/s, the
    // same for a body of any weight.
    s.AddRelativeForce({0, 0, 3}, ForceMode::Acceleration);
    engine.Frame(1.0f / 60.0f);
    EXPECT_NEAR(s.velocity().z, 3.0f / 60.0f, 1e-4f);
}

TEST_F(PhysicsWorldTest, DeactivatingAnEntityTakesItsBodyAndCollidersOut) {
    Load("casts.json");
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast({10, 0, 0}, {0, 0, 1}, hit));
    int bodies = World().simulatedBodyCount();
    Find("Cart").SetActive(false);
    // The count drops right away, without a frame, and the ray below no longer finds the cart's
    // colliders either.
    EXPECT_EQ(World().simulatedBodyCount(), bodies - 1);
    EXPECT_FALSE(World().Raycast({10, 0, 0}, {0, 0, 1}, hit));
    Find("Cart").SetActive(true);
    EXPECT_TRUE(World().Raycast({10, 0, 0}, {0, 0, 1}, hit));
    engine.scene()->Destroy(Find("Cart"));
    RunFrames(engine, 1);
    EXPECT_FALSE(World().Raycast({10, 0, 0}, {0, 0, 1}, hit));
    // The same hit object was filled by the successful ray above, so this shows that a miss clears
    // it and leaves no old collider behind.
    EXPECT_FALSE(hit.collider);
}

TEST_F(PhysicsWorldTest, MovingATransformTeleportsItsBodyAndStaticCollider) {
    Load("trigger.json");
    RunFrames(engine, 10);
    Find("Ball").transform().SetPosition({5, 10, 5});
    RunFrames(engine, 1);
    Vec3 p = Find("Ball").transform().position();
    EXPECT_NEAR(p.x, 5, 1e-4f);
    // One frame of falling takes only a little off the 10 m, so a ball still above 9 was really
    // moved and not pulled back to its old simulated place.
    EXPECT_GT(p.y, 9);
    Find("Ground").transform().SetPosition({0, -20.5f, 0});
    RaycastHit hit;
    // No frame runs after the ground is moved; the cast has to pick up the new place itself. The
    // ground's centre is at -20.5 and its top half a metre higher.
    ASSERT_TRUE(World().Raycast({0, 0, 0}, Vec3::Down(), hit, 100, kAllLayers, false));
    EXPECT_NEAR(hit.point.y, -20, 1e-3f);
}

TEST_F(PhysicsWorldTest, ChildCollidersCompoundOntoTheirBodyAndReportThroughIt) {
    Load("casts.json");
    Entity& cart = Find("Cart");
    Collider* front = Find("Cart/Front").GetComponent<Collider>();
    Collider* back = Find("Cart/Back").GetComponent<Collider>();
    // Brings the physics side up to date with the scene, so the colliders know their body before
    // they are asked.
    World().Sync();
    EXPECT_EQ(front->attachedRigidbody(), cart.GetComponent<Rigidbody>());
    EXPECT_EQ(back->attachedRigidbody(), cart.GetComponent<Rigidbody>());
    // Automatic centre of mass between the two children, weighted by volume (box 1 m³, sphere 0.52 m³).
    float vs = 4.0f / 3.0f * kPi * 0.125f;
    // The box is 1 m behind the cart's origin at z 10 and the sphere 1 m ahead: (-1 + 0.524) /
    // 1.524 is about -0.313, so the centre lies near 9.687.
    EXPECT_NEAR(cart.GetComponent<Rigidbody>()->worldCenterOfMass().z, 10 + (-1 + vs) / (1 + vs), 1e-3f);
    // Removing the body leaves its colliders static where they are.
    cart.GetComponent<Rigidbody>()->SetEnabled(false);
    World().Sync();
    EXPECT_EQ(front->attachedRigidbody(), nullptr);
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast({10, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.entity()->name(), "Front");
    EXPECT_FALSE(hit.rigidbody);
}

TEST_F(PhysicsWorldTest, CarriedBodyRidesAlongAndLeavesWithTheCarriersVelocity) {
    Load("carry.json");
    RunFrames(engine, 30);
    Rigidbody& cart = Body("Cart");
    Rigidbody& crate = Body("Load/Crate");
    int bodies = World().simulatedBodyCount();
    crate.AttachTo(cart);
    EXPECT_TRUE(crate.isCarried());
    EXPECT_EQ(crate.carrier(), &cart);
    // The crate's 50 kg join the cart's 100 kg while it is carried, and the two count as one
    // simulated body.
    EXPECT_NEAR(cart.totalMass(), 150, 1e-3f);
    EXPECT_EQ(World().simulatedBodyCount(), bodies - 1);
    cart.SetVelocity({0, 0, 4});
    RunSeconds(engine, 1);
    Vec3 cp = Find("Cart").transform().position(), kp = Find("Load/Crate").transform().position();
    EXPECT_NEAR(cp.z, 4, 0.1f);
    EXPECT_NEAR(kp.z - cp.z, 0, 1e-3f);
    EXPECT_NEAR(kp.y - cp.y, 1, 1e-3f);
    EXPECT_NEAR(crate.velocity().z, 4, 0.05f);
    // Its colliders ride in the carrier: a ray finds the crate's collider, on the crate's body.
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast(kp + Vec3(0, 10, 0), Vec3::Down(), hit, 20, kDefaultRaycastMask, false));
    EXPECT_EQ(hit.entity()->name(), "Crate");
    // A push frees it with the velocity it had.
    crate.AddForce({0, 0, 0}, ForceMode::Impulse);
    // Even a push of zero strength frees the crate, and it does so at once, before the next step.
    EXPECT_FALSE(crate.isCarried());
    EXPECT_NEAR(crate.velocity().z, 4, 0.05f);
    RunFrames(engine, 1);
    EXPECT_EQ(World().simulatedBodyCount(), bodies);
    EXPECT_NEAR(cart.totalMass(), 100, 1e-3f);
}

TEST_F(PhysicsWorldTest, InterpolatedPoseBlendsTheLastTwoSteps) {
    Load("explosion.json");
    Rigidbody& s = Body("Spinner");
    s.SetVelocity({6, 0, 0});
    RunFrames(engine, 2);         // two steps: x = 0.2
    // The pose shown is halfway between the last two steps, x 0.1 and 0.2, so 0.15. It trails the
    // simulation, while the transform keeps the result of the last full step.
    engine.Frame(1.0f / 120.0f);  // half a step further, no step taken
    Vec3 p;
    Quat q;
    World().InterpolatedPose(Find("Spinner"), p, q);
    EXPECT_NEAR(Find("Spinner").transform().position().x, 0.2f, 1e-4f);
    EXPECT_NEAR(p.x, 0.15f, 1e-4f);
}

TEST(PhysicsDeterminism, SameInputsGiveTheSamePoses) {
    // Each run has its own engine, so nothing carries over from the first to the second. The push
    // at frame 60 comes in the middle of the pile's movement, which covers input as well as plain
    // stepping.
    auto run = [](std::vector<Vec3>& out) {
        Engine e(TestConfig(std::string(TIMBERHAUL_TEST_ROOT) + "/engine/physics/data"));
        InstallPhysics(e);
        Recorder::Register(e.types());
        e.LoadSceneFileNow(e.config().assetDir / "scenes" / "pile.json", 1);
        for (int i = 0; i < 240; ++i) {
            if (i == 60)
                e.scene()->Find("B")->GetComponent<Rigidbody>()->AddForce({30, 0, 10}, ForceMode::Impulse);
            e.Frame(1.0f / 60.0f);
        }
        for (const char* n : {"A", "B", "C", "D", "E", "F"}) {
            out.push_back(e.scene()->Find(n)->transform().position());
            Quat q = e.scene()->Find(n)->transform().rotation();
            out.push_back({q.x, q.y, q.z});
        }
    };
    std::vector<Vec3> a, b;
    run(a);
    run(b);
    ASSERT_EQ(a.size(), b.size());
    // Compared exactly and not within a tolerance, since the smallest difference would grow in a
    // longer run. Even places hold positions and odd ones rotations, so a failure at 3 is the
    // rotation of B.
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x) << i;
        EXPECT_EQ(a[i].y, b[i].y) << i;
        EXPECT_EQ(a[i].z, b[i].z) << i;
    }
}

}  // namespace
