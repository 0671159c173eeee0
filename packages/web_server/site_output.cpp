#include "web_server/site_output.h"

#include "fs/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>

namespace quorl {

namespace {

Error outputError(const QString& message)
{
    return Error(QStringLiteral("site.output"), message);
}

// Whether the folder may be replaced: missing, empty, or marked as a built site.
Result<void> checkReplaceable(const QString& outDir)
{
    const QFileInfo info(outDir);
    if (!info.exists())
        return {};
    if (!info.isDir() || info.isSymLink())
        return tl::unexpected(outputError(outDir + QStringLiteral(" is not a folder")));
    const QDir folder(outDir);
    if (folder.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return {};
    if (QFileInfo(folder.filePath(QLatin1String(SiteOutput::kMarkerFile))).isFile())
        return {};
    return tl::unexpected(outputError(
        outDir + QStringLiteral(" holds files that no site build wrote; give an empty or new "
                                "folder (it is replaced whole by every build)")));
}

// Swaps two paths in one step; false when the file system cannot.
bool exchange(const QString& a, const QString& b)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD,
                       QFile::encodeName(b).constData(), RENAME_EXCHANGE) == 0;
}

bool renamed(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

Result<std::unique_ptr<SiteOutput>> SiteOutput::begin(const QString& outDir)
{
    TRY(checkReplaceable(outDir));
    const QFileInfo info(outDir);
    TRY(createFolderInside(QDir::rootPath(), info.absolutePath()));
    std::unique_ptr<SiteOutput> output(new SiteOutput);
    output->m_outDir = outDir;
    // Beside the output, so that the swap is a rename on one file system; hidden, so a server of
    // the parent folder does not list it while the build runs.
    output->m_staging =
        std::make_unique<QTemporaryDir>(info.absolutePath() + QStringLiteral("/.") +
                                        info.fileName() + QStringLiteral(".building-XXXXXX"));
    if (!output->m_staging->isValid()) {
        return tl::unexpected(outputError(QStringLiteral("cannot make a folder beside ") + outDir +
                                          QStringLiteral(": ") + output->m_staging->errorString()));
    }
    output->m_stagingDir = output->m_staging->path();
    return output;
}

SiteOutput::~SiteOutput() = default;

Result<void> SiteOutput::commit()
{
    TRY(writeTextFileAtomicallyInside(m_stagingDir, QLatin1String(kMarkerFile),
                                      QStringLiteral("Built by quorl site build; the folder is "
                                                     "replaced whole by every build.\n"),
                                      WriteDurability::rebuildable));
    // The folders get the permissions of a folder made the usual way, not those of a temporary one.
    QFile::setPermissions(m_stagingDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther);
    TRY(checkReplaceable(m_outDir));
    if (!QFileInfo::exists(m_outDir)) {
        if (!renamed(m_stagingDir, m_outDir))
            return tl::unexpected(outputError(QStringLiteral("cannot move the built site to ") +
                                              m_outDir + QStringLiteral(": ") +
                                              QString::fromLocal8Bit(std::strerror(errno))));
        m_staging->setAutoRemove(false);
        return {};
    }
    // The old output ends up in the new folder's place, which the temporary folder removes.
    if (exchange(m_stagingDir, m_outDir))
        return {};
    // Without an exchange: the old output steps aside first and comes back if the new one
    // cannot take its place.
    const QString aside = m_stagingDir + QStringLiteral(".old");
    if (!renamed(m_outDir, aside))
        return tl::unexpected(outputError(QStringLiteral("cannot replace ") + m_outDir +
                                          QStringLiteral(": ") +
                                          QString::fromLocal8Bit(std::strerror(errno))));
    if (!renamed(m_stagingDir, m_outDir)) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        (void)renamed(aside, m_outDir);
        return tl::unexpected(outputError(QStringLiteral("cannot replace ") + m_outDir +
                                          QStringLiteral(": ") + reason));
    }
    m_staging->setAutoRemove(false);
    QDir(aside).removeRecursively();
    return {};
}

} // namespace quorl
