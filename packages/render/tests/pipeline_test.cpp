/*
 * Follows documents from markup to views: parse fills the root, a pumped frame builds the elements
 * through the registered builders, and a variable change followed by another pump rebuilds what
 * reads it. Build counts by element name, the texts on screen and the identity of views and
 * elements show how much work was done and what state was kept. Further tests cover failing and
 * unknown builders, surfaces, slivers, the inspector, elements that build no view, and whole pages
 * drawn to a layout dump or an image.
 */
#include "render_test_support.h"

#include "render/document_render.h"
#include "render/host_hooks.h"
#include "render/inspector_tag.h"
#include "render/params_wrapper.h"
#include "render/pipeline.h"
#include "render/placeholder_builders.h"
#include "render/runtime_scope.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_kinds.h"
#include "fs/files.h"
#include "testing/support/golden_file.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/error_view.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/sliver_views.h"
#include "toolkit/widgets/text_views.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class PipelineTest : public RenderTest {
protected:
    // The root-level variable of that name.
    std::shared_ptr<QuorlSubscribeVariable> variable(const QString& name) const
    {
        return quorlVariableOf(root->params().value(Value(name)));
    }

    // The texts on screen, in tree order.
    QStringList shownTexts() const
    {
        QStringList texts;
        // A rich text without shown text adds an empty string, so it still appears in the list and
        // cannot go unnoticed.
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::RichText>()))
            texts << element->view().shownText().value_or(QString());
        return texts;
    }

    // Records each failure and also puts an error view in its place, so tests can check both the
    // report and the screen. It must run before the frame that is expected to fail.
    void installErrorViews()
    {
        QuorlRegister::hooks().errorViewBuilder = [this](const QuorlErrorInfo& info) {
            errors.push_back(info);
            return tk::make<tk::ErrorView>({.message = info.message.toString()});
        };
    }

    // Adds to the engine's shared register, so it must run before the frame that first needs these
    // builders.
    void addBuilders(std::vector<QuorlElementBuilderRef> builders)
    {
        QuorlRegister::instance().addAllBuilders(builders);
    }

    std::vector<QuorlErrorInfo> errors;
};

// ---- Reactivity

TEST_F(PipelineTest, AVariableChangeRebuildsOnlyTheWrapperThatReadsIt)
{
    parse(u"@count:0\nColumn\n  Text {count}\n  Text 'static'"_qs);
    pumpDocument();
    EXPECT_EQ(shownTexts(), (QStringList{u"0"_qs, u"static"_qs}));
    // Counts are kept by element name, not by element: two Text elements built once each give 2.
    // After the change only `Text {count}` builds again, which makes 3, while Column stays at 1.
    EXPECT_EQ(counts->of(u"Text"_qs), 2);
    EXPECT_EQ(counts->of(u"Column"_qs), 1);

    variable(u"count"_qs)->setValue(Value(5));
    tester.pump();
    EXPECT_EQ(shownTexts(), (QStringList{u"5"_qs, u"static"_qs}));
    EXPECT_EQ(counts->of(u"Text"_qs), 3);
    EXPECT_EQ(counts->of(u"Column"_qs), 1);
}

TEST_F(PipelineTest, AReactiveConditionRebuildsTheParentWithTheChild)
{
    parse(u"@show:false\nColumn\n  Text 'a'\n  Text 'b' if:{show}"_qs);
    pumpDocument();
    EXPECT_EQ(shownTexts(), (QStringList{u"a"_qs}));

    variable(u"show"_qs)->setValue(Value(true));
    tester.pump();
    EXPECT_EQ(shownTexts(), (QStringList{u"a"_qs, u"b"_qs}));
    // The condition decides which children Column has, so Column is the one that must build again
    // when it changes.
    EXPECT_EQ(counts->of(u"Column"_qs), 2);
    // The first child kept its view: it was not built again.
    EXPECT_EQ(counts->of(u"Text"_qs), 2);
}

