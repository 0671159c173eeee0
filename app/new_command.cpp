/*
 * Creates a project folder from a packaged template. The arguments are read, the template id is
 * checked against the repository's list and the folder is checked to be absent or empty; then the
 * template is turned into a plan, which is written out last. The target folder is created only
 * after these steps have succeeded, so an earlier refusal does not leave an empty one behind. Bad
 * arguments and an unknown template give code 2, other failures 1.
 */
#include "new_command.h"

#include "editor/project_folders.h"
#include "editor/project_from_template.h"

#include "async/task.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace quorl {

namespace {

using namespace Qt::StringLiterals;

constexpr QLatin1StringView kDefaultTemplate{"blank-app"};
const QLatin1String kNewUsage("usage: quorl new DIR [--template NAME]\n"
                              "(quorl new --help lists the templates)");

void printNewCommandLine(const QString& text, FILE* stream)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

struct NewArguments {
    QString folder;
    QString templateId = kDefaultTemplate;
};

// Empty on an unknown option, a missing value, a second folder or no folder at all. A repeated
// --template replaces the earlier one.
std::optional<NewArguments> parseNewArguments(const QStringList& arguments)
{
    NewArguments parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--template") {
            // Advancing i here also steps over the value, which the loop would otherwise take for
            // the folder.
            if (++i >= arguments.size())
                return std::nullopt;
            parsed.templateId = arguments[i];
        } else if (argument.startsWith(u"--template=")) {
            // 11 is the length of "--template=", so "--template=blank-app" leaves "blank-app".
            parsed.templateId = argument.mid(11);
        } else if (argument.startsWith(u"-") || !parsed.folder.isEmpty()) {
            return std::nullopt;
        } else {
            parsed.folder = argument;
        }
    }
    // The template id can be empty only when it was given so, as in "--template=" with nothing
    // after it.
    if (parsed.folder.isEmpty() || parsed.templateId.isEmpty())
        return std::nullopt;
    return parsed;
}

QString templateNames(const std::vector<ProjectTemplate>& templates)
{
    QStringList names;
    for (const ProjectTemplate& description : templates)
        names << description.id;
    return names.join(u", "_s);
}

bool hasTemplate(const std::vector<ProjectTemplate>& templates, const QString& id)
{
    return std::any_of(templates.begin(), templates.end(),
                       [&](const ProjectTemplate& description) { return description.id == id; });
}

// Why DIR cannot take a new project, or nothing when it can.
std::optional<QString> folderRefusal(const QString& folder)
{
    const QFileInfo info(folder);
    // exists() follows links, so a link to a missing target counts as absent; the second test
    // catches it.
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    // A link is refused even when it leads to a folder.
    if (!info.isDir() || info.isSymLink())
        return folder + u" exists and is not a folder"_s;
    // Hidden entries count too: a folder that holds only ".git" is not empty.
    if (!QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                              QDir::System))
        return folder + u" is not empty; choose a new folder"_s;
    return std::nullopt;
}

} // namespace

int runNewCommand(const QStringList& arguments)
{
    const std::optional<NewArguments> args = parseNewArguments(arguments);
    if (!args) {
        printNewCommandLine(kNewUsage, stderr);
        return 2;
    }
    const ProjectTemplateRepository templates = packagedTemplateRepository();
    const std::vector<ProjectTemplate> available = QCoro::waitFor(templates.list());
    // Asked before the id is looked up, since with an empty list no choice of template could
    // succeed.
    if (available.empty()) {
        printNewCommandLine(u"quorl new: this installation has no project templates"_s, stderr);
        return 1;
    }
    if (!hasTemplate(available, args->templateId)) {
        printNewCommandLine(u"quorl new: no template \""_s + args->templateId +
                                u"\"; the templates are "_s + templateNames(available),
                            stderr);
        return 2;
    }
    if (const std::optional<QString> refusal = folderRefusal(args->folder)) {
        printNewCommandLine(u"quorl new: "_s + *refusal, stderr);
        return 1;
    }
    const QString absolute = QDir(args->folder).absolutePath();
    ScaffoldRequest request;
    // Taken from the absolute path because the argument may not end in a name: "." would give "."
    // and "demo/" an empty string.
    request.name = QFileInfo(absolute).fileName();
    request.templateId = args->templateId;
    request.folder = absolute;
    // The command has no option for the slug, so request.slug still has its initial value here.
    const QString identifier = projectIdentifier(request.slug, request.name, request.templateId);
    // A motion template keeps its own frame size; the studio asks for none either.
    const Result<TemplateInstance> instance =
        QCoro::waitFor(templates.instantiate(request.templateId, identifier, std::nullopt));
    if (!instance) {
        printNewCommandLine(u"quorl new: "_s + instance.error().message, stderr);
        return 1;
    }
    if (!ensureFolder(absolute)) {
        printNewCommandLine(u"quorl new: cannot create "_s + args->folder, stderr);
        return 1;
    }
    if (const Result<void> made =
            writeProjectFromPlan(instance->plan, absolute, std::nullopt, request);
        !made) {
        printNewCommandLine(u"quorl new: "_s + made.error().message, stderr);
        return 1;
    }
    // Repeats the folder as it was typed, so the printed cd works from the directory the command
    // was run in.
    printNewCommandLine(u"Created "_s + args->folder + u" from the \""_s + args->templateId +
                            u"\" template. Next:\n  cd "_s + args->folder +
                            u"\n  quorl render quorl/main.quorl main.png\n  quorl analyze ."_s,
                        stdout);
    return 0;
}

} // namespace quorl
