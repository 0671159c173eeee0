/*
 * Turns a folder of templates into new projects. ProjectTemplateFolder lists the templates and
 * reads one into memory; scaffoldProject instantiates it and writes the result to disk. For a
 * request that arrives as loose arguments, planProjectFromTemplate checks them first and settles
 * the target folder, so that its request can go to scaffoldProject as it is, and
 * createdProjectAnswer words the reply. Reading and scaffolding report errors through Result,
 * while planning answers with a map holding an "error" key.
 */
#include "editor/project_creation.h"

#include "editor/project_folders.h"

#include "base/json.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "project/scaffold_file.h"
#include "project/scaffold_writer.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace quorl {

namespace {

// Both limits apply to a template as a whole, not to each file, because files() holds everything
// in memory: 64 << 20 is 67108864 bytes, or 64 MiB.
constexpr int kTemplateFiles = 2'000;
constexpr qint64 kTemplateBytes = qint64(64) << 20;

// Files with these suffixes are handed on as decoded text, others as raw bytes. Entries must be
// lower case, since files() lowers a suffix before looking it up.
const QStringList& textExtensions()
{
    static const QStringList extensions = {u"quorl"_qs, u"json"_qs, u"md"_qs, u"css"_qs,
                                           u"svg"_qs,   u"txt"_qs,  u"arb"_qs};
    return extensions;
}

Value errorAnswer(const QString& message)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(u"error"_qs, message);
    return Value(map);
}

// A value that is not a string gives nothing, while a blank string gives an empty one, so a caller
// that needs real content has to test for both.
std::optional<QString> trimmedText(const ValueMap& map, const QString& key)
{
    const Value value = map.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString().trimmed();
}

} // namespace

std::vector<ProjectTemplate> ProjectTemplateFolder::list() const
{
    std::vector<ProjectTemplate> templates;
    const QFileInfoList folders =
        QDir(m_root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& folder : folders) {
        // A folder whose template.json cannot be read within 1 MiB, decoded to a map or parsed is
        // left out, so one broken template does not hide the others.
        const Result<QString> text = readTextFile(folder.filePath() + u"/template.json", 1 << 20);
        const Result<Value> json =
            text ? decodeJson(*text) : Result<Value>(tl::unexpected(text.error()));
        if (!json || !json->isMap())
            continue;
        if (Result<ProjectTemplate> parsed = ProjectTemplate::fromJson(*json->toMap()))
            templates.push_back(std::move(*parsed));
    }
    // The id breaks ties, which keeps the list independent of folder names: (1, "b"), (1, "a"),
    // (0, "z") come out as z, a, b.
    std::stable_sort(templates.begin(), templates.end(),
                     [](const ProjectTemplate& a, const ProjectTemplate& b) {
                         return a.order != b.order ? a.order < b.order : a.id < b.id;
                     });
    return templates;
}

