/*
 * Checks how the application decides about its own updates: which channel it follows, whether it
 * can update at all, and what happens between the wish to install and the quit. The channel comes
 * from an environment variable or from a file in the home folder, so each channel test uses a
 * temporary home. The install tests pass in the steps as callbacks and record their order. Their
 * tasks never suspend, so the results can be read right after the call without an event loop.
 */
#include "editor/app_updates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Reads a channel that is expected to be readable. An error is reported as a failure and then
// gives an empty string, which matches none of the expected names.
QString channelOf(const QProcessEnvironment& environment, const QString& home)
{
    const Result<QString> channel = updateChannel(environment, home);
    EXPECT_TRUE(channel.has_value());
    return channel.value_or(QString());
}

TEST(UpdateChannel, TheEnvironmentWinsEvenEmptyAndAnythingInvalidIsStable)
{
    QTemporaryDir home;
    // The file says nightly, so a result of stable shows that the variable was used although its
    // value was empty or invalid.
    ASSERT_TRUE(setUpdateChannel(u"nightly"_qs, home.path()).has_value());
    struct Case {
        // An absent value leaves the variable unset and the file decides; an empty one sets it to
        // nothing, which gives stable.
        std::optional<QString> environment;
        const char16_t* expected;
    };
    const Case cases[] = {
        {std::nullopt, u"nightly"}, {u"Beta"_qs, u"stable"}, {u"  nightly \n"_qs, u"nightly"},
        {u""_qs, u"stable"},        {u"-x"_qs, u"stable"},   {u"beta-2.1_x"_qs, u"beta-2.1_x"},
    };
    for (const Case& c : cases) {
        QProcessEnvironment environment;
        if (c.environment)
            environment.insert(u"QUORL_UPDATE_CHANNEL"_qs, *c.environment);
        EXPECT_EQ(channelOf(environment, home.path()), QString::fromUtf16(c.expected))
            << c.environment.value_or(u"(unset)"_qs).toStdString();
    }
}

TEST(UpdateChannel, StableDeletesTheFileAndAnotherNameWritesItWithItsFolder)
{
    QTemporaryDir home;
    const QString file = updateChannelFile(home.path());
    EXPECT_FALSE(QDir(home.filePath(u".quorl"_qs)).exists());
    ASSERT_TRUE(setUpdateChannel(u" nightly "_qs, home.path()).has_value());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The blanks around the name are trimmed and one line break is added.
    EXPECT_EQ(written.readAll(), "nightly\n");

    const Result<void> refused = setUpdateChannel(u"Nightly!"_qs, home.path());
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, u"argument");
    EXPECT_EQ(refused.error().message, u"not a channel name");
    EXPECT_EQ(channelOf({}, home.path()), u"nightly") << "an invalid name changes nothing";

    ASSERT_TRUE(setUpdateChannel(u"stable"_qs, home.path()).has_value());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(channelOf({}, home.path()), u"stable");
    EXPECT_TRUE(setUpdateChannel(u"stable"_qs, home.path()).has_value()) << "no file: done";
}

TEST(UpdateChannel, AFileThatIsNoTextIsAnErrorOfTheReader)
{
    QTemporaryDir home;
    // Creates a folder at the path of the channel file, so the path exists but cannot be read as
    // text. That has to surface as an error and not as a silent stable.
    ASSERT_TRUE(QDir().mkpath(updateChannelFile(home.path())));
    EXPECT_FALSE(updateChannel({}, home.path()).has_value()) << "a folder in the file's place";
}

// Each call removes the obstacle of the one before, so the expected reason moves on step by step.
// When several things are missing at once, as in the first call, the earliest reason is the one
// reported.
TEST(AppUpdatesUnavailable, WithoutOwnerAddressBuildNumberOrUpdaterHelper)
{
    QTemporaryDir bundle;
    const QString folder = bundle.path();
    EXPECT_EQ(appUpdatesUnavailable(false, u"https://s"_qs, u"12"_qs, folder), u"no owner service");
    EXPECT_EQ(appUpdatesUnavailable(true, u""_qs, u"12"_qs, folder), u"no store manifests address");
    EXPECT_EQ(appUpdatesUnavailable(true, u"https://s"_qs, u"dev"_qs, folder), u"no build number");
    EXPECT_EQ(appUpdatesUnavailable(true, u"https://s"_qs, std::nullopt, folder),
              u"no build number");
    EXPECT_EQ(appUpdatesUnavailable(true, u"https://s"_qs, u"12"_qs, folder),
              u"the installation is updated by its package manager");
    QFile helper(QDir(folder).filePath(kUpdaterHelperName.toString()));
    ASSERT_TRUE(helper.open(QIODevice::WriteOnly));
    helper.close();
    // An empty file with the owner's read and execute bits is enough; the helper is looked for but
    // not run.
    helper.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(appUpdatesUnavailable(true, u"https://s"_qs, u"12"_qs, folder), std::nullopt);
}

