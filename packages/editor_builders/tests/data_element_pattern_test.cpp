// The data element pattern, through a small element over a fake service: outputs written into
// the variables the screen declares, notification only on change, slots, configuration changes,
// and the element's action texts reaching the host.

#include "data_element_harness.h"

#include "editor_builders/data_element.h"
#include "editor_builders/prefixed_action.h"

#include "render/quorl_params.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/testing/finder.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/inherited.h"
#include "toolkit/widgets/layout_views.h"

namespace quorl::testing {
namespace {

// The service: a text, a number and a list, changed by the test.
class FakeCounterService final : public ChangeNotifier {
public:
    // Both fields are stored before the single notification, so a listener sees the new text
    // together with the new count.
    void set(QString newText, std::int64_t newCount)
    {
        text = std::move(newText);
        count = newCount;
        notifyListeners();
    }
    QString text;
    std::int64_t count = 0;
    // The list keeps its identity until a test assigns another, and set leaves it alone; the tests
    // of quiet outputs rely on that.
    ListRef items = std::make_shared<ValueList>();
};

// A scope handing the service to the elements below it.
class FakeCounterScope final : public tk::InheritedView {
public:
    TK_VIEW_CLASS(FakeCounterScope)
    FakeCounterScope(std::shared_ptr<FakeCounterService> service, tk::ViewPtr child)
        : tk::InheritedView(nullptr, std::move(child))
        , service(std::move(service))
    {}
    bool updateShouldNotify(const tk::InheritedView& old) const override
    {
        // Compares the pointers, so dependents hear of a replaced service but not of a change
        // inside the same one, which the service announces itself.
        return static_cast<const FakeCounterScope&>(old).service != service;
    }
    std::shared_ptr<FakeCounterService> service;
};

// The one list of output names, used by the builder and by the test that binds outputs directly.
// The names have to match those the state writes.
const std::vector<QString>& counterOutputKeys()
{
    static const std::vector<QString> keys = {u"text"_qs, u"count"_qs, u"items"_qs,
                                              u"incrementAction"_qs, u"filterSeen"_qs};
    return keys;
}

// Carries what one build found: the output bindings, the service from the getter and the filter.
// The state compares two such descriptions to decide whether a rebuild changes anything.
class CounterDataView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config{};
        // Handed in at build; when null the element looks for a scoped one.
        std::shared_ptr<FakeCounterService> service{};
        EditorTextInput filter{};
    };
    TK_VIEW_CLASS(CounterDataView)
    explicit CounterDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Follows either the handed-in service or the scoped one, plus the filter, and writes all outputs
// at each publication. It leaves it to the writer to decide which variables are bound and really
// change.
class CounterDataState final : public EditorDataState<CounterDataView> {
public:
    // Public so that a test can tell a rebuild that published from one that did not.
    int publications = 0;

private:
    FakeCounterService* service() const
    {
        // A handed-in service wins; the scoped one counts only when the getter gave none.
        return view().props().service ? view().props().service.get() : m_scoped.get();
    }

