/*
 * Builds the toolkit's selectable text from an element's parameters. The text and the optional
 * style object are read first, because the text transform lives in the style yet changes the
 * characters themselves. A child view is ignored.
 */
#include "render/builders/selectable_text.h"

#include "render/builders/builder_reads.h"
#include "render/values/enum_parsers.h"
#include "render/values/text_style_parsers.h"

#include "toolkit/widgets/selectable_text.h"

namespace quorl {

using namespace builderReads;
using namespace QuorlValueParser;

tk::ViewPtr QuorlSelectableTextBuilder::build(const QuorlParamsRef& params,
                                              const tk::ViewPtr&) const
{
    const QuorlParams& p = *params;
    // A positional value wins even when "data" is written too: with "A" as the positional value
    // and "B" as "data", "A" is shown.
    const QString text = p.positionalCount() > 0 ? p.getValue<QString>(Value(0))
                                                 : p.getValue<QString>(Value(u"data"_qs));
    const QuorlParamsRef styleObject = object(p, u"style"_qs);
    // Without a style object there is no transform either.
    const std::optional<QString> transform =
        styleObject ? styleObject->get<QString>(Value(u"textTransform"_qs)) : std::nullopt;
    std::optional<int> maxLines;
    if (auto lines = p.get<std::int64_t>(Value(u"maxLines"_qs)))
        maxLines = int(*lines);
    // Left unset when no factor is written, so that no scale of 1 is forced on the text.
    std::optional<tk::TextScaler> scaler;
    if (auto factor = p.get<double>(Value(u"textScaleFactor"_qs)))
        scaler = tk::TextScaler::linear(*factor);
    return tk::make<tk::SelectableText>({
        .key = p.getWidgetKey(),
        .text = tk::TextSpan{.text = applyTextTransform(text, transform)},
        .style = styleObject ? std::optional(parseTextStyle(*styleObject)) : std::nullopt,
        .textAlign = optionalEnum(p, u"textAlign"_qs, parseTextAlign),
        .maxLines = maxLines,
        .textScaler = scaler,
        .showCursor = p.getValue<bool>(Value(u"showCursor"_qs), false),
        .cursorWidth = p.getValue<double>(Value(u"cursorWidth"_qs), 2.0),
        .cursorRadius = p.get<double>(Value(u"cursorRadius"_qs)),
        .cursorColor = p.getColor(Value(u"cursorColor"_qs)),
    });
}

} // namespace quorl
