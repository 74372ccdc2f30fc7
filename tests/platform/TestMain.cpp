// main() of test programs without windows: the tests run in a throw-away
// user folder (TestEnvironment.h).
#include <gtest/gtest.h>

#include "TestEnvironment.h"

int main(int argc, char** argv)
{
    if (!TestEnvironment::Prepare())
        return 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
