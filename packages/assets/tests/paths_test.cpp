/*
 * Checks the path helpers, which work on text: they make a path relative to a root, join and
 * normalise it, take it apart and tell absolute forms from relative ones. The expected values fix
 * where Windows separators are understood and where a path must come back exactly as it was given.
 */
#include "assets/paths.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(Paths, RelativeToAnswersOnlyForPathsInsideTheRoot)
{
    const QString root = QStringLiteral("/home/me/project");
    EXPECT_EQ(paths::relativeTo(QStringLiteral("/home/me/project/quorl/main.quorl"), root),
              QStringLiteral("quorl/main.quorl"));
    // The root itself gives an empty string, with or without a trailing slash, whereas
    // posixRelative below answers "." for equal paths.
    EXPECT_EQ(paths::relativeTo(QStringLiteral("/home/me/project"), root), QString());
    EXPECT_EQ(paths::relativeTo(QStringLiteral("/home/me/project/"), root), QString());
    EXPECT_EQ(paths::relativeTo(QStringLiteral("/home/me/project2/a.quorl"), root),
              QStringLiteral("/home/me/project2/a.quorl"))
        << "a sibling sharing the root's name as a prefix is outside";
    EXPECT_EQ(paths::relativeTo(QStringLiteral("/elsewhere\\a\\b.png"), root),
              QStringLiteral("/elsewhere\\a\\b.png"))
        << "an outside path keeps its own separators";
    EXPECT_EQ(paths::relativeTo(QStringLiteral("/x/y"), std::nullopt), QStringLiteral("/x/y"));
    // This root already ends in a slash; looking for the root plus another slash would miss
    // "/a/b".
    EXPECT_EQ(paths::relativeTo(QStringLiteral("/a/b"), QStringLiteral("/")),
              QStringLiteral("a/b"));
}

TEST(Paths, PosixRelativeClimbsWithDots)
{
    // The target comes first and the base second. From /p/quorl one step up reaches /p, and
    // data/x.json leads down from there.
    EXPECT_EQ(paths::posixRelative(QStringLiteral("/p/data/x.json"), QStringLiteral("/p/quorl")),
              QStringLiteral("../data/x.json"));
    EXPECT_EQ(paths::posixRelative(QStringLiteral("/p/a/b"), QStringLiteral("/p")),
              QStringLiteral("a/b"));
    EXPECT_EQ(paths::posixRelative(QStringLiteral("/p"), QStringLiteral("/p")),
              QStringLiteral("."));
}

TEST(Paths, LastSegmentAndParent)
{
    struct Case {
        const char16_t* path;
        const char16_t* last;
        const char16_t* parent;
    };
    // A trailing slash is ignored before the split, so "a/b/" has the last segment b and the
    // parent a. "/" is its own parent, and a relative path with one segment has an empty parent,
    // also when written as "./x".
    const Case cases[] = {
        {u"a/b/", u"b", u"a"},           {u"/", u"/", u"/"},
        {u"file.txt", u"file.txt", u""}, {u"a/b/c.png", u"c.png", u"a/b"},
        {u"/top", u"top", u"/"},         {u"./x", u"x", u""},
        {u"a//b", u"b", u"a"},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf16(c.path);
        EXPECT_EQ(paths::lastSegment(path), QString::fromUtf16(c.last)) << path.toStdString();
        EXPECT_EQ(paths::parentOf(path), QString::fromUtf16(c.parent)) << path.toStdString();
    }
    // Backslashes separate segments here too.
    EXPECT_EQ(paths::lastSegment(u"C:\\work\\site\\logo.png"), QStringLiteral("logo.png"));
}

TEST(Paths, AbsolutePathsIncludeTheWindowsForms)
{
    struct Case {
        const char16_t* path;
        bool absolute;
    };
    // "C:relative" depends on the current directory of that drive and so is not absolute, while a
    // leading backslash is enough without any drive.
    const Case cases[] = {
        {u"/home/me", true},          {u"C:\\work", true}, {u"c:/work", true},
        {u"\\\\server\\share", true}, {u"\\rooted", true}, {u"C:relative", false},
        {u"quorl/main.quorl", false}, {u"", false},        {u"./a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paths::isAbsolutePath(c.path), c.absolute)
            << QString::fromUtf16(c.path).toStdString();
}

TEST(Paths, AbsoluteFromJoinsRelativePathsAndNormalises)
{
    // The base's trailing slash must not be doubled, and "quorl/.." cancels out, leaving
    // /p/data/x.json.
    EXPECT_EQ(paths::absoluteFrom(QStringLiteral("quorl/../data/x.json"), QStringLiteral("/p/")),
              QStringLiteral("/p/data/x.json"));
    // An absolute path ignores the base but is still normalised.
    EXPECT_EQ(paths::absoluteFrom(QStringLiteral("/abs//x"), QStringLiteral("/p")),
              QStringLiteral("/abs/x"));
    // Without a base the path stays relative and is only normalised. An empty base acts the same
    // way, so "a" must not become "/a".
    EXPECT_EQ(paths::absoluteFrom(QStringLiteral("a/./b"), std::nullopt), QStringLiteral("a/b"));
    EXPECT_EQ(paths::absoluteFrom(QStringLiteral("a"), QString()), QStringLiteral("a"));
    EXPECT_EQ(paths::absoluteFrom(QStringLiteral("C:\\x"), QStringLiteral("/p")),
              QStringLiteral("C:\\x"))
        << "a Windows absolute path is never joined";
}

TEST(Paths, ToPosixReplacesEveryBackslash)
{
    // Backslashes are replaced one by one, so a double one becomes "//" and is not collapsed.
    EXPECT_EQ(paths::toPosix(u"a\\b\\\\c/d"), QStringLiteral("a/b//c/d"));
}

} // namespace
} // namespace quorl
