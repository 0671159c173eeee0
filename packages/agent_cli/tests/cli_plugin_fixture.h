#pragma once

// The CLI back-end over tests/fake_cli.py on a fake clock driven alongside the real event loop:
// screens and their rules, the journal of what the fake CLI read, the back-end's log.

#include "agent_cli/cli_agent_plugin.h"

#include "agent_cli_test_support.h"
#include "engine/engine_context.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace quorl::testing_support {


inline const QString pastedBox =
    QStringLiteral("\x1b[2J\x1b[H╭────╮\r\n ❯ pasted\r\n╰────╯\r\n  ? for shortcuts\r\n");
inline const QString emptyBox =
    QStringLiteral("\x1b[2J\x1b[H╭────╮\r\n ❯ \r\n╰────╯\r\n  ? for shortcuts\r\n");
inline const QString working = QStringLiteral("\x1b[2J\x1b[H✻ Thinking… (1s · esc to interrupt)\r\n");

inline QJsonObject assistantLine(const QJsonArray& content, const QJsonValue& stopReason = QJsonValue())
{
    return {{QStringLiteral("type"), QStringLiteral("assistant")},
            {QStringLiteral("message"),
             QJsonObject{
                 {QStringLiteral("model"), QStringLiteral("claude-test")},
                 {QStringLiteral("content"), content},
                 {QStringLiteral("stop_reason"), stopReason},
                 {QStringLiteral("usage"), QJsonObject{{QStringLiteral("output_tokens"), 9}}}}}};
}
inline QJsonObject textBlock(const QString& text)
{
    return {{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
}

// A rule: the Enter after a paste that holds `prompt` shows work, writes the reply's transcript
// lines, and comes back idle.
inline QJsonObject answerOnEnter(const QString& prompt, const QJsonArray& transcript)
{
    return {{QStringLiteral("match"), QStringLiteral("\r")},
            {QStringLiteral("after"), prompt},
            {QStringLiteral("transcript"), transcript},
            {QStringLiteral("screen"), QString(working + emptyBox)}};
}

inline QJsonObject echoPastes()
{
    return {{QStringLiteral("match"), QStringLiteral("\x1b[201~")},
            {QStringLiteral("each"), true},
            {QStringLiteral("screen"), pastedBox}};
}

class CliAgentPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        config = home.filePath(QStringLiteral("config"));
        project = home.filePath(QStringLiteral("project"));
        ASSERT_TRUE(QDir().mkpath(config) && QDir().mkpath(project));
        qputenv("CLAUDE_CONFIG_DIR", QFile::encodeName(config));
        qputenv("FAKE_CLI_JOURNAL",
                QFile::encodeName(home.filePath(QStringLiteral("journal.jsonl"))));
    }
    void TearDown() override
    {
        if (backend)
            finish(backend->dispose());
        // Work the test left waiting on the engine's clock (a prompt still being typed, a poll)
        // wakes, sees the back-end gone and ends, as it would on the engine's running loop.
        (void)drive([&] { return clock->pendingTimers() == 0; }, 2000);
        qunsetenv("CLAUDE_CONFIG_DIR");
        qunsetenv("FAKE_CLI_SCRIPT");
        qunsetenv("FAKE_CLI_JOURNAL");
    }

    void start(const QJsonObject& script)
    {
        const QString path = home.filePath(QStringLiteral("script.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(script).toJson());
        file.close();
        qputenv("FAKE_CLI_SCRIPT", QFile::encodeName(path));
        CliAgentPlugin::Options options;
        options.executable = QStringLiteral(FAKE_CLI);
        options.capabilities = capabilities;
        options.configFolder = config;
        options.editorExecutable = QStringLiteral("/opt/quorl/quorl");
        options.approvalStorePath = approvalStore();
        backend = std::make_shared<CliAgentPlugin>(options);
        logging = backend->logStream().listen(
            [this](const AgentLogEntry& entry) { logs << entry.toLogLine(); });
        ASSERT_TRUE(finish(backend->initialize()).has_value());
        ASSERT_EQ(backend->modelStatus(), AgentModelStatus::ready);
    }

    // Runs the real loop for 5 ms, then moves the fake clock on by 20 ms, round after round.
    // The fake CLI is a Python program, which on a loaded machine can take seconds to come up;
    // the back-end counts its start-up wait on the fake clock, so the clock holds while a CLI
    // it started has not drawn its first screen yet (for at most 30 s of real time a start).
    bool drive(const std::function<bool()>& done, int fakeMillisLimit = 60000)
    {
        QElapsedTimer holding;
        for (int waited = 0; waited < fakeMillisLimit;) {
            if (done())
                return true;
            QEventLoop round;
            QTimer::singleShot(5, &round, &QEventLoop::quit);
            round.exec();
            if (fakeCliComingUp()) {
                if (!holding.isValid())
                    holding.start();
                if (holding.elapsed() < 30'000)
                    continue;
            } else {
                holding.invalidate();
            }
            clock->advanceMillis(20);
            waited += 20;
        }
        return done();
    }

    // The CLI the back-end started last is running and has not yet drawn its first screen (it
    // writes "shown" to the journal once it has).
    bool fakeCliComingUp() const
    {
        if (!backend)
            return false;
        const QString marker = QStringLiteral("Started pid=");
        const std::vector<AgentLogEntry> history = backend->logHistory();
        for (auto entry = history.rbegin(); entry != history.rend(); ++entry) {
            const QString line = entry->toLogLine();
            const qsizetype at = line.indexOf(marker);
            if (at < 0)
                continue;
            const QByteArray pid = line.mid(at + marker.size()).trimmed().toLatin1();
            if (!QFileInfo::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)))
                return false; // it ended before it came up
            QByteArray started("{\"shown\": ");
            started += pid;
            started += '}';
            QFile file(home.filePath(QStringLiteral("journal.jsonl")));
            return !file.open(QIODevice::ReadOnly) || !file.readAll().contains(started);
        }
        return false;
    }

    template <class T> T finish(Task<T> task)
    {
        std::optional<T> result;
        auto keeper = testing_support::storeInto(std::move(task), &result);
        EXPECT_TRUE(drive([&] { return result.has_value(); }));
        return std::move(result).value();
    }

    bool turnOver()
    {
        return !backend->state().turnInProgress && !backend->currentPhase().has_value();
    }

    // The pastes the fake CLI read, in order.
    QStringList pastes() const
    {
        QFile file(home.filePath(QStringLiteral("journal.jsonl")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString read;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            read += entry.value(QStringLiteral("input")).toString();
        }
        QStringList found;
        for (const QString& piece : read.split(QStringLiteral("\x1b[200~")).mid(1))
            found << piece.section(QStringLiteral("\x1b[201~"), 0, 0);
        return found;
    }

    QString approvalStore() const { return home.filePath(QStringLiteral("trusted-tools.json")); }

    // Everything the fake CLI read, joined, and the arguments of each start.
    QByteArray inputRead() const
    {
        QFile file(home.filePath(QStringLiteral("journal.jsonl")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArray read;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            read += entry.value(QStringLiteral("input")).toString().toLatin1();
        }
        return read;
    }
    std::vector<QStringList> startArguments() const
    {
        QFile file(home.filePath(QStringLiteral("journal.jsonl")));
        std::vector<QStringList> starts;
        if (!file.open(QIODevice::ReadOnly))
            return starts;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            if (!entry.contains(QStringLiteral("argv")))
                continue;
            QStringList args;
            for (const QJsonValue& arg : entry.value(QStringLiteral("argv")).toArray())
                args << arg.toString();
            starts.push_back(args);
        }
        return starts;
    }

    QString logText() const
    {
        QStringList lines;
        if (backend) {
            for (const AgentLogEntry& entry : backend->logHistory())
                lines << entry.toLogLine();
        }
        return lines.join(u'\n');
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    QTemporaryDir home;
    QString config;
    QString project;
    std::shared_ptr<CliAgentPlugin> backend;
    CliCapabilities capabilities;
    Subscription logging;
    QStringList logs;
};

} // namespace quorl::testing_support
