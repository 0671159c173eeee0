/*
 * Checks how a start request becomes at most one editor command, whether it arrives as an argument
 * list, a quorl: link or a raw Windows command line. The tables turn each result into a short text
 * with describe and compare it with a literal. Links are tested both on their own and as the value
 * of --link, and command lines both as split parts and as the command they lead to. Two further
 * steps are covered: making a relative path absolute before the arguments are handed over, and
 * choosing between a window's own path and the arguments.
 */
#include "editor_core/launch_arguments.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

// Gives each command a text of its own, so one table can hold commands of different types. The "
// (link)" ending makes the fromLink mark visible, and a row fails if only that mark is wrong.
QString describe(const std::optional<EditorLinkCommand>& command)
{
    if (!command)
        return QStringLiteral("none");
    if (const auto* open = std::get_if<OpenProject>(&*command))
        return QStringLiteral("open ") + open->path +
               (open->fromLink ? QStringLiteral(" (link)") : QString());
    if (std::holds_alternative<NewWindow>(*command))
        return QStringLiteral("new-window");
    if (std::holds_alternative<NewProject>(*command))
        return QStringLiteral("new-project");
    // Reached by whatever the checks above did not match. A further alternative in
    // EditorLinkCommand would also read as "pick-project" until it gets a branch here.
    return QStringLiteral("pick-project");
}

