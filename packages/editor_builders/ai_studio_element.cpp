/*
 * Builds the studio element by asking the host callback for a view, once storage and the callback
 * are known to exist.
 */
#include "editor_builders/ai_studio_element.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/quorl_params.h"

#include "toolkit/widgets/layout_views.h"

namespace quorl {

QuorlAiStudioBuilder::QuorlAiStudioBuilder(AiStudioHost host)
    : QuorlWidgetBuilder(u"AiStudio"_qs)
    , m_host(std::move(host))
{}

tk::ViewPtr QuorlAiStudioBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    // Checked first, so missing storage is the failure reported even when the host is missing too.
    if (!QuorlRegister::hooks().storage)
        throw QuorlBuildFailure(QString::fromUtf16(kAiStudioNeedsStorage));
    const std::optional<QString> order = params->get<QString>(Value(u"order"_qs));
    if (!m_host)
        throw QuorlBuildFailure(u"AiStudio: this application has no studio shell"_qs);
    tk::ViewPtr studio = m_host(order);
    // A host that returns null leaves an empty box instead of a null view.
    return studio ? studio : tk::SizedBox::shrink();
}

} // namespace quorl
