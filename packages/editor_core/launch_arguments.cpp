#include "editor_core/launch_arguments.h"

#include "assets/paths.h"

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
    if (!candidate || candidate->isEmpty() || !paths::isAbsolutePath(*candidate))
        return std::nullopt;
    return candidate;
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
            if (started)
                args << std::exchange(current, {});
            started = false;
        }
    }
    if (started)
        args << current;
    return args;
}

std::optional<OpenProject> pickWindowProjectPath(const QStringList& args,
                                                 const std::optional<QString>& windowPath)
{
    if (windowPath && !windowPath->isEmpty())
        return OpenProject{*windowPath, false};
    const std::optional<EditorLinkCommand> command = editorCommandFromArgs(args);
    if (command && std::holds_alternative<OpenProject>(*command))
        return std::get<OpenProject>(*command);
    return std::nullopt;
}

} // namespace quorl
