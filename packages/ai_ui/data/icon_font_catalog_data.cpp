/*
 * Publishes the icon sets of a catalogue that match a search text, together with sample glyph
 * names for the sets that have been warmed. The builder reads the parameters into view props, and
 * the state loads the catalogue in initState, then filters the stored entries at each publication.
 * m_query is the query last acted on; parameter updates and the variable listener compare against
 * it before followQuery replaces it and starts warming the new leading rows. Warming fills
 * m_samples by slug, and a row counts as ready once its slug is found there.
 */
#include "ai_ui/data/icon_font_catalog_data.h"

#include "ai_ui/data/library_catalogue.h"

#include "editor_builders/editor_rows.h"

#include "render/quorl_params.h"

#include <QHash>
#include <QSet>

#include <cstdint>

namespace quorl {

namespace {

constexpr std::int64_t kDefaultIconWarmCount = 12;

using IconCatalogLoader = LibraryCatalogueLoader<AiIconFontEntry>;
using IconPreviewWarmer =
    std::function<Task<std::optional<QStringList>>(QString slug, QString family)>;

class IconCatalogDataView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config{};
        std::shared_ptr<const BrandKitServices> services{};
        EditorTextInput query{};
        std::int64_t warm = kDefaultIconWarmCount;
    };
    TK_VIEW_CLASS(IconCatalogDataView)
    explicit IconCatalogDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Turns the names into a list value in the same order; an empty input gives an empty list.
Value sampleNameList(const QStringList& texts)
{
    ValueList items;
    items.reserve(std::size_t(texts.size()));
    for (const QString& text : texts)
        items.push_back(Value(text));
    return editorList(std::move(items));
}

class IconCatalogDataState final : public EditorDataState<IconCatalogDataView> {
    const IconCatalogDataView::Props& props() const { return view().props(); }
    const BrandKitServices* services() const { return props().services.get(); }

    void initState() override
    {
        EditorDataState::initState();
        // Recorded before the load, so that later changes are measured against the query the
        // element mounted with.
        m_query = currentQuery();
        startLoad();
    }

    void didUpdateView(const tk::View& oldView) override
    {
        // The base must see the update while m_query still holds the old query, because
        // inputsDiffer() compares with it; followQuery() then replaces it.
        EditorDataState::didUpdateView(oldView);
        followQuery();
    }

    // A query that follows a variable tells the element of its changes itself.
    void watchServices(EditorWatches& watches) override
    {
        const tk::StateAnchor alive = anchor();
        watches.keep(props().query.listen([this, alive] {
            // The anchor is tested first because currentQuery() reads the view. A change from
            // "arrow" to " Arrow" stops here, as both normalise to "arrow".
            if (!alive.mounted() || currentQuery() == m_query)
                return;
            // The rows are published at once from the entries in memory, and the samples for newly
            // visible sets follow as warming answers.
            publishNow(EditorPublishMode::notifying);
            followQuery();
        }));
    }
    bool servicesDiffer(const IconCatalogDataView& old) const override
    {
        // Only a different services object or a different followed variable counts here; changed
        // text under the same variable is noticed by inputsDiffer() and the listener.
        return old.props().services != props().services ||
               old.props().query.variable() != props().query.variable();
    }
    bool inputsDiffer(const IconCatalogDataView&) const override
    {
        return currentQuery() != m_query;
    }
    std::optional<EditorPublishMode> mountPublication() const override
    {
        return EditorPublishMode::silent;
    }
    std::optional<EditorPublishMode> dependencyPublication(bool) const override
    {
        return std::nullopt;
    }
    QuorlAsyncState slotState() const override
    {
        return m_loading ? QuorlAsyncState::loading : QuorlAsyncState::ready;
    }

    void publish(EditorDataWriter& out) override
    {
        ValueList rows;
        for (const AiIconFontEntry& entry : filtered())
            rows.push_back(row(entry));
        // Read before the rows are moved away on the next line.
        const auto count = std::int64_t(rows.size());
        out.write(u"items", editorList(std::move(rows)));
        out.write(u"count", Value(count));
        out.write(u"loading", Value(m_loading));
        out.write(u"error", Value(m_error));
    }

    Value row(const AiIconFontEntry& entry) const
    {
        // Looked up once for both "sampleNames" and "previewReady", so the two agree: a row is
        // ready exactly when it has stored samples. Unlike "cached" and "local", which come from
        // the entry, readiness comes from warming alone.
        const auto samples = m_samples.constFind(entry.slug);
        const bool ready = samples != m_samples.constEnd();
        return editorRow({
            {u"slug", Value(entry.slug)},
            {u"previewSlug", Value(u"catalog:"_qs + entry.slug)},
            {u"family", Value(entry.family)},
            {u"styled", Value(entry.styled)},
            {u"cached", Value(entry.cached)},
            {u"local", Value(entry.local)},
            {u"sampleNames", ready ? sampleNameList(*samples) : editorList({})},
            {u"previewReady", Value(ready)},
            {u"useAction", Value(u"bk.icon.use:"_qs + entry.slug)},
        });
    }

