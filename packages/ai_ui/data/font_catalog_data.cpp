/*
 * Publishes a filtered list of catalogue fonts as document data and asks for previews of its
 * leading rows. The builder turns the element's parameters into view props; the state made for
 * that view loads the catalogue in initState and keeps the entries in memory. Each publication
 * filters them anew from the current inputs, so a filter change needs no new read. m_filter holds
 * the filter last acted on: parameter updates and variable listeners both compare against it, then
 * followFilter replaces it and starts warming. Preview answers collect in m_ready, which the rows
 * read.
 */
#include "ai_ui/data/font_catalog_data.h"

#include "ai_ui/data/library_catalogue.h"

#include "editor_builders/editor_rows.h"

#include "render/quorl_params.h"

#include <QSet>

#include <cstdint>

namespace quorl {

namespace {

constexpr std::int64_t kDefaultFontWarmCount = 12;

using FontCatalogLoader = LibraryCatalogueLoader<AiFontEntry>;
using FontPreviewWarmer = std::function<Task<bool>(QString slug, QString family)>;

class FontCatalogDataView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config{};
        std::shared_ptr<const BrandKitServices> services{};
        EditorTextInput query{};
        EditorTextInput category{};
        bool cyrillicOnly = false;
        bool variableOnly = false;
        std::int64_t warm = kDefaultFontWarmCount;
    };
    TK_VIEW_CLASS(FontCatalogDataView)
    explicit FontCatalogDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// What decides which fonts pass.
struct FontFilter {
    // Must already be trimmed and in lower case, as currentFilter() makes it, because passes()
    // lowers only the family.
    QString query;
    QString category;
    bool cyrillicOnly = false;
    bool variableOnly = false;
    friend bool operator==(const FontFilter&, const FontFilter&) = default;

    // Every condition can reject on its own, while an empty text or a false flag rejects nothing.
    // With query "rob" and cyrillicOnly set, "Roboto" passes if its subsets contain "cyrillic",
    // whatever its category or variable flag.
    bool passes(const AiFontEntry& entry) const
    {
        if (!query.isEmpty() && !entry.family.toLower().contains(query))
            return false;
        if (!category.isEmpty() && entry.sub != category)
            return false;
        if (cyrillicOnly && !entry.subsets.contains(u"cyrillic"_qs))
            return false;
        return !variableOnly || entry.variable;
    }
};

class FontCatalogDataState final : public EditorDataState<FontCatalogDataView> {
    const FontCatalogDataView::Props& props() const { return view().props(); }
    const BrandKitServices* services() const { return props().services.get(); }

    void initState() override
    {
        EditorDataState::initState();
        // Recorded before the load, so that later changes are measured against the filter the
        // element mounted with.
        m_filter = currentFilter();
        startLoad();
    }

    void didUpdateView(const tk::View& oldView) override
    {
        // The base goes first: inputsDiffer() compares with m_filter, and followFilter()
        // overwrites it, after which the change could no longer be seen.
        EditorDataState::didUpdateView(oldView);
        followFilter();
    }

    // The inputs that follow a variable tell the element of their changes themselves.
    void watchServices(EditorWatches& watches) override
    {
        const tk::StateAnchor alive = anchor();
        const auto changed = [this, alive] {
            // The mounted check must come before currentFilter(), which reads the view. Edits that
            // leave the normalised filter equal, such as a trailing space in the query, end here.
            if (!alive.mounted() || currentFilter() == m_filter)
                return;
            // Publishing before m_filter moves on is fine, since filtered() works from
            // currentFilter() and not from m_filter.
            publishNow(EditorPublishMode::notifying);
            followFilter();
        };
        watches.keep(props().query.listen(changed));
        watches.keep(props().category.listen(changed));
    }
    bool servicesDiffer(const FontCatalogDataView& old) const override
    {
        // Compares which variables the inputs follow, because watchServices() listens on those; a
        // change of the text itself is left to inputsDiffer() and the listeners.
        return old.props().services != props().services ||
               old.props().query.variable() != props().query.variable() ||
               old.props().category.variable() != props().category.variable();
    }
    bool inputsDiffer(const FontCatalogDataView&) const override
    {
        return currentFilter() != m_filter;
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
        for (const AiFontEntry& entry : filtered())
            rows.push_back(row(entry));
        // Taken before the rows are moved into the list on the next line, after which their size
        // can't be relied on.
        const auto count = std::int64_t(rows.size());
        out.write(u"items", editorList(std::move(rows)));
        out.write(u"count", Value(count));
        out.write(u"loading", Value(m_loading));
        out.write(u"error", Value(m_error));
    }

    Value row(const AiFontEntry& entry) const
    {
        // "previewReady" looks up the family, not the slug, so one positive answer marks every row
        // of that family. A cached font counts as ready without having been warmed.
        return editorRow({
            {u"slug", Value(entry.slug)},
            {u"family", Value(entry.family)},
            {u"sub", Value(entry.sub)},
            {u"hasCyrillic", Value(entry.subsets.contains(u"cyrillic"_qs))},
            {u"variable", Value(entry.variable)},
            {u"cached", Value(entry.cached)},
            {u"local", Value(entry.local)},
            {u"previewReady", Value(m_ready.contains(entry.family) || entry.cached)},
            {u"useAction", Value(u"bk.font.use:"_qs + entry.slug)},
        });
    }

