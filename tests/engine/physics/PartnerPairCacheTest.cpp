// The pair cache that finds an object's own pairs: after any run of additions and removals, including
// every pair of one object at once, its pair list is the very list Bullet's own cache holds, in the same
// order (the order pairs are stepped in).

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsInternals.h"

using namespace th;

namespace {

std::vector<std::pair<int, int>> Pairs(btOverlappingPairCache& cache) {
    std::vector<std::pair<int, int>> out;
    btBroadphasePairArray& a = cache.getOverlappingPairArray();
    for (int i = 0; i < a.size(); ++i) out.push_back({a[i].m_pProxy0->getUid(), a[i].m_pProxy1->getUid()});
    return out;
}

TEST(PartnerPairCache, KeepsBulletsPairOrderThroughAdditionsAndRemovals) {
    constexpr int kProxies = 40;
    std::vector<btBroadphaseProxy> proxies(kProxies);
    for (int i = 0; i < kProxies; ++i) {
        proxies[i].m_uniqueId = i + 1;
        proxies[i].m_collisionFilterGroup = proxies[i].m_collisionFilterMask = -1;
    }
    btHashedOverlappingPairCache bullet;
    PartnerPairCache ours;
    uint64_t s = 99;
    auto next = [&s](int n) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return int((s >> 33) % uint64_t(n));
    };
    for (int round = 0; round < 2000; ++round) {
        int what = next(10);
        btBroadphaseProxy* a = &proxies[size_t(next(kProxies))];
        btBroadphaseProxy* b = &proxies[size_t(next(kProxies))];
        if (a == b) continue;
        if (what < 6) {
            bullet.addOverlappingPair(a, b);
            ours.addOverlappingPair(a, b);
        } else if (what < 8) {
            bullet.removeOverlappingPair(a, b, nullptr);
            ours.removeOverlappingPair(a, b, nullptr);
        } else if (what < 9) {
            bullet.cleanProxyFromPairs(a, nullptr);
            ours.cleanProxyFromPairs(a, nullptr);
        } else {
            bullet.removeOverlappingPairsContainingProxy(a, nullptr);
            ours.removeOverlappingPairsContainingProxy(a, nullptr);
            for (const auto& [p, q] : Pairs(ours)) ASSERT_TRUE(p != a->getUid() && q != a->getUid());
        }
        ASSERT_EQ(Pairs(ours), Pairs(bullet)) << "after round " << round;
    }
    EXPECT_GT(ours.getNumOverlappingPairs(), 20);  // the runs above kept a busy list
}

}  // namespace
