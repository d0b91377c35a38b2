#include <algorithm>
#include <vector>

#include "engine/physics/PhysicsInternals.h"

namespace th {

btBroadphasePair* PartnerPairCache::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
    if (getNumOverlappingPairs() > before) {
        partners_[a].push_back(b);
        partners_[b].push_back(a);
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
            std::vector<btBroadphaseProxy*>& list = it->second;
            if (auto at = std::find(list.begin(), list.end(), other); at != list.end()) {
                *at = list.back();
                list.pop_back();
            }
            if (list.empty()) partners_.erase(it);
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
    // A proxy has a handful of pairs, so the places left are a short sorted list.
    std::vector<int> left = PairIndices(proxy);
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    size_t next = 0;
    while (next < left.size()) {
        const int i = left[next];
        const int last = pairs.size() - 1;
        // The last pair moves into place i: when it is one of ours, i is looked at again.
        if (auto at = std::find(left.begin() + next + 1, left.end(), last); last != i && at != left.end())
            left.erase(at);
        else
            ++next;
        btBroadphasePair& p = pairs[i];
        removeOverlappingPair(p.m_pProxy0, p.m_pProxy1, dispatcher);
    }
}

}  // namespace th
