/*
 * Turns preview operations into calls on the web preview server held in the build context, or into
 * fixed answers where a page has no counterpart. What the pages send back arrives in two ways:
 * inspection questions are awaited, while selections come unasked through a listener that keeps
 * the latest raw message in m_selected. selection() converts that message only when asked, and
 * clearHighlight() drops it. Both conversions locate elements through the context's source reader,
 * which the constructor guarantees is set.
 */
#include "preview/web_backend.h"

#include "base/value_fields.h"
#include "base/value_map.h"
#include "preview/web_inspect_convert.h"
#include "web_preview/web_preview_server.h"

namespace quorl {
using namespace value_fields;

namespace {

// The Result that carries this map is a success, so a caller learns of the failure only by looking
// for the "error" key.
Value webErrorMap(const QString& text)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(u"error"_qs, text);
    return Value(std::move(map));
}

Value webOkMap()
{
    auto map = std::make_shared<ValueMap>();
    map->insert(u"ok"_qs, true);
    return Value(std::move(map));
}

} // namespace

WebBackend::WebBackend(const BackendBuildContext& context)
    : m_context(context)
{
    // Filled in before anything can use it, as inspectTree() and selection() pass the reader on
    // without testing it.
    if (!m_context.readSource)
        m_context.readSource = containedSourceReader(m_context.projectRoot);
    m_selections = m_context.server->messages().listen([this](const Value& message) {
        const ValueMap* map = mapOf(message);
        // mapOf gives null for a message that is no map; messages of other types pass by and leave
        // the last selection in place.
        if (map && textOf(field(*map, u"type")) == u"selected"_qs)
            m_selected = message;
    });
}

WebBackend::~WebBackend()
{
    // The listener holds a bare `this`, so it must be gone before the members it writes to.
    m_selections.cancel();
}

Task<Result<void>> WebBackend::render(QString entryPath, std::map<QString, QString> overrides)
{
    // The page shown stays the one the browser is on.
    (void)entryPath;
    // The buffers go to the server before the notice, so that a page reloading at once already
    // gets the new text.
    m_context.server->setOverrides(std::move(overrides));
    m_context.server->notifyReload();
    co_return Result<void>();
}

Task<Result<void>> WebBackend::reload()
{
    const Result<void> loaded = m_context.server->reload();
    // On failure the pages get no notice and keep what they show.
    if (!loaded)
        co_return tl::unexpected(loaded.error());
    m_context.server->notifyReload();
    co_return Result<void>();
}

Task<Result<std::optional<QByteArray>>> WebBackend::screenshot(double pixelRatio)
{
    // Without a capture function the answer is a successful "no picture", not an error.
    if (!m_context.capture)
        co_return std::optional<QByteArray>();
    auto capturing = m_context.capture(pixelRatio, false);
    co_return co_await std::move(capturing);
}

Task<Result<std::optional<QByteArray>>> WebBackend::coverSnapshot()
{
    if (!m_context.capture)
        co_return std::optional<QByteArray>();
    auto capturing = m_context.capture(1, true);
    co_return co_await std::move(capturing);
}

Task<Result<PreviewTree>> WebBackend::inspectTree()
{
    // The page may answer (or the question run out) after this back-end is gone, when the
    // preview closed meanwhile: nothing of it is read after the wait.
    const auto readSource = m_context.readSource;
    auto asking = m_context.server->requestInspect();
    const std::optional<Value> message = co_await std::move(asking);
    // A question that ran out counts as an empty answer, so the caller gets an empty tree rather
    // than an error.
    const WebInspectAnswer answer =
        message ? WebInspectAnswer::fromMessage(*message) : WebInspectAnswer();
    PreviewTree tree;
    tree.nodes = webNodesToInspectorTree(answer.nodes, readSource);
    for (const WebInspectVar& variable : answer.vars)
        tree.variables.push_back({variable.name, variable.name, std::nullopt, variable.value});
    co_return tree;
}

Task<Result<std::optional<Value>>> WebBackend::inspectScreen()
{
    auto asking = m_context.server->requestScreenFacts();
    const std::optional<Value> facts = co_await std::move(asking);
    if (!facts)
        co_return std::optional<Value>();
    // A page's own error report is handed on as it came, without a contrast check.
    if (facts->isMap() && facts->toMap()->contains(u"error"_qs))
        co_return facts;
    co_return std::optional<Value>(withContrast(*facts));
}

Task<Result<Value>> WebBackend::textMetrics(Value request)
{
    (void)request;
    // The null value is a success; callers must be ready for an answer without metrics.
    co_return Value();
}

Task<Result<void>> WebBackend::setAppearance(QString brightness, std::optional<QString> locale)
{
    m_context.server->setBrightness(brightness);
    // A missing or empty locale leaves the server's locale as it was; the brightness is set either
    // way.
    if (locale && !locale->isEmpty())
        m_context.server->setLocale(*locale);
    co_return Result<void>();
}

Task<Result<void>> WebBackend::setEnvironment(double designWidth)
{
    (void)designWidth;
    co_return Result<void>();
}

Task<Result<void>> WebBackend::setSceneTime(double seconds)
{
    (void)seconds;
    co_return Result<void>();
}

Task<Result<void>> WebBackend::setSelectMode(bool enabled)
{
    m_context.server->setSelectMode(enabled);
    co_return Result<void>();
}

Task<Result<Value>> WebBackend::setVariable(QString target, QString value)
{
    m_context.server->setVariable(target, value);
    co_return webOkMap();
}

// The page draws its own selection box either way.
Task<Result<Value>> WebBackend::highlightElement(QString id, HighlightLook)
{
    m_context.server->highlightElement(id);
    co_return webOkMap();
}

Task<Result<Value>> WebBackend::clearHighlight()
{
    // Without this, selection() would go on answering with the element whose highlight was just
    // removed.
    m_selected.reset();
    m_context.server->clearHighlight();
    co_return webOkMap();
}

Task<Result<std::optional<Value>>> WebBackend::selection()
{
    if (!m_selected)
        co_return std::optional<Value>();
    // Positions are worked out anew on each call, from the text the reader gives at that moment.
    co_return std::optional<Value>(
        webSelection(*m_selected, m_context.readSource, m_context.projectRoot));
}

Task<Result<Value>> WebBackend::sceneAudio(QString path, double fromSeconds, double toSeconds)
{
    (void)path;
    (void)fromSeconds;
    (void)toSeconds;
    co_return webErrorMap(kNoSceneAudioError);
}

Task<Result<Value>> WebBackend::renderRange(FilmRange range)
{
    (void)range;
    co_return webErrorMap(kNoFilmError);
}

Task<Result<void>> WebBackend::cancelRenderRange()
{
    co_return Result<void>();
}

void WebBackend::navigate(const QString& page)
{
    m_context.server->navigateTo(page);
}

} // namespace quorl
