/*
 * Turns a batch of folder changes into two flags, matching each path relative to the project root
 * against the places the catalogues are read from.
 */
#include "workspace/workspace_file_changes.h"

namespace quorl {

namespace {

bool hidden(const QString& relative)
{
    return relative.startsWith(u'.') || relative.contains(u"/."_qs);
}

} // namespace

WorkspaceFileImpact impactOf(const QString& root, const FolderChanges& changes)
{
    WorkspaceFileImpact impact;
    // The closing slash keeps a sibling out: root "/work/app" must not match "/work/app2/x.json".
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    for (const FolderChange& change : changes) {
        if (change.kind == FolderChangeKind::Rescan)
            return {true, true};
        if (!change.path.startsWith(prefix))
            continue;
        const QString relative = change.path.mid(prefix.size());
        if (relative.isEmpty() || hidden(relative))
            continue;
        const bool manifest = relative == u"project.json";
        // Editing "images/a.png" in place sets nothing, as the set of files is the same; creating
        // or removing it sets `files`.
        if (change.kind != FolderChangeKind::Modified || manifest ||
            relative.startsWith(u"data/fonts/"))
            impact.files = true;
        if (manifest || relative.startsWith(u"data/theme/") ||
            relative.startsWith(u"data/strings/") || relative == u"data/theme" ||
            relative == u"data/strings")
            impact.theme = true;
    }
    return impact;
}

} // namespace quorl