    void watchServices(EditorWatches& watches) override
    {
        // Only the handed-in service is watched here; the scoped one has its own set of watches,
        // renewed by lookUpScoped.
        if (view().props().service)
            watches.add(*view().props().service);
        watches.add(view().props().filter);
    }
    bool servicesDiffer(const CounterDataView& old) const override
    {
        // A different filter source matters as much as a different service, since the old
        // subscription would follow the wrong variable.
        return old.props().service != view().props().service ||
               !old.props().filter.sameSource(view().props().filter);
    }
    // Tells the base whether the scoped service is another one than before. The lookup also makes
    // the element depend on the scope, so it runs again when the scope hands out a new service.
    bool lookUpScoped(tk::BuildContext& context) override
    {
        const auto* scope = context.dependOn<FakeCounterScope>();
        std::shared_ptr<FakeCounterService> found = scope ? scope->service : nullptr;
        // The same service, or none both times, keeps the present watches and reports no change.
        if (found == m_scoped)
            return false;
        m_scoped = std::move(found);
        // The earlier watch is dropped first, otherwise changes of a service no longer shown would
        // still publish here.
        scopedWatches().clear();
        if (m_scoped)
            scopedWatches().add(*m_scoped);
        return true;
    }
    void publish(EditorDataWriter& out) override
    {
        ++publications;
        const FakeCounterService* current = service();
        // Without a service the outputs are still written, with neutral values, so the screen's
        // variables have a text, a number and a list to read.
        out.write(u"text", Value(current ? current->text : QString()));
        out.write(u"count", Value(current ? current->count : 0));
        // The service's own list object is passed on, not a copy, so an unchanged list is
        // recognized as the same one.
        out.write(u"items", Value(current ? current->items : std::make_shared<ValueList>()));
        out.write(u"incrementAction", Value(u"counter:increment"_qs));
        out.write(u"filterSeen", Value(view().props().filter.text()));
    }
    QuorlAsyncState slotState() const override
    {
        // Only the presence of a service decides the slot; this element never reports an error.
        return service() ? QuorlAsyncState::ready : QuorlAsyncState::loading;
    }

