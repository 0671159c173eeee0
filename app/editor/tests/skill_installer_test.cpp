// Installing the editor's skills into a project: a current set writes nothing, a changed file
// rewrites, dropped skills go and unlisted folders stay, a forged manifest cannot reach outside,
// and the built-in skills come from the editor's content.

#include "editor/builtin_skills.h"
#include "editor/skill_installer.h"

#include "editor_core/content_bundle.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Two skills with three files in all, two in the first and one in the second. The filesWritten
// numbers below count these, and the nested notes/more.md makes the installer create a subfolder.
std::vector<InstallableSkill> twoSkills()
{
    return {{u"quorl-editor-tools"_qs, u"builtin"_qs,
             {{u"SKILL.md"_qs, u"# Tools\n"_qs}, {u"notes/more.md"_qs, u"more\n"_qs}}},
            {u"quorl-markup"_qs, u"builtin"_qs, {{u"SKILL.md"_qs, u"# Markup\n"_qs}}}};
}

class SkillInstallerTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return project.filePath(relative); }
    QString read(const QString& relative) const
    {
        // A missing file reads as a marker text, so a comparison fails with a readable message
        // instead of an empty optional being read.
        return readTextFile(path(relative)).value_or(u"<missing>"_qs);
    }
    QTemporaryDir project;
    // A second folder beside the project, which stands for whatever an install must leave alone.
    QTemporaryDir outside;
};

TEST_F(SkillInstallerTest, ASecondRunWithTheSameSetWritesNothing)
{
    const SkillInstallReport first = installQuorlSkillsNow(project.path(), twoSkills());
    EXPECT_FALSE(first.current);
    // Two files plus one file; the manifest is written too but is not part of the count.
    EXPECT_EQ(first.filesWritten, 3);
    EXPECT_EQ(read(u".claude/skills/quorl-editor-tools/notes/more.md"_qs), u"more\n"_qs);
    const QString manifest = read(u".quorl/skills.json"_qs);
    EXPECT_TRUE(manifest.startsWith(u"{\n  \"version\": \""_qs)) << manifest.toStdString();
    EXPECT_TRUE(manifest.contains(u"\"source\": \"builtin\""_qs));

    // The time is taken between the two runs, so an equal time afterwards shows that the manifest
    // itself was left alone and not rewritten with the same text.
    const QDateTime written = QFileInfo(path(u".quorl/skills.json"_qs)).lastModified();
    const SkillInstallReport second = installQuorlSkillsNow(project.path(), twoSkills());
    EXPECT_TRUE(second.current);
    EXPECT_EQ(second.filesWritten, 0);
    EXPECT_EQ(QFileInfo(path(u".quorl/skills.json"_qs)).lastModified(), written);
}

TEST_F(SkillInstallerTest, OneChangedCharacterRewritesTheSet)
{
    (void)installQuorlSkillsNow(project.path(), twoSkills());
    std::vector<InstallableSkill> changed = twoSkills();
    // Two separately built sets have the same version, so the version comes from the content and
    // not from the objects.
    EXPECT_EQ(skillSetVersion(changed), skillSetVersion(twoSkills()));
    // One letter changes and the length stays the same, so a comparison by size would miss it. The
    // other skill keeps its version, which shows that versions are worked out per skill and then
    // joined for the set.
    changed[1].files[0].second = u"# Markuq\n"_qs;
    EXPECT_NE(changed[1].version(), twoSkills()[1].version());
    EXPECT_EQ(changed[0].version(), twoSkills()[0].version());
    const SkillInstallReport report = installQuorlSkillsNow(project.path(), changed);
    // All three files are written although one differs: the set is replaced as a whole once its
    // version no longer matches the manifest.
    EXPECT_EQ(report.filesWritten, 3);
    EXPECT_EQ(read(u".claude/skills/quorl-markup/SKILL.md"_qs), u"# Markuq\n"_qs);
    EXPECT_TRUE(read(u".quorl/skills.json"_qs).contains(skillSetVersion(changed)));
}

TEST_F(SkillInstallerTest, VersionsIgnoreTheOrderOfFilesAndSkills)
{
    std::vector<InstallableSkill> reordered = twoSkills();
    std::swap(reordered[0], reordered[1]);
    // After the first swap the two-file skill sits at index 1, which is why its files are the ones
    // swapped here. Doing this before the first swap would reach past the single file of the other
    // skill.
    std::swap(reordered[1].files[0], reordered[1].files[1]);
    EXPECT_EQ(skillSetVersion(reordered), skillSetVersion(twoSkills()));
    EXPECT_EQ(skillHashHex(QString()), u"4bf29ce484222325"_qs);
}