TEST(InstallQuestion, AsksOnlyWhenSomethingWouldBeCutShortAndThereIsAWayToAsk)
{
    // The count in each entry is added up, and a set flag adds one more: 2 + 1 + 0 gives 3 jobs.
    const InstallInterrupts three = whatInstallInterrupts({{2, false}, {0, true}, {0, false}}, 0);
    EXPECT_EQ(three, (InstallInterrupts{3, 0}));
    EXPECT_EQ(three.toString(), u"InstallInterrupts(jobs: 3, downloads: 0)");

    std::vector<InstallInterrupts> asked;
    const InstallQuestion no = [&](InstallInterrupts interrupts) -> Task<bool> {
        asked.push_back(interrupts);
        co_return false;
    };
    std::vector<bool> answers;
    auto remember = [&](bool answer) { answers.push_back(answer); };
    auto idle = confirmInstall(no, whatInstallInterrupts({}, 0)).then(remember);
    auto busy = confirmInstall(no, three).then(remember);
    auto noWay = confirmInstall({}, three).then(remember);
    auto downloading = confirmInstall(no, whatInstallInterrupts({}, 1)).then(remember);
    // With nothing to interrupt the answer is yes without a question, and with no way to ask it is
    // yes as well. The two questions that are put, for three jobs and for a single download, both
    // get the no.
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(asked, (std::vector<InstallInterrupts>{three, {0, 1}}));
}

// Without a service nothing happens, not even the question. Otherwise the order is ask, end Git,
// apply, quit: a no stops before Git is ended, and a failed apply stops before the quit.
TEST(InstallQuestion, TheInstallAsksThenEndsGitAppliesAndQuitsOnlyWithAServiceAndAYes)
{
    struct Case {
        const char* name;
        bool service;
        bool askable;
        bool answer;
        bool applies;
        std::vector<QString> steps;
        bool quits;
    };
    const std::vector<Case> cases = {
        {"no update service", false, true, true, true, {}, false},
        {"Later", true, true, false, true, {u"ask 2/1"_qs}, false},
        {"Install", true, true, true, true, {u"ask 2/1"_qs, u"git"_qs, u"apply"_qs, u"quit"_qs},
         true},
        {"no way to ask", true, false, false, true, {u"git"_qs, u"apply"_qs, u"quit"_qs}, true},
        {"apply fails", true, true, true, false, {u"ask 2/1"_qs, u"git"_qs, u"apply"_qs}, false},
    };
    for (const Case& c : cases) {
        std::vector<QString> steps;
        AppUpdateInstallSteps install;
        install.interrupts = [] { return InstallInterrupts{2, 1}; };
        // Leaving the callback empty is how a caller says that it has no way to ask. The same
        // holds for applyNow below, where empty means no update service.
        if (c.askable)
            install.ask = [&](InstallInterrupts interrupts) -> Task<bool> {
                steps.push_back(u"ask "_qs + QString::number(interrupts.jobs) + u'/' +
                                QString::number(interrupts.downloads));
                co_return c.answer;
            };
        install.disposeGit = [&]() -> Task<> {
            steps.push_back(u"git"_qs);
            co_return;
        };
        if (c.service)
            install.applyNow = [&]() -> Task<Result<void>> {
                steps.push_back(u"apply"_qs);
                if (!c.applies)
                    co_return fail(u"update"_qs, u"no updater helper"_qs);
                co_return Result<void>();
            };
        install.quit = [&] { steps.push_back(u"quit"_qs); };
        std::optional<bool> quits;
        auto installing = installAppUpdate(std::move(install)).then([&](bool q) { quits = q; });
        // Comparing the optional also fails if the install had not ended by this point, since it
        // would still be empty.
        EXPECT_EQ(quits, std::optional(c.quits)) << c.name;
        EXPECT_EQ(steps, c.steps) << c.name;
    }
}

} // namespace
} // namespace quorl
