/*
 * Publishes the glyph names of one icon set, filtered by a search text, and reads them again when
 * another set is chosen. The builder puts the three text inputs into view props; parameter updates
 * and variable listeners both end in followInputs, which compares the inputs with m_inputs and
 * decides between filtering again and reading again. Reads run as coroutines that can overlap, so
 * load gives each a generation number and read drops its result if a newer one has been issued.
 */
#include "ai_ui/data/icon_glyph_catalog_data.h"

#include "editor_builders/editor_rows.h"

#include "render/quorl_params.h"

#include <cstdint>

namespace quorl {

namespace {

using IconNamesLoader =
    std::function<Task<std::optional<QStringList>>(QString slug, QString family)>;

class IconGlyphCatalogDataView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config{};
        std::shared_ptr<const BrandKitServices> services{};
        EditorTextInput font{};
        EditorTextInput family{};
        EditorTextInput query{};
    };
    TK_VIEW_CLASS(IconGlyphCatalogDataView)
    explicit IconGlyphCatalogDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// A snapshot of the raw input texts. The query is not normalised here, so even a change of its
// spaces counts as a change and publishes again, with the same names.
struct GlyphInputs {
    QString font;
    QString family;
    QString query;
    friend bool operator==(const GlyphInputs&, const GlyphInputs&) = default;
};

class IconGlyphCatalogDataState final : public EditorDataState<IconGlyphCatalogDataView> {
    const IconGlyphCatalogDataView::Props& props() const { return view().props(); }
    const BrandKitServices* services() const { return props().services.get(); }

    void initState() override
    {
        EditorDataState::initState();
        // load() takes the set from m_inputs and not from the props, so the snapshot has to be
        // made first.
        m_inputs = currentInputs();
        load();
    }

    void didUpdateView(const tk::View& oldView) override
    {
        // followInputs() publishes by itself when something changed, which is why this state,
        // having no inputsDiffer() of its own, calls it after the base's handling.
        EditorDataState::didUpdateView(oldView);
        followInputs();
    }

    // Inputs that follow a variable tell the element of their changes themselves.
    void watchServices(EditorWatches& watches) override
    {
        const tk::StateAnchor alive = anchor();
        const auto changed = [this, alive] {
            // The anchor guards against a call after unmounting; followInputs() itself ignores a
            // notification that left the texts equal.
            if (alive.mounted())
                followInputs();
        };
        watches.keep(props().font.listen(changed));
        watches.keep(props().family.listen(changed));
        watches.keep(props().query.listen(changed));
    }
    bool servicesDiffer(const IconGlyphCatalogDataView& old) const override
    {
        // A different variable behind an input matters even if its text is equal at the moment,
        // because the listeners are attached per variable.
        return old.props().services != props().services ||
               old.props().font.variable() != props().font.variable() ||
               old.props().family.variable() != props().family.variable() ||
               old.props().query.variable() != props().query.variable();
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
        ValueList items;
        for (const QString& name : filtered())
            items.push_back(Value(name));
        // Counts the names that pass the query, not all names read, and is taken before the list
        // is moved.
        const auto count = std::int64_t(items.size());
        out.write(u"items", editorList(std::move(items)));
        out.write(u"count", Value(count));
        out.write(u"loading", Value(m_loading));
        out.write(u"error", Value(m_error));
    }

    GlyphInputs currentInputs() const
    {
        return GlyphInputs{.font = props().font.text(),
                           .family = props().family.text(),
                           .query = props().query.text()};
    }

    QStringList filtered() const
    {
        // Normalised only here: " Home " becomes "home" and finds "home" and "home_work".
        const QString query = currentInputs().query.trimmed().toLower();
        if (query.isEmpty())
            return m_names;
        QStringList passing;
        for (const QString& name : m_names) {
            if (name.toLower().contains(query))
                passing << name;
        }
        return passing;
    }