// Reads the template whole or not at all: a single file that is unreadable, over the limits or
// wrongly encoded fails the call. The returned paths are relative to the template's folder.
Result<TemplateFiles> ProjectTemplateFolder::files(const QString& templateId) const
{
    // The id names a folder directly below the templates folder.
    static const QRegularExpression idPattern(u"^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$"_qs);
    // A leading dot or a slash does not match, so "..", "../x" and "a/b" are refused before any
    // path is built from them.
    if (!idPattern.match(templateId).hasMatch())
        return fail(u"project.template"_qs, u"no template "_qs + templateId);
    const Result<QString> folder = resolveInside(m_root, templateId);
    if (!folder || !QFileInfo(*folder).isDir())
        return fail(u"project.template"_qs, u"no template "_qs + templateId);
    TemplateFiles files;
    qint64 total = 0;
    int count = 0;
    QDirIterator it(*folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    // The directory iterator promises no order; sorting gives the same file order, and the same
    // first error, on every run.
    paths.sort();
    for (const QString& path : paths) {
        // The 2000th file still passes and the 2001st fails the template.
        if (++count > kTemplateFiles)
            return fail(u"project.template"_qs, u"template too large: "_qs + templateId);
        const QString relative = QDir(*folder).relativeFilePath(path);
        // Each file may use only what the earlier ones left: after 60 MiB, the next is read with a
        // limit of 4 MiB.
        const Result<QByteArray> bytes = readFileBytes(path, kTemplateBytes - total);
        if (!bytes)
            return tl::unexpected(bytes.error());
        total += bytes->size();
        if (textExtensions().contains(QFileInfo(path).suffix().toLower())) {
            const std::optional<QString> text = decodeUtf8Strict(*bytes);
            if (!text)
                return fail(u"project.template"_qs, relative + u" is not UTF-8 text");
            files.texts.emplace_back(relative, *text);
        } else {
            files.bytes.emplace_back(relative, *bytes);
        }
    }
    return files;
}

// Creates the project and returns its folder. The template is read and instantiated before any
// folder is made, so an unknown template or a failed instantiation leaves nothing behind on disk.
Result<QString> scaffoldProject(const ScaffoldRequest& request,
                                const ProjectTemplateFolder& templates,
                                const std::optional<QString>& baseFolder)
{
    const QString identifier = projectIdentifier(request.slug, request.name, request.templateId);
    Result<TemplateFiles> files = templates.files(request.templateId);
    if (!files)
        return tl::unexpected(files.error());
    Result<TemplateInstance> instance = TemplateInstantiator::instantiate(
        files->bytes, files->texts, request.frameSize, identifier);
    if (!instance)
        return tl::unexpected(instance.error());
    QString folder;
    if (request.folder) {
        folder = *request.folder;
    } else {
        // The base folder matters only when the request names no folder of its own; a request from
        // planProjectFromTemplate always names one and skips this branch.
        if (!baseFolder || !ensureFolder(*baseFolder))
            return fail(u"project.directory"_qs, u"projects directory is not writable"_qs);
        folder = freshProjectFolder(*baseFolder, identifier);
    }
    if (!ensureFolder(folder))
        return fail(u"project.directory"_qs, u"cannot create "_qs + folder);
    if (Result<void> written = writeScaffoldPlan(folder, instance->plan); !written)
        return tl::unexpected(written.error());
    // The plan is an extra: the project files are already in place, so a failed write here does
    // not fail the project. A blank plan makes no PLAN.md.
    if (request.plan && !request.plan->trimmed().isEmpty())
        (void)writeTextFileAtomicallyInside(folder, u"PLAN.md"_qs, *request.plan);
    return folder;
}

// Answers with either an error map for the caller or a plan ready to scaffold. Checks run from the
// arguments to the disk, so a bad argument is reported before the base folder is touched.
std::variant<Value, CreateProjectPlan>
planProjectFromTemplate(const Value& arguments, const ProjectTemplateFolder& templates,
                        const std::optional<QString>& baseFolder)
{
    const ValueMap empty;
    // Arguments that are not a map count as an empty map and so end in "template is required".
    const ValueMap& map = arguments.isMap() ? *arguments.toMap() : empty;
    const std::optional<QString> templateId = trimmedText(map, u"template"_qs);
    if (!templateId || templateId->isEmpty())
        return errorAnswer(u"template is required"_qs);
    const std::optional<QString> name = trimmedText(map, u"name"_qs);
    if (!name || name->isEmpty())
        return errorAnswer(u"name is required"_qs);
    const Result<std::optional<FramePixels>> frameSize =
        TemplateInstantiator::parseFrameSize(map.value(u"frameSize"_qs));
    if (!frameSize)
        return errorAnswer(frameSize.error().message);
    // A template that cannot be read or asked is left to the scaffold to report.
    if (const Result<TemplateFiles> files = templates.files(*templateId)) {
        const Result<std::optional<QString>> refusal =
            TemplateInstantiator::frameRefusal(files->texts, *frameSize);
        if (refusal && *refusal)
            return errorAnswer(**refusal);
    }
    ScaffoldRequest request{
        *name,        *templateId, trimmedText(map, u"slug"_qs), trimmedText(map, u"plan"_qs),
        std::nullopt, *frameSize};
    if (!baseFolder || !ensureFolder(*baseFolder))
        return errorAnswer(u"cannot create project: projects directory is not writable"_qs);
    const QString folder = freshProjectFolder(
        *baseFolder, projectIdentifier(request.slug, request.name, request.templateId));
    // Fixing the folder in the request makes scaffoldProject use the very path the plan announces,
    // instead of choosing a fresh one again.
    request.folder = folder;
    return CreateProjectPlan{std::move(request), folder};
}

// Describes a project that has already been made. The "next" text is an instruction to the agent
// reading the answer, so changing its wording changes what the agent does.
Value createdProjectAnswer(const QString& folder, const ScaffoldRequest& request)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(u"root"_qs, folder);
    map->insert(u"created"_qs, true);
    map->insert(u"name"_qs, request.name);
    map->insert(u"planWritten"_qs, request.plan.has_value() && !request.plan->trimmed().isEmpty());
    map->insert(u"next"_qs,
                u"The editor is moving THIS conversation into the project. For the rest of this "
                u"turn do not create or edit files and do not cd: paths you touch now still land "
                u"in the temporary discovery folder. Answer with one short line that the project "
                u"is ready — the editor hands the turn back to you inside the project."_qs);
    return Value(map);
}

} // namespace quorl