// A sibling that an "if" brings in before an element leaves the element as it was: its state
// (a field's focus and text; here the views under it) is kept, not made anew, as it would be if
// the two were matched by their places. Both are made in the reactive wrapper, whose views of
// two element names match no more than two view classes do.
TEST_F(PipelineTest, AnElementKeepsItsStateWhenASiblingBeforeItComesAndGoes)
{
    struct Case {
        const char* name;
        const char* page;
    };
    // In both pages `width:{n}` makes the SizedBox reactive; they differ in whether the sibling
    // that comes and goes is reactive too.
    for (const Case& row :
         {Case{"a reactive sibling", "@show:false\n@n:20\n@label:'chip'\nColumn\n"
                                     "  Text {label} if:{show}\n"
                                     "  SizedBox width:{n}\n    Text 'field'"},
          Case{"a plain sibling", "@show:false\n@n:20\nColumn\n  Text 'chip' if:{show}\n"
                                  "  SizedBox width:{n}\n    Text 'field'"}}) {
        SCOPED_TRACE(row.name);
        parse(QString::fromUtf8(row.page));
        pumpDocument();
        // These are pointers to the mounted elements. Comparing them later tells a kept element
        // from a new one with the same text, which a comparison of texts could not.
        const std::vector<tk::Element*> before = tester.findAll(tk::Finder::byText(u"field"_qs));
        ASSERT_FALSE(before.empty());

        variable(u"show"_qs)->setValue(Value(true));
        tester.pump();
        EXPECT_EQ(shownTexts(), (QStringList{u"chip"_qs, u"field"_qs}));
        EXPECT_EQ(tester.findAll(tk::Finder::byText(u"field"_qs)), before);

        // Leaving is checked as well as coming, since the field moves from second place back to
        // first.
        variable(u"show"_qs)->setValue(Value(false));
        tester.pump();
        EXPECT_EQ(shownTexts(), (QStringList{u"field"_qs}));
        EXPECT_EQ(tester.findAll(tk::Finder::byText(u"field"_qs)), before);
    }
}

TEST_F(PipelineTest, AConditionThatIsNoBooleanCountsAsTrueAfterAReport)
{
    std::vector<QuorlParamCoercion> reports;
    QuorlRegister::hooks().onParamCoerced = [&reports](const QuorlParamCoercion& report) {
        reports.push_back(report);
    };
    // The text 'yes' is no boolean, so its element stays and a report is made; the real false
    // beside it shows that conditions are still obeyed.
    parse(u"Column\n  Text 'a' if:'yes'\n  Text 'b' if:false"_qs);
    pumpDocument();
    EXPECT_EQ(shownTexts(), (QStringList{u"a"_qs}));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().expectedType, u"bool");
    EXPECT_EQ(reports.front().param, Value(u"if"_qs));
}

// "Probe" reads `tick` (so it rebuilds when tick changes) and, while armed, changes other
// variables in the middle of its build.
class ChangeDuringBuildTest : public PipelineTest {
protected:
    ChangeDuringBuildTest()
    {
        // The params read of tick is what ties Probe to that variable; its result is thrown away.
        addBuilders({std::make_shared<FunctionViewBuilder>(
            u"Probe"_qs, [this](const QuorlParamsRef& params, const tk::ViewPtr& child) {
                (void)params->get<std::int64_t>(Value(u"tick"_qs));
                if (armed) {
                    // Cleared before the callback runs, so a further build of Probe does not make
                    // the changes again.
                    armed = false;
                    duringBuild();
                }
                // Leaves out the child that was handed in, which takes the child's wrapper off the
                // tree in the same frame.
                if (dropChild)
                    return tk::SizedBox::shrink();
                return child ? child : tk::SizedBox::shrink();
            })});
    }

    bool armed = false;
    bool dropChild = false;
    std::function<void()> duringBuild;
};

