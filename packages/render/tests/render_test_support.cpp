/*
 * Gives renderer tests a fixture that parses markup, picks a top-level element and pumps its view
 * through the pipeline, with Text and Column builders that tally their runs. The fixture and both
 * builders share one BuildCounts by shared pointer, so a test can read the tallies after a pump. A
 * document has to be parsed before top() or pumpDocument() is called, as both read root.
 */
#include "render_test_support.h"

#include "render/pipeline.h"

#include "base/value_text.h"
#include "element_parser/markup/element_parser.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

void PrintTo(const Value& value, std::ostream* os)
{
    *os << typeDisplayName(value).toStdString() << ' ' << valueToText(value).toStdString();
}

} // namespace quorl

namespace quorl::testing {

QuorlElementBuilderRef countingTextBuilder(std::shared_ptr<BuildCounts> counts)
{
    return std::make_shared<FunctionViewBuilder>(
        u"Text"_qs, [counts](const QuorlParamsRef& params, const tk::ViewPtr&) {
            ++counts->counts[u"Text"_qs];
            return tk::make<tk::Text>(
                {.key = params->getWidgetKey(), .data = params->getValue<QString>(Value(0))});
        });
}

QuorlElementBuilderRef countingColumnBuilder(std::shared_ptr<BuildCounts> counts)
{
    return std::make_shared<FunctionMultiBuilder>(
        u"Column"_qs,
        [counts](const QuorlParamsRef& params, const std::vector<QuorlElementRef>& children) {
            ++counts->counts[u"Column"_qs];
            std::vector<tk::ViewPtr> views;
            for (const QuorlElementRef& child : children) {
                // A child for which the pipeline gives no view is dropped, so the column can hold
                // fewer views than the element has children.
                if (tk::ViewPtr view = buildWidgetFromQuorlElement(child))
                    views.push_back(std::move(view));
            }
            return tk::make<tk::Column>({.key = params->getWidgetKey(),
                                         .mainAxisSize = tk::MainAxisSize::min,
                                         .children = std::move(views)});
        });
}

RenderTest::RenderTest()
{
    // The members are initialised before this body runs, so counts already exists and both
    // builders hold the same object.
    QuorlRegister::instance().addAllBuilders(
        {countingTextBuilder(counts), countingColumnBuilder(counts)});
}

RenderTest::~RenderTest() = default;

std::shared_ptr<QuorlRootElement> RenderTest::parse(const QString& text)
{
    root = QuorlElementParser::fromString(text);
    return root;
}

QuorlElementRef RenderTest::top(std::size_t index) const
{
    std::size_t seen = 0;
    for (const QuorlElementRef& child : root->children()) {
        if (child->kind() == QuorlElementKind::Import || child->kind() == QuorlElementKind::Macros)
            continue;
        // Only elements that pass the filter advance the index: after an import, a Text and a
        // Column, index 1 gives the Column and index 2 gives nullptr.
        if (seen++ == index)
            return child;
    }
    return nullptr;
}

void RenderTest::pumpDocument(std::optional<tk::Size> size)
{
    pumpElement(top(), size);
}

void RenderTest::pumpElement(const QuorlElementRef& element, std::optional<tk::Size> size)
{
    tester.pumpView(tk::make<tk::Builder>({.builder = [element](tk::BuildContext&) -> tk::ViewPtr {
                        tk::ViewPtr view = buildWidgetFromQuorlElement(element);
                        return view ? view : tk::SizedBox::shrink();
                    }}),
                    size);
}

} // namespace quorl::testing
