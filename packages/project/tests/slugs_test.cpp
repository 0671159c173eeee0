/*
 * Pins how slugs are validated, derived from free text, cut to a limit and numbered. Projects and
 * workspaces share the rules on characters and edges but differ in the limit, 40 against 63, and
 * in reserved words, so one table checks both validators side by side. The functions take and
 * return plain strings and share no state.
 */
#include "project/project_slug.h"
#include "project/workspace_slug.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

QString repeat(QStringView unit, int times)
{
    return unit.toString().repeated(times);
}

TEST(Slugs, ValidateSlugReportsTheFirstIssue)
{
    // An empty optional means the slug is valid for that kind.
    struct Case {
        QString slug;
        std::optional<SlugIssue> project;
        std::optional<WorkspaceSlugIssue> workspace;
    };
    // With several faults the first in a fixed order is reported. Length comes before characters
    // and edges: 41 times "A" is tooLong for a project, but fits a workspace and is then
    // badCharacters there. Reserved words such as "api" concern projects only, and "api-2" is
    // free.
    const Case cases[] = {
        {QString(), SlugIssue::empty, WorkspaceSlugIssue::empty},
        {QStringLiteral("ab"), SlugIssue::tooShort, WorkspaceSlugIssue::tooShort},
        {QStringLiteral("-abc"), SlugIssue::badEdges, WorkspaceSlugIssue::badEdges},
        {QStringLiteral("abc-"), SlugIssue::badEdges, WorkspaceSlugIssue::badEdges},
        {QStringLiteral("Abc"), SlugIssue::badCharacters, WorkspaceSlugIssue::badCharacters},
        {QStringLiteral("my_app"), SlugIssue::badCharacters, WorkspaceSlugIssue::badCharacters},
        {QStringLiteral("кафе"), SlugIssue::badCharacters, WorkspaceSlugIssue::badCharacters},
        {QStringLiteral("api"), SlugIssue::reserved, std::nullopt},
        {QStringLiteral("registry"), SlugIssue::reserved, std::nullopt},
        {QStringLiteral("api-2"), std::nullopt, std::nullopt},
        {QStringLiteral("a--b"), std::nullopt, std::nullopt},
        {QStringLiteral("0x1"), std::nullopt, std::nullopt},
        {repeat(u"a", 40), std::nullopt, std::nullopt},
        {repeat(u"A", 41), SlugIssue::tooLong, WorkspaceSlugIssue::badCharacters},
        {repeat(u"a", 41), SlugIssue::tooLong, std::nullopt},
        {repeat(u"a", 63), SlugIssue::tooLong, std::nullopt},
        {repeat(u"a", 64), SlugIssue::tooLong, WorkspaceSlugIssue::tooLong},
        {QStringLiteral("-") + repeat(u"a", 64), SlugIssue::tooLong, WorkspaceSlugIssue::tooLong},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(validateProjectSlug(c.slug), c.project) << c.slug.toStdString();
        EXPECT_EQ(validateWorkspaceSlug(c.slug), c.workspace) << c.slug.toStdString();
    }
    EXPECT_EQ(validateSlug(u"a", 40), SlugIssue::tooShort);
    EXPECT_EQ(validateSlug(u"team", 40, {QStringLiteral("team")}), SlugIssue::reserved);
    // A workspace reports a reserved word as badCharacters.
    EXPECT_EQ(toWorkspaceSlugIssue(SlugIssue::reserved), WorkspaceSlugIssue::badCharacters);
}

TEST(Slugs, SlugifyTransliteratesAndCuts)
{
    struct Case {
        const char16_t* text;
        qsizetype maxLength;
        const char16_t* slug;
    };
    // Letters are transliterated, with the hard sign dropped, and a run of other characters
    // becomes one hyphen. A cut at 3 turns "ab-cd" into "ab-", whose hyphen is then removed. Text
    // without usable characters gives an empty slug.
    const Case cases[] = {
        {u"Жёлтая щука, объём", 40, u"zheltaya-schuka-obem"},
        {u"Привет, мир", 8, u"privet-m"},
        {u"ab-cd", 3, u"ab"},
        {u"?!…", 40, u""},
        {u"My  Cool   App!!", 40, u"my-cool-app"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slugify(c.text, c.maxLength), QString::fromUtf16(c.slug))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(Slugs, TrimToLimitAndNextSlug)
{
    // Cutting at 40 would leave 39 letters and a hyphen, so the hyphen goes too.
    const QString fortyFive = repeat(u"a", 39) + QStringLiteral("-bcdef");
    ASSERT_EQ(fortyFive.size(), 45);
    EXPECT_EQ(trimToLimit(fortyFive, 40), repeat(u"a", 39));
    EXPECT_EQ(trimToLimit(u"ab-", 3), QStringLiteral("ab-")) << "a slug that fits is unchanged";

    // The stem is shortened to make room for the suffix: 38 + 2 is 40 again.
    EXPECT_EQ(nextSlug(repeat(u"b", 40)), repeat(u"b", 38) + QStringLiteral("-2"));
    EXPECT_EQ(nextSlug(u"shop"), QStringLiteral("shop-2"));
    // An existing number is not counted up; the suffix is simply added once more.
    EXPECT_EQ(nextSlug(u"shop-2"), QStringLiteral("shop-2-2"));
    // Cutting 41 characters to 38 leaves a closing hyphen, which is dropped before "-2" is added,
    // so "--2" can't arise.
    EXPECT_EQ(nextSlug(QString(repeat(u"c", 37) + QStringLiteral("-xyz"))),
              repeat(u"c", 37) + QStringLiteral("-2"));
}

TEST(Slugs, ProposedProjectAndWorkspaceSlugs)
{
    EXPECT_EQ(slugFromDirectoryName(u"my_coffee_shop"), QStringLiteral("my-coffee-shop"));
    // Two characters are below the minimum of three, so a suffix is added. A name that yields
    // nothing stays empty instead of becoming a bare suffix.
    EXPECT_EQ(slugFromDirectoryName(u"ab"), QStringLiteral("ab-app"));
    EXPECT_EQ(slugFromDirectoryName(u"Я"), QStringLiteral("ya-app"));
    EXPECT_EQ(slugFromDirectoryName(u"___"), QString());
    EXPECT_EQ(slugifyProject(u"Кофейня «Зерно»"), QStringLiteral("kofeynya-zerno"));
    EXPECT_EQ(slugifyWorkspace(u"X"), QStringLiteral("x-space"));
    EXPECT_EQ(slugifyWorkspace(u"Студия"), QStringLiteral("studiya"));
    EXPECT_EQ(slugifyWorkspace(u"!!"), QString());
}

} // namespace
} // namespace quorl