    std::shared_ptr<FakeCounterService> m_scoped;
};

std::unique_ptr<tk::StateBase> CounterDataView::createState() const
{
    return std::make_unique<CounterDataState>();
}

class CounterDataBuilder final : public EditorDataBuilder {
public:
    using Getter = std::function<std::shared_ptr<FakeCounterService>()>;
    explicit CounterDataBuilder(Getter getter)
        : EditorDataBuilder(u"CounterData"_qs)
        , m_getter(std::move(getter))
    {}
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override
    {
        // The getter runs at every build, so a rebuild is the moment at which another service can
        // come in.
        return tk::make<CounterDataView>(
            {.config = configOf(*params, children, counterOutputKeys()),
             .service = m_getter ? m_getter() : nullptr,
             .filter = EditorTextInput::read(*params, u"filter"_qs)});
    }

private:
    Getter m_getter;
};

class DataElementPatternTest : public DataElementHarness {
protected:
    // The builder's getter captures the fixture, not the argument. A test can therefore assign the
    // field later and have the next build pick up the new service.
    void useService(std::shared_ptr<FakeCounterService> handedIn)
    {
        service = std::move(handedIn);
        registerBuilder(std::make_shared<CounterDataBuilder>([this] { return service; }));
    }
    std::shared_ptr<FakeCounterService> service = std::make_shared<FakeCounterService>();
};

TEST_F(DataElementPatternTest, BoundOutputsFollowTheServiceAndNotifyOnlyOnChange)
{
    useService(service);
    service->text = u"first"_qs;
    show(u"CounterData text:@text count:@count items:@items\n"
         u"  Text {text + ' ' + count}\n"_qs);
    EXPECT_EQ(value(u"text"_qs), Value(u"first"_qs));
    EXPECT_EQ(shownTexts(), QStringList{u"first 0"_qs});
    NotificationCount& text = notifications(u"text"_qs);
    NotificationCount& count = notifications(u"count"_qs);
    NotificationCount& items = notifications(u"items"_qs);

    // The counters were attached after the show, so the values published at mount are not in them.
    service->set(u"second"_qs, 1);
    tester.pump();
    EXPECT_EQ(shownTexts(), QStringList{u"second 1"_qs});
    // The same text again: the text stays quiet; the count changes.
    service->set(u"second"_qs, 2);
    tester.pump();
    // Of the two set calls only the first changed the text, while the count went from 0 to 1 to 2.
    EXPECT_EQ(text.count, 1);
    EXPECT_EQ(count.count, 2);
    EXPECT_EQ(value(u"count"_qs), Value(2));
    // The same list object twice changes nothing; an equal new list is a change each time.
    EXPECT_EQ(items.count, 0);
    // Each of the two lists is empty like the one before, but a different object. Both
    // notifications precede the one pump and still count as two.
    service->items = std::make_shared<ValueList>();
    service->notifyListeners();
    service->items = std::make_shared<ValueList>();
    service->notifyListeners();
    tester.pump();
    EXPECT_EQ(items.count, 2);
}

TEST_F(DataElementPatternTest, OnlyBoundPlainVariablesAreWritten)
{
    useService(service);
    service->text = u"hello"_qs;
    // "count" is a literal and "items" a member of another variable: neither is written, and
    // neither is an error.
    show(u"@holder:''\n"
         u"CounterData text:@text count:'literal' items:$holder.inner\n"
         u"  Text {text}\n"_qs);
    EXPECT_EQ(value(u"text"_qs), Value(u"hello"_qs));
    EXPECT_EQ(shownTexts(), QStringList{u"hello"_qs});
    // A literal declares no variable, so there is nothing under this name to look up.
    EXPECT_FALSE(variable(u"count"_qs));

    QuorlElementRef element;
    // Finds the parsed element itself, so the binding can be checked directly and not just by its
    // effect on the screen.
    for (const QuorlElementRef& top : root->childElements()) {
        if (top->name() == u"CounterData")
            element = top;
    }
    ASSERT_TRUE(element);
    const auto params = QuorlParams::fromElement(element);
    // Confirms that the parameter really is a member of a variable, so the unbound result below
    // comes from that kind and not from a failed parse.
    ASSERT_TRUE(params->rawValue(Value(u"items"_qs)).hostAs<QuorlMemberSubscribeVariable>());
    const EditorDataOutputs outputs = EditorDataOutputs::bind(*params, counterOutputKeys());
    EXPECT_TRUE(outputs.isBound(u"text"));
    EXPECT_FALSE(outputs.isBound(u"items"));
    EXPECT_FALSE(outputs.isBound(u"count"));
    // The holder keeps its empty text, which shows that the list was not written through the
    // member either.
    EXPECT_EQ(value(u"holder"_qs), Value(u""_qs));
}

TEST_F(DataElementPatternTest, SlotsShowLoadingUntilTheScopedServiceIsFound)
{
    useService(nullptr);
    std::shared_ptr<FakeCounterService> scoped;
    // The lambda holds the local pointer by reference, so the same wrapper gives no service at the
    // first show and the new one at the reshow.
    wrap = [&scoped](tk::ViewPtr document) {
        return tk::ViewPtr(std::make_shared<const FakeCounterScope>(scoped, std::move(document)));
    };
    show(u"CounterData text:@text\n"
         u"  Text 'waiting' id:'loading'\n"
         u"  Text {'ready ' + text} id:'ready'\n"
         u"  Text 'failed' id:'error'\n"_qs);
    // The scope exists but holds null, which counts the same as no service: the loading slot is
    // shown and the text is published empty.
    EXPECT_EQ(shownTexts(), QStringList{u"waiting"_qs});
    EXPECT_EQ(value(u"text"_qs), Value(u""_qs));

    scoped = std::make_shared<FakeCounterService>();
    scoped->text = u"found"_qs;
    // Only the scope changes, from null to a service. It reports that to its dependents, and the
    // element looks the service up again and changes its slot.
    reshow();
    EXPECT_EQ(shownTexts(), QStringList{u"ready found"_qs});

    // The element now listens to the scoped service.
    scoped->set(u"changed"_qs, 3);
    tester.pump();
    EXPECT_EQ(shownTexts(), QStringList{u"ready changed"_qs});
}

TEST_F(DataElementPatternTest, WithoutSlotIdsTheFirstChildIsAlwaysShown)
{
    // The state is loading here, yet no child names a slot, so the first child is shown
    // regardless.
    useService(nullptr);
    show(u"CounterData text:@text\n"
         u"  Text 'first'\n"
         u"  Text 'second'\n"_qs);
    EXPECT_EQ(shownTexts(), QStringList{u"first"_qs});
}

TEST_F(DataElementPatternTest, ALiveFilterInputIsFollowed)
{
    useService(service);
    // The output's key and the variable's name may differ: "filterSeen" is written into a variable
    // called "seen".
    show(u"@query:'ab'\n"
         u"CounterData filter:$query filterSeen:@seen\n"
         u"  Text {seen}\n"_qs);
    EXPECT_EQ(value(u"seen"_qs), Value(u"ab"_qs));
    variable(u"query"_qs)->setValue(Value(u"abc"_qs));
    tester.pump();
    EXPECT_EQ(shownTexts(), QStringList{u"abc"_qs});
    // Only texts count.
    variable(u"query"_qs)->setValue(Value(std::int64_t(5)));
    tester.pump();
    EXPECT_EQ(value(u"seen"_qs), Value(u""_qs));
}

TEST_F(DataElementPatternTest, ARebuildWithTheSameConfigurationPublishesNothing)
{
    useService(service);
    // A change of "tick" rebuilds the element from its parameters (and calls the getter again).
    show(u"@tick:0\n"
         u"CounterData text:@text tick:{tick}\n"
         u"  Text {text}\n"_qs);
    // Reaches the live state behind the view to read its publication count; the cast gives null if
    // another state type were mounted.
    auto* state = dynamic_cast<CounterDataState*>(
        &static_cast<tk::StatefulElement*>(tester.element(tk::Finder::byType<CounterDataView>()))
             ->state());
    ASSERT_TRUE(state);
    // Taken after the mount, so what follows is measured against the publications already made.
    const int before = state->publications;
    variable(u"tick"_qs)->setValue(Value(std::int64_t(1)));
    tester.pump();
    // The rebuild made a new description with the same service and filter, so nothing differed and
    // nothing was published.
    EXPECT_EQ(state->publications, before);

    // Another service: the subscription moves and the outputs are published again.
    auto other = std::make_shared<FakeCounterService>();
    other->text = u"other"_qs;
    // Keeps the first service alive and reachable after the field is overwritten, to check later
    // that the element has let go of it.
    auto old = service;
    // The assignment alone has no effect; the change of "tick" below causes the build that calls
    // the getter again.
    service = other;
    variable(u"tick"_qs)->setValue(Value(std::int64_t(2)));
    tester.pumpAndSettle();
    // Exactly one publication for the swap, counted from the same starting point as above.
    EXPECT_EQ(state->publications, before + 1);
    EXPECT_EQ(value(u"text"_qs), Value(u"other"_qs));
    EXPECT_EQ(shownTexts(), QStringList{u"other"_qs});
    old->set(u"old service"_qs, 9);
    tester.pump();
    EXPECT_EQ(value(u"text"_qs), Value(u"other"_qs));
    EXPECT_FALSE(old->hasListeners());
}

TEST_F(DataElementPatternTest, DisposingEndsTheSubscriptionAndKeepsTheLastValues)
{
    useService(service);
    service->text = u"last"_qs;
    show(u"CounterData text:@text\n"
         u"  Text {text}\n"_qs);
    const std::shared_ptr<QuorlSubscribeVariable> text = variable(u"text"_qs);
    // Replacing the whole tree removes the element and ends its state, while the parsed document
    // and its variables live on in the harness.
    tester.pumpView(tk::SizedBox::shrink());
    EXPECT_FALSE(service->hasListeners());
    service->set(u"after"_qs, 1);
    // The service already says "after"; the variable keeps what was written last before the
    // element went.
    EXPECT_EQ(text->value(), Value(u"last"_qs));
}

TEST_F(DataElementPatternTest, APublishedActionTextReachesTheHost)
{
    useService(service);
    // This host refuses the second action, but the harness records a text before asking, so both
    // are expected below.
    hostHandles = [](const QString& action) { return action.startsWith(u"counter:"); };
    // Page-level variables passed with "$" are outputs as well as "@" declarations.
    show(u"@act:''\n"
         u"@go:() {action(act); action('elsewhere:x')}\n"
         u"CounterData incrementAction:$act\n"
         u"  Text {act}\n"_qs);
    EXPECT_EQ(shownTexts(), QStringList{u"counter:increment"_qs});
    callRootCallback(u"go"_qs);
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // two macro arguments.
    EXPECT_EQ(heardActions, (QStringList{u"counter:increment"_qs, u"elsewhere:x"_qs}));
}

TEST_F(DataElementPatternTest, AnActionSentWhileTheScreenIsBuiltIsDropped)
{
    useService(service);
    bool callDuringBuild = true;
    wrap = [this, &callDuringBuild](tk::ViewPtr document) -> tk::ViewPtr {
        // This view calls the page's callback from its own build function, which puts the action
        // into the middle of a build. It stands after the document in the column.
        auto caller =
            tk::make<tk::Builder>({.builder = [this, &callDuringBuild](tk::BuildContext&) {
                // The flag is captured by reference, so once it is cleared a later rebuild does
                // not call the callback again.
                if (callDuringBuild)
                    callRootCallback(u"go"_qs);
                return tk::SizedBox::shrink();
            }});
        return tk::make<tk::Column>({.children = {std::move(document), caller}});
    };
    show(u"@act:''\n"
         u"@go:() {action(act)}\n"
         u"CounterData incrementAction:$act\n"
         u"  Text {act}\n"_qs);
    EXPECT_TRUE(heardActions.isEmpty());
    // Calling the page's callback from inside a build is what the toolkit reports; nothing else.
    for (const tk::Issue& issue : tester.takeIssues())
        EXPECT_TRUE(issue.message.contains(u"marked for rebuild"_qs))
            << issue.message.toStdString();
    // The same callback outside a build does reach the host. The list then holds a single entry,
    // so the dropped action was not kept and sent later.
    callDuringBuild = false;
    callRootCallback(u"go"_qs);
    EXPECT_EQ(heardActions, QStringList{u"counter:increment"_qs});
}

// An action text is taken apart as prefix, verb and, after the next colon, an argument; whatever
// does not fit gives no result.
TEST(PrefixedActionTest, VerbAndArgument)
{
    struct Case {
        const char16_t* action;
        const char16_t* prefix;
        std::optional<QString> verb;
        QString argument;
        bool hasArgument;
    };
    // Only the first colon after the prefix separates: "inspector:set:padding.top:4:5" gives the
    // verb "set" and the argument "padding.top:4:5". A trailing colon, as in "export:quality:",
    // means an argument that is present but empty, unlike "export:start". An empty verb is
    // rejected, and "exports:start" fails because the prefix includes its colon.
    const Case cases[] = {
        {u"export:size:2", u"export:", u"size"_qs, u"2"_qs, true},
        {u"export:start", u"export:", u"start"_qs, u""_qs, false},
        {u"export:quality:", u"export:", u"quality"_qs, u""_qs, true},
        {u"inspector:set:padding.top:4:5", u"inspector:", u"set"_qs, u"padding.top:4:5"_qs, true},
        {u"export:", u"export:", std::nullopt, {}, false},
        {u"export::x", u"export:", std::nullopt, {}, false},
        {u"builds:start", u"export:", std::nullopt, {}, false},
        {u"exports:start", u"export:", std::nullopt, {}, false},
    };
    for (const Case& c : cases) {
        const QString action = QString::fromUtf16(c.action);
        const std::optional<PrefixedAction> parsed =
            parsePrefixedAction(action, QString::fromUtf16(c.prefix));
        // An assertion and not an expectation, because the lines below read both optionals.
        ASSERT_EQ(parsed.has_value(), c.verb.has_value()) << action.toStdString();
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->verb, *c.verb) << action.toStdString();
        EXPECT_EQ(parsed->argument, c.argument) << action.toStdString();
        EXPECT_EQ(parsed->hasArgument, c.hasArgument) << action.toStdString();
    }
}

} // namespace
} // namespace quorl::testing
