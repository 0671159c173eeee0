// The plug-in's test binary: the tests, or, when started with "--preview", the test guest.

#include "test_guest.h"

#include "guest_view_plugin/preview_journal.h"

#include <QByteArrayView>
#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // "--journal-writer TEXT COUNT": writes COUNT journal lines and ends (the journal's tests).
    if (argc == 4 && QByteArrayView(argv[1]) == "--journal-writer") {
        for (int i = 0; i < QByteArray(argv[3]).toInt(); ++i)
            quorl::journalLine(QString::fromUtf8(argv[2]) + QStringLiteral(" %1").arg(i));
        return 0;
    }
    for (int i = 1; i < argc; ++i)
        if (QByteArrayView(argv[i]) == "--preview")
            return quorl::testing::runTestGuestProcess(argc, argv);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
