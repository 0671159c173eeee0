/*
 * Checks where the projects folder lies, how it is created and how a refused access is reported,
 * followed by two helpers, one for the editor's language and one that recognises a project root.
 * The fixture hands the directory its default folder, picker and preference as callbacks over its
 * own fields. Tests therefore steer it by changing those fields between calls, and see what it
 * stored by reading them back.
 */
#include "editor_core/projects_directory.h"

#include "editor_core/editor_locale.h"
#include "editor_core/quorl_project_root.h"
#include "editor_core/tests/editor_core_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace quorl {
namespace {

using editor_core_test::EngineTest;

class ProjectsDirectoryTest : public EngineTest {
protected:
    // The callbacks capture the fixture, so a directory built from them must not outlive it.
    // createDirectory is left unset here, and tests that keep it so work on the real disk.
    ProjectsDirectory::Options options()
    {
        return {.defaultBaseFolder =
                    [this] { return temporary.filePath(u"Documents/QuorlProjects"_qs); },
                .pickDirectory = [this]() -> Task<std::optional<QString>> { co_return picked; },
                .preference = [this] { return preference; },
                .storePreference = [this](const QString& folder) { preference = folder; }};
    }

    QTemporaryDir temporary;
    std::optional<QString> preference;
    std::optional<QString> picked;
};

TEST_F(ProjectsDirectoryTest, TheBaseIsTheNonBlankPreferenceElseTheDefault)
{
    ProjectsDirectory directory(options());
    const QString fallback = temporary.filePath(u"Documents/QuorlProjects"_qs);
    for (const std::optional<QString>& value :
         {std::optional<QString>(), std::optional<QString>(u""_qs),
          std::optional<QString>(u"  "_qs)}) {
        // The directory object stays the same while the preference changes, so base has to ask for
        // the preference on every call. Absent, empty and whitespace-only values count alike as no
        // preference.
        preference = value;
        EXPECT_EQ(directory.base(), fallback);
    }
    preference = u"/data/projects"_qs;
    EXPECT_EQ(directory.base(), u"/data/projects");
}

TEST_F(ProjectsDirectoryTest, EnsureCreatesTheFolderAndAPreferenceNamingAFileGivesNone)
{
    ProjectsDirectory directory(options());
    const std::optional<QString> made = directory.ensure();
    ASSERT_TRUE(made);
    EXPECT_TRUE(QFileInfo(*made).isDir());

    QFile file(temporary.filePath(u"a-file"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A regular file now occupies the preferred path, so no folder can be made there.
    preference = file.fileName();
    int told = 0;
    Subscription listening = directory.addListener([&] { ++told; });
    EXPECT_EQ(directory.ensure(), std::nullopt);
    // Not an access refusal: the person is not told the folder is unavailable.
    EXPECT_FALSE(directory.unavailable());
    EXPECT_EQ(told, 0);
}

TEST_F(ProjectsDirectoryTest, AnAccessRefusalMarksItUnavailableWithOneNoticeUntilAChoice)
{
    ProjectsDirectory::Options refusing = options();
    std::vector<std::error_code> errors = {std::make_error_code(std::errc::permission_denied),
                                           std::make_error_code(std::errc::operation_not_permitted),
                                           std::make_error_code(std::errc::read_only_file_system)};
    for (const std::error_code& error : errors) {
        // Injecting the error makes the refusal independent of the user and the disk that the test
        // runs on.
        refusing.createDirectory = [error](const QString&) { return error; };
        ProjectsDirectory directory(refusing);
        int told = 0;
        Subscription listening = directory.addListener([&] { ++told; });
        EXPECT_EQ(directory.ensure(), std::nullopt);
        // The second refusal finds the mark already set, so listeners are not told again and the
        // count stays at 1.
        EXPECT_EQ(directory.ensure(), std::nullopt);
        EXPECT_TRUE(directory.unavailable()) << error.message();
        EXPECT_EQ(told, 1) << error.message();

        // A cancelled or blank pick changes nothing; a real one clears the mark.
        (void)directory.choose();
        picked = u" "_qs;
        (void)directory.choose();
        clock->flush();
        EXPECT_TRUE(directory.unavailable());
        picked = u"/elsewhere"_qs;
        (void)directory.choose();
        // The result of choose is discarded, so flushing the clock is what lets its pending work
        // run before the checks.
        clock->flush();
        EXPECT_FALSE(directory.unavailable());
        EXPECT_EQ(preference, u"/elsewhere");
        // One notice for setting the mark and one for clearing it; the cancelled and blank picks
        // added none.
        EXPECT_EQ(told, 2);
        // The fixture is shared by the three rounds, so the pick and the stored preference are
        // emptied before the next error is tried.
        picked.reset();
        preference.reset();
    }
}

TEST_F(ProjectsDirectoryTest, ARealFolderWithoutWriteAccessIsUnavailable)
{
    // Root is not bound by permission bits, so the refusal could not be produced.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const QString parent = temporary.filePath(u"locked"_qs);
    ASSERT_TRUE(QDir().mkpath(parent));
    // Read and execute without write lets the owner enter the folder but create nothing in it, so
    // making QuorlProjects below it fails with a real access error.
    ASSERT_TRUE(QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner));
    preference = parent + u"/QuorlProjects"_qs;
    ProjectsDirectory directory(options());
    int told = 0;
    Subscription listening = directory.addListener([&] { ++told; });
    EXPECT_EQ(directory.ensure(), std::nullopt);
    EXPECT_TRUE(directory.unavailable());
    EXPECT_EQ(told, 1);
    QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(EditorLocale, IsTheLanguagePartOfTheStringsLocaleElseTheSystems)
{
    // Both underscore and hyphen end the language part, and case is folded, so "EN" gives "en".
    // The old code "iw" for Hebrew becomes "he". An empty value and the word "system" both defer
    // to the system's language.
    EXPECT_EQ(editorLocale(u"ru_RU"_qs), u"ru");
    EXPECT_EQ(editorLocale(u"pt-BR"_qs), u"pt");
    EXPECT_EQ(editorLocale(u"EN"_qs), u"en");
    EXPECT_EQ(editorLocale(u"iw"_qs), u"he");
    EXPECT_EQ(editorLocale(u""_qs), systemLanguage());
    EXPECT_EQ(editorLocale(u"system"_qs), systemLanguage());
    EXPECT_FALSE(systemLanguage().contains(u'_'));
}

TEST(QuorlProjectRoot, NeedsAProjectJsonFile)
{
    QTemporaryDir folder;
    EXPECT_FALSE(isQuorlProjectRoot(QString()));
    EXPECT_FALSE(isQuorlProjectRoot(folder.path()));
    // A folder with the right name is not enough; the entry has to be a file.
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"project.json"_qs));
    EXPECT_FALSE(isQuorlProjectRoot(folder.path()));
    QTemporaryDir project;
    QFile manifest(project.filePath(u"project.json"_qs));
    // The manifest stays empty, so the check depends on the file being there and not on its
    // content.
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.close();
    EXPECT_TRUE(isQuorlProjectRoot(project.path()));
}

} // namespace
} // namespace quorl
