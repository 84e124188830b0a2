// Checks that the test harness itself runs.
#include <gtest/gtest.h>

TEST(Harness, RunsATest) { EXPECT_EQ(1 + 1, 2); }
