/*
 * Walks a project folder and returns the relative paths that pass one path filter, sorted and
 * capped. The walk keeps a stack of folders relative to the root and counts the entries it looks
 * at, so a huge tree ends early with what was found so far. The filter needs no file system and
 * can be asked about a single path.
 */
#include "agent_chat/mentionable_files.h"

#include "assets/asset_mime.h"
#include "common/app_logger.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quorl {

bool isMentionable(const QString& relativePath)
{
    // Covers hidden parts at any depth: ".git/a.json" fails the first test, "lib/.cache/a.json"
    // the second.
    if (relativePath.startsWith(u'.') || relativePath.contains(u"/."))
        return false;
    if (relativePath.endsWith(u".quorl") || relativePath.endsWith(u".json") ||
        relativePath.endsWith(u".arb"))
        return true;
    // Only the top-level folder counts: "data/logo.png" may pass, "lib/data/logo.png" does not.
    return relativePath.startsWith(u"data/") &&
           (isQuorlRenderableImage(relativePath) || quorlAssetExtension(relativePath) == u".pdf");
}

QStringList mentionableFiles(const std::optional<QString>& root, MentionableFilesOptions options)
{
    QStringList offered;
    if (!root || root->isEmpty() || !QFileInfo(*root).isDir())
        return offered;
    const QString base = QDir::cleanPath(*root);
    int visited = 0;
    // Depth first without following links; hidden entries are skipped before descending.
    QStringList pending{QString()};
    // The empty path stands for the root itself.
    while (!pending.isEmpty()) {
        const QString relativeDir = pending.takeLast();
        const QDir dir(relativeDir.isEmpty() ? base : base + u'/' + relativeDir);
        const QFileInfoList entries =
            dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        for (const QFileInfo& entry : entries) {
            if (++visited > options.maxVisited) {
                LogFacade(u"attach"_qs)
                    .info(QString(u"project listing stopped after "_qs +
                                  QString::number(options.maxVisited) + u" entries"_qs));
                // The break leaves only the inner loop; emptying the stack ends the outer one.
                pending.clear();
                break;
            }
            const QString name = entry.fileName();
            if (name.startsWith(u'.') || entry.isSymLink())
                continue;
            const QString relative = relativeDir.isEmpty() ? name : relativeDir + u'/' + name;
            if (entry.isDir())
                pending << relative;
            else if (entry.isFile() && isMentionable(relative))
                offered << relative;
        }
    }
    // Sorted before the cut, so the kept paths are the first by name among those found, not the
    // first visited.
    std::sort(offered.begin(), offered.end());
    if (offered.size() > options.maxOffered)
        offered.resize(options.maxOffered);
    return offered;
}

} // namespace quorl