TEST_F(ChangeDuringBuildTest, RebuildsOnceAfterTheFrame)
{
    parse(u"@count:0\n@tick:0\nColumn\n  Text {count}\n  Probe tick:{tick}"_qs);
    pumpDocument();
    // Taken after the first frame, so the checks below count only builds caused by the change.
    const int textBuilds = counts->of(u"Text"_qs);

    armed = true;
    // Two changes to one variable in a single build: they must end in one rebuild with the last
    // value, 2, and never show 1.
    duringBuild = [this] {
        variable(u"count"_qs)->setValue(Value(1));
        variable(u"count"_qs)->setValue(Value(2));
    };
    // Only marks Probe for a rebuild; the callback itself runs inside the next pump.
    variable(u"tick"_qs)->setValue(Value(1));
    tester.pump();
    // Nothing was rebuilt in the middle of the frame...
    EXPECT_EQ(counts->of(u"Text"_qs), textBuilds);
    EXPECT_EQ(shownTexts(), (QStringList{u"0"_qs}));
    // ...and the two changes give one rebuild after it.
    tester.pump();
    EXPECT_EQ(counts->of(u"Text"_qs), textBuilds + 1);
    EXPECT_EQ(shownTexts(), (QStringList{u"2"_qs}));
    // Lets any remaining frames run, to show that no second rebuild was still waiting.
    tester.pumpAndSettle();
    EXPECT_EQ(counts->of(u"Text"_qs), textBuilds + 1);
}

TEST_F(ChangeDuringBuildTest, AWrapperRemovedInThatFrameIsNotRebuilt)
{
    parse(u"@count:0\n@tick:0\nProbe tick:{tick}\n  Text {count}"_qs);
    pumpDocument();
    EXPECT_EQ(shownTexts(), (QStringList{u"0"_qs}));
    const int textBuilds = counts->of(u"Text"_qs);

    // Both flags act in the same build: count changes, which would have the Text rebuilt after the
    // frame, and then the Text is dropped from the tree.
    armed = true;
    dropChild = true;
    duringBuild = [this] { variable(u"count"_qs)->setValue(Value(7)); };
    variable(u"tick"_qs)->setValue(Value(1));
    tester.pump();
    // The second frame is where the postponed rebuild would take place; the wrapper is gone by
    // then, so the count of Text builds must not move.
    tester.pump();
    EXPECT_TRUE(shownTexts().isEmpty());
    tester.pumpAndSettle();
    EXPECT_EQ(counts->of(u"Text"_qs), textBuilds);
}

// ---- Kept views

TEST_F(PipelineTest, AnElementKeepsItsViewAndAParentRebuildLeavesCachedChildrenAlone)
{
    // The tick parameter is there only to make Column reactive, so that it can be rebuilt without
    // any change to its children.
    parse(u"@tick:0\nColumn tick:{tick}\n  Text 'a'\n  Text 'b'\n  Text 'c'"_qs);
    pumpDocument();
    QuorlElementRef first = quorlIncludedChildren(*top()).front();
    const tk::ViewPtr kept = buildWidgetFromQuorlElement(first);
    // Compares pointers: a second build of the same element gives back the very view it made
    // before.
    EXPECT_EQ(buildWidgetFromQuorlElement(first), kept);

    // Reset after the first frame, so that the work of mounting the page is not counted with the
    // single rebuild.
    tk::workCounters().reset();
    variable(u"tick"_qs)->setValue(Value(1));
    tester.pump();
    EXPECT_EQ(counts->of(u"Column"_qs), 2);
    EXPECT_EQ(counts->of(u"Text"_qs), 3);
    // Only the wrapper: the column's render element was handed the texts' same views, so nothing
    // below it was looked at again.
    EXPECT_EQ(tk::workCounters().elementsRebuilt, 1);
}

TEST_F(PipelineTest, AGlobalKeyWrittenAsHashNameKeepsTheStateAcrossRebuilds)
{
    addBuilders({std::make_shared<FunctionViewBuilder>(
        u"Counter"_qs, [](const QuorlParamsRef& params, const tk::ViewPtr&) {
            // Passes on the key taken from the markup; without it the view could not be found by
            // its key below. The label is the first unnamed value, read under 0.
            return tk::make<tk::Text>(
                {.key = params->getWidgetKey(), .data = params->getValue<QString>(Value(0))});
        })});
    parse(u"@label:'a'\nColumn\n  Counter {label} key:'#k'"_qs);
    pumpDocument();
    tk::Element* before = tester.element(tk::Finder::byKey(tk::globalValueKey(u"k"_qs)));
    variable(u"label"_qs)->setValue(Value(u"b"_qs));
    tester.pump();
    // The written '#k' is looked up as the global key "k". The same element pointer after the
    // label changed means that the state was kept.
    EXPECT_EQ(tester.element(tk::Finder::byKey(tk::globalValueKey(u"k"_qs))), before);
    EXPECT_EQ(shownTexts(), (QStringList{u"b"_qs}));
}

