#pragma once
// Seedable random numbers. Tests and scripts can force the results of the next integer draws.

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace th {

class Log;

class Random {
public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void Seed(uint64_t seed) {
        gen_.seed(seed);
        forced_.clear();
    }
    // Uniform integer in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);
    // Uniform float in [min, max], both ends included.
    float Range(float min, float max);
    float Value() { return Range(0.0f, 1.0f); }
    // The next integer draws return these values, in order (each must lie in the draw's range; a value
    // outside it is clamped and reported on `log`).
    void Force(const std::vector<int>& values) {
        forced_.insert(forced_.end(), values.begin(), values.end());
    }
    size_t ForcedPending() const { return forced_.size(); }
    void SetLog(Log* log) { log_ = log; }

private:
    std::mt19937_64 gen_;
    std::deque<int> forced_;
    Log* log_ = nullptr;  // owned by the engine, which also owns this generator
};

}  // namespace th