QStringList args(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

TEST(LaunchArguments, ArgumentListsGiveTheirCommand)
{
    struct Case {
        QStringList args;
        const char* command;
    };
    // --open wins over a bare path in either order. Once --open is present without a usable value
    // the result is none, with no fallback to /work/a. A bare path wins over --link, an unknown
    // option such as --verbose is skipped, and --preview rules out every command. A relative path
    // like "Site" is not accepted at this stage.
    const Case cases[] = {
        {args({"/work/site"}), "open /work/site"},
        {args({"C:\\Work\\Site"}), "open C:\\Work\\Site"},
        {args({"Site"}), "none"},
        {args({"/work/a", "--open", "/work/b"}), "open /work/b"},
        {args({"/work/a", "/work/b"}), "open /work/a"},
        {args({"/work/a", "--open", "--verbose"}), "none"},
        {args({"/work/a", "--open"}), "none"},
        {args({"/work/a", "--open="}), "none"},
        {args({"--open=/work/b", "/work/a"}), "open /work/b"},
        {args({"--verbose", "/work/a"}), "open /work/a"},
        {args({"--preview", "/work/a"}), "none"},
        {args({"--link", "quorl://new-window"}), "new-window"},
        {args({"--link=quorl:new-project"}), "new-project"},
        {args({"--link", "quorl://open-project"}), "pick-project"},
        {args({"--link", "quorl://open?path=%2Fwork%2Fsite"}), "open /work/site (link)"},
        {args({"--link"}), "none"},
        {args({"--link", "https://example.com/new-window"}), "none"},
        {args({"--link", "quorl://new window"}), "none"},
        {args({"/work/a", "--link", "quorl://new-window"}), "open /work/a"},
        {args({"--preview", "--link", "quorl://new-window"}), "none"},
        {{}, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        EXPECT_EQ(describe(editorCommandFromArgs(c.args)), QString::fromUtf8(c.command));
    }
    EXPECT_EQ(projectPathFromArgs(args({"--preview", "/work/a"})), std::nullopt);
    // The search does not move on to /work/a after the relative "x" has been refused.
    EXPECT_EQ(projectPathFromArgs(args({"x", "/work/a"})), std::nullopt)
        << "the first bare argument is the candidate";
}

TEST(LaunchArguments, ARelativeProjectPathIsMadeAbsoluteBeforeTheHandOver)
{
    // Replaces the disk: /work/site is the one folder that exists, so the test needs no real
    // directories.
    const auto isFolder = [](const QString& path) { return path == u"/work/site"_s; };
    struct Case {
        const char* name;
        QStringList args;
        // nullopt means that a relative path led to no folder, which is not the same as a list
        // returned unchanged.
        std::optional<QStringList> expected;
    };
    // Relative paths are joined to the working directory and cleaned, so "./site" in /work becomes
    // /work/site, for the bare form and both --open forms. An absolute path is not looked up:
    // /else stays although isFolder would deny it.
    const Case cases[] = {
        {"--open and a name", {u"--open"_s, u"site"_s}, QStringList{u"--open"_s, u"/work/site"_s}},
        {"--open= and a path up", {u"--open=../work/site"_s}, QStringList{u"--open=/work/site"_s}},
        {"a bare path", {u"./site"_s}, QStringList{u"/work/site"_s}},
        {"no such folder", {u"--open"_s, u"nothing"_s}, std::nullopt},
        {"an absolute path stays", {u"--open"_s, u"/else"_s}, QStringList{u"--open"_s, u"/else"_s}},
        {"a link stays", {u"--link"_s, u"quorl://x"_s}, QStringList{u"--link"_s, u"quorl://x"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row with the path up runs in /home, where ../work/site leads to /work/site; the
        // others run in /work. The row is picked by its name, so renaming it in the table also
        // means changing it here.
        const std::optional<QStringList> made = absoluteLaunchArguments(
            c.args, c.name == std::string_view("--open= and a path up") ? u"/home"_s : u"/work"_s,
            isFolder);
        EXPECT_EQ(made, c.expected);
        if (made && c.expected) {
            // The rewritten list must still read as a project path, which shows that the two
            // functions agree on the form. The link row is the exception, since its link names no
            // project.
            EXPECT_EQ(projectPathFromArgs(*made).has_value(), !c.args.contains(u"--link"_s));
        }
    }
}

TEST(LaunchArguments, LinksGiveTheirCommand)
{
    struct Case {
        const char* link;
        const char* command;
    };
    const Case cases[] = {
        {"quorl://open?path=C%3A%5CWork%5CSite", "open C:\\Work\\Site (link)"},
        {"quorl://open?path=/work/my+site", "open /work/my site (link)"},
        {"quorl://open?path=/work/a%2Bb", "open /work/a+b (link)"},
        {"quorl://open?other=1&path=/work/a", "open /work/a (link)"},
        {"quorl:open?path=/work/a", "open /work/a (link)"},
        {"quorl://open?path=Site", "none"},
        {"quorl://open?path=", "none"},
        {"quorl://open", "none"},
        {"QUORL://NEW-WINDOW", "new-window"},
        {"quorl:new-window", "new-window"},
        {"quorl:New-Window", "none"},
        {"quorl:///new-project", "new-project"},
        {"quorl://open-project", "pick-project"},
        {"quorl://elsewhere", "none"},
        {"quorl:", "none"},
        {"file:///new-window", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(describe(editorCommandFromLink(QUrl(QString::fromUtf8(c.link)))),
                  QString::fromUtf8(c.command));
    }
}

TEST(LaunchArguments, AnOpenProjectLinkReadsBackToItsPath)
{
    // The paths hold the characters that mean something in a URL: space, plus, percent, ampersand,
    // equals, hash and question mark. Any one left unencoded would cut or change the path on the
    // way back.
    for (const char* path : {"/work/site", "/work/my site+plus/100%/a&b=c", "C:\\Проекты\\Сайт",
                             "/work/#hash?query"}) {
        SCOPED_TRACE(path);
        const OpenProject command{QString::fromUtf8(path), false};
        // The link passes through its text form, as it would between programs. StrictMode makes a
        // wrongly encoded link invalid, where the tolerant mode would repair it and hide the
        // mistake.
        const QUrl link(command.link().toString(QUrl::FullyEncoded), QUrl::StrictMode);
        ASSERT_TRUE(link.isValid());
        EXPECT_TRUE(link.toString().startsWith(QStringLiteral("quorl://open?path=")));
        // The path returns unchanged but the mark does not: the command started with fromLink
        // false and reads back with true.
        EXPECT_EQ(editorCommandFromLink(link), EditorLinkCommand(OpenProject{command.path, true}));
    }
}

TEST(LaunchArguments, WindowsCommandLinesSplitTheWayTheEditorAlwaysDid)
{
    struct Case {
        const char* line;
        QStringList parts;
    };
    // Quotes group words and are dropped, also in the middle of a part, and an empty pair keeps an
    // empty part. A backslash is special only before a quote, which it makes literal, so
    // C:\dir\file stays whole. Runs of spaces and tabs separate once, and an open quote runs to
    // the end of the line.
    const Case cases[] = {
        {R"(app.exe "C:\My Projects\Site")", args({"app.exe", R"(C:\My Projects\Site)"})},
        {R"(a "" b)", args({"a", "", "b"})},
        {R"(a \"quoted\" b)", args({"a", "\"quoted\"", "b"})},
        {R"(C:\dir\file \x)", args({R"(C:\dir\file)", R"(\x)"})},
        {"  a \t  b  ", args({"a", "b"})},
        {R"(pre"fix and"post)", args({"prefix andpost"})},
        {R"("unterminated value)", args({"unterminated value"})},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(splitWindowsCommandLine(QString::fromUtf8(c.line)), c.parts);
    }
    // The program name is dropped after the split. If it stayed, app.exe would be the first bare
    // argument and hide the path behind it.
    EXPECT_EQ(describe(editorCommandFromCommandLine(QStringLiteral(R"(app.exe "/work/My Site")"))),
              QStringLiteral("open /work/My Site"));
    EXPECT_EQ(
        describe(editorCommandFromCommandLine(QStringLiteral("app.exe --link quorl://new-window"))),
        QStringLiteral("new-window"));
    EXPECT_EQ(editorCommandFromCommandLine(QString()), std::nullopt);
}

TEST(LaunchArguments, AWindowPathWinsOverTheArguments)
{
    EXPECT_EQ(pickWindowProjectPath(args({"/work/a"}), QStringLiteral("D:\\P")),
              (OpenProject{QStringLiteral("D:\\P"), false}));
    // A null window path counts as none, just like nullopt, and the arguments decide.
    EXPECT_EQ(pickWindowProjectPath(args({"/work/a"}), QString()),
              (OpenProject{QStringLiteral("/work/a"), false}));
    EXPECT_EQ(pickWindowProjectPath(args({"--link", "quorl://open?path=/work/l"}), std::nullopt),
              (OpenProject{QStringLiteral("/work/l"), true}))
        << "a project from a link keeps its mark";
    // A command that opens no project leaves the window without a path.
    EXPECT_EQ(pickWindowProjectPath(args({"--link", "quorl://new-window"}), std::nullopt),
              std::nullopt);
}

} // namespace
} // namespace quorl
