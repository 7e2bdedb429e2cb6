/*
 * Checks that the declared placeholder function links and returns 1.
 */
#include <gtest/gtest.h>
int InvoraPlaceholder();
TEST(Placeholder, Links) { EXPECT_EQ(InvoraPlaceholder(), 1); }
