/*
 * Reads and stores the update channel, decides whether a window can offer updates, and runs the
 * install sequence. Reading and storing meet in one file path and one name rule, so a stored name
 * reads back unchanged. An install counts the work it would cut short, asks if there is any, ends
 * git, applies the update and quits, in that order; a refusal or a failed apply stops the sequence
 * with false. Nothing is kept between calls.
 */
#include "editor/app_updates.h"

#include "fs/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace quorl {

namespace {

// A channel file holds one short name; anything longer is not one.
constexpr qint64 kChannelFileBytes = 4096;

QString validOrStable(const QString& value)
{
    // Trimming also removes the line end that setUpdateChannel writes after the name.
    const QString name = value.trimmed();
    return isUpdateChannelName(name) ? name : kStableUpdateChannel.toString();
}

} // namespace

bool isUpdateChannelName(const QString& name)
{
    // Built once and shared by later calls. "beta-2.1" matches; "Beta", "-beta" and an empty text
    // do not.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9._-]*$"));
    return pattern.match(name).hasMatch();
}

QString updateChannelFile(const QString& home)
{
    return QDir(home).filePath(QStringLiteral(".quorl/update-channel"));
}

Result<QString> updateChannel(const QProcessEnvironment& environment, const QString& home)
{
    // Tests for presence, not content: a variable set to nothing gives "stable" and the file is
    // not looked at.
    if (environment.contains(QStringLiteral("QUORL_UPDATE_CHANNEL")))
        return validOrStable(environment.value(QStringLiteral("QUORL_UPDATE_CHANNEL")));
    const QString file = updateChannelFile(home);
    if (!QFileInfo::exists(file))
        return kStableUpdateChannel.toString();
    Result<QString> text = readTextFile(file, kChannelFileBytes);
    if (!text)
        return tl::unexpected(text.error());
    return validOrStable(*text);
}

Result<void> setUpdateChannel(const QString& channel, const QString& home)
{
    const QString name = channel.trimmed();
    const QString file = updateChannelFile(home);
    // Handled before the name check because "stable" is stored as the absence of a file; when
    // there is none already, that is success.
    if (name == kStableUpdateChannel) {
        if (QFileInfo::exists(file) && !QFile::remove(file))
            return fail(QStringLiteral("fs.write"), u"cannot delete "_qs + file);
        return {};
    }
    if (!isUpdateChannelName(name))
        return fail(QStringLiteral("argument"), QStringLiteral("not a channel name"),
                    QStringLiteral("channel"));
    return writeTextFileAtomically(file, name + u'\n');
}

bool bundleCanSelfUpdate(const QString& bundleFolder)
{
    return QFileInfo(QDir(bundleFolder).filePath(kUpdaterHelperName.toString())).isExecutable();
}

std::optional<QString> appUpdatesUnavailable(bool hasOwnerClient, const QString& manifestsBase,
                                             const std::optional<QString>& build,
                                             const QString& bundleFolder)
{
    // The first reason found is the answer, and the disk is looked at last.
    if (!hasOwnerClient)
        return u"no owner service"_qs;
    if (manifestsBase.isEmpty())
        return u"no store manifests address"_qs;
    bool number = false;
    // The comma expression runs the conversion first, because that sets the flag tested after it.
    // A missing build skips it; "120" passes and "1.2" does not.
    if (!build || (void(build->toLongLong(&number, 10)), !number))
        return u"no build number"_qs;
    if (!bundleCanSelfUpdate(bundleFolder))
        return u"the installation is updated by its package manager"_qs;
    return std::nullopt;
}

QString InstallInterrupts::toString() const
{
    return u"InstallInterrupts(jobs: "_qs + QString::number(jobs) + u", downloads: " +
           QString::number(downloads) + u')';
}

InstallInterrupts whatInstallInterrupts(const std::vector<ModelLineActivity>& lines, int transfers)
{
    InstallInterrupts interrupts;
    // A line with 2 queued and one running plus an idle line with 1 queued make 4 jobs.
    for (const ModelLineActivity& line : lines)
        interrupts.jobs += line.queued + (line.running ? 1 : 0);
    interrupts.downloads = transfers;
    return interrupts;
}

Task<bool> confirmInstall(InstallQuestion ask, InstallInterrupts interrupts)
{
    if (!ask || (interrupts.jobs == 0 && interrupts.downloads == 0))
        co_return true;
    auto asking = ask(interrupts);
    const bool agreed = co_await std::move(asking);
    co_return agreed;
}

Task<bool> installAppUpdate(AppUpdateInstallSteps steps)
{
    if (!steps.applyNow)
        co_return false;
    // Without a way to count, both numbers are zero and confirmInstall agrees without asking.
    const InstallInterrupts interrupts = steps.interrupts ? steps.interrupts() : InstallInterrupts{};
    auto confirming = confirmInstall(steps.ask, interrupts);
    if (!co_await std::move(confirming))
        co_return false;
    // Git ends after the yes, so a refusal leaves it running, and before the apply step, because
    // its engine holds the project's files.
    if (steps.disposeGit) {
        auto disposing = steps.disposeGit();
        co_await std::move(disposing);
    }
    auto applying = steps.applyNow();
    if (const Result<void> applied = co_await std::move(applying); !applied) {
        qWarning("[app-update] install failed: %s", qPrintable(applied.error().message));
        co_return false;
    }
    // Reached after a successful apply alone, so a failed one does not close the editor.
    if (steps.quit)
        steps.quit();
    co_return true;
}

} // namespace quorl