    // The one place where the query is normalised; comparing and filtering both go through it, so
    // they can't disagree on what counts as a change.
    QString currentQuery() const { return props().query.text().trimmed().toLower(); }

    std::vector<AiIconFontEntry> filtered() const
    {
        const QString query = currentQuery();
        std::vector<AiIconFontEntry> passing;
        for (const AiIconFontEntry& entry : m_entries) {
            // An empty query keeps every set. Otherwise the family is lowered to match the lowered
            // query, so "mat" finds "Material Symbols".
            if (query.isEmpty() || entry.family.toLower().contains(query))
                passing.push_back(entry);
        }
        return passing;
    }

    // A query other than the last one brings other sets to the top: warm those.
    void followQuery()
    {
        const QString now = currentQuery();
        if (now == m_query)
            return;
        m_query = now;
        startWarming();
    }

    // ---- Loading and warming

    void startLoad()
    {
        // Must precede serviceChanged(), as slotState() and publish() take the loading state from
        // this flag.
        m_loading = true;
        serviceChanged();
        const BrandKitServices* s = services();
        (void)load(s ? s->iconCatalog : IconCatalogLoader(), anchor());
    }

    // The parameters are by value because the coroutine outlives the call in startLoad(), which
    // drops the returned task.
    Task<> load(IconCatalogLoader loader, tk::StateAnchor alive)
    {
        auto reading = readLibraryCatalogue(std::move(loader), "icon library");
        std::optional<std::vector<AiIconFontEntry>> entries = co_await std::move(reading);
        // After the suspension the state may be unmounted; the members below may be used only past
        // this check.
        if (!alive.mounted())
            co_return;
        // Only a missing result is an error. An empty catalogue clears the flag and simply
        // publishes no rows.
        m_error = !entries.has_value();
        if (entries)
            m_entries = std::move(*entries);
        m_loading = false;
        serviceChanged();
        // Needs the entries stored above, and takes the query as it is now, so typing during the
        // load is respected. Services are also fetched again here, after the wait.
        auto warming = warm(warmerOf(services()), visibleEntries(), alive);
        co_await std::move(warming);
    }

    static IconPreviewWarmer warmerOf(const BrandKitServices* s)
    {
        return s ? s->ensureIconPreview : IconPreviewWarmer();
    }

    void startWarming() { (void)warm(warmerOf(services()), visibleEntries(), anchor()); }

    // The first "warm" rows of the current query.
    std::vector<AiIconFontEntry> visibleEntries() const
    {
        // The limit applies to the matching sets: if 3 sets match and warm is 12, just those 3 are
        // handed to warming.
        return firstLibraryEntries(filtered(), props().warm);
    }

    Task<> warm(IconPreviewWarmer warmer, std::vector<AiIconFontEntry> visible,
                tk::StateAnchor alive)
    {
        // The set of tried families is passed by address, so that a run started for a new query
        // shares it with one still under way.
        return warmLibraryPreviews<AiIconFontEntry, std::optional<QStringList>>(
            std::move(warmer), std::move(visible), &m_tried,
            [this](const AiIconFontEntry& entry, std::optional<QStringList> names) {
                // No answer and an empty list are treated alike: nothing is stored, so the row
                // keeps an empty "sampleNames" and stays not ready.
                if (!names || names->isEmpty())
                    return;
                m_samples.insert(entry.slug, std::move(*names));
                serviceChanged();
            },
            std::move(alive));
    }

    std::vector<AiIconFontEntry> m_entries;
    bool m_loading = false;
    bool m_error = false;
    // Sample names by slug. The mere presence of a key means ready, so an empty list must not be
    // stored here.
    QHash<QString, QStringList> m_samples;
    QSet<QString> m_tried;
    QString m_query;
};

std::unique_ptr<tk::StateBase> IconCatalogDataView::createState() const
{
    return std::make_unique<IconCatalogDataState>();
}

} // namespace

IconFontCatalogDataBuilder::IconFontCatalogDataBuilder(
    std::shared_ptr<const BrandKitServices> services)
    : EditorDataBuilder(u"IconFontCatalogData"_qs)
    , m_services(std::move(services))
{}

const std::vector<QString>& IconFontCatalogDataBuilder::outputKeys()
{
    // Has to name the same outputs that publish() writes.
    static const std::vector<QString> keys = {u"items"_qs, u"count"_qs, u"loading"_qs, u"error"_qs};
    return keys;
}

tk::ViewPtr IconFontCatalogDataBuilder::build(const QuorlParamsRef& params,
                                              const std::vector<QuorlElementRef>& children) const
{
    // An absent "warm" parameter falls back to the same default as the props.
    return tk::make<IconCatalogDataView>(
        {.config = configOf(*params, children, outputKeys()),
         .services = m_services,
         .query = EditorTextInput::read(*params, u"query"_qs),
         .warm = params->getValue<std::int64_t>(Value(u"warm"_qs), kDefaultIconWarmCount)});
}

} // namespace quorl
