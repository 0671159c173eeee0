#pragma once

// Creating a project in a folder from a scaffold plan: the plan's files with the web locale and
// the title applied, then what every new project has: the icon sets "material" and "cupertino"
// ("data/icons/icons.json", their fonts copied when the editor has them), the editor state seed
// (".quorl/state.json") and a completed ".gitignore".
//
// Creation never writes over a person's files: a folder that holds a "project.json" is refused,
// and so is a plan with a path that exists, before anything is written (the error names up to ten
// of them); the seeds are written only when absent and ".gitignore" is only completed. Every write
// stays inside the folder (links out of it are refused).
//
// Blocking file work: call from a file worker. Thread-safe (no state beyond its options).

#include "base/result.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

struct ScaffoldPlan;

// The error kind of the refusals (the folder holds a project, files are in the way).
inline constexpr char16_t kProjectCommandError[] = u"ProjectCommandException";

class ProjectCommands {
public:
    struct Options {
        // The font files copied into new projects, when they exist.
        QString materialIconsFont{};
        QString cupertinoIconsFont{};
        // The completed ".gitignore" for its current text (none when there is no file), or none
        // when nothing is to change.
        std::function<std::optional<QString>(const std::optional<QString>& text)>
            completeGitignore{};
    };
    explicit ProjectCommands(Options options);

    // Creates the folder when missing and the project in it. `locale` gives the website
    // configurations their default locale (and an empty strings file); `title` becomes the
    // manifest's title when not blank.
    [[nodiscard]] Result<void>
    createProject(const ScaffoldPlan& plan, const QString& folder,
                  const std::optional<QString>& locale = std::nullopt,
                  const std::optional<QString>& title = std::nullopt) const;

    // Completes the folder's ".gitignore" (creating it when missing).
    [[nodiscard]] Result<void> ensureGitignore(const QString& folder) const;

private:
    [[nodiscard]] Result<void> seedIcons(const QString& folder) const;

    Options m_options;
};

} // namespace quorl
