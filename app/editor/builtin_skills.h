#pragma once

// The agent skills that ship with the editor: every asset below "skills/" of the editor's content
// (beside its "quorl" screens), one skill per folder there, each file under its path relative to
// the skill folder. Files lying directly in "skills/" belong to no skill.
//
// Engine thread.

#include "editor/skill_installer.h"

#include "async/task.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class ContentBundle;

// The asset-key prefix of the skills for a content root ("skills/" without one).
[[nodiscard]] QString builtinSkillsPrefix(const QString& contentRoot);

// The skills of the bundle in the order their folders first appear; empty when any file cannot
// be read.
[[nodiscard]] Task<std::vector<InstallableSkill>>
loadBundledSkills(std::shared_ptr<const ContentBundle> bundle, QString contentRoot);

// The built-in skills, loaded once: a failed load stays empty for the object's life.
class BuiltinSkillCache {
public:
    [[nodiscard]] Task<std::vector<InstallableSkill>>
    get(std::shared_ptr<const ContentBundle> bundle, QString contentRoot);
    [[nodiscard]] bool loaded() const { return m_skills.has_value(); }

private:
    std::optional<std::vector<InstallableSkill>> m_skills;
};

} // namespace quorl
