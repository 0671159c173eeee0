/*
 * Makes the builders for four sample screens and three data elements whose lists are empty. The
 * screen builders share one template, which fills in the chrome loader and, where the screen's
 * props have a place for it, the empty product data. The data elements share one builder, view and
 * state, and differ in two functions: one giving the outputs with their empty values, one asking a
 * source. The builder calls the first function once to learn the output names; the state calls it
 * again at each publish to get the values to write.
 */
#include "ai_ui/data/sample_screen_elements.h"

#include "ai_ui/screens/ai_output_theme_screen.h"
#include "ai_ui/screens/ai_spec_handoff_screen.h"
#include "ai_ui/screens/ai_style_library_screen.h"
#include "ai_ui/screens/ai_version_history_screen.h"
#include "ai_ui/screens/product_data.h"

#include "editor_builders/data_element.h"

namespace quorl {

namespace {

// A sample screen element: ignores its parameters and child and builds its screen with the
// chrome loader (and, for those that read it, the empty product data).
template <class Screen> class SampleScreenBuilder final : public QuorlWidgetBuilder {
public:
    SampleScreenBuilder(QString name, std::shared_ptr<const AiShellServices> services)
        : QuorlWidgetBuilder(std::move(name))
        , m_services(std::move(services))
    {}

    // Both arguments are left unnamed because nothing in them affects the screen.
    tk::ViewPtr build(const QuorlParamsRef&, const tk::ViewPtr&) const override
    {
        typename Screen::Props props{};
        // Read from the services at each build; without services the screen gets a
        // default-constructed loader.
        props.chromeLoader = m_services ? m_services->chromeLoader : ChromeMarkupLoader{};
        // Decided at compile time for each screen type: the assignment is compiled just for those
        // whose Props has a member named data. Renaming that member in a screen would drop the
        // assignment without a compile error here.
        if constexpr (requires { props.data; })
            props.data = &ProductData::empty();
        return tk::make<Screen>(std::move(props));
    }

private:
    std::shared_ptr<const AiShellServices> m_services;
};

using EmptyValues = std::vector<std::pair<QString, Value>>;

// What an empty list element publishes: each output at its empty value, after asking its
// source (whose answer is always empty here).
class EmptyListDataView final : public tk::StatefulView {
public:
    // The source may be an empty function, which publish tests for. The function giving the empty
    // values is called without a test, so it must be set; calling an empty std::function throws.
    struct Props {
        EditorDataConfig config{};
        std::function<void()> source{};
        // The outputs and their empty values, in publishing order.
        std::function<EmptyValues()> empties{};
    };
    TK_VIEW_CLASS(EmptyListDataView)
    explicit EmptyListDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class EmptyListDataState final : public EditorDataState<EmptyListDataView> {
    std::optional<EditorPublishMode> mountPublication() const override
    {
        return EditorPublishMode::silent;
    }
    std::optional<EditorPublishMode> dependencyPublication(bool) const override
    {
        // The values do not depend on the build context, so a change there publishes nothing.
        return std::nullopt;
    }
    void publish(EditorDataWriter& out) override
    {
        // The source runs before the outputs are written and returns nothing, so it cannot alter
        // them. It runs at each publish, not just at the first.
        if (view().props().source)
            view().props().source();
        for (const auto& [key, value] : view().props().empties())
            out.write(key, value);
    }
};

std::unique_ptr<tk::StateBase> EmptyListDataView::createState() const
{
    return std::make_unique<EmptyListDataState>();
}

// Takes its output names from the same function that later supplies the values, so the two cannot
// be listed differently by hand. That function must name the same outputs at each call, since the
// names are read once, in the constructor.
class EmptyListDataBuilder final : public EditorDataBuilder {
public:
    EmptyListDataBuilder(QString name, std::function<EmptyValues()> empties,
                         std::function<void()> source)
        : EditorDataBuilder(std::move(name))
        , m_empties(std::move(empties))
        , m_source(std::move(source))
    {
        // Calls the member, because the parameter has already been moved from. The values of this
        // call are dropped and the names kept in order: emptyItems gives "items", then "count".
        for (const auto& [key, value] : m_empties())
            m_keys.push_back(key);
    }

    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override
    {
        return tk::make<EmptyListDataView>({.config = configOf(*params, children, m_keys),
                                            .source = m_source,
                                            .empties = m_empties});
    }

private:
    std::function<EmptyValues()> m_empties;
    std::vector<QString> m_keys;
    // May be empty, as it is for the image gallery; it is passed to the view as it is.
    std::function<void()> m_source;
};

// A new empty list at each publish, so that a publish that notifies tells the list's readers.
EmptyValues emptyItems()
{
    return {{u"items"_qs, Value::list()}, {u"count"_qs, Value(0)}};
}

// The same constant values at every publish: written once, they are not told again.
EmptyValues emptyGallery()
{
    // The values are created at the first call, and later calls return copies of that one set.
    // Building the lists anew at each call, as emptyItems does, would lose the sameness that keeps
    // readers from being told again.
    static const EmptyValues values = {
        {u"items"_qs, Value::list()},      {u"count"_qs, Value(0)},
        {u"categories"_qs, Value::list()}, {u"query"_qs, Value(QString())},
        {u"loading"_qs, Value(false)},     {u"error"_qs, Value()},
        {u"empty"_qs, Value(false)},
    };
    return values;
}

} // namespace

std::vector<QuorlElementBuilderRef>
sampleScreenBuilders(std::shared_ptr<const AiShellServices> services)
{
    // The two source functions below keep a reference to this object and call it at each publish,
    // long after this function has returned. It must therefore outlive the builders.
    const ProductData& data = ProductData::empty();
    // The names are what documents use to refer to these elements. The services pointer is copied
    // into each of the four screen builders and may be null, which they allow for. The two list
    // elements call their source and discard its answer.
    return {
        std::make_shared<SampleScreenBuilder<AiOutputThemeScreen>>(u"AiOutputTheme"_qs, services),
        std::make_shared<SampleScreenBuilder<AiSpecHandoffScreen>>(u"AiSpecHandoff"_qs, services),
        std::make_shared<SampleScreenBuilder<AiVersionHistoryScreen>>(u"AiVersionHistory"_qs,
                                                                      services),
        std::make_shared<SampleScreenBuilder<AiStyleLibraryScreen>>(u"AiStyleLibrary"_qs, services),
        std::make_shared<EmptyListDataBuilder>(u"ProjectVersionsData"_qs, emptyItems,
                                               [&data] { (void)data.projectVersions(); }),
        std::make_shared<EmptyListDataBuilder>(u"StyleRecipesData"_qs, emptyItems,
                                               [&data] { (void)data.styleRecipes(); }),
        std::make_shared<EmptyListDataBuilder>(u"ImageGalleryData"_qs, emptyGallery,
                                               std::function<void()>{}),
    };
}

} // namespace quorl
