/*
 * Finds a project's agent skills on disk and turns the header of a skill file into a list entry.
 * readProjectSkills resolves the project root, checks the skills folder and each skill file with
 * resolveInside before reading, and passes the text to skillFrontMatter for the name and
 * description. Failures raise no error here: an unusable root or folder gives an empty list, and
 * an unreadable file keeps its folder name and an empty description.
 */
#include "editor/project_skills.h"

#include "editor/skill_installer.h"

#include "fs/files.h"
#include "fs/path_guard.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quorl {

namespace {

const QString kSkillsFolder = u".claude/skills"_qs;
// A skill file is a page of instructions; one past this is not read for its description.
constexpr qint64 kMaxSkillFileBytes = qint64(256) * 1024;

// The value of a front-matter line "key: value", quotes around the value taken off.
QString frontMatterValue(const QString& line, qsizetype colon)
{
    QString value = line.sliced(colon + 1).trimmed();
    // The size check keeps a lone quote character from serving as both ends: 'a' gives a, while
    // "a' is kept whole.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value;
}

} // namespace

SkillFrontMatter skillFrontMatter(const QString& text)
{
    SkillFrontMatter matter;
    const QStringList lines = text.split(u'\n');
    if (lines.isEmpty() || lines.front().trimmed() != u"---")
        return matter;
    // Without a closing "---" the loop runs to the end of the text, and a repeated key keeps its
    // last value.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line == u"---")
            break;
        // Only the first colon splits the line, so "description: Use when: x" keeps "Use when: x".
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            continue;
        const QString key = line.first(colon).trimmed();
        if (key == u"name")
            matter.name = frontMatterValue(line, colon);
        else if (key == u"description")
            matter.description = frontMatterValue(line, colon);
    }
    return matter;
}

std::vector<ProjectSkill> readProjectSkills(const QString& projectRoot)
{
    std::vector<ProjectSkill> skills;
    const Result<ResolvedFolder> root = resolveFolder(projectRoot);
    if (!root)
        return skills;
    const Result<QString> folder = resolveInside(*root, kSkillsFolder);
    if (!folder)
        return skills;
    const QStringList installed = installedSkillIds(projectRoot);
    const QStringList ids = QDir(*folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& id : ids) {
        const QString file = kSkillsFolder + u'/' + id + u"/SKILL.md"_qs;
        const Result<QString> path = resolveInside(*root, file);
        if (!path || !QFileInfo::exists(*path))
            continue;
        ProjectSkill skill{
            .id = id, .name = id, .description = {}, .builtIn = installed.contains(id)};
        if (const Result<QString> text = readTextFile(*path, kMaxSkillFileBytes)) {
            const SkillFrontMatter matter = skillFrontMatter(*text);
            if (!matter.name.isEmpty())
                skill.name = matter.name;
            skill.description = matter.description;
        }
        skills.push_back(std::move(skill));
    }
    // The folder order from entryList is not enough, as a front matter name can differ from its
    // folder's.
    std::ranges::sort(skills, [](const ProjectSkill& a, const ProjectSkill& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return skills;
}

} // namespace quorl