// ---- Failures

TEST_F(PipelineTest, FailingBuildersInsideAWrapperShowTheErrorViewAndGoNoFurther)
{
    installErrorViews();
    // Covers a builder that throws, one that returns null, and one that throws where a sliver is
    // expected. Scroll does not fail: it only gives the sliver a scroll view to stand in, with a
    // fixed height of 100 inside the Column.
    addBuilders(
        {std::make_shared<FunctionViewBuilder>(
             u"Boom"_qs,
             [](const QuorlParamsRef&, const tk::ViewPtr&) -> tk::ViewPtr {
                 throw QuorlBuildFailure(u"boom"_qs);
             }),
         std::make_shared<FunctionViewBuilder>(
             u"Nothing"_qs, [](const QuorlParamsRef&, const tk::ViewPtr&) { return nullptr; }),
         std::make_shared<WithTraits<FunctionViewBuilder, QuorlSliverMixin>>(
             u"SliverBoom"_qs,
             [](const QuorlParamsRef&, const tk::ViewPtr&) -> tk::ViewPtr {
                 throw QuorlBuildFailure(u"sliver boom"_qs);
             }),
         std::make_shared<FunctionViewBuilder>(u"Scroll"_qs, [](const QuorlParamsRef&,
                                                                const tk::ViewPtr& child) {
             return tk::make<tk::SizedBox>(
                 {.height = 100.0, .child = tk::make<tk::CustomScrollView>({.slivers = {child}})});
         })});
    parse(u"@n:0\nColumn\n  Boom v:{n}\n  Nothing v:{n}\n  Scroll\n    SliverBoom v:{n}\n"
          u"  Text 'after'"_qs);
    pumpDocument();

    // Each failure is reported once and in document order, so the indexes below stand for Boom,
    // Nothing and SliverBoom.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].element, u"Boom");
    EXPECT_EQ(errors[0].message, Value(u"boom"_qs));
    EXPECT_EQ(errors[1].element, u"Nothing");
    EXPECT_EQ(errors[1].message, Value(u"the builder returned no widget"_qs));
    EXPECT_EQ(errors[2].message, Value(u"sliver boom"_qs));
    EXPECT_EQ(tester.findAll(tk::Finder::byType<tk::ErrorView>()).size(), 3u);
    // The sliver builder's error stands in a sliver adapter, so the scroll view shows it.
    const auto adapters = tester.findAll(tk::Finder::byType<tk::SliverToBoxAdapter>());
    ASSERT_EQ(adapters.size(), 1u);
    const tk::Finder sliverError = tk::Finder::descendant(
        tk::Finder::byType<tk::SliverToBoxAdapter>(), tk::Finder::byType<tk::ErrorView>());
    // A width above 0 shows that the error was really laid out; finding it in the tree alone would
    // not.
    EXPECT_GT(tester.globalRect(sliverError).width(), 0);
    EXPECT_EQ(shownTexts(), (QStringList{u"after"_qs}));
}

// Without reactive values nothing wraps the element; its failure still stays in its place and
// is reported, whether a builder throws or a chain or switcher has nothing to show.
TEST_F(PipelineTest, FailingBuildersOutsideAWrapperShowTheErrorViewInTheirPlace)
{
    installErrorViews();
    addBuilders({std::make_shared<FunctionViewBuilder>(
        u"Boom"_qs, [](const QuorlParamsRef&, const tk::ViewPtr&) -> tk::ViewPtr {
            throw QuorlBuildFailure(u"boom"_qs);
        })});
    // No parameter here is reactive. Chain and Switcher are written without children, so they fail
    // by having nothing to show, and the texts on both sides must survive.
    parse(u"Column\n  Text 'before'\n  Boom\n  Chain\n  Switcher\n  Text 'after'"_qs);
    pumpDocument();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].element, u"Boom");
    EXPECT_EQ(errors[0].message, Value(u"boom"_qs));
    EXPECT_EQ(errors[1].element, u"Chain");
    EXPECT_EQ(errors[2].element, u"Switcher");
    EXPECT_EQ(errors[2].message, Value(u"Switcher has no child to show"_qs));
    EXPECT_EQ(tester.findAll(tk::Finder::byType<tk::ErrorView>()).size(), 3u);
    EXPECT_EQ(shownTexts(), (QStringList{u"before"_qs, u"after"_qs}));
}

