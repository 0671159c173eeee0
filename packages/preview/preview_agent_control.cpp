// The preview control operations, the state snapshot and the handlers that read and steer the
// guest (inspect and set state, the runtime lens, highlights, data values).

#include "preview/preview_agent_handlers.h"

#include "preview/preview_agent_replies.h"

#include "preview/live_preview_backend.h"
#include "preview/preview_panel_core.h"
#include "preview/preview_source.h"

#include "editing/guest_inspector_bus.h"
#include "editing/inspect_state_merge.h"
#include "editing/translation_arb.h"
#include "editor_builders/preview_toolbar_data.h"
#include "guest_view/guest_view_bridge.h"
#include "project/build_configuration.h"
#include "timeline/scene_clock_controller.h"
#include "web_preview/web_preview_server.h"

#include "base/value_fields.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

using agent_reply::arg;
using agent_reply::refusal;
using agent_reply::put;
using value_fields::boolOf;
using value_fields::mapOf;
using value_fields::numberOf;
using value_fields::textOf;

// setDevice keeps both sides of a custom size within these bounds: an asked width of 50 is stored
// as 100, one of 9000 as 7680.
constexpr double kCustomSizeMin = 100;
constexpr double kCustomSizeMax = 7680;
// Stands for "no configuration chosen": the snapshot reports an unset source under this name, and
// setSource turns it back into an unset one.
const QString kActiveTab = QStringLiteral("Active tab");

// A refusal that also lists the accepted names under "valid", so the agent can correct its next
// call without asking for them first.
Value errorWithValid(const QString& message, const QStringList& valid)
{
    Value answer = refusal(message);
    ValueList list;
    for (const QString& name : valid)
        list.emplace_back(name);
    put(answer, u"valid"_qs, Value::list(std::move(list)));
    return answer;
}

Value textList(const QStringList& texts)
{
    ValueList list;
    for (const QString& text : texts)
        list.emplace_back(text);
    return Value::list(std::move(list));
}

// Wraps a value that is already known in a task, for callers that must return a Task but are not
// coroutines themselves. The value is taken by value because it has to live in the coroutine's
// frame.
Task<std::optional<Value>> answered(Value value)
{
    co_return std::optional<Value>(std::move(value));
}

} // namespace

PreviewAgentHandlers::PreviewAgentHandlers(PreviewPanelCore& core)
    : m_core(core)
{}

// Empties the slots while m_core is still usable: unbind reaches the tool service through it, so
// the core's services must outlive this object.
PreviewAgentHandlers::~PreviewAgentHandlers()
{
    unbind();
}

// ---- Preview control

std::optional<QString> PreviewAgentHandlers::coveredReason() const
{
    return m_core.coverSnapshot().coveredReason();
}

// Only reads the core, so it can be called at any point. Source, preset and landscape are put in
// every time; the other keys appear only when there is something to report, so a missing key means
// "none" and not a failure.
Value PreviewAgentHandlers::previewStateSnapshot() const
{
    Value snapshot = Value::map();
    const PreviewSettings& settings = m_core.settings();
    put(snapshot, u"source"_qs, Value(settings.source.value_or(kActiveTab)));
    if (const auto& warning = m_core.sourceWarning())
        put(snapshot, u"sourceWarning"_qs, Value(*warning));
    // The hint is built from the configuration names, so the agent learns what it could select
    // instead.
    if (m_core.nothingToShow())
        put(snapshot, u"nothingToRender"_qs,
            Value(previewNothingToShowHint(m_core.configurationNames())));
    put(snapshot, u"preset"_qs, Value(settings.preset));
    put(snapshot, u"landscape"_qs, Value(settings.landscape));
    // The size in effect, not the numbers stored for a custom size; both keys are left out
    // together when there is none.
    if (const std::optional<PreviewSize> size = m_core.effectiveSize()) {
        put(snapshot, u"width"_qs, Value(size->width));
        put(snapshot, u"height"_qs, Value(size->height));
    }
    const BuildConfiguration* configuration = m_core.effectiveConfiguration();
    // The moment is reported only for a configuration of kind "motion", and only if the clock has
    // a report; without a clock the key is left out.
    if (SceneClockController* clock = m_core.services().sceneClock;
        clock && configuration && configuration->kind == u"motion")
        if (std::optional<Value> moment = clock->momentReport())
            put(snapshot, u"film"_qs, *moment);
    if (!m_core.errors().isEmpty())
        put(snapshot, u"errors"_qs, textList(m_core.errors()));
    if (!m_core.warnings().isEmpty())
        put(snapshot, u"warnings"_qs, textList(m_core.warnings()));
    if (const std::optional<QString> reason = coveredReason())
        put(snapshot, u"coveredBySnapshot"_qs, Value(*reason));
    return snapshot;
}

