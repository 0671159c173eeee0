/*
 * Turns the paths an agent or the editor gives into resolved files inside one project, lists its
 * markup and data files, and reads their text. The constructor fixes the root; after that, paths
 * to be listed or read go through inside(), which refuses whatever does not resolve within that
 * root. Listing and resolving ask the provider first and fall back to the disk, and read()
 * likewise prefers the editor's unsaved text. Folder resolutions are cached in the object, so an
 * instance does not notice a folder that is moved or relinked during its life.
 */
#include "mcp_tools/project_files.h"

#include "fs/files.h"
#include "plugin_manager/quorl_content_provider.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace quorl {

namespace {

QString forwardSlashes(QString path)
{
    path.replace(u'\\', u'/');
    return path;
}

// The asked path as the rules compare it: "/" separators, one leading "./" removed.
QString normalisedAsked(const QString& path)
{
    QString normal = forwardSlashes(path);
    if (normal.startsWith(u"./"))
        normal.remove(0, 2);
    return normal;
}

// Only a dot in the last segment counts: "a.b/home" has its dot at 1 and its slash at 3, so it has
// no extension, while "a/home.txt" has one.
bool hasExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot >= 0 && dot > path.lastIndexOf(u'/');
}

// The agent's path, then the same with ".quorl" when it names no extension.
QStringList candidatesOf(const QString& normal)
{
    // "pages/home" yields "pages/home" and "pages/home.quorl", the exact spelling first because
    // resolve() tries them in this order.
    QStringList candidates{normal};
    if (!hasExtension(normal))
        candidates.append(normal + u".quorl");
    return candidates;
}

// The shortest listed file that is the candidate or ends with "/" + candidate; equal lengths
// keep the list's order.
std::optional<QString> shortestListedMatch(const QStringList& listed, const QString& candidate)
{
    std::optional<QString> best;
    // The leading slash makes the match start at a segment border: "home.quorl" matches
    // "/p/pages/home.quorl" but not "/p/myhome.quorl".
    const QString tail = u'/' + candidate;
    for (const QString& file : listed) {
        if (file != candidate && !file.endsWith(tail))
            continue;
        if (!best || file.size() < best->size())
            best = file;
    }
    return best;
}

bool isJsonPath(const QString& path)
{
    return path.endsWith(u".json") || path.endsWith(u".arb");
}

} // namespace

qint64 SourceReadLimits::forPath(const QString& path) const
{
    // With the default limits "en.arb" may take 512 MiB and "home.quorl" 4 MiB. The suffix test is
    // case-sensitive, so "A.JSON" gets the markup budget.
    return isJsonPath(path) ? jsonBytes : markupBytes;
}

bool isToolingPath(const QString& relativePath)
{
    const QStringList segments = forwardSlashes(relativePath).split(u'/');
    // The four root names count only as the first folder, so "data/a.quorl" is tooling and
    // "pages/data/a.quorl" is not. A plain file named "data" in the root has one segment and
    // passes.
    if (segments.size() >= 2) {
        static const QStringList kToolingRoots{u"data"_qs, u"analyzer"_qs, u"skills"_qs,
                                               u"project_templates"_qs};
        if (kToolingRoots.contains(segments.front()))
            return true;
    }
    // The last segment is the file name and is left out, so a file called ".draft.quorl" is not
    // tooling, while "pages/build/a.quorl" is, at whatever depth the folder lies.
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        const QString& folder = segments[i];
        const bool hidden = folder.startsWith(u'.') && folder != u"." && folder != u"..";
        if (hidden || folder == u"build" || folder == u"node_modules")
            return true;
    }
    return false;
}

