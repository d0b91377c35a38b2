#include "engine/core/Random.h"

#include <string>

#include "engine/core/Log.h"

namespace th {

int Random::Range(int min, int maxExclusive) {
    if (!forced_.empty()) {
        int v = forced_.front();
        forced_.pop_front();
        if (maxExclusive <= min) return min;
        if (v < min || v >= maxExclusive) {
            int clamped = v < min ? min : maxExclusive - 1;
            if (log_)
                log_->Warning("forced random value " + std::to_string(v) + " lies outside [" +
                              std::to_string(min) + ", " + std::to_string(maxExclusive) + "); using " +
                              std::to_string(clamped));
            v = clamped;
        }
        return v;
    }
    if (maxExclusive <= min) return min;
    // Our own reduction rather than uniform_int_distribution, whose algorithm differs between library
    // versions: the same seed must give the same run everywhere.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = gen_();
    while (r >= limit);
    return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Random::Range(float min, float max) {
    // 24 random bits over [0, 2^24] inclusive.
    uint64_t r = gen_() % ((1ull << 24) + 1);
    float t = static_cast<float>(r) / static_cast<float>(1u << 24);
    return min + (max - min) * t;
}

}  // namespace th