// Picks the operation by exact name. An empty answer means that the panel went away during a wait;
// other failures come back as maps with "error" or "ok" false. The arguments are taken by value
// because the coroutine may run on after the caller's own copies are gone.
Task<std::optional<Value>> PreviewAgentHandlers::handlePreviewControl(QString op, Value args)
{
    if (op == u"get")
        co_return previewStateSnapshot();
    if (op == u"restart") {
        // The pattern of the waits in these handlers: the guard gives an empty optional once the
        // lifetime has ended, and then the code must return without touching this object again.
        auto restarting = m_lifetime.guard(m_core.hotRestartPreview());
        const std::optional<Result<bool>> restarted = co_await std::move(restarting);
        if (!restarted)
            co_return std::nullopt;
        // A failed restart and one that gave false are not told apart: both are answered with "ok"
        // false and "busy" true.
        const bool ok = restarted->has_value() && **restarted;
        Value answer = Value::map();
        put(answer, u"ok"_qs, Value(ok));
        if (!ok)
            put(answer, u"busy"_qs, Value(true));
        co_return answer;
    }
    if (op == u"virtual_page") {
        // The server counts only while the external backend is in use; with another backend the
        // pointer stays null and the operation is refused.
        WebPreviewServer* server = m_core.usesExternalBackend() ? m_core.webServer() : nullptr;
        if (!server)
            co_return refusal(u"the web preview is not running"_qs);
        const std::optional<QString> name = textOf(arg(args, u"name"));
        if (!name || name->trimmed().isEmpty())
            co_return refusal(u"virtual_page needs a page `name`"_qs);
        // The name is trimmed only for the emptiness test and handed on as given. A missing
        // "source" is passed as an empty optional, which differs from an empty text.
        server->setVirtualPage(*name, textOf(arg(args, u"source")));
        Value answer = Value::map();
        put(answer, u"ok"_qs, Value(true));
        co_return answer;
    }
    if (op == u"web_url") {
        Value answer = Value::map();
        // Having no web address is a normal answer here: "url" is then null, where web_open_url
        // would refuse.
        const std::optional<QString> url =
            m_core.usesExternalBackend() ? m_core.webTargetUrl() : std::nullopt;
        put(answer, u"url"_qs, url ? Value(*url) : Value());
        co_return answer;
    }
    if (op == u"web_open_url") {
        // A one-time address of a page of the served site: the server lets in only browsers
        // that opened one, and command lines and logs never see the lasting secret.
        WebPreviewServer* server = m_core.usesExternalBackend() ? m_core.webServer() : nullptr;
        if (!server)
            co_return refusal(u"the web preview is not running"_qs);
        // A missing or empty "url" asks for the root page "/".
        const std::optional<QString> page = textOf(arg(args, u"url"));
        const std::optional<QString> url =
            server->openUrl(page && !page->isEmpty() ? *page : u"/"_qs);
        // A server that exists can still give no address, so this is checked apart from the null
        // pointer and answered with the same refusal.
        if (!url)
            co_return refusal(u"the web preview is not running"_qs);
        Value answer = Value::map();
        put(answer, u"url"_qs, Value(*url));
        co_return answer;
    }
    if (op == u"set_source")
        co_return setSource(args);
    if (op == u"set_device") {
        // The guard adds the optional layer this handler returns, so the result, empty or not, can
        // be passed straight on.
        auto setting = m_lifetime.guard(setDevice(std::move(args)));
        co_return co_await std::move(setting);
    }
    co_return refusal(u"Unknown preview op \""_qs + op + u"\"."_qs);
}

// Selects what the preview shows and answers with the state after the change. The tab name matches
// in any letter case, while configuration names must match exactly, so "Main" does not select
// "main". A missing source becomes an empty text and is looked up like any other name.
Value PreviewAgentHandlers::setSource(const Value& args)
{
    const QString source = textOf(arg(args, u"source")).value_or(QString()).trimmed();
    // Tested before the configuration names, so a configuration with this same name cannot be
    // reached through this operation.
    if (source.compare(kActiveTab, Qt::CaseInsensitive) == 0) {
        m_core.selectPreviewConfig(std::nullopt);
        return previewStateSnapshot();
    }
    const QStringList names = m_core.configurationNames();
    if (!names.contains(source))
        return errorWithValid(u"Unknown configuration \""_qs + source + u"\"."_qs,
                              QStringList{kActiveTab} + names);
    m_core.selectPreviewConfig(source);
    return previewStateSnapshot();
}

