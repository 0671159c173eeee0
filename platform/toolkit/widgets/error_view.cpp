/*
 * Supplies what is shown in place of a view whose build failed. buildErrorView() asks the current
 * Binding's builder first and falls back to an ErrorView carrying the error's message, whose
 * render box paints the failure placeholder over its whole size.
 */
#include "toolkit/widgets/error_view.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/constrained_boxes.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/widgets/binding.h"

namespace tk {

namespace {

// The size of a failure placeholder: the biggest allowed size when it is finite, else the
// smallest (which paints nothing when it is zero).
class RenderErrorBox final : public RenderBox {
public:
    QString typeName() const override { return QStringLiteral("RenderErrorBox"); }
    void paint(PaintingContext& context, Offset offset) override
    {
        paintFailurePlaceholder(context.canvas(), Rect::fromOffsetAndSize(offset, size()));
    }

protected:
    Size computeDryLayout(const BoxConstraints& c) override
    {
        const Size biggest = c.biggest();
        // Decided for both axes together: when the biggest size is not finite, width and height
        // both drop to their smallest.
        return biggest.isFinite() ? biggest : c.smallest();
    }
    void performLayout() override { setSize(computeDryLayout(constraints())); }
};

ViewPtr defaultErrorView(const BuildError& error)
{
    return make<ErrorView>({.message = error.message});
}

} // namespace

std::unique_ptr<RenderObject> ErrorView::createRenderObject(BuildContext&) const
{
    return std::make_unique<RenderErrorBox>();
}

ViewPtr buildErrorView(const BuildError& error)
{
    const ErrorViewBuilder& builder = Binding::current().errorViewBuilder();
    if (!builder)
        return defaultErrorView(error);
    // Stays null when the guarded builder fails, so a failure and an empty result both end in the
    // default view.
    ViewPtr view;
    guarded(
        QStringLiteral("the error view builder"), [&] { view = builder(error); }, IssueKind::Build);
    return view ? view : defaultErrorView(error);
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::ErrorView)
