/*
 * Checks resolveInside and resolveFolder against a real tree of folders and links built in a
 * temporary directory. The first test runs one table of paths through three ways of giving the
 * same root; the others cover links that loop, a root named through a link and a root that does
 * not exist. Leaving the root is expected to fail as "fs.outside", while a path or root that
 * cannot be resolved at all is expected to fail as "fs.read".
 */
#include "fs/path_guard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace quorl {
namespace {

TEST(PathGuard, KeepsPathsInsideTheRoot)
{
    QTemporaryDir temp;
    // Expected paths are compared as text with resolved ones, so the base must be free of links
    // itself; a temporary folder can lie behind one on some systems.
    const QString base = QDir(temp.path()).canonicalPath();
    const QString root = base + QStringLiteral("/project");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/quorl")));
    // Shares the leading text "project" with the root: a plain prefix comparison without a
    // separator would take base/project-evil/x for a path inside base/project.
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/project-evil")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/outside")));
    // QFile::link takes the target first and the link's name second, so root/escape leads to
    // base/outside.
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/outside"), root + QStringLiteral("/escape")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/quorl"), root + QStringLiteral("/alias")));
    // Links whose targets do not exist: one that points outside, one inside, one relative.
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/outside/not-yet"),
                            root + QStringLiteral("/dangling_out")));
    ASSERT_TRUE(
        QFile::link(root + QStringLiteral("/later"), root + QStringLiteral("/dangling_in")));
    // A relative target counts from the folder that holds the link: from root, "../outside/rel" is
    // base/outside/rel, which lies outside although nothing exists there.
    ASSERT_EQ(::symlink("../outside/rel",
                        QFile::encodeName(root + QStringLiteral("/relative_out")).constData()),
              0);

    struct Case {
        const char* path;
        const char* expected; // relative to root, or nullptr when refused
    };
    // "quorl/../data/x.json" steps down and back up, ending at root/data/x.json.
    // "escape/../secret" goes to base/outside, back to base and ends at base/secret, so it is
    // refused, though cancelling the ".." as text would give root/secret.
    const Case cases[] = {
        {"quorl/main.quorl", "/quorl/main.quorl"},
        {"quorl/../data/x.json", "/data/x.json"},
        {"not/yet/created.txt", "/not/yet/created.txt"},
        {".", ""},
        {"quorl\\win.quorl", "/quorl/win.quorl"},
        {"alias/page.quorl", "/quorl/page.quorl"},
        {"../outside/secret", nullptr},
        {"quorl/../../outside", nullptr},
        {"../project-evil/x", nullptr},
        {"escape/secret", nullptr},
        {"escape/new/file", nullptr},
        {"/etc/passwd", nullptr},
        {"dangling_out", nullptr},
        {"dangling_out/deeper/file", nullptr},
        {"relative_out", nullptr},
        {"dangling_in", "/later"},
        {"dangling_in/file", "/later/file"},
        // ".." after a link steps back from the link's target, as the system does.
        {"escape/../secret", nullptr},
        {"alias/../data", "/data"},
    };
    // The root named as it is, resolved once beforehand, and reached through a link: a folder
    // resolved once judges every path as the root resolved for each path does.
    ASSERT_TRUE(QFile::link(root, base + QStringLiteral("/linked-project")));
    const Result<ResolvedFolder> once = resolveFolder(root);
    const Result<ResolvedFolder> linked = resolveFolder(base + QStringLiteral("/linked-project"));
    ASSERT_TRUE(once.has_value() && linked.has_value());
    EXPECT_EQ(linked->resolved, root);
    // An ASSERT that fails inside this lambda returns from the lambda alone, so the remaining
    // forms are still checked.
    const auto check = [&](const char* form, const auto& resolve) {
        for (const Case& c : cases) {
            const Result<QString> resolved = resolve(QString::fromUtf8(c.path));
            if (c.expected) {
                // The streamed text is evaluated only on failure, so error() is not asked of a
                // result that holds a value.
                ASSERT_TRUE(resolved.has_value())
                    << form << " " << c.path << ": " << resolved.error().message.toStdString();
                // For "." the expected text is empty, so the result must be the root itself, with
                // no trailing slash.
                EXPECT_EQ(*resolved, root + QString::fromUtf8(c.expected)) << form << " " << c.path;
            } else {
                ASSERT_FALSE(resolved.has_value())
                    << form << " " << c.path << " -> " << resolved->toStdString();
                EXPECT_EQ(resolved.error().kind, QStringLiteral("fs.outside"))
                    << form << " " << c.path;
            }
        }
    };
    check("named", [&](const QString& path) { return resolveInside(root, path); });
    check("resolved once", [&](const QString& path) { return resolveInside(*once, path); });
    check("through a link", [&](const QString& path) { return resolveInside(*linked, path); });
    EXPECT_TRUE(resolveInside(root, root + QStringLiteral("/quorl/a.quorl")).has_value())
        << "an absolute path inside the root is fine";
}

TEST(PathGuard, LinksThatLoopAreAnError)
{
    QTemporaryDir temp;
    const QString root = QDir(temp.path()).canonicalPath();
    // a leads to b and b back to a, so following "a/file" never reaches a real folder.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/b"), root + QStringLiteral("/a")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/a"), root + QStringLiteral("/b")));
    const Result<QString> resolved = resolveInside(root, QStringLiteral("a/file"));
    ASSERT_FALSE(resolved.has_value());
    EXPECT_EQ(resolved.error().kind, QStringLiteral("fs.read"));
}

TEST(PathGuard, ARootReachedThroughALinkKeepsItsInside)
{
    QTemporaryDir temp;
    const QString base = QDir(temp.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/real/quorl")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/real"), base + QStringLiteral("/linked")));
    // Root and path are both spelled through the link, and both must be resolved before they are
    // compared. The last part, "a", does not exist and is kept as named.
    const Result<QString> resolved =
        resolveInside(base + QStringLiteral("/linked"), base + QStringLiteral("/linked/quorl/a"));
    ASSERT_TRUE(resolved.has_value()) << resolved.error().message.toStdString();
    EXPECT_EQ(*resolved, base + QStringLiteral("/real/quorl/a"));
}

TEST(PathGuard, MissingRootIsAnError)
{
    const Result<QString> resolved =
        resolveInside(QStringLiteral("/no/such/root"), QStringLiteral("a"));
    ASSERT_FALSE(resolved.has_value());
    EXPECT_EQ(resolved.error().kind, QStringLiteral("fs.read"));
    const Result<ResolvedFolder> folder = resolveFolder(QStringLiteral("/no/such/root"));
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error().kind, QStringLiteral("fs.read"));
}

} // namespace
} // namespace quorl