TEST_F(PipelineTest, WithoutAnErrorHookAFailedWrappedBuildLeavesAnEmptyBox)
{
    addBuilders({std::make_shared<FunctionViewBuilder>(
        u"Boom"_qs, [](const QuorlParamsRef&, const tk::ViewPtr&) -> tk::ViewPtr {
            throw QuorlBuildFailure(u"boom"_qs);
        })});
    parse(u"@n:0\nColumn\n  Boom v:{n}"_qs);
    pumpDocument();
    // The wrapper stays in the tree with size 0 by 0, so a failure without a hook takes up no
    // room.
    EXPECT_EQ(tester.renderBox(tk::Finder::byType<QuorlParamsWrapper>())->size(), (tk::Size{0, 0}));
}

TEST_F(PipelineTest, UnknownElementsRenderNothingOrTheHostsErrorView)
{
    parse(u"Column\n  Gizmo\n  Text 'a'"_qs);
    EXPECT_EQ(buildWidgetFromQuorlElement(quorlIncludedChildren(*top()).front()), nullptr);

    installErrorViews();
    // Parsed again so that Gizmo is a new element, not the one whose build was already tried
    // before the hook was there.
    parse(u"Column\n  Gizmo\n  Text 'a'"_qs);
    pumpDocument();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].element, u"Gizmo");
    EXPECT_EQ(errors[0].message, Value(u"Unknown builder: Gizmo"_qs));
}

TEST_F(PipelineTest, APassThroughSurfaceShowsTheOnlyChildOfAnUnknownElement)
{
    quorlUnscopedSurface().passThroughUnknownElements = true;
    // Gizmo has one child, which is shown in its place. Gadget has two, so there is no single
    // child to pass through and neither is shown.
    parse(u"Column\n  Gizmo\n    Text 'one'\n  Gadget\n    Text 'two'\n    Text 'three'"_qs);
    pumpDocument();
    EXPECT_EQ(shownTexts(), (QStringList{u"one"_qs}));

    parse(u"Gizmo\n  Column\nGizmo\n  SliverList"_qs);
    // The question whether an element is a sliver looks through the unknown element too: the first
    // Gizmo holds a Column, the second a SliverList.
    EXPECT_FALSE(quorlElementIsSliver(top(0)));
    EXPECT_TRUE(quorlElementIsSliver(top(1)));
}

