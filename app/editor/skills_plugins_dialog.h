#pragma once

// The studio's "Skills & Plugins" window: the agent skills of the open project (each with its
// description, and whether the editor installed it), the agent back-ends this window can use (the
// active one marked) and the other plug-ins the program runs. It only shows: skills are files of
// the project, back-ends are chosen in the chat, plug-ins come with the program.
//
// Engine thread only.

#include "editor/project_skills.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/navigator.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quorl {

struct SkillsAndPlugins {
    struct Backend {
        QString label;
        bool active = false;
    };
    // False without an open project: there are no skills to show.
    bool hasProject = false;
    std::vector<ProjectSkill> skills;
    std::vector<Backend> backends;
    QStringList plugins;
};

// The agent back-ends and plug-ins of this engine's plug-in manager (the skills are the caller's).
[[nodiscard]] SkillsAndPlugins registeredPlugins();

// The window's content, for the dialog and its tests.
[[nodiscard]] tk::ViewPtr skillsPluginsView(SkillsAndPlugins content);

[[nodiscard]] tk::RouteFuture showSkillsPluginsDialog(tk::BuildContext& opener,
                                                      SkillsAndPlugins content);

} // namespace quorl
