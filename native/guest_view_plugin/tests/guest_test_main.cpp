// The plug-in's test binary: the tests, or, when started with "--preview", the test guest.

#include "host_harness.h"
#include "test_guest.h"

#include "guest_view_plugin/preview_journal.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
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
    if (argc == 2 && QByteArrayView(argv[1]) == "--stand-in-host")
        return quorl::testing::runStandInHost(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (QByteArrayView(argv[i]) == "--preview")
            return quorl::testing::runTestGuestProcess(argc, argv);
    // The tests read the journal that they and their guests write.
    const QByteArray journal = QDir::temp()
                                   .filePath(QStringLiteral("quorl-guest-view-tests-%1.log")
                                                 .arg(QCoreApplication::applicationPid()))
                                   .toUtf8();
    qputenv("QUORL_PREVIEW_LOG", journal);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    QFile::remove(QString::fromUtf8(journal));
    return failed;
}
