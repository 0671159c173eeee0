/*
 * Lists a project's sources and prints one file, or a summary where the contents can't be shown as
 * text. Both tools build a ProjectFiles per call and pass the paths they find through its inside()
 * before using them, so a path that doesn't resolve there is dropped. Listing takes the provider's
 * files when there is a provider and walks the disk otherwise. Reading gathers candidate paths,
 * takes the first that is a file, and then chooses between summary, unsaved text and disk text in
 * a fixed order.
 */
#include "mcp_tools/list_read_tools.h"

#include "assets/asset_mime.h"
#include "assets/image_probe.h"
#include "fs/files.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"
#include "plugin_manager/quorl_content_provider.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace quorl {

namespace {

// contains() compares exactly, so entries must be spelled the way quorlAssetExtension returns an
// extension, dot included.
const QStringList& pictureExtensions()
{
    static const QStringList kinds{u".jpg"_qs,  u".jpeg"_qs, u".png"_qs,  u".gif"_qs,
                                   u".webp"_qs, u".bmp"_qs,  u".wbmp"_qs, u".svg"_qs};
    return kinds;
}

bool isPicture(const QString& path)
{
    return pictureExtensions().contains(quorlAssetExtension(path));
}

// Decided by extension alone, without opening the file. An SVG therefore counts as binary and gets
// a summary, although it is text.
bool isBinaryKind(const QString& path)
{
    static const QStringList others{u".avif"_qs, u".ico"_qs,   u".ttf"_qs, u".otf"_qs,
                                    u".woff"_qs, u".woff2"_qs, u".pdf"_qs};
    return isPicture(path) || others.contains(quorlAssetExtension(path));
}

// An empty result leaves the code block without a language. The match is case-sensitive.
QString fenceLanguage(const QString& path)
{
    if (path.endsWith(u".quorl"))
        return u"quorl"_qs;
    if (path.endsWith(u".json"))
        return u"json"_qs;
    return QString();
}

// The list tool's disk walk skips these folders anywhere on the path, the root's own included.
bool liesInSkippedFolder(const QString& path)
{
    static const QStringList skipped{u".git"_qs, u"build"_qs, u".gradle"_qs, u"node_modules"_qs,
                                     u".cache"_qs};
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    // The last segment is the file's own name and isn't tested: /p/build/a.quorl is skipped, but a
    // file /p/src/build is not. With no segments nothing is subtracted, as stepping back from an
    // empty list's end would be invalid.
    return std::any_of(segments.begin(), segments.end() - (segments.isEmpty() ? 0 : 1),
                       [](const QString& s) { return skipped.contains(s); });
}

// Returns 0 when data doesn't resolve inside the project. Each picture found is checked again,
// because the walk may meet paths that inside() refuses.
int countPictures(const ProjectFiles& project)
{
    const std::optional<QString> data = project.inside(u"data"_qs);
    if (!data)
        return 0;
    int count = 0;
    for (const QString& file : walkFiles(*data)) {
        if (isPicture(file) && project.inside(file))
            ++count;
    }
    return count;
}

QString usageHint(const QString& displayPath)
{
    const QStringList segments = displayPath.split(u'/');
    const bool hidden = std::any_of(segments.begin(), segments.end(),
                                    [](const QString& s) { return s.startsWith(u'.'); });
    // Tested before the picture case, so .cache/a.png gets the advice to add it as an asset, not
    // an Image line that would break once published.
    if (hidden) {
        return u"A binary file — its bytes are not printed. It sits OUTSIDE what travels with the "
               u"project, so a reference to this path works here and breaks once published. To "
               u"use it:\n"_qs +
               mdCode(u"quorl_add_asset {\"source\": \"<absolute path>\"}"_qs, QString());
    }
    if (isPicture(displayPath)) {
        return u"A binary file — its bytes are not printed. To reference it:\n"_qs +
               mdCode(u"Image src:\""_qs + displayPath + u'"');
    }
    return u"A binary file — its bytes are not printed."_qs;
}

// The summary in place of bytes that are not text for the agent; `tooLarge` says why not.
QString binarySummary(const ProjectFiles& project, const QString& absolute, bool tooLarge)
{
    const QString display = project.relative(absolute);
    const qint64 weight = QFileInfo(absolute).size();
    // The dash stays if the file is no picture, can't be opened, or yields no size.
    QString size = u"—"_qs;
    if (isPicture(display)) {
        // The header is enough for every format's size; an SVG states it in its root tag.
        const qint64 head =
            display.endsWith(u".svg", Qt::CaseInsensitive) ? (qint64(1) << 20) : qint64(64) << 10;
        QFile file(absolute);
        if (file.open(QIODevice::ReadOnly)) {
            // Reads at most 1 MiB (1 << 20) of an SVG and 64 KiB (64 << 10) of other pictures, so
            // a huge file isn't loaded for its summary. Several sizes are joined with blanks, as
            // in 16x16 32x32.
            const std::optional<QuorlImageProbe> probe = probeImage(file.read(head));
            if (probe && !probe->sizes.isEmpty()) {
                QStringList sizes;
                for (const QuorlImageSize& one : probe->sizes)
                    sizes.append(QString::number(one.width) + u'x' + QString::number(one.height));
                size = sizes.join(u' ');
            }
        }
    }
    QString text = mdH(mdCodeSpan(display)) + u"\n- type: `" + quorlAssetMime(display) +
                   u"`\n- size: " + size + u"\n- weight: " + QString::number(weight) +
                   u" bytes\n\n";
    // The size notice takes the place of the usage hint.
    if (tooLarge)
        return text + u"Too large to print ("_qs + QString::number(weight) + u" bytes).";
    return text + usageHint(display);
}

// The provider's project sources that are the asked path or end with "/" + it (".quorl" added),
// shortest first.
QStringList sourceMatches(const ProjectFiles& project, const QString& asked)
{
    QStringList matches;
    if (!project.provider() || asked.isEmpty())
        return matches;
    QString wanted = asked;
    // Backslashes must go first so that the "./" test also catches ".\": .\pages\home becomes
    // ./pages/home, then pages/home, then pages/home.quorl.
    wanted.replace(u'\\', u'/');
    if (wanted.startsWith(u"./"))
        wanted.remove(0, 2);
    if (!wanted.endsWith(u".quorl"))
        wanted += u".quorl";
    QStringList listed = project.provider()->projectFiles();
    for (QString& file : listed)
        file.replace(u'\\', u'/');
    for (const QString& file : listed) {
        // The slash in front makes the match start at a whole path segment: home.quorl finds
        // pages/home.quorl but not pages/myhome.quorl.
        if (file == wanted || file.endsWith(u'/' + wanted))
            matches.append(file);
    }
    // Paths of equal length keep the provider's order, because the sort is stable.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const QString& a, const QString& b) { return a.size() < b.size(); });
    return matches;
}

} // namespace

