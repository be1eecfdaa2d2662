/*
 * Sets up GoogleTest and the test environment before running the linked tests.
 */
#include <gtest/gtest.h>

#include "tests/support/test_env.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  qvtest::InstallTestEnvironment();
  return RUN_ALL_TESTS();
}
