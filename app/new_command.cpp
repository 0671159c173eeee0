#include "new_command.h"

#include "editor/project_creation.h"
#include "vocabulary/packaged_assets.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace quorl {

namespace {

using namespace Qt::StringLiterals;

constexpr QLatin1StringView kDefaultTemplate{"app"};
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

std::optional<NewArguments> parseNewArguments(const QStringList& arguments)
{
    NewArguments parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--template") {
            if (++i >= arguments.size())
                return std::nullopt;
            parsed.templateId = arguments[i];
        } else if (argument.startsWith(u"--template=")) {
            parsed.templateId = argument.mid(11);
        } else if (argument.startsWith(u"-") || !parsed.folder.isEmpty()) {
            return std::nullopt;
        } else {
            parsed.folder = argument;
        }
    }
    if (parsed.folder.isEmpty() || parsed.templateId.isEmpty())
        return std::nullopt;
    return parsed;
}

QString templateNames(const ProjectTemplateFolder& templates)
{
    QStringList names;
    for (const ProjectTemplate& description : templates.list())
        names << description.id;
    return names.join(u", "_s);
}

// Why DIR cannot take a new project, or nothing when it can.
std::optional<QString> folderRefusal(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    if (!info.isDir() || info.isSymLink())
        return folder + u" exists and is not a folder"_s;
    if (!QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                              QDir::System))
        return folder + u" is not empty; choose a new folder"_s;
    return std::nullopt;
}

} // namespace

std::optional<QString> installedTemplateFolder()
{
    const std::optional<QString> assets = packagedAssetFolder();
    if (!assets)
        return std::nullopt;
    const QString folder = *assets + u"/project_templates"_s;
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    return folder;
}

int runNewCommand(const QStringList& arguments)
{
    const std::optional<NewArguments> args = parseNewArguments(arguments);
    if (!args) {
        printNewCommandLine(kNewUsage, stderr);
        return 2;
    }
    const std::optional<QString> templateFolder = installedTemplateFolder();
    if (!templateFolder) {
        printNewCommandLine(u"quorl new: this installation has no project templates"_s, stderr);
        return 1;
    }
    const ProjectTemplateFolder templates(*templateFolder);
    if (!templates.files(args->templateId)) {
        printNewCommandLine(u"quorl new: no template \""_s + args->templateId +
                                u"\"; the templates are "_s + templateNames(templates),
                            stderr);
        return 2;
    }
    if (const std::optional<QString> refusal = folderRefusal(args->folder)) {
        printNewCommandLine(u"quorl new: "_s + *refusal, stderr);
        return 1;
    }
    const QString absolute = QDir(args->folder).absolutePath();
    ScaffoldRequest request;
    request.name = QFileInfo(absolute).fileName();
    request.templateId = args->templateId;
    request.folder = absolute;
    const Result<QString> created = scaffoldProject(request, templates, std::nullopt);
    if (!created) {
        printNewCommandLine(u"quorl new: "_s + created.error().message, stderr);
        return 1;
    }
    printNewCommandLine(u"Created "_s + args->folder + u" from the \""_s + args->templateId +
                            u"\" template. Next:\n  cd "_s + args->folder +
                            u"\n  quorl render quorl/main.quorl main.png\n  quorl analyze ."_s,
                        stdout);
    return 0;
}

} // namespace quorl
