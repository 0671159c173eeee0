// The main of every test binary: a QCoreApplication (which also applies the environment's locale,
// as the application does, so tests see what users see), then GoogleTest.

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