// Chooses a device preset by name and, where the preset allows it, its size and orientation. It
// checks the name before it changes anything, so a refusal leaves the settings as they were.
Task<Value> PreviewAgentHandlers::setDevice(Value args)
{
    const QString asked = textOf(arg(args, u"preset")).value_or(QString()).trimmed();
    const DeviceSizePreset* preset = nullptr;
    QStringList names;
    for (const DeviceSizePreset& candidate : deviceSizePresets()) {
        names << candidate.name;
        // The first match wins, but the loop runs on to the end because a refusal needs the full
        // list of names.
        if (!preset && candidate.name.compare(asked, Qt::CaseInsensitive) == 0)
            preset = &candidate;
    }
    if (!preset)
        co_return errorWithValid(u"Unknown device preset \""_qs + asked + u"\"."_qs, names);
    const std::optional<double> width = numberOf(arg(args, u"width"));
    const std::optional<double> height = numberOf(arg(args, u"height"));
    const std::optional<bool> landscape = boolOf(arg(args, u"landscape"));
    // NaN is handled first because std::clamp would hand it back unchanged: its comparisons with
    // NaN are all false. Infinity needs no such case and becomes 7680.
    const auto clampSize = [](double value) {
        return std::isnan(value) ? kCustomSizeMin : std::clamp(value, kCustomSizeMin, kCustomSizeMax);
    };
    const DeviceSizePreset chosen = *preset;
    // All fields are changed within one call, so they reach the core as a single change of the
    // settings. The lambda captures locals by reference and must therefore run before
    // changeSettings returns.
    m_core.changeSettings([&](PreviewSettings& settings) {
        settings.preset = chosen.name;
        // Width and height count only for the custom preset and are ignored for others. A side
        // that was not given keeps its stored value: with only a width of 500, the custom height
        // stays as it was.
        if (chosen.custom) {
            if (width)
                settings.customWidth = clampSize(*width);
            if (height)
                settings.customHeight = clampSize(*height);
        }
        // A preset with neither a width of its own nor a custom size has nothing to turn, so
        // landscape is switched off even when the agent asked for it. With other presets an
        // omitted value leaves the orientation alone.
        if (!chosen.width && !chosen.custom)
            settings.landscape = false;
        else if (landscape)
            settings.landscape = *landscape;
    });
    co_return previewStateSnapshot();
}

// ---- Inspection and state

Task<std::optional<Value>> PreviewAgentHandlers::inspectState()
{
    // The shared pointer is held in the coroutine's frame, so the bridge stays alive during the
    // waits even if the core lets go of it.
    std::shared_ptr<GuestViewBridge> bridge = m_core.bridge();
    if (!bridge)
        co_return std::nullopt;
    auto asking = m_lifetime.guard(bridge->inspectState());
    std::optional<Result<Value>> state = co_await std::move(asking);
    if (!state)
        co_return std::nullopt;
    // Two layers are opened in turn: the outer optional tells whether the panel still exists, the
    // Result whether the guest answered. Only the second gives the agent an error text.
    if (!*state)
        co_return refusal(state->error().message);
    Value selection = arg(**state, u"selection");
    // With an external backend the selection comes from that backend, and the one in the guest's
    // state is dropped.
    if (m_core.usesExternalBackend() && m_core.backend()) {
        auto selecting = m_lifetime.guard(m_core.backend()->selection());
        std::optional<Result<std::optional<Value>>> web = co_await std::move(selecting);
        if (!web)
            co_return std::nullopt;
        // A failed request and an empty selection both become null, so inspection still answers
        // with the rest of the state.
        selection = *web && **web ? ***web : Value();
    }
    // The merge gets either a map or null, whatever form the selection had.
    if (!selection.isMap())
        selection = Value();
    co_return mergeInspectState(**state, m_core.projectRoot(), selection);
}

