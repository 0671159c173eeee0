/*
 * Turns launch arguments into at most one editor command. A Windows command line is first split
 * into arguments and loses its program name; the list is then asked for a project path and, when
 * that gives nothing, for a link. A list that holds "--preview" at any position gives no command.
 * absoluteLaunchArguments works ahead of this: it rewrites a relative project path in the list,
 * because projectPathFromArgs refuses relative ones.
 */
#include "editor_core/launch_arguments.h"

#include "assets/paths.h"

#include <QDir>

namespace quorl {

namespace {

constexpr QStringView kPreviewFlag = u"--preview";
constexpr QStringView kOpenFlag = u"--open";
constexpr QStringView kOpenPrefix = u"--open=";
constexpr QStringView kLinkFlag = u"--link";
constexpr QStringView kLinkPrefix = u"--link=";

bool isPreviewLaunch(const QStringList& args)
{
    return args.contains(kPreviewFlag);
}

// The link text of the first "--link" argument; nothing without one or when it has no value.
std::optional<QString> linkArgument(const QStringList& args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == kLinkFlag)
            return i + 1 < args.size() ? std::optional<QString>(args[i + 1]) : std::nullopt;
        if (args[i].startsWith(kLinkPrefix))
            return args[i].sliced(kLinkPrefix.size());
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> projectPathFromArgs(const QStringList& args)
{
    if (isPreviewLaunch(args))
        return std::nullopt;
    // A bare path is just a candidate and the loop goes on, since a later "--open" replaces it:
    // "/a --open /b" gives "/b". Of several bare paths the first stays.
    std::optional<QString> candidate;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == kOpenFlag) {
            // "--open" without a usable value makes the whole request void.
            if (i + 1 >= args.size() || args[i + 1].startsWith(u'-'))
                return std::nullopt;
            candidate = args[i + 1];
            break;
        }
        if (arg.startsWith(kOpenPrefix)) {
            candidate = arg.sliced(kOpenPrefix.size());
            break;
        }
        if (!arg.startsWith(u'-') && !candidate)
            candidate = arg;
    }
    // "--open=" leaves an empty candidate, which ends here like a relative path does.
    if (!candidate || candidate->isEmpty() || !paths::isAbsolutePath(*candidate))
        return std::nullopt;
    return candidate;
}

std::optional<QStringList>
absoluteLaunchArguments(QStringList args, const QString& workingFolder,
                        const std::function<bool(const QString&)>& isFolder)
{
    if (isPreviewLaunch(args))
        return args;
    // The argument that names the project, as projectPathFromArgs picks it, and its prefix.
    qsizetype at = -1;
    QStringView prefix;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == kOpenFlag) {
            if (i + 1 < args.size() && !args[i + 1].startsWith(u'-'))
                at = i + 1;
            break;
        }
        if (args[i].startsWith(kOpenPrefix)) {
            at = i;
            prefix = kOpenPrefix;
            break;
        }
        // A link is no path.
        if (args[i] == kLinkFlag) {
            ++i;
            continue;
        }
        if (!args[i].startsWith(u'-') && at < 0)
            at = i;
    }
    // Naming no project is no failure: the list goes back unchanged, while nullopt is kept for a
    // folder that does not exist.
    if (at < 0)
        return args;
    // The prefix is empty for a bare path or the value after "--open", so the whole argument is
    // the path. For "--open=sub" the 7 characters of the prefix are cut off and put back below:
    // run in "/home/u", it becomes "--open=/home/u/sub".
    const QString path = args[at].sliced(prefix.size());
    if (path.isEmpty() || paths::isAbsolutePath(path))
        return args;
    const QString absolute = QDir::cleanPath(workingFolder + u'/' + path);
    if (!isFolder(absolute))
        return std::nullopt;
    args[at] = prefix.toString() + absolute;
    return args;
}

std::optional<EditorLinkCommand> editorCommandFromArgs(const QStringList& args)
{
    if (isPreviewLaunch(args))
        return std::nullopt;
    if (std::optional<QString> path = projectPathFromArgs(args))
        return OpenProject{*path, false};
    const std::optional<QString> text = linkArgument(args);
    if (!text)
        return std::nullopt;
    const QUrl link(*text, QUrl::StrictMode);
    // An empty text, as "--link=" gives, is an invalid QUrl as well and ends here.
    if (!link.isValid())
        return std::nullopt;
    return editorCommandFromLink(link);
}

std::optional<EditorLinkCommand> editorCommandFromCommandLine(const QString& commandLine)
{
    const QStringList parts = splitWindowsCommandLine(commandLine);
    if (parts.isEmpty())
        return std::nullopt;
    return editorCommandFromArgs(parts.sliced(1));
}

QStringList splitWindowsCommandLine(const QString& commandLine)
{
    QStringList args;
    QString current;
    bool started = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine[i];
        // This test must come before the one for a plain quote, or the quote in \" would toggle
        // quoting. The text a\"b c gives the two arguments a"b and c.
        if (c == u'\\' && i + 1 < commandLine.size() && commandLine[i + 1] == u'"') {
            current += u'"';
            started = true;
            ++i;
        } else if (c == u'"') {
            inQuotes = !inQuotes;
            started = true;
        } else if (inQuotes || (c != u' ' && c != u'\t')) {
            current += c;
            started = true;
        } else {
            // `started`, not the length of `current`, decides whether there is an argument: ""
            // sets it without adding a character and so stays an empty argument, while a run of
            // blanks adds none.
            if (started)
                args << std::exchange(current, {});
            started = false;
        }
    }
    // The last argument has no blank after it to end it; one with an unclosed quote runs to the
    // end of the text and is taken here too.
    if (started)
        args << current;
    return args;
}

std::optional<OpenProject> pickWindowProjectPath(const QStringList& args,
                                                 const std::optional<QString>& windowPath)
{
    if (windowPath && !windowPath->isEmpty())
        return OpenProject{*windowPath, false};
    // A command of another kind than OpenProject names no project for the window and gives
    // nothing.
    const std::optional<EditorLinkCommand> command = editorCommandFromArgs(args);
    if (command && std::holds_alternative<OpenProject>(*command))
        return std::get<OpenProject>(*command);
    return std::nullopt;
}

} // namespace quorl