QStringList walkFiles(const QString& folder)
{
    QStringList files;
    if (!QFileInfo(folder).isDir())
        return files;
    // Without FollowSymlinks the walk never enters a folder link; file links are listed and
    // judged by the caller's containment check.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // QDirIterator promises no order, so sorting keeps the listing the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

ProjectFiles::ProjectFiles(const QString& fallbackRoot, ContentProviderRef provider,
                           SourceReadLimits limits)
    : m_provider(std::move(provider))
    , m_limits(limits)
{
    QString root = fallbackRoot;
    if (m_provider) {
        // A null or empty workspace root leaves the fallback in place. If the chosen root is empty
        // or does not resolve, m_folder stays unset, and inside() and resolve() then answer
        // nothing for every path.
        if (const std::optional<QString> given = m_provider->workspaceRoot();
            given && !given->isEmpty())
            root = *given;
    }
    if (root.isEmpty())
        return;
    if (Result<ResolvedFolder> folder = resolveFolder(root)) {
        m_folder = *folder;
        m_root = folder->resolved;
    }
}

std::optional<QString> ProjectFiles::resolvedFolderOf(const QString& folder) const
{
    // Dereferences m_folder below, so callers must have checked it, as inside() does. Failures are
    // cached too, as nullopt, so a refused folder is not resolved again for each of its files.
    const auto cached = m_resolvedFolders.constFind(folder);
    if (cached != m_resolvedFolders.constEnd())
        return *cached;
    Result<QString> resolved = resolveInside(*m_folder, folder);
    const std::optional<QString> kept = resolved ? std::optional<QString>(*resolved) : std::nullopt;
    m_resolvedFolders.insert(folder, kept);
    return kept;
}

std::optional<QString> ProjectFiles::inside(const QString& path) const
{
    if (!m_folder || path.contains(QChar(0)))
        return std::nullopt;
    const QString normal = forwardSlashes(path);
    const qsizetype slash = normal.lastIndexOf(u'/');
    const QStringView name = QStringView(normal).mid(slash + 1);
    // For "data/a.json" the folder "data" is resolved through the cache and the name appended. A
    // name of "." or ".." would change the folder, and a link may lead elsewhere, so these take
    // the full resolution below. The file need not exist here; callers that need it to must test
    // for it.
    if (slash > 0 && !name.isEmpty() && name != u"." && name != u"..") {
        const std::optional<QString> folder = resolvedFolderOf(normal.left(slash));
        if (!folder)
            return std::nullopt;
        QString file = *folder + u'/' + name;
        if (!QFileInfo(file).isSymLink())
            return file;
    }
    Result<QString> resolved = resolveInside(*m_folder, path);
    if (!resolved)
        return std::nullopt;
    return *resolved;
}

QString ProjectFiles::relative(const QString& absolute) const
{
    const QString normal = forwardSlashes(absolute);
    // The added slash keeps a sibling out: with root "/p/app", "/p/app2/x" is returned whole
    // instead of being cut.
    if (!m_root.isEmpty() && normal.startsWith(m_root + u'/'))
        return normal.mid(m_root.size() + 1);
    if (normal == m_root)
        return QString();
    return normal;
}

QStringList ProjectFiles::quorlFiles() const
{
    if (m_provider) {
        const QStringList listed = m_provider->projectFiles();
        // Only an empty list leads to the disk walk. A list whose entries are all filtered out
        // gives an empty result.
        if (!listed.isEmpty()) {
            QStringList files;
            for (const QString& file : listed) {
                const std::optional<QString> resolved = inside(file);
                if (resolved && !isToolingPath(relative(*resolved)))
                    files.append(*resolved);
            }
            return files;
        }
    }
    return walkQuorlFiles();
}

QStringList ProjectFiles::walkQuorlFiles() const
{
    QStringList files;
    if (!m_folder)
        return files;
    for (const QString& file : walkFiles(m_root)) {
        if (!file.endsWith(u".quorl") || isToolingPath(relative(file)))
            continue;
        if (const std::optional<QString> resolved = inside(file))
            files.append(*resolved);
    }
    return files;
}

std::optional<QString> ProjectFiles::resolve(const QString& path) const
{
    if (!m_folder || path.contains(QChar(0)))
        return std::nullopt;
    const QStringList candidates = candidatesOf(normalisedAsked(path));
    if (m_provider) {
        QStringList listed = m_provider->projectFiles();
        for (QString& file : listed)
            file = forwardSlashes(file);
        // Candidates are the outer loop, so a listed match for the exact spelling beats one for
        // the ".quorl" form. A match that inside() refuses does not end the search.
        for (const QString& candidate : candidates) {
            if (const std::optional<QString> match = shortestListedMatch(listed, candidate)) {
                if (const std::optional<QString> resolved = inside(*match))
                    return resolved;
            }
        }
    }
    for (const QString& candidate : candidates) {
        const std::optional<QString> resolved = inside(candidate);
        // inside() also accepts names that do not exist, hence the test for a real file.
        if (resolved && QFileInfo(*resolved).isFile())
            return resolved;
    }
    return std::nullopt;
}

QStringList ProjectFiles::dataFiles(const QString& folder, const QString& suffix) const
{
    QStringList files;
    const std::optional<QString> directory = inside(folder);
    if (!directory || !QFileInfo(*directory).isDir())
        return files;
    const QStringList names =
        QDir(*directory).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString file = *directory + u'/' + name;
        // inside() serves only as a check here: the path listed is the link's own, not its
        // target's.
        if (file.endsWith(suffix) && inside(file))
            files.append(relative(file));
    }
    std::sort(files.begin(), files.end());
    return files;
}

QStringList ProjectFiles::dataFilesDeep() const
{
    QStringList files;
    const std::optional<QString> directory = inside(u"data"_qs);
    if (!directory)
        return files;
    for (const QString& file : walkFiles(*directory)) {
        if (file.endsWith(u".json") && inside(file))
            files.append(relative(file));
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<QString> ProjectFiles::unsavedText(const QString& absolute) const
{
    if (!m_provider)
        return std::nullopt;
    const std::optional<ActiveFile> active = m_provider->activeFile();
    if (!active || active->path.isEmpty())
        return std::nullopt;
    // The plain comparison spares a resolution when the spellings agree. Otherwise the editor's
    // path is resolved first, since `absolute` is expected in resolved form.
    if (active->path != absolute) {
        Result<QString> resolved = resolvePath(active->path);
        if (!resolved || *resolved != absolute)
            return std::nullopt;
    }
    // Asked under the editor's own spelling of the path, which is what it compares.
    return m_provider->getFileContent(active->path);
}

std::optional<QString> ProjectFiles::read(const QString& absolute) const
{
    const std::optional<QString> contained = inside(absolute);
    if (!contained)
        return std::nullopt;
    // An unsaved text that is present but empty still wins over the disk. The read budget applies
    // only to the disk read.
    if (std::optional<QString> unsaved = unsavedText(*contained))
        return unsaved;
    Result<QString> text = readTextFile(*contained, m_limits.forPath(*contained));
    if (!text)
        return std::nullopt;
    return *text;
}

} // namespace quorl
