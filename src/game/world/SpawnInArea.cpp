/*
 * Places entities by rejection sampling: a uniformly drawn spot must pass the density map, then a
 * ray test, and a failure at either step leads to a fresh draw. The scene operations at the end
 * lead into the same search and drop its result, so a failure shows only in the log. The placed
 * entity moves only once a spot has passed every test.
 */
#include "game/world/SpawnInArea.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Terrain.h"
#include "game/state/Keys.h"

namespace th {

namespace {

// Rounds to the nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4).
int RoundHalfToEven(float v) {
    // Flooring, unlike a cast, also works below zero: -0.5 gives lower -1 and frac 0.5, and the
    // odd -1 then goes up to 0.
    float lower = std::floor(v);
    float frac = v - lower;
    int i = int(lower);
    if (frac > 0.5f) return i + 1;
    if (frac < 0.5f) return i;
    return (i % 2 == 0) ? i : i + 1;
}

}  // namespace

int SpawnInArea::TexelCoordinate(float position, float size, int texels) {
    // 250 metres along a side of 1000 with 512 texels gives 128.
    return RoundHalfToEven(position * float(texels) / size);
}

bool SpawnInArea::RandomPositionOnTerrain(Entity& obj) {
    Terrain* terrain = Terrain::Active(scene());
    if (!terrain) {
        LogWarning("SpawnInArea on '" + entity().Path() + "': no active terrain; '" + obj.Path() +
                   "' stays where it is");
        return false;
    }
    Random& random = engine().random();
    PhysicsWorld& world = scene().Service<PhysicsWorld>();
    const Vec3 size = terrain->size;
    const Texture2D* map = SpawnMap.Get(*this);
    int refusedByMap = 0, missed = 0, notTerrain = 0;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        float x = random.Range(0.0f, size.x);
        float z = random.Range(0.0f, size.z);
        if (map) {
            int px = TexelCoordinate(x, size.x, map->width());
            int pz = TexelCoordinate(z, size.z, map->height());
            Color c = map->GetPixel(px, pz);
            // Weights the channels by how bright the eye sees them; they add up to 1, so white
            // gives 1.
            float v = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
            // A brightness of 0.25 passes about one draw in four. Black fails the first test and
            // so uses up no random number.
            if (!(v > 0 && v > random.Range(0.0f, 1.0f))) {
                ++refusedByMap;
                continue;
            }
        }
        const Vec3 corner = terrain->transform().position();
        // The drawn x and z are relative to the terrain's corner, so the corner is added to reach
        // world space.
        Vec3 origin{corner.x + x, corner.y + size.y + Offset, corner.z + z};
        RaycastHit hit;
        if (!world.Raycast(origin, Vec3::Down(), hit)) {
            ++missed;
            continue;
        }
        Entity* hitEntity = hit.entity();
        // Judges only the first thing hit: a rock refuses the spot even with terrain beneath it.
        if (TerrainOnly && !(hitEntity && hitEntity->name() == names::kTerrain)) {
            ++notTerrain;
            continue;
        }
        // Ground height is the ray's start less its length: from 610, a hit after 500 lies at 110,
        // and AboveGround 1 puts the entity at 111.
        obj.transform().SetPosition({origin.x, origin.y - hit.distance + AboveGround, origin.z});
        transform().Rotate(Vec3::Up(), float(random.Range(0, 360)), Space::World);
        return true;
    }
    std::string cause;
    // Each failed attempt raised exactly one counter, so the three add up to kMaxAttempts. The
    // largest names the cause; on a tie the ray causes go before the map.
    if (refusedByMap == kMaxAttempts)
        cause = "the density map '" + SpawnMap.name() + "' refused every spot (is it black?)";
    else if (notTerrain >= missed && notTerrain >= refusedByMap)
        cause = "the rays hit nothing named \"Terrain\" (TerrainOnly is set) " + std::to_string(notTerrain) +
                " times";
    else if (missed >= refusedByMap)
        cause = "the rays found no ground " + std::to_string(missed) + " times";
    else
        cause = "the density map refused " + std::to_string(refusedByMap) + " spots";
    LogWarning("SpawnInArea on '" + entity().Path() + "': no spot for '" + obj.Path() + "' after " +
               std::to_string(kMaxAttempts) + " attempts: " + cause + "; it stays where it is");
    return false;
}

void SpawnInArea::PlaceEntity(const std::string& path) {
    if (path.empty()) {
        RandomPositionOnTerrain(entity());
        return;
    }
    Entity* e = scene().Find(path);
    if (!e) {
        LogError("SpawnInArea on '" + entity().Path() + "': no entity '" + path + "' to place");
        return;
    }
    RandomPositionOnTerrain(*e);
}

void SpawnInArea::PlaceSelf() {
    RandomPositionOnTerrain(entity());
}

// Both operations carry the same name and differ in whether they take a path.
void SpawnInArea::Register(TypeRegistry& types) {
    types.Register<SpawnInArea>("SpawnInArea")
        .Field("SpawnMap", &SpawnInArea::SpawnMap)
        .Field("Offset", &SpawnInArea::Offset)
        .Field("AboveGround", &SpawnInArea::AboveGround)
        .Field("TerrainOnly", &SpawnInArea::TerrainOnly)
        .Op("RandomPositionOnTerrain", &SpawnInArea::PlaceSelf)
        .Op("RandomPositionOnTerrain", &SpawnInArea::PlaceEntity);
}

}  // namespace th