TEST_F(SkillInstallerTest, ADroppedSkillGoesAndAnUnlistedFolderStays)
{
    (void)installQuorlSkillsNow(project.path(), twoSkills());
    // This folder is on disk but not in the manifest, and the manifest is what decides which
    // folders an install may remove.
    ASSERT_TRUE(writeTextFileAtomically(path(u".claude/skills/mine/SKILL.md"_qs), u"mine"_qs));
    std::vector<InstallableSkill> fewer = twoSkills();
    // Drops quorl-markup, the last skill of the set, while the manifest of the first run still
    // lists it.
    fewer.pop_back();
    const SkillInstallReport report = installQuorlSkillsNow(project.path(), fewer);
    EXPECT_EQ(report.removed, QStringList{u"quorl-markup"_qs});
    EXPECT_FALSE(QFileInfo::exists(path(u".claude/skills/quorl-markup"_qs)));
    EXPECT_EQ(read(u".claude/skills/mine/SKILL.md"_qs), u"mine"_qs);
}

TEST_F(SkillInstallerTest, AManifestThatIsNotJsonLeadsToAFullInstallAndDeletesNothing)
{
    // With an unreadable manifest nothing is known about earlier installs, so there is no folder
    // the installer could claim as its own and remove.
    ASSERT_TRUE(writeTextFileAtomically(path(u".quorl/skills.json"_qs), u"not json {"_qs));
    ASSERT_TRUE(writeTextFileAtomically(path(u".claude/skills/mine/SKILL.md"_qs), u"mine"_qs));
    const SkillInstallReport report = installQuorlSkillsNow(project.path(), twoSkills());
    EXPECT_EQ(report.filesWritten, 3);
    EXPECT_TRUE(report.removed.isEmpty());
    EXPECT_EQ(read(u".claude/skills/mine/SKILL.md"_qs), u"mine"_qs);
    EXPECT_TRUE(read(u".quorl/skills.json"_qs).contains(skillSetVersion(twoSkills())));
}

TEST_F(SkillInstallerTest, AForgedManifestCannotReachOutside)
{
    const QString canary = outside.filePath(u"canary"_qs);
    ASSERT_TRUE(writeTextFileAtomically(canary + u"/keep.txt", u"keep"_qs));
    // The path that climbs from the skills folder to the canary. As a skill id it would name a
    // real folder outside the project, so following it would do visible damage.
    const QString relativeOut = QDir(path(u".claude/skills"_qs)).relativeFilePath(canary);
    ASSERT_TRUE(QDir().mkpath(path(u".claude/skills"_qs)));
    // A listed skill that is a link to the canary: the link goes, its target stays.
    ASSERT_TRUE(QFile::link(canary, path(u".claude/skills/linked"_qs)));
    // Five entries, of which one is usable: an id that climbs out, the path to the canary, the
    // link's name, an id that is a number, and an entry that is no object. Only "linked" is a
    // plain folder name, so it alone may appear in the removed list.
    ASSERT_TRUE(writeTextFileAtomically(
        path(u".quorl/skills.json"_qs),
        u"{\"version\": \"old\", \"skills\": [{\"id\": \"../../x\"}, {\"id\": \""_qs + relativeOut +
            u"\"}, {\"id\": \"linked\"}, {\"id\": 7}, \"x\"]}"));
    const SkillInstallReport report = installQuorlSkillsNow(project.path(), twoSkills());
    EXPECT_EQ(report.removed, QStringList{u"linked"_qs});
    // isSymLink asks about the link itself, and the next check asks about its target: removal must
    // take away the first without descending into the second.
    EXPECT_FALSE(QFileInfo(path(u".claude/skills/linked"_qs)).isSymLink());
    EXPECT_EQ(readTextFile(canary + u"/keep.txt").value_or(QString()), u"keep"_qs);
}

TEST_F(SkillInstallerTest, ASkillFolderThatLinksOutIsNotWrittenThrough)
{
    ASSERT_TRUE(QDir().mkpath(path(u".claude/skills"_qs)));
    ASSERT_TRUE(QFile::link(outside.path(), path(u".claude/skills/quorl-markup"_qs)));
    const SkillInstallReport report = installQuorlSkillsNow(project.path(), twoSkills());
    // Two of the three files: the first skill is installed, and the one file of quorl-markup is
    // held back because its folder is a link to the outside.
    EXPECT_EQ(report.filesWritten, 2);
    EXPECT_FALSE(QFileInfo::exists(outside.filePath(u"SKILL.md"_qs)));
    // Nor does a skill id from the set that is no plain folder name.
    std::vector<InstallableSkill> bad = {{u"../escape"_qs, u"builtin"_qs, {{u"a"_qs, u"a"_qs}}}};
    // Joined to .claude/skills, this id would end at .claude/escape, which is the path checked
    // next.
    EXPECT_EQ(installQuorlSkillsNow(project.path(), bad).filesWritten, 0);
    EXPECT_FALSE(QFileInfo::exists(path(u".claude/escape"_qs)));
}