    // Another set reads its names anew; another query only filters the names read.
    void followInputs()
    {
        const GlyphInputs now = currentInputs();
        if (now == m_inputs)
            return;
        // Decided before m_inputs is overwritten on the next line, or the old set would be lost. A
        // new family alone also means a new read, since the loader receives it too.
        const bool otherSet = now.font != m_inputs.font || now.family != m_inputs.family;
        m_inputs = now;
        if (!otherSet) {
            // The names in memory still belong to this set, so a new query needs no read. A read
            // in progress goes on undisturbed and its names are filtered by the query current when
            // they are published.
            publishNow(EditorPublishMode::notifying);
            return;
        }
        // The old set's names and error are cleared and published before the new read begins, so
        // they are not shown under the new set.
        m_names.clear();
        m_error = false;
        publishNow(EditorPublishMode::notifying);
        load();
    }

    // ---- Loading

    void load()
    {
        // Every read, also the one that reads nothing, makes those still running stale.
        const std::uint64_t generation = ++m_generation;
        // With no set chosen nothing is read. If a read was running, its result will be dropped as
        // stale and can't end the loading state any more, so that has to happen here.
        if (m_inputs.font.isEmpty()) {
            if (m_loading) {
                m_loading = false;
                serviceChanged();
            }
            return;
        }
        // Set before serviceChanged(), since both the published "loading" and slotState() come
        // from it.
        m_loading = true;
        serviceChanged();
        const BrandKitServices* s = services();
        (void)read(s ? s->iconNames : IconNamesLoader(), m_inputs.font, m_inputs.family, generation,
                   anchor());
    }

    Task<> read(IconNamesLoader loader, QString font, QString family, std::uint64_t generation,
                tk::StateAnchor alive)
    {
        // Stays empty when there is no loader, which then ends as an error just like a loader that
        // answers with nothing.
        std::optional<QStringList> names;
        if (loader) {
            auto reading = loader(font, family);
            names = co_await std::move(reading);
        }
        // Example: read 1 is waiting when the font changes and read 2 starts, so m_generation is
        // 2. When read 1 resumes, 1 differs from 2 and it leaves without touching names, error or
        // loading, which now belong to read 2. The mounted check comes first because m_generation
        // is itself a member.
        if (!alive.mounted() || generation != m_generation)
            co_return;
        // An answer that is present but empty is no error; it publishes a count of 0.
        m_error = !names.has_value();
        m_names = names.value_or(QStringList());
        m_loading = false;
        serviceChanged();
    }

    // The names of the set in m_inputs, unfiltered, so that clearing the query brings them all
    // back without a read.
    QStringList m_names;
    bool m_loading = false;
    bool m_error = false;
    GlyphInputs m_inputs;
    // Number of the newest read; load() raises it, and read() compares its own number with it.
    std::uint64_t m_generation = 0;
};

std::unique_ptr<tk::StateBase> IconGlyphCatalogDataView::createState() const
{
    return std::make_unique<IconGlyphCatalogDataState>();
}

} // namespace

IconGlyphCatalogDataBuilder::IconGlyphCatalogDataBuilder(
    std::shared_ptr<const BrandKitServices> services)
    : EditorDataBuilder(u"IconGlyphCatalogData"_qs)
    , m_services(std::move(services))
{}

const std::vector<QString>& IconGlyphCatalogDataBuilder::outputKeys()
{
    // Must list the same names that publish() writes.
    static const std::vector<QString> keys = {u"items"_qs, u"count"_qs, u"loading"_qs, u"error"_qs};
    return keys;
}

tk::ViewPtr IconGlyphCatalogDataBuilder::build(const QuorlParamsRef& params,
                                               const std::vector<QuorlElementRef>& children) const
{
    // The inputs are passed on as EditorTextInput rather than as plain text, so that the state can
    // listen to a variable behind them.
    return tk::make<IconGlyphCatalogDataView>(
        {.config = configOf(*params, children, outputKeys()),
         .services = m_services,
         .font = EditorTextInput::read(*params, u"font"_qs),
         .family = EditorTextInput::read(*params, u"family"_qs),
         .query = EditorTextInput::read(*params, u"query"_qs)});
}

} // namespace quorl
