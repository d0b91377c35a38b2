/*
 * Checks that integer draws stay below the upper bound, an empty range gives its bound, forced
 * values come out in order, and equal seeds give equal draws.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"

using namespace th;

namespace {

TEST(Random, RangesAndForcedDraws) {
    Random r(42);
    for (int i = 0; i < 1000; ++i) {
        int v = r.Range(0, 5);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);
        float f = r.Range(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_EQ(r.Range(3, 3), 3);
    r.Force({4, 0});
    EXPECT_EQ(r.Range(0, 5), 4);
    EXPECT_EQ(r.Range(0, 5), 0);
    Random a(7), b(7);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

}  // namespace
