#pragma once

// Installs the editor's agent skills into a project folder: every file of every skill under
// ".claude/skills/<id>/", and a manifest of what was installed in ".quorl/skills.json". A folder
// whose manifest already names the same set is left untouched; skills the manifest lists that
// the set no longer has are removed; skill folders the manifest does not list are never touched.
//
// The manifest is the project's own file (a cloned repository can forge it): an id it names is
// used only when it is one plain folder name, and removing a skill that is a link removes the link,
// never what it points to. Every write stays inside the project folder.
//
// Best-effort: failures skip the file or skill they hit and are not reported. Thread-safe (no
// shared state); the asynchronous form runs on a worker.

#include "async/task.h"

#include <QString>

#include <utility>
#include <vector>

class QThreadPool;

namespace quorl {

struct InstallableSkill {
    // The skill's folder name.
    QString id;
    // "builtin" for the skills that ship with the editor.
    QString source;
    // Path relative to the skill folder ("/" separators) and the file's text, in the order read.
    std::vector<std::pair<QString, QString>> files;

    // The content hash of the id and the files (their order does not count).
    [[nodiscard]] QString version() const;
};

// 64-bit FNV-1a over the UTF-16 code units, top bit cleared, lower-case hex without leading zeros.
[[nodiscard]] QString skillHashHex(const QString& text);
// The hash of the set's "id:version" lines, sorted.
[[nodiscard]] QString skillSetVersion(const std::vector<InstallableSkill>& skills);
// The set without the brand-kit skill ("quorl-brandkit").
[[nodiscard]] std::vector<InstallableSkill> resolveBuiltinSkills(std::vector<InstallableSkill> skills);
// The manifest's text: {"version", "skills": [{"id", "version", "source"}]}, two-space indented.
[[nodiscard]] QString renderSkillManifest(const std::vector<InstallableSkill>& skills,
                                          const QString& setVersion);
// Whether a skill id is one plain folder name (letters, digits, ".", "_", "-"; not starting
// with ".").
[[nodiscard]] bool isSafeSkillId(const QString& id);

// What an installation did.
struct SkillInstallReport {
    // The manifest named the same set: nothing was written.
    bool current = false;
    int filesWritten = 0;
    QStringList removed;
};

[[nodiscard]] SkillInstallReport installQuorlSkillsNow(const QString& projectRoot,
                                                       const std::vector<InstallableSkill>& skills);
[[nodiscard]] Task<SkillInstallReport> installQuorlSkills(QThreadPool& workers, QString projectRoot,
                                                          std::vector<InstallableSkill> skills);

// The ids of the skills the editor installed in the project, as its manifest lists them; none
// when there is no manifest of ours. Reads the disk.
[[nodiscard]] QStringList installedSkillIds(const QString& projectRoot);

} // namespace quorl
