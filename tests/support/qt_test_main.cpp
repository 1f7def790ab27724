// Test main: a home of the process's own and a QApplication on the offscreen platform unless the
// caller asked for another, so tests need no display and no person and leave the user's files
// alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "tests/support/test_home.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A death test's child is this program run again inside its parent's home.
    if (GTEST_FLAG_GET(internal_run_death_test).empty() && !mirx_test::UseOwnHome())
        return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