TEST(SkillIdTest, OnlyOnePlainSegment)
{
    // Dots are fine inside a name but not at its start, and both kinds of slash are refused, so an
    // accepted id can only name a direct child of the skills folder.
    const struct {
        const char* id;
        bool safe;
    } cases[] = {{"quorl-editor-tools", true}, {"a.b_c", true}, {"", false}, {".", false},
                 {"..", false}, {"../../x", false}, {"a/b", false}, {"a\\b", false},
                 {".hidden", false}, {"   ", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isSafeSkillId(QString::fromLatin1(c.id)), c.safe) << c.id;
}

TEST(ResolveBuiltinSkillsTest, DropsTheBrandKitSkill)
{
    std::vector<InstallableSkill> skills = twoSkills();
    // The added skill is the third, so a result of two means that it was dropped by its id and the
    // others were kept.
    skills.push_back({u"quorl-brandkit"_qs, u"builtin"_qs, {}});
    EXPECT_EQ(resolveBuiltinSkills(skills).size(), 2u);
}

// Content held in memory, with the listing and the texts kept apart so that a test can list a key
// whose text cannot be loaded. loadString fails for such a key, whereas load gives empty bytes.
class MapBundle final : public ContentBundle {
public:
    QStringList keys;
    QHash<QString, QString> texts;
    // Counts loadString calls, failed ones included. It is mutable because the interface's methods
    // are const.
    mutable int loads = 0;

    QStringList assetKeys() const override { return keys; }
    Task<Result<QByteArray>> load(QString key) const override
    {
        co_return texts.value(key).toUtf8();
    }
    Task<Result<QString>> loadString(QString key) const override
    {
        ++loads;
        if (!texts.contains(key))
            co_return fail(u"content.missing"_qs, key);
        co_return texts.value(key);
    }
};

TEST(BuiltinSkillsTest, SkillsComeFromTheFoldersBelowTheSkillsPrefix)
{
    auto bundle = std::make_shared<MapBundle>();
    bundle->keys = {u"quorl/home.quorl"_qs, u"skills/README.md"_qs, u"skills/b/SKILL.md"_qs,
                    u"skills/a/SKILL.md"_qs, u"skills/b/refs/more.md"_qs};
    // Each text is its own key, so a skill file's content tells which key it was loaded from.
    for (const QString& key : bundle->keys)
        bundle->texts.insert(key, key);
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    BuiltinSkillCache cache;
    const std::vector<InstallableSkill> skills = QCoro::waitFor(cache.get(bundle, QString()));
    ASSERT_EQ(skills.size(), 2u);
    // b comes before a because it appears first in the listing; the skills are not sorted by name.
    EXPECT_EQ(skills[0].id, u"b"_qs);
    EXPECT_EQ(skills[0].source, u"builtin"_qs);
    ASSERT_EQ(skills[0].files.size(), 2u);
    EXPECT_EQ(skills[0].files[1].first, u"refs/more.md"_qs);
    EXPECT_EQ(skills[0].files[1].second, u"skills/b/refs/more.md"_qs);
    EXPECT_EQ(skills[1].id, u"a"_qs);
    // The count is taken after the first answer, so an unchanged count shows that the second one
    // came from the cache without loading a text.
    const int loads = bundle->loads;
    EXPECT_EQ(QCoro::waitFor(cache.get(bundle, QString())).size(), 2u);
    EXPECT_EQ(bundle->loads, loads);

    EXPECT_EQ(builtinSkillsPrefix(u"assets/sealed/editor_ui/"_qs),
              u"assets/sealed/editor_ui/skills/"_qs);
    // The key is still listed but its text now fails to load. One unreadable file empties the
    // whole answer, including skill b, whose files can all be read.
    bundle->texts.remove(u"skills/a/SKILL.md"_qs);
    BuiltinSkillCache failing;
    EXPECT_TRUE(QCoro::waitFor(failing.get(bundle, QString())).empty());
    bundle->texts.insert(u"skills/a/SKILL.md"_qs, u"back"_qs);
    // The text is back, yet the same cache still answers with nothing: an empty result after a
    // failure is kept just like a full one.
    EXPECT_TRUE(QCoro::waitFor(failing.get(bundle, QString())).empty());
}

} // namespace
} // namespace quorl
