/*
 * Places a document within its project and loads the markup sources of a project into memory. Both
 * functions express paths relative to the root, so a document's path can be looked up among the
 * sources' keys. A source read yields either the full map, sorted by path, or an error, and no
 * partial map.
 */
#include "lang_command_project.h"

#include "fs/files.h"
#include "fs/path_guard.h"
#include "input_limits.h"
#include "project_root.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace quorl {

namespace {

// Folders of tools and of the editor, whose markup is not the project's.
bool isLeftOut(const QString& relativePath)
{
    const QStringList segments = relativePath.split(u'/');
    // The bound stops before the last segment, the file name: ".quorl" passes, while
    // ".git/a.quorl" and "ui/build/a.quorl" are left out.
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        if (segments[i].startsWith(u'.') || segments[i] == u"node_modules" ||
            segments[i] == u"build")
            return true;
    }
    // These names count only as the top folder: "skills/a.quorl" is left out, "ui/skills/a.quorl"
    // is kept.
    const QString& first = segments.front();
    return first == u"analyzer" || first == u"skills" || first == u"project_templates";
}

} // namespace

LangDocument langDocumentOf(const QString& file)
{
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    const std::optional<QString> root = findProjectRoot(folder);
    LangDocument document;
    document.inProject = root.has_value();
    // Without a project root the file's own folder serves as root, so the path becomes the bare
    // file name.
    document.root = root.value_or(folder);
    document.path = QDir(document.root).relativeFilePath(info.absoluteFilePath());
    return document;
}

Result<std::map<QString, QString>> readLangProjectSources(const QString& root,
                                                          const InputLimits& limits)
{
    const Result<ResolvedFolder> folder = resolveFolder(root);
    if (!folder)
        return tl::unexpected(folder.error());
    std::map<QString, QString> sources;
    // Hidden files count: the screen of the route "/" is the file ".quorl" (which a name filter
    // would not match). Hidden folders do not count.
    QDirIterator walk(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (!path.endsWith(QStringLiteral(".quorl")) || !walk.fileInfo().isFile())
            continue;
        const QString relative = QDir(root).relativeFilePath(path);
        if (isLeftOut(relative) || !resolveInside(*folder, relative))
            continue;
        // Checked before reading, after the skips: left-out files use no budget, and exactly
        // kMaxLangProjectSources files still succeed.
        if (int(sources.size()) >= kMaxLangProjectSources) {
            return fail(QStringLiteral("lang.budget"),
                        QStringLiteral("the project holds more than ") +
                            QString::number(kMaxLangProjectSources) +
                            QStringLiteral(" markup files"));
        }
        Result<QString> text = readTextFile(path, limits.markupBytes);
        if (!text)
            return fail(text.error().kind, relative + QStringLiteral(": ") + text.error().message);
        sources.emplace(relative, std::move(*text));
    }
    return sources;
}

} // namespace quorl
