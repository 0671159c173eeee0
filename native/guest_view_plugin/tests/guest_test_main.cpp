// The plug-in's test binary: the tests, or, when started with "--preview", the test guest.

#include "test_guest.h"

#include <QByteArrayView>
#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (QByteArrayView(argv[i]) == "--preview")
            return quorl::testing::runTestGuestProcess(argc, argv);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