TEST_F(PipelineTest, PassingThroughIsPerSurface)
{
    installErrorViews();
    auto artboard = std::make_shared<QuorlRuntimeScope>();
    artboard->id = u"artboard"_qs;
    artboard->passThroughUnknownElements = true;
    // The scope is found by its id, so it must be registered under the same id that the root is
    // given below, before the page is pumped.
    QuorlRegister::scopes().insert(artboard->id, artboard);

    parse(u"Gizmo\n  Text 'in the artboard'"_qs);
    root->setScopeId(u"artboard"_qs);
    pumpDocument();
    EXPECT_EQ(shownTexts(), (QStringList{u"in the artboard"_qs}));
    EXPECT_TRUE(errors.empty());

    // The new root gets no scope id, so the artboard's setting does not apply and the same unknown
    // element is reported.
    parse(u"Gizmo\n  Text 'elsewhere'"_qs);
    pumpDocument();
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(PipelineTest, AFailedMultiViewBuildRestoresTheRegisterOfTheBuildAround)
{
    // A second register whose own Text counts its builds in ownTexts, which tells its builds from
    // those of the engine's Text, counted in `counts`.
    auto own = QuorlRegister::registerDefault();
    int ownTexts = 0;
    own->addAllBuilders({std::make_shared<FunctionViewBuilder>(
                             u"Text"_qs,
                             [&ownTexts](const QuorlParamsRef&, const tk::ViewPtr&) {
                                 ++ownTexts;
                                 return tk::SizedBox::shrink();
                             }),
                         std::make_shared<FunctionMultiBuilder>(
                             u"Boom"_qs,
                             [](const QuorlParamsRef&,
                                const std::vector<QuorlElementRef>& children) -> tk::ViewPtr {
                                 // The child is built without naming a register, so it takes that
                                 // of the build around it. That is why ownTexts becomes 1 before
                                 // the throw.
                                 for (const QuorlElementRef& child : children)
                                     (void)buildWidgetFromQuorlElement(child);
                                 throw QuorlBuildFailure(u"boom"_qs);
                             })});
    parse(u"@n:0\nBoom v:{n}\n  Text 'inside'\nText 'outside'"_qs);
    // The build runs inside a pumped frame and names the register to use; the wrapper made for
    // `v:{n}` has to carry it on to Boom.
    tester.pumpView(tk::make<tk::Builder>(
        {.builder = [&](tk::BuildContext&) { return buildWidgetFromQuorlElement(top(0), own); }}));
    EXPECT_EQ(ownTexts, 1);
    // A build without a register after the failure uses the engine's register again.
    (void)buildWidgetFromQuorlElement(top(1));
    EXPECT_EQ(ownTexts, 1);
    EXPECT_EQ(counts->of(u"Text"_qs), 1);
}

// ---- Slivers and the inspector

TEST_F(PipelineTest, SliversAreFoundThroughTransparentElements)
{
    parse(u"@Body\n  SliverList\n$Body\nState\n  SliverToBoxAdapter\nColumn\n  SliverList\n"
          "Switcher\n  Text 'a'\n  SliverGrid"_qs);
    // The `@Body` definition takes no place among the top elements: `$Body` is the first, under
    // the name Macros, followed by State, Column and Switcher.
    ASSERT_EQ(top(0)->name(), u"Macros");
    EXPECT_TRUE(quorlElementIsSliver(top(0)));
    EXPECT_TRUE(quorlElementIsSliver(top(1)));
    // Column is a box whatever it holds, so its sliver child does not count. Switcher does count
    // as a sliver, though its first child is a plain text.
    EXPECT_FALSE(quorlElementIsSliver(top(2)));
    EXPECT_TRUE(quorlElementIsSliver(top(3)));
}

// Writes down the name of each tagged element in the order of registration, and counts the boxes
// given back, so a test can check that both match.
class RecordingInspector final : public QuorlInspectorRegistry {
public:
    void registerBox(const std::shared_ptr<QuorlElement>& element, tk::RenderBox&,
                     bool nonVisual) override
    {
        entries << element->name() + (nonVisual ? u" (non-visual)"_qs : QString());
    }
    void unregisterBox(tk::RenderBox&) override { ++unregistered; }

    QStringList entries;
    int unregistered = 0;
};

TEST_F(PipelineTest, TheInspectorTagsBoxesButNeverParentDataOrSlivers)
{
    auto inspector = std::make_shared<RecordingInspector>();
    quorlUnscopedSurface().inspector = inspector;
    // The traits are what matters here: both builders return their child unchanged, but one is
    // marked as parent data and the other as non-visual.
    addBuilders(
        {std::make_shared<WithTraits<FunctionViewBuilder, QuorlParentDataMixin>>(
             u"Positioned"_qs,
             [](const QuorlParamsRef&, const tk::ViewPtr& child) { return child; }),
         std::make_shared<WithTraits<FunctionViewBuilder, QuorlNonVisualMixin>>(
             u"State"_qs, [](const QuorlParamsRef&, const tk::ViewPtr& child) { return child; })});
    parse(u"Column\n  Positioned\n    Text 'a'\n  State\n    Text 'b'\n  SliverPadding"_qs);
    pumpDocument();
    // Positioned is missing while the Text inside it is tagged, SliverPadding is missing as a
    // sliver, and State is tagged but marked as non-visual.
    EXPECT_EQ(inspector->entries,
              (QStringList{u"Column"_qs, u"Text"_qs, u"State (non-visual)"_qs, u"Text"_qs}));

    // Replacing the page takes all its boxes off the tree, and each of the four registered ones
    // must be given back once.
    tester.pumpView(tk::SizedBox::shrink());
    EXPECT_EQ(inspector->unregistered, 4);
}

// ---- Logic elements

class Route final : public QuorlChildSpec {
public:
    Route(QString path, std::vector<QuorlChildSpecRef> children)
        : path(std::move(path))
        , children(std::move(children))
    {}
    QString path;
    std::vector<QuorlChildSpecRef> children;
};

class RouteBuilder final : public QuorlChildSpecBuilder {
public:
    RouteBuilder()
        : QuorlChildSpecBuilder(u"AppRoute"_qs)
    {}
    QuorlChildSpecRef build(const QuorlParamsRef& params,
                            const std::vector<QuorlChildSpecRef>& children) const override
    {
        // The path is the unnamed value after the element name, read under 0, as in `AppRoute
        // '/a'`.
        return std::make_shared<Route>(params->getValue<QString>(Value(0)), children);
    }
};

TEST_F(PipelineTest, RoutesBuildAsChildSpecsAndOtherElementsAreReported)
{
    QStringList reports;
    QuorlRegister::hooks().onRenderError = [&reports](const QuorlErrorInfo& info) {
        reports << info.message.toString();
    };
    addBuilders({std::make_shared<RouteBuilder>()});
    parse(u"AppRoute '/'\n  AppRoute '/a'\n  Text 'stray'\n  AppRoute '/b'"_qs);
    const std::vector<QuorlChildSpecRef> specs = buildChildSpecs({top()});
    ASSERT_EQ(specs.size(), 1u);
    // The cast holds because RouteBuilder, which makes the AppRoute specs, returns nothing but
    // Route.
    const auto& route = static_cast<const Route&>(*specs.front());
    EXPECT_EQ(route.path, u"/");
    // The stray Text is reported and left out instead of leaving a gap, so '/b' is at index 1.
    ASSERT_EQ(route.children.size(), 2u);
    EXPECT_EQ(static_cast<const Route&>(*route.children[1]).path, u"/b");
    EXPECT_EQ(reports, (QStringList{u"Invalid logic building: Text"_qs}));
    // Kept on the element.
    EXPECT_EQ(buildLogicFromElement(top()), specs.front());
}

// ---- A page

// The layout of a fixture page, compared with its golden dump.
TEST_F(PipelineTest, FixturePageLayout)
{
    Result<QString> source = readTextFile(QStringLiteral(RENDER_TEST_DATA "/fixture_page.quorl"));
    ASSERT_TRUE(source.has_value());
    parse(*source);
    // The golden dump was laid out at this size; another size would change the numbers in it.
    tester.pumpView(quorlDocumentView(root), tk::Size{390, 844});
    expectGoldenText(QStringLiteral(RENDER_TEST_DATA "/fixture_page.layout"), tester.dumpLayout());
}

TEST_F(PipelineTest, RendersAPageToPng)
{
    parse(u"Column\n  Text 'hello'\n  Card\n    Text 'inside'"_qs);
    Result<QByteArray> png = renderQuorlDocumentToPng(root, {.size = {200, 100}});
    // On failure the error's own message is printed, and the image is not read.
    ASSERT_TRUE(png.has_value()) << png.error().message.toStdString();
    QImage image = QImage::fromData(*png, "PNG");
    EXPECT_EQ(image.size(), QSize(200, 100));
    // Something was drawn on the white background.
    bool drawn = false;
    // Stops at the first pixel that is not opaque white. This proves only that something was
    // painted, so it does not depend on fonts or exact colours.
    for (int y = 0; y < image.height() && !drawn; ++y) {
        for (int x = 0; x < image.width() && !drawn; ++x)
            drawn = image.pixel(x, y) != 0xFFFFFFFFu;
    }
    EXPECT_TRUE(drawn);
}

} // namespace
} // namespace quorl::testing
