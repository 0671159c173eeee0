/*
 * Supplies the box flavour of the shared layout-callback element, naming the render object, child
 * type and constraints it works with.
 */
#include "toolkit/widgets/layout_builder.h"

#include "toolkit/rendering/layout_builder_box.h"
#include "toolkit/widgets/layout_callback_element.h"

namespace tk {

namespace {

struct BoxLayoutCallback {
    using Host = RenderLayoutBuilderBox;
    using Child = RenderBox;
    using Constraints = BoxConstraints;
    using View = LayoutBuilder;
    // Passed through unchanged, as no adapter is put around the error view here.
    static ViewPtr failureView(ViewPtr errorView) { return errorView; }
};

} // namespace

std::unique_ptr<Element> LayoutBuilder::createElement() const
{
    return std::make_unique<LayoutCallbackElement<BoxLayoutCallback>>(shared_from_this());
}

std::unique_ptr<RenderObject> LayoutBuilder::createRenderObject(BuildContext&) const
{
    // Created without the builder: the element installs the layout callback on mounting and reads
    // the builder from the current view.
    return std::make_unique<RenderLayoutBuilderBox>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::LayoutBuilder)
