/*
 * Brings a project's skill folders in line with a given set and records the result in a manifest.
 * Content hashes drive it: each skill hashes its id and files, the set hashes those hashes, and a
 * manifest already carrying the set's hash ends the run early. Otherwise skills that were listed
 * but are no longer offered are removed, the files are written, and the manifest is written last.
 * The functions share no mutable state; what one run leaves for the next is on disk.
 */
#include "editor/skill_installer.h"

#include "async/worker.h"
#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace quorl {

using namespace value_fields;

namespace {

const QString kSkillsFolder = u".claude/skills/"_qs;
const QString kManifest = u".quorl/skills.json"_qs;
// A manifest larger than this is not one the installer wrote.
constexpr qint64 kMaxManifestBytes = qint64(1) << 20;

// Mixes in a whole 16-bit code unit per step instead of single bytes, so results differ from a
// bytewise FNV-1a of the same text. The multiplication wraps modulo 2^64, as unsigned arithmetic
// defines.
std::uint64_t fnv1a(const QString& text)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const QChar unit : text) {
        hash ^= unit.unicode();
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// The ids the manifest lists; nothing when it is missing or not one of ours.
struct ManifestRead {
    std::optional<QString> version;
    QStringList ids;
};

// Any failing step returns what has been read so far, which is an empty result. Its unset
// `version` equals no set version, so an unreadable manifest leads to a full installation.
ManifestRead readManifest(const ResolvedFolder& root)
{
    ManifestRead read;
    const Result<QString> path = resolveInside(root, kManifest);
    if (!path)
        return read;
    const Result<QString> text = readTextFile(*path, kMaxManifestBytes);
    if (!text)
        return read;
    const Result<Value> json = decodeJson(*text);
    const ValueMap* map = json ? mapOf(*json) : nullptr;
    if (!map)
        return read;
    read.version = textOf(field(*map, u"version"));
    if (const ValueList* skills = listOf(field(*map, u"skills"))) {
        for (const Value& skill : *skills) {
            // Entries without a text `id` are skipped one by one. The ids are passed on unchecked;
            // whoever builds a path from one must run `isSafeSkillId` first.
            if (const ValueMap* entry = mapOf(skill))
                if (const std::optional<QString> id = textOf(field(*entry, u"id")))
                    read.ids.push_back(*id);
        }
    }
    return read;
}

// Removes one installed skill: a link is removed itself; a folder only when it lies inside.
bool removeSkill(const ResolvedFolder& root, const QString& id)
{
    const Result<QString> parent = resolveInside(root, kSkillsFolder);
    if (!parent)
        return false;
    // The path is joined by hand because resolving it would follow a link, and the link itself is
    // what has to be examined.
    const QString lexical = *parent + u'/' + id;
    const QFileInfo info(lexical);
    // Tested before `exists()`, which follows links and reports false for one whose target is
    // gone; such a link is still removed here.
    if (info.isSymLink())
        return QFile::remove(lexical);
    if (!info.exists())
        return false;
    const Result<QString> folder = resolveInside(root, kSkillsFolder + id);
    if (!folder)
        return false;
    return QFileInfo(*folder).isDir() ? QDir(*folder).removeRecursively()
                                      : QFile::remove(*folder);
}

} // namespace

QString skillHashHex(const QString& text)
{
    // Clearing the top bit keeps the value within a signed 64-bit range: 0x8000000000000001 gives
    // "1".
    return QString::number(fnv1a(text) & 0x7FFFFFFFFFFFFFFFull, 16);
}

QString InstallableSkill::version() const
{
    // Sorts a copy, so the skill's own file order stays as it was read.
    std::vector<std::pair<QString, QString>> sorted = files;
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    QString text = id;
    for (const auto& [path, content] : sorted) {
        // The zero characters mark where a path and its content end. Without them, path "a" with
        // text "bc" would hash the same as path "ab" with text "c".
        text += QChar(0);
        text += path;
        text += QChar(0);
        text += content;
    }
    return skillHashHex(text);
}

