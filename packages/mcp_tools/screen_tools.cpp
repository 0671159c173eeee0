/*
 * Reports what the live preview shows and what is wrong on it. Both tools take the same path: they
 * refuse without a handler, wait for the facts, turn them into a ScreenModel through readableFacts
 * and pass that to describeScreen or checkScreen. With a "save" argument ScreenTool writes the raw
 * facts and stops before that reading, so even facts that give no model can be stored. Failures on
 * the way are answered as Markdown error results.
 */
#include "mcp_tools/screen_tools.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "fs/files.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"
#include "mcp_tools/vision/describe_screen.h"
#include "mcp_tools/vision/report.h"
#include "mcp_tools/vision/screen_model.h"

#include <QDir>
#include <QFileInfo>

namespace quorl {

namespace {

// Used for both the comparison and the message, so the two cannot disagree.
constexpr std::int64_t kSupportedFactsVersion = 1;

// Serves only the message after a save. Facts that are no map, or whose "n" is no list, count as 0
// nodes, since saving accepts facts of any shape.
qsizetype nodeCount(const Value& facts)
{
    const ValueMap* map = value_fields::mapOf(facts);
    const ValueList* nodes = map ? value_fields::listOf(value_fields::field(*map, u"n")) : nullptr;
    return nodes ? qsizetype(nodes->size()) : 0;
}

// The facts as they came, for a fixture; the path stays inside the workspace.
Value saveFacts(const QString& workspace, const QString& save, const Value& facts)
{
    const QString root = workspace.isEmpty() ? u"."_qs : workspace;
    // An absolute `save` comes back unchanged and ".." is not resolved, so this step sets no limit
    // by itself; `root` is handed to both file calls below for that.
    const QString target = QDir(root).absoluteFilePath(save);
    const auto failed = [&save](const Error& error) {
        return mdErrorResult(u"Screen facts could not be written to "_qs + mdCodeSpan(save) +
                             u": "_qs + error.message);
    };
    // The path may name a folder that does not exist yet, so the folder is made before the file is
    // written.
    if (Result<void> folder = createFolderInside(root, QFileInfo(target).absolutePath()); !folder)
        return failed(folder.error());
    Result<QString> json = encodeJson(facts, JsonStyle::Pretty);
    if (!json)
        return failed(json.error());
    if (Result<void> written = writeTextFileAtomicallyInside(root, target, *json); !written)
        return failed(written.error());
    return mdResult(u"Screen facts written to "_qs + mdCodeSpan(save) + u" ("_qs +
                    QString::number(nodeCount(facts)) + u" nodes)."_qs);
}

// The facts read as a model; the error result for facts that are no screen or cannot be read.
std::variant<ScreenModel, Value> readableFacts(const Value& facts)
{
    // The preview's own error goes first: facts that carry only an "error" have no version either,
    // and the version message would hide the real reason.
    if (const std::optional<QString> error = screenFactsError(facts))
        return mdErrorResult(*error);
    if (const std::optional<QString> version = screenFactsVersionError(facts))
        return mdErrorResult(*version);
    Result<ScreenModel> model = ScreenModel::fromWire(facts);
    if (!model)
        return mdErrorResult(model.error().message);
    return std::move(*model);
}

} // namespace

std::optional<QString> screenFactsError(const Value& facts)
{
    // Facts that are no map give no error here; the version check that follows in readableFacts
    // turns them down.
    const ValueMap* map = value_fields::mapOf(facts);
    return map ? value_fields::textOf(value_fields::field(*map, u"error")) : std::nullopt;
}

std::optional<QString> screenFactsVersionError(const Value& facts)
{
    const ValueMap* map = value_fields::mapOf(facts);
    const Value version = map ? value_fields::field(*map, u"v") : Value();
    // A missing "v", a "v" that is no number and facts that are no map all fail this test and get
    // the message below.
    if (version.isNumber() && version.toNumber() == double(kSupportedFactsVersion))
        return std::nullopt;
    return u"Screen facts are version "_qs + valueToText(version) + u"; this tool reads "_qs +
           QString::number(kSupportedFactsVersion) +
           u". The editor and its preview engine are out of step — restart the preview."_qs;
}

ScreenTool::ScreenTool(QString workspace, ToolQueryHandler screenFacts)
    : m_workspace(std::move(workspace))
    , m_screenFacts(std::move(screenFacts))
{}

// A static coroutine with its parameters by value: the coroutine frame owns the tool and the
// arguments while it is suspended. A member coroutine would hold only a pointer to the object,
// which may be gone when the answer arrives.
Task<Value> ScreenTool::call(ScreenTool tool, Value args)
{
    if (!tool.m_screenFacts)
        co_return mdErrorResult(u"No live preview — open a project and start the preview to look "
                                u"at the screen."_qs);
    auto asking = tool.m_screenFacts();
    const std::optional<Value> facts = co_await std::move(asking);
    if (!facts)
        co_return mdErrorResult(u"The preview produced no screen facts — it may not have "
                                u"rendered yet, or the page did not answer. Take one more look "
                                u"after the preview settles."_qs);
    // An empty "save" counts as not given, and the screen is described instead.
    const std::optional<QString> save = value_fields::nonEmptyTextOf(tool_args::arg(args, u"save"));
    if (save)
        co_return saveFacts(tool.m_workspace, *save, *facts);
    std::variant<ScreenModel, Value> model = readableFacts(*facts);
    if (Value* error = std::get_if<Value>(&model))
        co_return *error;
    co_return mdResult(describeScreen(std::get<ScreenModel>(model)));
}

ScreenCheckTool::ScreenCheckTool(QString workspace, ToolQueryHandler screenFacts)
    : m_workspace(std::move(workspace))
    , m_screenFacts(std::move(screenFacts))
{}

// Takes the tool by value for the same reason as ScreenTool::call.
Task<Value> ScreenCheckTool::call(ScreenCheckTool tool, Value args)
{
    (void)args;
    if (!tool.m_screenFacts)
        co_return mdErrorResult(u"No live preview — open a project and start the preview to check "
                                u"the screen."_qs);
    auto asking = tool.m_screenFacts();
    const std::optional<Value> facts = co_await std::move(asking);
    if (!facts)
        co_return mdErrorResult(
            u"The preview produced no screen facts. It may not have rendered yet, or this "
            u"preview backend cannot report them (the web backend has no resolved colours)."_qs);
    std::variant<ScreenModel, Value> model = readableFacts(*facts);
    if (Value* error = std::get_if<Value>(&model))
        co_return *error;
    // An empty workspace is passed on as no root at all, unlike in saveFacts, where it means the
    // current folder.
    const std::optional<QString> root =
        tool.m_workspace.isEmpty() ? std::nullopt : std::optional<QString>(tool.m_workspace);
    co_return mdResult(checkScreen(std::get<ScreenModel>(model), root));
}

} // namespace quorl
