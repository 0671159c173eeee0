/*
 * Reads the list of brand kits asynchronously and publishes it as rows, a count and a loading
 * flag. Mounting and each notice from the services' revision lead to reload(), which marks the
 * state as loading and starts load(); when the read ends, load() stores the kits and
 * serviceChanged() reports the new state. Since reads can overlap and can outlast the element,
 * each carries a generation number and an anchor, and a result is dropped unless both still hold.
 */
#include "ai_ui/data/brand_kits_data.h"

#include "design_tokens/quorl_colors.h"
#include "editor_builders/editor_rows.h"

#include "base/value_map.h"

#include <cstdint>

namespace quorl {

namespace {

class BrandKitsDataView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config{};
        std::shared_ptr<const BrandKitServices> services{};
    };
    TK_VIEW_CLASS(BrandKitsDataView)
    explicit BrandKitsDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class BrandKitsDataState final : public EditorDataState<BrandKitsDataView> {
    const BrandKitServices* services() const { return view().props().services.get(); }

    void initState() override
    {
        // The base is set up first because reload() already calls serviceChanged() and takes an
        // anchor.
        EditorDataState::initState();
        reload();
    }

    void watchServices(EditorWatches& watches) override
    {
        const BrandKitServices* s = services();
        if (!s || !s->revision)
            return;
        // The listener holds a bare this, so the anchor is asked before anything of the state is
        // touched.
        const tk::StateAnchor alive = anchor();
        watches.keep(s->revision->addListener([this, alive] {
            if (alive.mounted())
                reload();
        }));
    }
    bool servicesDiffer(const BrandKitsDataView& old) const override
    {
        // Compares the services object itself, not what it contains.
        return old.props().services != view().props().services;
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
        rows.reserve(m_kits.size());
        for (const BrandKitSummary& kit : m_kits)
            rows.push_back(BrandKitsDataBuilder::kitRow(kit));
        // Counted before the rows are moved into "items"; afterwards the list could no longer be
        // relied on for its size.
        const auto count = std::int64_t(rows.size());
        out.write(u"items", editorList(std::move(rows)));
        out.write(u"count", Value(count));
        out.write(u"loading", Value(m_loading));
    }

    // Starts a new read and thereby makes any running one outdated. Without services or a
    // catalogue it returns before setting the flag, so a freshly mounted element shows as ready
    // with no kits and not as loading for ever.
    void reload()
    {
        const BrandKitServices* s = services();
        if (!s || !s->catalog)
            return;
        const std::uint64_t generation = ++m_generation;
        m_loading = true;
        serviceChanged();
        (void)load(s->catalog, generation, anchor());
    }

    // The catalogue function is taken by value so that it lives in the coroutine's frame: the read
    // may outlast the services it came from, and a coroutine lambda needs its captures until it
    // has finished.
    Task<> load(std::function<Task<Result<std::vector<BrandKitSummary>>>()> catalog,
                std::uint64_t generation, tk::StateAnchor alive)
    {
        auto loading = catalog();
        Result<std::vector<BrandKitSummary>> kits = co_await std::move(loading);
        // Mounted is tested first, as m_generation belongs to a state that may be gone. If read 1
        // is running when a save starts read 2, m_generation is 2 and the result of read 1 is
        // dropped whichever ends first; loading stays true until read 2 is done.
        if (!alive.mounted() || generation != m_generation)
            co_return;
        if (kits)
            m_kits = std::move(*kits);
        else
            qWarning("[brandkit] the kit list was not read: %s", qPrintable(kits.error().message));
        // Cleared after a failure as well, so the screen returns to the list it had.
        m_loading = false;
        serviceChanged();
    }

    // The last list read successfully; it stays published while a newer read runs.
    std::vector<BrandKitSummary> m_kits;
    bool m_loading = false;
    std::uint64_t m_generation = 0;
};

std::unique_ptr<tk::StateBase> BrandKitsDataView::createState() const
{
    return std::make_unique<BrandKitsDataState>();
}

// Publishes the first weight: 400 for a font with 400 and 700. A font without weights gets no
// "weight" key at all, so a reader has to allow for its absence.
Value fontRow(const BrandFont& font)
{
    auto row = std::make_shared<ValueMap>();
    row->insert(Value(u"family"_qs), Value(font.family));
    row->insert(Value(u"usage"_qs), Value(font.usage));
    if (!font.weights.empty())
        row->insert(Value(u"weight"_qs), Value(font.weights.front()));
    return Value(std::move(row));
}

} // namespace

BrandKitsDataBuilder::BrandKitsDataBuilder(std::shared_ptr<const BrandKitServices> services)
    : EditorDataBuilder(u"BrandKitsData"_qs)
    , m_services(std::move(services))
{}

const std::vector<QString>& BrandKitsDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {u"items"_qs, u"count"_qs, u"loading"_qs};
    return keys;
}

Value BrandKitsDataBuilder::kitRow(const BrandKitSummary& kit)
{
    ValueList colors;
    colors.reserve(kit.colors.size());
    // The token names are dropped here; the document gets the colours alone, in the kit's order.
    for (const auto& [token, color] : kit.colors)
        colors.push_back(Value(QuorlColors::hex(color)));
    ValueList styles;
    styles.reserve(kit.fonts.size());
    for (const BrandFont& font : kit.fonts)
        styles.push_back(fontRow(font));
    // Optional parts become empty texts and not missing keys: a kit without fonts has fontFamily
    // "", one without a spacing token has spacingToken "". The actions carry the kit's id, so they
    // stay right when the order of the list changes.
    return editorRow({
        {u"id", Value(kit.id)},
        {u"name", Value(kit.name)},
        {u"description", Value(kit.description)},
        {u"source", Value(brandKitSourceName(kit.source))},
        {u"updatedAgo", Value(kit.updatedAgo)},
        {u"fontFamily", Value(kit.fonts.empty() ? QString() : kit.fonts.front().family)},
        {u"colors", editorList(std::move(colors))},
        {u"textStyles", editorList(std::move(styles))},
        {u"logoCount", Value(std::int64_t(kit.logos.size()))},
        {u"spacingToken", Value(kit.spacingToken.value_or(QString()))},
        {u"usageCount", Value(kit.usageCount)},
        {u"isActive", Value(kit.isActive)},
        {u"openAction", Value(u"open-kit:"_qs + kit.id)},
        {u"deleteAction", Value(u"delete-kit:"_qs + kit.id)},
    });
}

tk::ViewPtr BrandKitsDataBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    return tk::make<BrandKitsDataView>(
        {.config = configOf(*params, children, outputKeys()), .services = m_services});
}

} // namespace quorl