QString skillSetVersion(const std::vector<InstallableSkill>& skills)
{
    QStringList lines;
    for (const InstallableSkill& skill : skills)
        lines.push_back(skill.id + u':' + skill.version());
    // Sorting makes the hash independent of the order of the skills. Adding, dropping or editing
    // one changes a line and so the result.
    std::sort(lines.begin(), lines.end());
    return skillHashHex(lines.join(u'\n'));
}

std::vector<InstallableSkill> resolveBuiltinSkills(std::vector<InstallableSkill> skills)
{
    std::erase_if(skills, [](const InstallableSkill& skill) { return skill.id == u"quorl-brandkit"; });
    return skills;
}

QString renderSkillManifest(const std::vector<InstallableSkill>& skills, const QString& setVersion)
{
    ValueList entries;
    for (const InstallableSkill& skill : skills) {
        auto entry = std::make_shared<ValueMap>();
        entry->insert(u"id"_qs, skill.id);
        entry->insert(u"version"_qs, skill.version());
        entry->insert(u"source"_qs, skill.source);
        entries.push_back(Value(entry));
    }
    auto manifest = std::make_shared<ValueMap>();
    manifest->insert(u"version"_qs, setVersion);
    manifest->insert(u"skills"_qs, Value::list(std::move(entries)));
    // An encoding failure yields empty text, which `readManifest` would later treat as no
    // manifest.
    return encodeJson(Value(manifest), JsonStyle::Pretty).value_or(QString());
}

bool isSafeSkillId(const QString& id)
{
    // One character plus up to 127 more allows 1 to 128. The first may not be a dot, which rules
    // out "." and ".."; `\z` also refuses a trailing newline, which `$` would let through.
    static const QRegularExpression pattern(u"\\A[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}\\z"_qs);
    return pattern.match(id).hasMatch();
}

SkillInstallReport installQuorlSkillsNow(const QString& projectRoot,
                                         const std::vector<InstallableSkill>& skills)
{
    SkillInstallReport report;
    const Result<ResolvedFolder> root = resolveFolder(projectRoot);
    if (!root)
        return report;
    const QString setVersion = skillSetVersion(skills);
    const ManifestRead previous = readManifest(*root);
    // The comparison looks at the manifest alone; the skill files on disk are not inspected.
    if (previous.version == setVersion) {
        report.current = true;
        return report;
    }

    QStringList offered;
    for (const InstallableSkill& skill : skills)
        offered.push_back(skill.id);
    for (const QString& id : previous.ids) {
        // The id comes from a file in the project, so it is checked before it becomes part of a
        // path to delete.
        if (!isSafeSkillId(id) || offered.contains(id))
            continue;
        if (removeSkill(*root, id))
            report.removed.push_back(id);
    }

    for (const InstallableSkill& skill : skills) {
        if (!isSafeSkillId(skill.id))
            continue;
        for (const auto& [path, text] : skill.files) {
            // Compares whole path segments: "a/../b" is refused, while "a..b/c" passes. Empty and
            // absolute paths are skipped as well.
            if (path.isEmpty() || path.startsWith(u'/') || path.split(u'/').contains(u".."))
                continue;
            if (writeTextFileAtomicallyInside(*root, kSkillsFolder + skill.id + u'/' + path, text,
                                              WriteDurability::rebuildable))
                ++report.filesWritten;
        }
    }
    (void)writeTextFileAtomicallyInside(*root, kManifest, renderSkillManifest(skills, setVersion));
    // With the manifest written after the files, a run cut short earlier leaves the old version in
    // place and the next run installs again.
    return report;
}

Task<SkillInstallReport> installQuorlSkills(QThreadPool& workers, QString projectRoot,
                                            std::vector<InstallableSkill> skills)
{
    // The worker gets its own copies of the root and the skills, so it does not depend on the
    // caller's arguments staying alive.
    auto installing = runOnWorker(workers, [projectRoot, skills = std::move(skills)] {
        return installQuorlSkillsNow(projectRoot, skills);
    });
    co_return co_await std::move(installing);
}

QStringList installedSkillIds(const QString& projectRoot)
{
    const Result<ResolvedFolder> root = resolveFolder(projectRoot);
    return root ? readManifest(*root).ids : QStringList();
}

} // namespace quorl
