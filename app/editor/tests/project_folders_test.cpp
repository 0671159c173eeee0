/*
 * Checks how a project gets its place on disk: an ASCII identifier, a free folder name under a
 * base directory, and the base directory itself. Identifiers fall through several candidates and
 * end at "app" when none leaves a usable slug. The folder tests work on a real temporary
 * directory.
 */
#include "editor/project_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(ProjectIdentifier, TheFirstOfSlugNameAndTemplateWhoseAsciiSlugIsNotEmpty)
{
    struct Case {
        std::optional<QString> slug;
        const char16_t* name;
        const char16_t* templateId;
        const char16_t* expected;
    };
    // In the third case "?!" and the Cyrillic name both slug to nothing, so "landing-page" is used
    // and becomes landing_page. In the second, the run from "é" to "Bar" shrinks to one
    // underscore.
    const Case cases[] = {
        {u"My App!"_qs, u"Shop", u"blank", u"my_app"},
        {std::nullopt, u"  Café -- Bar 2 ", u"blank", u"caf_bar_2"},
        {u"?!"_qs, u"Привет мир", u"landing-page", u"landing_page"},
        {u""_qs, u"Привет", u"", u"app"},
        {std::nullopt, u"", u"", u"app"},
        {u"__a__b__"_qs, u"x", u"y", u"a_b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            projectIdentifier(c.slug, QString::fromUtf16(c.name), QString::fromUtf16(c.templateId)),
            QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.name).toStdString();
}

TEST(FreshProjectFolder, TakesTheFirstFreeNameAndCountsFilesAndLinksAsTaken)
{
    QTemporaryDir base;
    EXPECT_EQ(freshProjectFolder(base.path(), u"my_app"_qs), base.path() + u"/my_app");
    QFile file(base.filePath(u"my_app"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir().mkpath(base.filePath(u"my_app_2"_qs)));
    EXPECT_EQ(freshProjectFolder(base.path(), u"my_app"_qs), base.path() + u"/my_app_3");
    // The link's target does not exist. QFile::exists reports false for such a link, so the name
    // has to be tested as a link as well.
    ASSERT_TRUE(QFile::link(base.filePath(u"nowhere"_qs), base.filePath(u"my_app_3"_qs)));
    EXPECT_EQ(freshProjectFolder(base.path(), u"my_app"_qs), base.path() + u"/my_app_4");
}

TEST(CloudProjectIdentifier, IsAlwaysSluggedSoNoNameLeadsOutOfTheProjectsFolder)
{
    EXPECT_EQ(cloudProjectIdentifier(u"shop"_qs, u"My Shop"_qs), u"shop");
    EXPECT_EQ(cloudProjectIdentifier(u""_qs, u"My Shop"_qs), u"my_shop");
    EXPECT_EQ(cloudProjectIdentifier(u""_qs, u"../x"_qs), u"x");
    // Even an explicit identifier is slugged, which strips the dots and slashes and leaves "etc".
    EXPECT_EQ(cloudProjectIdentifier(u"../../etc"_qs, u"n"_qs), u"etc");
    EXPECT_EQ(cloudProjectIdentifier(u""_qs, u"Магазин"_qs), u"app");
}

TEST(ProjectsBaseDir, ThePreferenceUnlessEmptyElseQuorlProjectsInTheDocuments)
{
    EXPECT_EQ(projectsBaseDir(u"/srv/projects"_qs), u"/srv/projects");
    // A preference of spaces counts as unset.
    EXPECT_TRUE(projectsBaseDir(u"  "_qs).endsWith(u"/QuorlProjects"));
    EXPECT_TRUE(projectsBaseDir(std::nullopt).endsWith(u"/QuorlProjects"));
}

} // namespace
} // namespace quorl
