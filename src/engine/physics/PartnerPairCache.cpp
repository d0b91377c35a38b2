#include <algorithm>
#include <set>

#include "engine/physics/PhysicsInternals.h"

namespace th {

btBroadphasePair* PartnerPairCache::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
    if (getNumOverlappingPairs() > before) {
        partners_[a].insert(b);
        partners_[b].insert(a);
    }
    return pair;
}

void* PartnerPairCache::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b,
                                              btDispatcher* dispatcher) {
    const int before = getNumOverlappingPairs();
    void* info = btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
    if (getNumOverlappingPairs() < before)
        for (auto [self, other] : {std::pair{a, b}, std::pair{b, a}}) {
            auto it = partners_.find(self);
            if (it == partners_.end()) continue;
            it->second.erase(other);
            if (it->second.empty()) partners_.erase(it);
        }
    return info;
}

std::vector<int> PartnerPairCache::PairIndices(btBroadphaseProxy* proxy) {
    std::vector<int> out;
    auto it = partners_.find(proxy);
    if (it == partners_.end()) return out;
    const btBroadphasePair* first = getOverlappingPairArrayPtr();
    for (btBroadphaseProxy* other : it->second)
        if (const btBroadphasePair* p = findPair(proxy, other)) out.push_back(int(p - first));
    std::sort(out.begin(), out.end());
    return out;
}

void PartnerPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    for (int i : PairIndices(proxy)) cleanOverlappingPair(pairs[i], dispatcher);
}

void PartnerPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                                             btDispatcher* dispatcher) {
    // Bullet walks the list from the front and removes each pair of the proxy where it finds it; a removal
    // moves the last pair into the gap, which is looked at again. The same removals, in the same order:
    std::set<int> left;
    for (int i : PairIndices(proxy)) left.insert(left.end(), i);
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    while (!left.empty()) {
        const int i = *left.begin();
        left.erase(left.begin());
        const int last = pairs.size() - 1;
        if (last != i && left.erase(last)) left.insert(i);
        btBroadphasePair& p = pairs[i];
        removeOverlappingPair(p.m_pProxy0, p.m_pProxy1, dispatcher);
    }
}

}  // namespace th
