/*
 * Turns a Markdown element into a view, either straight from inline text or through a file load
 * that may finish later. build picks the way; for a file, startOrJoinLoad finds or starts a
 * MarkdownLoad in the engine's memo, and MarkdownLoadView shows it. The load object is shared by
 * the memo, the running coroutine and the views that show it. runLoad fills it in and then calls
 * the listeners, which makes the waiting views build again with the text.
 */
#include "render/builders/markdown/markdown_builder.h"

#include "render/builders/builder_reads.h"
#include "render/builders/markdown/markdown_view.h"
#include "render/host_interfaces.h"
#include "render/runtime_scope.h"

#include "engine/engine_context.h"

#include <QHash>

#include <functional>
#include <map>

namespace quorl {

using namespace builderReads;

namespace {

// One load of a file: pending until `text` is set; views waiting for it listen.
struct MarkdownLoad {
    // Set for a failed load too; text is then left empty.
    bool done = false;
    QString text;
    std::map<std::uint64_t, std::function<void()>> listeners;
    // Ids start at 1 because MarkdownLoadState uses 0 for "not listening".
    std::uint64_t nextListener = 1;
};

// The loads of one engine by load key (scope key, U+0000 and path; the path alone unscoped).
struct MarkdownMemo {
    QHash<QString, std::shared_ptr<MarkdownLoad>> loads;
};

MarkdownMemo& memo()
{
    return EngineContext::require().slot<MarkdownMemo>();
}

// The parameters are taken by value: the coroutine suspends at co_await, and references to the
// caller's arguments could be gone when it resumes.
Task<> runLoad(std::shared_ptr<QuorlDataLoaderInterface> loader, QString path, QString key,
               std::shared_ptr<MarkdownLoad> load)
{
    auto loading = loader->loadString(path);
    const std::optional<QString> text = co_await std::move(loading);
    // Both fields are set before any listener runs, because the rebuild a listener asks for reads
    // them.
    load->done = true;
    load->text = text.value_or(QString());
    // A failed load is not kept: the next build of an element asks again.
    if (!text) {
        MarkdownMemo& loads = memo();
        // The entry is erased only if it is still this load. clearMemo() may have run during the
        // wait and a later build may have put a new load under the same key, which must stay.
        if (auto found = loads.loads.find(key); found != loads.loads.end() && found.value() == load)
            loads.loads.erase(found);
    }
    // Iterates over a copy, so a listener that adds or erases entries in the load's map cannot
    // invalidate the loop.
    auto listeners = load->listeners;
    for (const auto& [id, listener] : listeners)
        listener();
}

std::shared_ptr<MarkdownLoad>
startOrJoinLoad(const std::shared_ptr<QuorlDataLoaderInterface>& loader, const QString& scopeId,
                const QString& path)
{
    const QString key = quorlScopedKey(scopeId, path);
    MarkdownMemo& loads = memo();
    // Joins a load whether it is pending or finished; a finished one gives its text at once.
    if (auto found = loads.loads.constFind(key); found != loads.loads.constEnd())
        return found.value();
    auto load = std::make_shared<MarkdownLoad>();
    // Inserted before runLoad is called, so that a load that fails within that call finds its
    // entry to erase. The other order would leave the failed load remembered.
    loads.loads.insert(key, load);
    runLoad(loader, path, key, load);
    return load;
}

// Shows the Markdown of a load: the empty text while it is pending or when it failed.
class MarkdownLoadView final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<MarkdownLoad> load;
        QuorlMarkdownWidget::Props markdown;
    };
    TK_VIEW_CLASS(MarkdownLoadView)
    explicit MarkdownLoadView(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class MarkdownLoadState final : public tk::State<MarkdownLoadView> {
public:
    void initState() override { listen(); }
    void didUpdateView(const tk::View& old) override
    {
        if (static_cast<const MarkdownLoadView&>(old).props().load != view().props().load) {
            // Listener ids are counted per load, so the id must be erased from the old load before
            // listen() takes one from the new load.
            stopListening(static_cast<const MarkdownLoadView&>(old).props().load);
            listen();
        }
    }
    // didUpdateView moves the registration along with the view, so the current view's load is the
    // one that holds this id.
    void dispose() override { stopListening(view().props().load); }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        // A copy, since the view's props are const and the text is filled in here.
        QuorlMarkdownWidget::Props markdown = view().props().markdown;
        const auto& load = view().props().load;
        markdown.text = load->done ? load->text : QString();
        return tk::make<QuorlMarkdownWidget>(std::move(markdown));
    }

private:
    void listen()
    {
        const auto& load = view().props().load;
        // A finished load calls no listeners again, so there is nothing to wait for.
        if (load->done)
            return;
        m_listener = load->nextListener++;
        // The listener captures this, which is why dispose() has to erase it.
        load->listeners.emplace(m_listener, [this] { setState(); });
    }
    void stopListening(const std::shared_ptr<MarkdownLoad>& load)
    {
        if (m_listener != 0)
            load->listeners.erase(m_listener);
        m_listener = 0;
    }

    std::uint64_t m_listener = 0;
};

std::unique_ptr<tk::StateBase> MarkdownLoadView::createState() const
{
    return std::make_unique<MarkdownLoadState>();
}

} // namespace

tk::ViewPtr QuorlMarkdownBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    const QuorlParams& p = *params;
    // The positional value comes first, and "text" is read only when that is empty.
    QString text = p.getValue<QString>(Value(0));
    if (text.isEmpty())
        text = p.getValue<QString>(Value(u"text"_qs));
    QuorlMarkdownWidget::Props markdown{
        .key = p.getWidgetKey(),
        .text = text,
        .style = textStyle(p, u"style"_qs),
        .linkColor = p.getColor(Value(u"linkColor"_qs)),
        .selectable = p.getValue<bool>(Value(u"selectable"_qs), false),
        .copyable = p.getValue<bool>(Value(u"copyable"_qs), false),
    };
    const QString src = p.getValue<QString>(Value(u"src"_qs));
    const std::shared_ptr<QuorlDataLoaderInterface> loader = quorlDataLoaderFor(p.scopeId());
    // Inline text wins over "src". With neither of them, or without a loader, the view is made
    // directly, with whatever text there is.
    if (!text.isEmpty() || src.isEmpty() || !loader)
        return tk::make<QuorlMarkdownWidget>(std::move(markdown));

    const tk::KeyPtr key = markdown.key;
    // The element's key goes to the outer MarkdownLoadView, so the inner widget carries none.
    markdown.key = nullptr;
    return tk::make<MarkdownLoadView>(
        {.key = key, .load = startOrJoinLoad(loader, p.scopeId(), src), .markdown = markdown});
}

void QuorlMarkdownBuilder::clearMemo()
{
    // Views and running loads hold their own pointers: a view keeps its text, and a pending load
    // still reaches its listeners. The next build of the element starts a new load.
    memo().loads.clear();
}

int QuorlMarkdownBuilder::memoSize()
{
    return int(memo().loads.size());
}

int QuorlMarkdownBuilder::pendingLoads()
{
    int pending = 0;
    for (const auto& load : std::as_const(memo().loads))
        pending += load->done ? 0 : 1;
    return pending;
}

} // namespace quorl
