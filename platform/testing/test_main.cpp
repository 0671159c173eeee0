// The main of every test binary: a QCoreApplication (which also applies the environment's locale,
// as the application does, so tests see what users see), then GoogleTest, then a wait for the
// threads the application's end stops.

#include "testing/threads/thread_settling.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    int result = 0;
    {
        QCoreApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    quorl::testing::waitForOtherThreadsToEnd();
    quorl::testing::checkLeaksBeforeExit();
    return result;
}