// Sets one variable in the guest. Other kinds are refused before the bridge is asked for, so that
// refusal does not depend on a running preview.
Task<std::optional<Value>> PreviewAgentHandlers::setState(Value args)
{
    if (textOf(arg(args, u"kind")).value_or(QString()) != u"variable")
        co_return refusal(u"embedded preview supports variable mutation only"_qs);
    std::shared_ptr<GuestViewBridge> bridge = m_core.bridge();
    if (!bridge)
        co_return refusal(u"no reply from preview engine"_qs);
    auto setting = m_lifetime.guard(
        bridge->setVariable(textOf(arg(args, u"target")).value_or(QString()), arg(args, u"value")));
    std::optional<Result<Value>> reply = co_await std::move(setting);
    if (!reply)
        co_return std::nullopt;
    // A failed call and a reply that is not a map get the same text as a missing bridge; the agent
    // cannot tell these cases apart.
    if (!*reply || !(*reply)->isMap())
        co_return refusal(u"no reply from preview engine"_qs);
    Value answer = Value::map();
    // "ok" is copied only when it is true, so a variable that was not set shows by the key's
    // absence and not by a false value.
    if (boolOf(arg(**reply, u"ok")).value_or(false))
        put(answer, u"ok"_qs, Value(true));
    if (const Value error = arg(**reply, u"error"); !error.isNull())
        put(answer, u"error"_qs, error);
    co_return answer;
}

// Passes the core's facts on under this object's lifetime. If the panel goes during the wait, the
// result is a success without a value; errors stay errors.
Task<Result<std::optional<Value>>> PreviewAgentHandlers::screenFacts()
{
    auto reading = m_lifetime.guard(m_core.screenFacts());
    std::optional<Result<std::optional<Value>>> facts = co_await std::move(reading);
    if (!facts)
        co_return std::optional<Value>();
    co_return *facts;
}

// Flattens the inspected tree into a list in the backend's order, with "depth" carrying each
// node's level. Needs a backend, not a guest bridge.
Task<std::optional<Value>> PreviewAgentHandlers::runtimeLens()
{
    LivePreviewBackend* backend = m_core.backend();
    if (!backend)
        co_return refusal(u"runtime lens needs a live preview with inspection (open a project + "
                           u"Live preview)"_qs);
    auto asking = m_lifetime.guard(backend->inspectTree());
    std::optional<Result<PreviewTree>> tree = co_await std::move(asking);
    if (!tree)
        co_return std::nullopt;
    if (!*tree)
        co_return refusal(tree->error().message);
    ValueList nodes;
    for (const InspectorTreeNode& node : (*tree)->nodes) {
        Value entry = Value::map();
        put(entry, u"id"_qs, Value(node.id));
        put(entry, u"name"_qs, Value(node.name));
        put(entry, u"depth"_qs, Value(std::int64_t(node.depth)));
        // Text and source position are left out when unknown, but "x" and "y" are put in
        // regardless and are null without a position, so readers must expect both forms.
        if (node.resolvedText)
            put(entry, u"resolvedText"_qs, Value(*node.resolvedText));
        if (node.source) {
            put(entry, u"file"_qs, Value(node.source->file));
            put(entry, u"line"_qs, Value(std::int64_t(node.source->line)));
            put(entry, u"column"_qs, Value(std::int64_t(node.source->column)));
        }
        put(entry, u"x"_qs, node.left ? Value(*node.left) : Value());
        put(entry, u"y"_qs, node.top ? Value(*node.top) : Value());
        put(entry, u"w"_qs, Value(node.width));
        put(entry, u"h"_qs, Value(node.height));
        nodes.push_back(std::move(entry));
    }
    Value answer = Value::map();
    // The count has to be taken before the next statement moves the list away.
    put(answer, u"count"_qs, Value(std::int64_t(nodes.size())));
    put(answer, u"nodes"_qs, Value::list(std::move(nodes)));
    co_return answer;
}

Task<std::optional<Value>> PreviewAgentHandlers::highlight(Value args)
{
    LivePreviewBackend* backend = m_core.backend();
    if (!backend)
        co_return refusal(u"highlight unsupported on this backend"_qs);
    const QString id = textOf(arg(args, u"id")).value_or(QString());
    // The bus learns the selected id before the backend is asked, and a refusal from the backend
    // does not take it back.
    if (GuestInspectorBus* bus = m_core.services().inspectorBus)
        bus->setSelectedId(id);
    auto asking = m_lifetime.guard(backend->highlightElement(id, m_core.highlightLook()));
    std::optional<Result<Value>> reply = co_await std::move(asking);
    if (!reply)
        co_return std::nullopt;
    if (!*reply)
        co_return refusal(reply->error().message);
    Value answer = Value::map();
    put(answer, u"ok"_qs, Value(true));
    co_return answer;
}

