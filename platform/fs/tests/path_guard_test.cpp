#include "fs/path_guard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(PathGuard, KeepsPathsInsideTheRoot)
{
    QTemporaryDir temp;
    const QString base = QDir(temp.path()).canonicalPath();
    const QString root = base + QStringLiteral("/project");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/quorl")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/project-evil")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/outside")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/outside"), root + QStringLiteral("/escape")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/quorl"), root + QStringLiteral("/alias")));

    struct Case {
        const char* path;
        const char* expected; // relative to root, or nullptr when refused
    };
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
    };
    for (const Case& c : cases) {
        const Result<QString> resolved = resolveInside(root, QString::fromUtf8(c.path));
        if (c.expected) {
            ASSERT_TRUE(resolved.has_value())
                << c.path << ": " << resolved.error().message.toStdString();
            EXPECT_EQ(*resolved, root + QString::fromUtf8(c.expected)) << c.path;
        } else {
            ASSERT_FALSE(resolved.has_value()) << c.path << " -> " << resolved->toStdString();
            EXPECT_EQ(resolved.error().kind, QStringLiteral("fs.outside")) << c.path;
        }
    }
    EXPECT_TRUE(resolveInside(root, root + QStringLiteral("/quorl/a.quorl")).has_value())
        << "an absolute path inside the root is fine";
}

TEST(PathGuard, MissingRootIsAnError)
{
    const Result<QString> resolved =
        resolveInside(QStringLiteral("/no/such/root"), QStringLiteral("a"));
    ASSERT_FALSE(resolved.has_value());
    EXPECT_EQ(resolved.error().kind, QStringLiteral("fs.read"));
}

} // namespace
} // namespace quorl
