// Which catalogues a batch of file changes under the project touches.

#include "workspace/workspace_file_changes.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Each case is a batch of one change, so the two flags show the effect of that change alone. The
// paths are plain text; no such folder is created.
TEST(WorkspaceFileChangesTest, ChangesTouchTheCataloguesThatDescribeThem)
{
    using Kind = FolderChangeKind;
    struct Case {
        const char* name;
        Kind kind;
        QString path;
        bool files;
        bool theme;
    };
    const QString root = u"/p"_qs;
    // The file catalogues depend on which files exist, so creating or removing one touches them
    // and an edit does not. The manifest and the font manifest are the exceptions, since their
    // content feeds those catalogues. Theme layers and strings touch the theme on an edit too.
    // Paths with a dot segment touch nothing, and a rescan touches both because it does not say
    // what changed.
    const Case cases[] = {
        {"a new image", Kind::Created, u"/p/images/a.png"_qs, true, false},
        {"a removed page", Kind::Removed, u"/p/quorl/main.quorl"_qs, true, false},
        {"an edited page", Kind::Modified, u"/p/quorl/main.quorl"_qs, false, false},
        {"an edited theme layer", Kind::Modified, u"/p/data/theme/light.json"_qs, false, true},
        {"a new theme layer", Kind::Created, u"/p/data/theme/dark.json"_qs, true, true},
        {"a strings file", Kind::Modified, u"/p/data/strings/en.json"_qs, false, true},
        {"the manifest", Kind::Modified, u"/p/project.json"_qs, true, true},
        {"the font manifest", Kind::Modified, u"/p/data/fonts/fonts.json"_qs, true, false},
        {"git's files", Kind::Created, u"/p/.git/index"_qs, false, false},
        {"the editor's state", Kind::Modified, u"/p/data/.quorl/state.json"_qs, false, false},
        {"outside the project", Kind::Created, u"/other/a.png"_qs, false, false},
        {"lost events", Kind::Rescan, u"/p"_qs, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkspaceFileImpact impact = impactOf(root, {{c.kind, c.path, false}});
        EXPECT_EQ(impact.files, c.files);
        EXPECT_EQ(impact.theme, c.theme);
    }
}

} // namespace
} // namespace quorl