// Can be repeated and works without a backend: the shared selection is cleared first, and having
// no backend to clear still counts as cleared.
Task<std::optional<Value>> PreviewAgentHandlers::clearHighlight()
{
    if (GuestInspectorBus* bus = m_core.services().inspectorBus)
        bus->setSelectedId(std::nullopt);
    if (LivePreviewBackend* backend = m_core.backend()) {
        auto asking = m_lifetime.guard(backend->clearHighlight());
        // Tests only whether the panel still exists after the wait.
        if (!co_await std::move(asking))
            co_return std::nullopt;
    }
    Value answer = Value::map();
    put(answer, u"ok"_qs, Value(true));
    put(answer, u"cleared"_qs, Value(true));
    co_return answer;
}

// Writes one key of a data file in the project, then lets the panel and the guest pick it up. Each
// step before the write can refuse and leaves the file untouched.
Task<std::optional<Value>> PreviewAgentHandlers::setData(Value args)
{
    const std::optional<QString> root = m_core.projectRoot();
    if (!root)
        co_return refusal(u"no open project — cannot write data files"_qs);
    const auto failed = [](const QString& why) {
        return refusal(u"set_data failed: "_qs + why);
    };
    const QString given = textOf(arg(args, u"path")).value_or(QString());
    const std::optional<QString> key = textOf(arg(args, u"key"));
    if (given.trimmed().isEmpty() || !key)
        co_return failed(u"`path` and `key` are required"_qs);
    // The path must stay in the project after every link on it is followed.
    const Result<QString> path = resolveInside(*root, given);
    if (!path)
        co_return failed(path.error().message);
    QString text;
    if (QFile::exists(*path))
        if (Result<QString> read = readTextFile(*path); read)
            text = *read;
    // A new or blank file starts as an empty JSON object, so that there is something to set the
    // first key in.
    if (text.trimmed().isEmpty())
        text = u"{}"_qs;
    const Value value = arg(args, u"value");
    // Strings go in as they are; other values are first turned into text, since the setter takes
    // text only.
    const Result<QString> changed =
        setArbValue(text, *key, value.isString() ? value.toString() : valueToText(value));
    if (!changed)
        co_return failed(changed.error().message);
    if (const Result<void> written = writeTextFileAtomicallyInside(*root, *path, *changed);
        !written)
        co_return failed(written.error().message);
    // Must follow the write: the file may have brought a new locale, and the guest is refreshed
    // last so that it reads the changed data.
    auto refreshing = m_lifetime.guard(m_core.refreshAvailableLocales());
    if (!co_await std::move(refreshing))
        co_return std::nullopt;
    if (std::shared_ptr<GuestViewBridge> bridge = m_core.bridge()) {
        auto ambient = m_lifetime.guard(bridge->refreshAmbient());
        if (!co_await std::move(ambient))
            co_return std::nullopt;
    }
    Value answer = Value::map();
    put(answer, u"ok"_qs, Value(true));
    // Answers with the path as the agent wrote it, not the resolved one.
    put(answer, u"path"_qs, Value(given));
    co_return answer;
}

// ---- The slots

void PreviewAgentHandlers::installControl()
{
    PreviewToolService* tools = m_core.services().agentTools;
    if (!tools)
        return;
    // The service keeps the handler and may call it after this object has gone, so the watch is
    // captured by value and asked before `this` is used.
    const LifetimeWatch alive = m_lifetime.watch();
    tools->setPreviewControlHandler(
        [this, alive](QString op, Value args) -> Task<std::optional<Value>> {
            // The lambda is not a coroutine: it reads its captures before returning a task, so
            // that task does not depend on the closure staying alive.
            if (!alive.alive())
                return answered(refusal(u"the preview is closed"_qs));
            return handlePreviewControl(std::move(op), std::move(args));
        });
}

// Hands over the whole set of guest handlers in one call, so slots of an earlier guest do not
// linger. The flag tells unbind that there is something to take back.
void PreviewAgentHandlers::bindGuestHandlers()
{
    PreviewToolService* tools = m_core.services().agentTools;
    if (!tools)
        return;
    tools->setGuestHandlers(guestHandlers());
    m_boundGuest = true;
}

// May be called more than once, as the destructor calls it too. The guest slots are emptied only
// if bindGuestHandlers filled them.
void PreviewAgentHandlers::unbind()
{
    PreviewToolService* tools = m_core.services().agentTools;
    if (!tools)
        return;
    tools->setPreviewControlHandler({});
    tools->setFreezeHooks({}, {});
    if (m_boundGuest)
        tools->setGuestHandlers({});
    m_boundGuest = false;
}

} // namespace quorl
