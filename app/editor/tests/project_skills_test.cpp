// The project's agent skills as the Skills & Plugins window lists them: named by their front
// matter, marked when the editor installed them, and never read from outside the project.

#include "editor/project_skills.h"
#include "testing/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using quorl::testing::writeTestFile;

TEST(SkillFrontMatter, ReadsTheNameAndDescriptionBetweenTheMarks)
{
    // The first case repeats "name:" after the closing mark, where it must be ignored. The second
    // strips either kind of quote and keeps the colon inside "Says: more".
    const struct {
        const char* text;
        const char16_t* name;
        const char16_t* description;
    } cases[] = {
        {"---\nname: tools\ndescription: Edit small.\n---\n# Body\nname: not this\n", u"tools",
         u"Edit small."},
        {"---\nname: \"quoted\"\ndescription: 'Says: more'\n---\n", u"quoted", u"Says: more"},
        {"# No front matter\nname: body\n", u"", u""},
        {"", u"", u""},
    };
    for (const auto& c : cases) {
        // Adds the input text to any failure message, since the cases have no names.
        SCOPED_TRACE(c.text);
        const SkillFrontMatter matter = skillFrontMatter(QString::fromUtf8(c.text));
        EXPECT_EQ(matter.name, QString::fromUtf16(c.name));
        EXPECT_EQ(matter.description, QString::fromUtf16(c.description));
    }
}

TEST(ProjectSkills, ListsEachSkillFolderByNameAndMarksTheInstalledOnes)
{
    QTemporaryDir project;
    QTemporaryDir elsewhere;
    const QString skills = project.filePath(u".claude/skills"_qs);
    // The folder sorts last but its skill name sorts first, so the expected order shows that the
    // list goes by name.
    writeTestFile(skills + u"/zeta/SKILL.md"_qs,
                  "---\nname: Alpha tools\ndescription: Installed by the editor.\n---\nBody\n");
    // Without front matter the folder name serves as the skill's name, and the description stays
    // empty.
    writeTestFile(skills + u"/mine/SKILL.md"_qs, "No front matter at all.\n");
    ASSERT_TRUE(QDir().mkpath(skills + u"/empty"_qs));
    writeTestFile(elsewhere.filePath(u"outside/SKILL.md"_qs), "---\nname: Outside\n---\n");
    // The linked folder holds a valid SKILL.md, so its location outside the project is the one
    // reason to leave it out.
    ASSERT_TRUE(QFile::link(elsewhere.filePath(u"outside"_qs), skills + u"/linked"_qs));
    // Marks a skill as installed by its folder id "zeta", not by the name in its front matter.
    writeTestFile(
        project.filePath(u".quorl/skills.json"_qs),
        R"({"version": "1", "skills": [{"id": "zeta", "version": "2", "source": "builtin"}]})");

    const std::vector<ProjectSkill> found = readProjectSkills(project.path());
    // Stops before the indexing below if a skill is missing.
    ASSERT_EQ(found.size(), 2u) << "no SKILL.md, and a folder leading out, are left out";
    EXPECT_EQ(found[0], (ProjectSkill{.id = u"zeta"_qs,
                                      .name = u"Alpha tools"_qs,
                                      .description = u"Installed by the editor."_qs,
                                      .builtIn = true}));
    EXPECT_EQ(
        found[1],
        (ProjectSkill{.id = u"mine"_qs, .name = u"mine"_qs, .description = {}, .builtIn = false}));

    // A project without skills and a path that does not exist both give an empty list.
    QTemporaryDir bare;
    EXPECT_TRUE(readProjectSkills(bare.path()).empty());
    EXPECT_TRUE(readProjectSkills(bare.filePath(u"missing"_qs)).empty());
}

} // namespace
} // namespace quorl
