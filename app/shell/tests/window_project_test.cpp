/*
 * Checks how a window's project path is chosen and how the interface project's manifest becomes a
 * design width and an entry view. Both tests walk a table of inputs through the real functions,
 * then check the inputs that do not fit the table, such as a missing window argument or manifest.
 */
#include "shell/window_project.h"

#include "project/project_manifest.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(WindowProjectTest, TheWindowArgumentWinsOverTheLaunchArguments)
{
    const QStringList openAnother{QStringLiteral("--open"), QStringLiteral("/home/u/other")};
    struct Case {
        const char16_t* windowArgument;
        QStringList arguments;
        std::optional<QString> project;
    };
    // The rows pair a usable window argument with launch arguments that disagree, then spoil it in
    // different ways: empty path, number, list, null, no text, broken JSON. In the last row the
    // path follows "--preview" and opens no project.
    const Case cases[] = {
        {uR"({"projectPath": "/home/u/site"})", openAnother, QStringLiteral("/home/u/site")},
        {uR"({"projectPath": "/home/u/site"})", {}, QStringLiteral("/home/u/site")},
        {uR"({"projectPath": ""})", openAnother, QStringLiteral("/home/u/other")},
        {uR"({"projectPath": 5})", openAnother, QStringLiteral("/home/u/other")},
        {uR"({})", {}, std::nullopt},
        {uR"(["/home/u/site"])", openAnother, QStringLiteral("/home/u/other")},
        {u"null", {}, std::nullopt},
        {u"", openAnother, QStringLiteral("/home/u/other")},
        {u"{not json", {QStringLiteral("--open=/home/u/x")}, QStringLiteral("/home/u/x")},
        {u"", {QStringLiteral("--preview"), QStringLiteral("/home/u/x")}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto project =
            resolveWindowProjectPath(QString::fromUtf16(c.windowArgument), c.arguments);
        // Printing the window argument tells which row failed, as the rows share one expectation.
        EXPECT_EQ(project ? std::optional<QString>(project->path) : std::nullopt, c.project)
            << QString::fromUtf16(c.windowArgument).toStdString();
    }
    // A window whose definition could not be had has no project of its own.
    EXPECT_EQ(resolveWindowProjectPath(std::nullopt, openAnother)->path, u"/home/u/other");
    // The quotes in the path have to be escaped on the way into the JSON and restored on the way
    // out.
    EXPECT_EQ(projectPathFromArguments(windowArgumentFor(QStringLiteral("/a \"b\""))),
              QStringLiteral("/a \"b\""));
}

TEST(WindowProjectTest, TheEntryViewComesFromTheManifestsEntry)
{
    struct Case {
        std::optional<QString> entry;
        const char16_t* view;
    };
    // A bare name works without folder or suffix. "quorl/.quorl" has nothing left once the suffix
    // is gone, so it falls back to "/main" just like an empty or absent entry.
    const Case cases[] = {
        {QStringLiteral("quorl/home.quorl"), u"/home"},
        {QStringLiteral("home"), u"/home"},
        {QStringLiteral("quorl/.quorl"), u"/main"},
        {QString(), u"/main"},
        {std::nullopt, u"/main"},
    };
    for (const Case& c : cases) {
        ProjectManifest manifest;
        manifest.entry = c.entry;
        manifest.designWidth = 1280;
        const RuntimeProjectConfig config = RuntimeProjectConfig::fromManifest(manifest);
        EXPECT_EQ(config.entryView, QStringView(c.view));
        EXPECT_EQ(config.designWidth, 1280);
    }
    EXPECT_EQ(RuntimeProjectConfig::fromManifest(std::nullopt).entryView, u"/main");
    EXPECT_FALSE(RuntimeProjectConfig::fromManifest(std::nullopt).designWidth);
    EXPECT_FALSE(RuntimeProjectConfig::manifestFromText(QStringLiteral("{broken")));
    EXPECT_FALSE(RuntimeProjectConfig::manifestFromText(std::nullopt));
}

} // namespace
} // namespace quorl
