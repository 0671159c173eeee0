#pragma once

// Which project a window was opened for, and how the editor interface's own project is shown.
//
// A project window's window argument is the JSON object {"projectPath": <absolute folder>}; the
// empty text is a new empty window; anything else (another JSON value, a missing, empty or
// non-text "projectPath", text that is not JSON) means the window has no project of its own, and
// the launch arguments decide ("--open", "--open=", a path argument or a "quorl:" open link).
//
// RuntimeProjectConfig: the interface project's design width and entry view ("/main" unless the
// manifest's entry names another document).

#include "base/result.h"

#include "editor_core/editor_link_command.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorl {

struct ProjectManifest;

[[nodiscard]] std::optional<QString> projectPathFromArguments(const QString& windowArgument);

// The window's project: a non-empty path of its window argument wins, then the project the launch
// arguments open. `windowArgument` is none when the window's definition could not be had.
[[nodiscard]] std::optional<OpenProject>
resolveWindowProjectPath(const std::optional<QString>& windowArgument,
                         const QStringList& arguments);

// The window argument of a window opened for a project.
[[nodiscard]] QString windowArgumentFor(const QString& projectPath);

struct RuntimeProjectConfig {
    std::optional<double> designWidth;
    QString entryView = QStringLiteral("/main");

    // The shipped interface project's asset root.
    static constexpr QStringView kProjectRoot = u"assets/sealed/editor_ui";

    [[nodiscard]] static RuntimeProjectConfig
    fromManifest(const std::optional<ProjectManifest>& manifest);
    // "project.json" read through `text` (none when missing); any failure gives none.
    [[nodiscard]] static std::optional<ProjectManifest>
    manifestFromText(const std::optional<QString>& text);
};

} // namespace quorl