    FontFilter currentFilter() const
    {
        return FontFilter{.query = props().query.text().trimmed().toLower(),
                          .category = props().category.text(),
                          .cyrillicOnly = props().cyrillicOnly,
                          .variableOnly = props().variableOnly};
    }

    std::vector<AiFontEntry> filtered() const
    {
        const FontFilter filter = currentFilter();
        std::vector<AiFontEntry> passing;
        for (const AiFontEntry& entry : m_entries) {
            if (filter.passes(entry))
                passing.push_back(entry);
        }
        return passing;
    }

    // A filter other than the last one brings other fonts to the top: warm those.
    void followFilter()
    {
        const FontFilter now = currentFilter();
        if (now == m_filter)
            return;
        m_filter = now;
        startWarming();
    }

    // ---- Loading and warming

    void startLoad()
    {
        // Set before serviceChanged(), because slotState() and publish() both read this flag.
        m_loading = true;
        serviceChanged();
        const BrandKitServices* s = services();
        (void)load(s ? s->fontCatalog : FontCatalogLoader(), anchor());
    }

    // Loader and anchor are taken by value so that they live in the coroutine across the
    // suspension, after the caller's arguments are gone.
    Task<> load(FontCatalogLoader loader, tk::StateAnchor alive)
    {
        auto reading = readLibraryCatalogue(std::move(loader), "font library");
        std::optional<std::vector<AiFontEntry>> entries = co_await std::move(reading);
        // The state may have gone away during the read, so no member may be touched before this
        // check.
        if (!alive.mounted())
            co_return;
        // A missing result is the failure; a catalogue that was read but holds no fonts gives no
        // error and a count of 0.
        m_error = !entries.has_value();
        if (entries)
            m_entries = std::move(*entries);
        m_loading = false;
        serviceChanged();
        // Warming starts after the entries are stored, since visibleEntries() picks from them. It
        // uses the filter as it stands now, which may have changed during the load; after a failed
        // load there is nothing to pick.
        auto warming = warm(warmerOf(services()), visibleEntries(), alive);
        co_await std::move(warming);
    }

    static FontPreviewWarmer warmerOf(const BrandKitServices* s)
    {
        // Without services this gives an empty function, which warm() passes on as it is.
        return s ? s->ensureFontPreview : FontPreviewWarmer();
    }

    void startWarming() { (void)warm(warmerOf(services()), visibleEntries(), anchor()); }

    // The first "warm" rows of the current filter.
    std::vector<AiFontEntry> visibleEntries() const
    {
        // Filter first, then cut: with warm = 12 and 40 passing fonts, the first 12 of those 40
        // are taken, not the passing ones among the first 12 of the catalogue.
        return firstLibraryEntries(filtered(), props().warm);
    }

    Task<> warm(FontPreviewWarmer warmer, std::vector<AiFontEntry> visible, tk::StateAnchor alive)
    {
        // Runs started by different filters share m_tried through this pointer, so it has to be a
        // member of the state and not a local of one run.
        return warmLibraryPreviews<AiFontEntry, bool>(
            std::move(warmer), std::move(visible), &m_tried,
            [this](const AiFontEntry& entry, bool ready) {
                // A negative answer changes nothing in the rows, so it triggers no update.
                if (!ready)
                    return;
                m_ready.insert(entry.family);
                serviceChanged();
            },
            std::move(alive));
    }

    std::vector<AiFontEntry> m_entries;
    bool m_loading = false;
    bool m_error = false;
    // Families, not slugs, whose preview was answered with true; entries are added and never
    // removed.
    QSet<QString> m_ready;
    QSet<QString> m_tried;
    FontFilter m_filter;
};

std::unique_ptr<tk::StateBase> FontCatalogDataView::createState() const
{
    return std::make_unique<FontCatalogDataState>();
}

} // namespace

FontCatalogDataBuilder::FontCatalogDataBuilder(std::shared_ptr<const BrandKitServices> services)
    : EditorDataBuilder(u"FontCatalogData"_qs)
    , m_services(std::move(services))
{}

const std::vector<QString>& FontCatalogDataBuilder::outputKeys()
{
    // These names must match the ones publish() writes.
    static const std::vector<QString> keys = {u"items"_qs, u"count"_qs, u"loading"_qs, u"error"_qs};
    return keys;
}

tk::ViewPtr FontCatalogDataBuilder::build(const QuorlParamsRef& params,
                                          const std::vector<QuorlElementRef>& children) const
{
    // The view is built anew from the parameters on each call; what was loaded and warmed lives in
    // the state, not here.
    return tk::make<FontCatalogDataView>(
        {.config = configOf(*params, children, outputKeys()),
         .services = m_services,
         .query = EditorTextInput::read(*params, u"query"_qs),
         .category = EditorTextInput::read(*params, u"category"_qs),
         .cyrillicOnly = params->getValue<bool>(Value(u"cyrillicOnly"_qs), false),
         .variableOnly = params->getValue<bool>(Value(u"variableOnly"_qs), false),
         .warm = params->getValue<std::int64_t>(Value(u"warm"_qs), kDefaultFontWarmCount)});
}

} // namespace quorl
