#pragma once

// A session over tests/fake_cli.py with a script of screens, on a fake clock driven alongside the
// real event loop, with the CLI's journal read back.

#include "agent_cli/cli_pty_runner.h"
#include "agent_cli/cli_pty_session.h"

#include "agent_cli_test_support.h"
#include "engine/engine_context.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace quorl::testing_support {

class FakeCliFixture : public ::testing::Test {
protected:
    // Starts the fake CLI with `script` (a JSON object).
    void spawnFakeCli(const QJsonObject& script)
    {
        ASSERT_TRUE(folder.isValid());
        const QString scriptPath = folder.filePath(QStringLiteral("script.json"));
        QFile file(scriptPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(script).toJson());
        file.close();
        qputenv("FAKE_CLI_SCRIPT", QFile::encodeName(scriptPath));
        qputenv("FAKE_CLI_JOURNAL", QFile::encodeName(journalPath()));
        CliSpawnOptions options;
        options.executable = QStringLiteral(FAKE_CLI);
        options.workingDirectory = folder.path();
        options.sessionId = QStringLiteral("sess");
        options.mcpToken = QStringLiteral("tok");
        Result<CliSpawned> spawned = CliPtyRunner().spawn(options);
        ASSERT_TRUE(spawned.has_value()) << spawned.error().message.toStdString();
        session = std::move(spawned->session);
        listening = session->output().listen([this](const QByteArray& chunk) { output += chunk; });
    }

    QString journalPath() const { return folder.filePath(QStringLiteral("journal.jsonl")); }

    // Everything the fake CLI read, joined.
    QByteArray inputRead() const
    {
        QFile file(journalPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArray read;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            if (entry.contains(QStringLiteral("input")))
                read += entry.value(QStringLiteral("input")).toString().toLatin1();
        }
        return read;
    }

    // Runs the real loop for 5 ms, then moves the fake clock on by 20 ms, round after round: the
    // fake CLI's own pace stays well inside the limits the code under test counts.
    bool drive(const std::function<bool()>& done, int fakeMillisLimit = 60000)
    {
        for (int waited = 0; waited < fakeMillisLimit; waited += 20) {
            if (done())
                return true;
            QEventLoop round;
            QTimer::singleShot(5, &round, &QEventLoop::quit);
            round.exec();
            clock->advanceMillis(20);
        }
        return done();
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    QTemporaryDir folder;
    std::unique_ptr<CliPtySession> session;
    Subscription listening;
    QByteArray output;
};

} // namespace quorl::testing_support
