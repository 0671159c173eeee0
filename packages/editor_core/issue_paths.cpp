/*
 * Maps the file and text offset reported with an issue to a project path and a zero-based source
 * line. issueFilePath settles the path first; locateFrameFinding then reads that file through the
 * reader it is given, turns the offset into a line and climbs to the line that owns it. When a
 * later step has no answer, the path is still returned without a line. Readers are only called
 * with paths that absoluteInProject accepts.
 */
#include "editor_core/issue_paths.h"

#include "assets/paths.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorl {

namespace {

bool hasRoot(const std::optional<QString>& root)
{
    return root && !root->isEmpty();
}

// The one file that equals the key or ends with "/" + key; nothing for none or several.
std::optional<QString> singleMatch(const QStringList& files, const QString& key)
{
    std::optional<QString> match;
    // The slash makes the match end at a whole name: "card.quorl" matches "ui/card.quorl" but not
    // "ui/postcard.quorl".
    const QString suffix = QLatin1Char('/') + key;
    for (const QString& file : files) {
        if (file != key && !file.endsWith(suffix))
            continue;
        // A second hit makes the key ambiguous, even if the list merely holds the same path twice.
        if (match)
            return std::nullopt;
        match = file;
    }
    return match;
}

// The absolute path of a project file; nothing when it lies outside the project.
std::optional<QString> absoluteInProject(const QString& path, const QString& root)
{
    const QString absolute = paths::absoluteFrom(path, root);
    const QString relative = paths::relativeTo(absolute, root);
    // A path that relativeTo hands back unchanged is taken as outside the root; an empty result is
    // refused as well.
    if (relative == absolute || relative.isEmpty())
        return std::nullopt;
    return absolute;
}

int indentationOf(const QString& line)
{
    // Each white-space character counts as one, a tab too. A blank line gives its full length,
    // which keeps the slice in isParameterLine in range.
    int count = 0;
    while (count < line.size() && line[count].isSpace())
        ++count;
    return count;
}

bool isParameterLine(const QString& line)
{
    // After the indentation, "width: 3" and "# note" match, while "Frame:" does not, because a
    // name must start with a lower-case letter or an underscore.
    static const QRegularExpression parameter(QStringLiteral("^(?:#|:#|[a-z_][A-Za-z0-9_]*\\s*:)"));
    return parameter.match(line.sliced(indentationOf(line))).hasMatch();
}

} // namespace

std::optional<QString> issueFilePath(const std::optional<QString>& reported,
                                     const QStringList& projectFiles,
                                     const std::optional<QString>& projectRoot)
{
    if (!reported || reported->isEmpty())
        return std::nullopt;
    const bool rooted = hasRoot(projectRoot);
    // An absolute path below the root is answered directly, without being looked up in the project
    // files; others go on to the matching.
    if (rooted && paths::isAbsolutePath(*reported)) {
        const QString relative = paths::relativeTo(*reported, projectRoot);
        if (relative != *reported && !paths::isAbsolutePath(relative))
            return relative;
    }
    QStringList files;
    for (const QString& file : projectFiles) {
        const bool makeRelative = rooted && paths::isAbsolutePath(file);
        files << (makeRelative ? paths::relativeTo(file, projectRoot) : file);
    }
    // One leading slash is dropped, so "/ui/card.quorl" can equal the relative entry
    // "ui/card.quorl".
    const QString key = reported->startsWith(u'/') ? reported->sliced(1) : *reported;
    if (std::optional<QString> match = singleMatch(files, key))
        return match;
    // The extension is tried second, so a single match for the name as reported wins.
    if (!key.endsWith(u".quorl")) {
        if (std::optional<QString> match = singleMatch(files, key + QStringLiteral(".quorl")))
            return match;
    }
    // With no single match the path goes back as reported, leading slash included.
    return reported;
}

Task<FrameFindingLocation> locateFrameFinding(QStringList projectFiles, SourceReader read,
                                              std::optional<QString> projectRoot,
                                              std::optional<QString> reported,
                                              std::optional<int> offset)
{
    const std::optional<QString> key = issueFilePath(reported, projectFiles, projectRoot);
    if (!key || !offset || !hasRoot(projectRoot) || !read)
        co_return FrameFindingLocation{key, std::nullopt};
    const std::optional<QString> absolute = absoluteInProject(*key, *projectRoot);
    if (!absolute)
        co_return FrameFindingLocation{key, std::nullopt};
    auto reading = read(*absolute);
    const std::optional<QString> text = co_await std::move(reading);
    if (!text || text->isEmpty())
        co_return FrameFindingLocation{key, std::nullopt};
    co_return FrameFindingLocation{key, ownerLineOf(*text, lineOfOffset(*text, *offset))};
}

bool frameSawSource(const std::optional<QString>& current, const std::optional<QString>& rendered)
{
    // An unknown text on either side counts as seen; only two known texts that differ give false.
    if (!current || !rendered)
        return true;
    return *current == *rendered;
}

Task<std::optional<QString>> projectSource(QString path, SourceReader openBuffer, SourceReader disk,
                                           std::optional<QString> projectRoot)
{
    if (!hasRoot(projectRoot))
        co_return std::nullopt;
    const std::optional<QString> absolute = absoluteInProject(path, *projectRoot);
    if (!absolute)
        co_return std::nullopt;
    // The open buffer wins over the disk, even when its text is empty; the disk is read only if
    // the buffer reader gives nothing.
    if (openBuffer) {
        auto readingBuffer = openBuffer(*absolute);
        if (std::optional<QString> buffered = co_await std::move(readingBuffer))
            co_return buffered;
    }
    if (!disk)
        co_return std::nullopt;
    auto readingDisk = disk(*absolute);
    co_return co_await std::move(readingDisk);
}

int ownerLineOf(const QString& text, int line)
{
    const QStringList lines = text.split(u'\n');
    // A line outside the text is returned unchanged.
    if (line < 0 || line >= lines.size())
        return line;
    int current = line;
    while (current > 0) {
        if (!isParameterLine(lines[current]))
            break;
        int previous = current - 1;
        // Stopping at 0 keeps the index valid when the first line is blank too.
        while (previous > 0 && lines[previous].trimmed().isEmpty())
            --previous;
        // The end of a deeper nested block sits directly above: the parameter is not its.
        if (indentationOf(lines[previous]) > indentationOf(lines[current]))
            break;
        current = previous;
    }
    return current;
}

int lineOfOffset(const QString& text, int offset)
{
    const qsizetype end = std::clamp<qsizetype>(offset, 0, text.size());
    return int(QStringView(text).first(end).count(u'\n'));
}

} // namespace quorl
