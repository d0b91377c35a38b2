#include <gtest/gtest.h>

#include "engine/core/Math.h"

TEST(Math, Placeholder) { EXPECT_EQ(th::Vec3(1, 2, 3), th::Vec3(1, 2, 3)); }
