/*
 * Supplies the options and the template source for new projects and writes an instantiated plan to
 * disk. The writer takes its options from the function here, so a project written through it gets
 * the same icon fonts and ".gitignore" handling as other users of those options.
 */
#include "editor/project_from_template.h"

#include "editor_core/content_bundle.h"
#include "fs/files.h"
#include "git/gitignore_entries.h"
#include "project/scaffold_file.h"
#include "toolkit/text/font_registry.h"
#include "vocabulary/packaged_assets.h"

#include <QFileInfo>

namespace quorl {

namespace {

// The editor's own copy of an icon font, when it has one.
QString bundledFontEnding(const QString& fileName)
{
    for (const QString& file : tk::FontRegistry::bundledFontFiles()) {
        // The "/" in front makes the whole file name match, not just its ending. A listed font
        // that is not on disk is passed over.
        if (file.endsWith(u'/' + fileName) && QFileInfo(file).isFile())
            return file;
    }
    return QString();
}

} // namespace

ProjectCommands::Options projectCommandOptions()
{
    return {.materialIconsFont = bundledFontEnding(u"MaterialIcons-Regular.ttf"_qs),
            .cupertinoIconsFont = bundledFontEnding(u"CupertinoIcons.ttf"_qs),
            .completeGitignore = ensureGitignoreEntries};
}

ProjectTemplateRepository packagedTemplateRepository()
{
    const std::optional<QString> assets = packagedAssetFolder();
    if (!assets)
        return {nullptr, QString()};
    return {std::make_shared<FolderContentBundle>(*assets + u"/assets/sealed/editor_ui"_qs),
            QString()};
}

Result<void> writeProjectFromPlan(const ScaffoldPlan& plan, const QString& folder,
                                  const std::optional<QString>& locale,
                                  const ScaffoldRequest& request)
{
    const Result<void> made =
        ProjectCommands(projectCommandOptions()).createProject(plan, folder, locale, request.name);
    // The plan text is written after the project exists, and its result is dropped: a failed
    // "PLAN.md" does not turn a created project into an error. A blank plan leaves no file.
    if (made && request.plan && !request.plan->trimmed().isEmpty())
        (void)writeTextFileAtomicallyInside(folder, u"PLAN.md"_qs, *request.plan);
    return made;
}

} // namespace quorl
