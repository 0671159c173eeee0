/*
 * Reads the parameters shared by scrolling elements into toolkit options. scrollViewOptions fills
 * one options object and leaves physics and keyboard dismissal to the two functions below it,
 * which can also be called alone, as the page view does for physics. The caller's defaults decide
 * what an absent parameter becomes.
 */
#include "render/builders/scrolling/scroll_view_reads.h"

#include "render/builders/builder_reads.h"
#include "render/values/enum_parsers.h"

#include "toolkit/widgets/scroll_physics_kind.h"

namespace quorl::scrollReads {

using namespace builderReads;
using namespace QuorlValueParser;

tk::ScrollViewOptions scrollViewOptions(const QuorlParams& params, KeyboardDismissal keyboard,
                                        const ScrollViewDefaults& defaults)
{
    tk::ScrollViewOptions options;
    options.scrollDirection =
        enumOr(params, u"scrollDirection"_qs, parseAxis, defaults.scrollDirection);
    options.reverse = params.getValue<bool>(Value(u"reverse"_qs), false);
    // When the element does not take it, the toolkit's own initial value stays, whatever the
    // document says.
    if (defaults.takesShrinkWrap)
        options.shrinkWrap = params.getValue<bool>(Value(u"shrinkWrap"_qs), false);
    options.clipBehavior = enumOr(params, u"clipBehavior"_qs, parseClip, tk::Clip::hardEdge);
    options.physics = physicsOf(params, defaults.physics);
    if (keyboard == KeyboardDismissal::Read)
        options.keyboardDismissBehavior = keyboardDismissalOf(params);
    return options;
}

std::optional<tk::ScrollPhysics> physicsOf(const QuorlParams& params,
                                           std::optional<tk::ScrollPhysics> absent)
{
    if (const auto kind = optionalEnum(params, u"physics"_qs, parseScrollPhysics))
        return tk::ScrollPhysics::fromKind(*kind);
    return absent;
}

tk::ScrollViewKeyboardDismissBehavior keyboardDismissalOf(const QuorlParams& params)
{
    // An absent parameter is an empty optional, which never equals a string, so it ends as manual
    // too.
    return params.get<QString>(Value(u"keyboardDismissBehavior"_qs)) == u"onDrag"_qs
               ? tk::ScrollViewKeyboardDismissBehavior::onDrag
               : tk::ScrollViewKeyboardDismissBehavior::manual;
}

} // namespace quorl::scrollReads
