#pragma once

// The editor's view state of one project, as kept in the project's ".quorl/state.json": the
// file tree's expanded folders, the code editor's tabs and scroll positions, the selected build
// configuration, the studio's mode and panels, and the preview's device settings.
//
// In memory every path is absolute; in the file every path is relative to the project root with
// "/" separators, the empty path standing for the root itself. Paths in the file that lead out of
// the project are dropped when it is read: the file travels with the project, and the editor must
// not open files elsewhere on the strength of it.

#include "base/result.h"

#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>

namespace quorl {

struct EditorViewState {
    // Folders expanded in the file tree; no duplicates.
    QStringList expandedPaths;
    std::optional<QString> selectedFile;
    // The code editor's open tabs, in order.
    QStringList openTabs;
    // Index of the active tab in openTabs; -1 for none.
    int activeTabIndex = -1;
    // First visible line of each file in the code editor.
    std::map<QString, std::int64_t> scrollTopLines;
    // Name of the selected build configuration.
    std::optional<QString> selectedConfiguration;
    // The studio's editor mode: "design" or "dev".
    std::optional<QString> editorMode;
    bool rightPanelCollapsed = false;
    // What the preview shows (a configuration name for new projects).
    std::optional<QString> previewSource;
    // Name of the preview's device size preset.
    std::optional<QString> previewPreset;
    bool previewLandscape = false;
    QString previewBrightness = QStringLiteral("dark");
    std::optional<QString> previewLocale;
    std::optional<double> previewCustomWidth;
    std::optional<double> previewCustomHeight;
    // The offer to put the project under git was shown.
    bool gitOfferShown = false;

    // The "state.json" object of the project at `root`: the sixteen keys in field order, absent
    // values as null.
    [[nodiscard]] Value toJson(const QString& root) const;

    // Reads a decoded "state.json" of the project at `root`. A top-level value that is not an
    // object, or a value of another type than its key allows, fails with "state.format" and a
    // message that names the key. Unknown keys are ignored.
    [[nodiscard]] static Result<EditorViewState> fromJson(const Value& json, const QString& root);

    friend bool operator==(const EditorViewState&, const EditorViewState&) = default;
};

} // namespace quorl