Value ListFilesTool::call(const Value&) const
{
    const ProjectFiles project = m_settings.project();
    QStringList files;
    // A provider's list is final: if it is empty, the disk is not walked instead.
    if (m_settings.provider) {
        for (const QString& file : m_settings.provider->projectFiles()) {
            if (const std::optional<QString> resolved = project.inside(file))
                files.append(project.relative(*resolved));
        }
    } else if (project.hasRoot()) {
        for (const QString& file : walkFiles(project.root())) {
            if (file.endsWith(u".quorl") && !liesInSkippedFolder(file) && project.inside(file))
                files.append(project.relative(file));
        }
    }
    // Makes the output independent of the order in which the provider or the walk gave the files.
    std::sort(files.begin(), files.end());
    const int pictures = countPictures(project);
    const QString note = pictures == 0 ? QString()
                                       : u"\n\n"_qs + QString::number(pictures) +
                                             u" picture(s) in `data/` — call `quorl_assets`.";
    if (files.isEmpty())
        return mdResult(u"No `.quorl` files in the project."_qs + note);
    QStringList bullets;
    for (const QString& file : files)
        bullets.append(mdCodeSpan(file));
    return mdResult(mdH(u"Files ("_qs + QString::number(files.size()) + u')') + u'\n' +
                    mdBullets(bullets) + note);
}

Value ReadFileTool::call(const Value& args) const
{
    const QString asked = tool_args::text(args, u"path").value_or(QString());
    const ProjectFiles project = m_settings.project();
    QStringList candidates;
    // An empty path or one with a NUL character gets no candidates and ends in the error at the
    // bottom. The path as asked goes in ahead of the suffix matches, so an exact hit wins over a
    // guess.
    if (!asked.isEmpty() && !asked.contains(QChar(0))) {
        if (const std::optional<QString> joined = project.inside(asked))
            candidates.append(*joined);
        for (const QString& match : sourceMatches(project, asked)) {
            if (const std::optional<QString> resolved = project.inside(match))
                candidates.append(*resolved);
        }
    }
    // The first candidate that is an existing file settles the answer, since all paths below the
    // isFile() test return.
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (!info.isFile())
            continue;
        if (isBinaryKind(candidate))
            return mdResult(binarySummary(project, candidate, false));
        // Comes before the size test, so an open document is printed from the editor whatever its
        // size on disk.
        if (std::optional<QString> unsaved = project.unsavedText(candidate))
            return mdResult(mdCode(*unsaved, fenceLanguage(candidate)));
        // Spares the read when the size on disk already exceeds the budget. The read gets the same
        // limit, as the file may grow in between.
        if (info.size() > m_settings.limits.markupBytes)
            return mdResult(binarySummary(project, candidate, true));
        Result<QString> text = readTextFile(candidate, m_settings.limits.markupBytes);
        if (text)
            return mdResult(mdCode(*text, fenceLanguage(candidate)));
        // A failed read still gives a summary. Its wording depends on the error: fs.too_large
        // gives the size notice, other kinds the usage hint.
        return mdResult(binarySummary(project, candidate, text.error().kind == u"fs.too_large"));
    }
    return mdErrorResult(u"File not found: "_qs + asked);
}

} // namespace quorl
