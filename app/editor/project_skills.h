#pragma once

// The agent skills a project holds: each folder of ".claude/skills" with a "SKILL.md", named and
// described by the file's front matter ("name:", "description:" between two "---" lines), and
// whether the editor installed it (its skills manifest lists it).
//
// The folders are the project's own: every read stays inside the project folder (a skill whose
// folder or file leads out of it is left out), and a skill file larger than 256 KB is listed by
// its folder name alone. Reads the disk; any thread.

#include <QString>

#include <vector>

namespace quorl {

struct ProjectSkill {
    // The skill's folder name.
    QString id;
    // The front matter's name, else the id.
    QString name;
    QString description;
    bool builtIn = false;

    friend bool operator==(const ProjectSkill&, const ProjectSkill&) = default;
};

// The front matter's "name" and "description" of a skill file (empty when it has none).
struct SkillFrontMatter {
    QString name;
    QString description;
};
[[nodiscard]] SkillFrontMatter skillFrontMatter(const QString& text);

// The project's skills, sorted by name; none without a skills folder.
[[nodiscard]] std::vector<ProjectSkill> readProjectSkills(const QString& projectRoot);

} // namespace quorl
