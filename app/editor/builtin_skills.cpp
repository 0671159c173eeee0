/*
 * Collects the skills shipped in the content bundle by reading asset keys as prefix, skill folder
 * and file path, and grouping the files by folder. BuiltinSkillCache runs that load on first use
 * and hands out copies of the stored result; once it is filled, the arguments of later calls are
 * ignored.
 */
#include "editor/builtin_skills.h"

#include "editor_core/content_bundle.h"

#include <QHash>

namespace quorl {

QString builtinSkillsPrefix(const QString& contentRoot)
{
    // Trailing slashes go first, so "assets//" gives "assets/skills/" and "/" gives "skills/".
    QString root = contentRoot;
    while (root.endsWith(u'/'))
        root.chop(1);
    return root.isEmpty() ? u"skills/"_qs : root + u"/skills/"_qs;
}

Task<std::vector<InstallableSkill>> loadBundledSkills(std::shared_ptr<const ContentBundle> bundle,
                                                      QString contentRoot)
{
    std::vector<InstallableSkill> skills;
    if (!bundle)
        co_return skills;
    const QString prefix = builtinSkillsPrefix(contentRoot);
    QHash<QString, std::size_t> indexOf;
    for (const QString& key : bundle->assetKeys()) {
        if (!key.startsWith(prefix))
            continue;
        const QString rest = key.mid(prefix.size());
        const qsizetype slash = rest.indexOf(u'/');
        // Leaves out a file directly under the prefix, an empty folder name and a key that ends at
        // the folder. "skills/review/docs/a.md" passes as id "review" with file "docs/a.md".
        if (slash <= 0 || slash == rest.size() - 1)
            continue;
        const QString id = rest.left(slash);
        auto loading = bundle->loadString(key);
        const Result<QString> text = co_await std::move(loading);
        // One unreadable file discards all skills, so no partly loaded set is handed out.
        if (!text)
            co_return std::vector<InstallableSkill>();
        // The map holds positions, not pointers, since the vector may move its elements as it
        // grows. Files of one skill need not be adjacent in the key list.
        auto found = indexOf.constFind(id);
        if (found == indexOf.constEnd()) {
            found = indexOf.insert(id, skills.size());
            skills.push_back({id, u"builtin"_qs, {}});
        }
        skills[*found].files.emplace_back(rest.mid(slash + 1), *text);
    }
    co_return skills;
}

Task<std::vector<InstallableSkill>>
BuiltinSkillCache::get(std::shared_ptr<const ContentBundle> bundle, QString contentRoot)
{
    // Copies: the task's co_return of an lvalue would move out of the cache.
    if (m_skills) {
        std::vector<InstallableSkill> cached = *m_skills;
        co_return cached;
    }
    auto loading = loadBundledSkills(std::move(bundle), std::move(contentRoot));
    std::vector<InstallableSkill> skills = co_await std::move(loading);
    // Another call may have filled the cache during the await; the first result stored stays.
    if (!m_skills)
        m_skills = skills;
    co_return skills;
}

} // namespace quorl
