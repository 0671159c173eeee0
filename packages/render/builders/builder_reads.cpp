/*
 * Turns element parameters, looked up by key, into toolkit values, and makes the box that stands
 * in for missing content. The readers of insets, constraints, decorations and text styles first
 * fetch the nested object, give an empty result when there is none, and otherwise hand the object
 * to a QuorlValueParser function. Lengths with units take two steps: insetsLengths and
 * constraintsLengths collect what a scope has to resolve, then insets and constraints parse the
 * same object with that scope. Nothing is kept between calls.
 */
#include "render/builders/builder_reads.h"

#include "render/builder_kinds.h"
#include "render/value_parser.h"
#include "render/values/decoration_parsers.h"
#include "render/values/geometry_parsers.h"
#include "render/values/object_reads.h"
#include "render/values/text_style_parsers.h"

#include "toolkit/widgets/layout_views.h"

namespace quorl::builderReads {

OptionalLength length(const QuorlParams& params, const QString& key)
{
    return mapObject(params.get<Value>(Value(key)), QuorlValueParser::parseLength);
}

// The result has one entry per key, in key order, with empty entries kept, so a caller can pick by
// position: for the keys "width" and "height" with only a height given, entry 0 is empty and entry
// 1 holds the height. All pairs go to the report in one call.
std::vector<OptionalLength> reportedLengths(const QuorlParams& params,
                                            const std::vector<QString>& keys)
{
    std::vector<OptionalLength> lengths;
    std::vector<std::pair<Value, OptionalLength>> entries;
    lengths.reserve(keys.size());
    for (const QString& key : keys) {
        lengths.push_back(length(params, key));
        entries.emplace_back(Value(key), lengths.back());
    }
    quorlReportLengths(params, entries);
    return lengths;
}

QuorlParamsRef object(const QuorlParams& params, const QString& key)
{
    return objectReads::nested(params, key);
}

std::optional<tk::EdgeInsets> insets(const QuorlParams& params, const QString& key,
                                     const QuorlLengthScope* scope)
{
    if (const QuorlParamsRef insetsObject = object(params, key))
        return QuorlValueParser::parseEdgeInsets(*insetsObject, scope);
    return std::nullopt;
}

std::vector<OptionalLength> insetsLengths(const QuorlParams& params, const QString& key)
{
    // Without an object under the key the parser is handed a null pointer. The local reference
    // keeps the object alive while the raw pointer is in use.
    const QuorlParamsRef insetsObject = object(params, key);
    std::vector<OptionalLength> lengths;
    for (const QuorlLength& length : QuorlValueParser::edgeInsetsLengths(insetsObject.get()))
        lengths.emplace_back(length);
    return lengths;
}

std::optional<tk::BoxConstraints> constraints(const QuorlParams& params, const QString& key,
                                              const QuorlLengthScope* scope)
{
    if (const QuorlParamsRef constraintsObject = object(params, key))
        return QuorlValueParser::parseBoxConstraints(*constraintsObject, scope);
    return std::nullopt;
}

std::vector<OptionalLength> constraintsLengths(const QuorlParams& params, const QString& key)
{
    std::vector<OptionalLength> lengths;
    const QuorlParamsRef constraintsObject = object(params, key);
    // An object with a tag gives an empty list; one without gives exactly four entries, with an
    // empty entry for a limit that is absent.
    if (!constraintsObject || !objectReads::tagOf(*constraintsObject).isEmpty())
        return lengths;
    for (const QString& limit : {u"minWidth"_qs, u"maxWidth"_qs, u"minHeight"_qs, u"maxHeight"_qs})
        lengths.push_back(length(*constraintsObject, limit));
    return lengths;
}

std::optional<tk::AlignmentGeometry> alignment(const QuorlParams& params, const QString& key)
{
    return mapObject(params.get<Value>(Value(key)), QuorlValueParser::parseAlignmentGeometry);
}

tk::DecorationPtr decoration(const QuorlParams& params, const QString& key)
{
    const QuorlParamsRef decorationObject = object(params, key);
    if (!decorationObject)
        return nullptr;
    // The one failure is a type error (gradient stops that are not numbers): the build fails
    // with its message, as for any other type error of the markup.
    Result<tk::DecorationPtr> parsed = QuorlValueParser::parseDecoration(*decorationObject);
    if (!parsed)
        throw QuorlBuildFailure(parsed.error().message);
    return std::move(*parsed);
}

std::optional<tk::TextStyle> textStyle(const QuorlParams& params, const QString& key)
{
    if (const QuorlParamsRef styleObject = object(params, key))
        return QuorlValueParser::parseTextStyle(*styleObject);
    return std::nullopt;
}

tk::ViewPtr emptyBox(tk::KeyPtr key)
{
    return tk::make<tk::SizedBox>({.key = std::move(key), .width = 0.0, .height = 0.0});
}

tk::ViewPtr childOrEmptyBox(const tk::ViewPtr& child)
{
    return child ? child : emptyBox();
}

} // namespace quorl::builderReads
