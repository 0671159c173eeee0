#pragma once

// The parsers of single names: enumerations, curves, the storage scope, lists of texts and the
// vertical text alignment.
//
// An enumeration parser compares the text exactly (case-sensitively) with each accepted spelling
// and falls back to a fixed default for any other text; none of them reports. Some defaults are
// not the "natural" value: an unknown font weight is w100, an unknown blend mode `src`, an
// unknown box height style includeLineSpacingMiddle; documents rely on them as they stand.

#include "base/value.h"

#include <QStringList>
#include <QStringView>

namespace tk {
class Curve;
enum class Axis;
enum class AutovalidateMode;
enum class BlendMode;
enum class BorderStyle;
enum class BoxFit;
enum class BoxHeightStyle;
enum class BoxWidthStyle;
enum class Brightness;
enum class Clip;
enum class CrossAxisAlignment;
enum class DecorationPosition;
enum class DragStartBehavior;
enum class FilterQuality;
enum class FloatingLabelAlignment;
enum class FloatingLabelBehavior;
enum class FontStyle;
enum class HitTestBehavior;
enum class MainAxisAlignment;
enum class MainAxisSize;
enum class MaxLengthEnforcement;
enum class MouseCursor;
enum class ScrollPhysicsKind;
enum class SmartDashesType;
enum class SmartQuotesType;
enum class StackFit;
enum class StrokeCap;
enum class StrokeJoin;
enum class TextAlign;
enum class TextBaseline;
enum class TextCapitalization;
enum class TextDecorationStyle;
enum class TextDirection;
enum class TextInputAction;
enum class TextLeadingDistribution;
enum class TextOverflow;
enum class TextWidthBasis;
enum class VerticalDirection;
enum class WrapAlignment;
enum class WrapCrossAlignment;
struct TextAlignVertical;
} // namespace tk

namespace quorl {

class QuorlParams;

namespace QuorlValueParser {

// ---- Names of values

// The toolkit's standard curve of that name (one of 43); linear for any other text.
[[nodiscard]] const tk::Curve& parseCurve(QStringView text);
// "session" chooses the session store (true); every other text the device store.
[[nodiscard]] bool parseStorageScope(QStringView text);
// The texts among the object's positional values, in order; other values and named values are
// skipped.
[[nodiscard]] QStringList parseArgumentsToStringList(const QuorlParams& object);
[[nodiscard]] inline QStringList parseFontFamilyFallback(const QuorlParams& object)
{
    return parseArgumentsToStringList(object);
}
// "top", "center", "bottom", or a number from -1 to 1; center for anything else.
[[nodiscard]] tk::TextAlignVertical parseTextAlignVertical(const Value& value);

// ---- Enumerations (the default for an unknown text in brackets)

[[nodiscard]] tk::Axis parseAxis(QStringView text);                         // vertical
[[nodiscard]] tk::AutovalidateMode parseAutovalidateMode(QStringView text); // disabled
[[nodiscard]] tk::BlendMode parseBlendMode(QStringView text);               // src
[[nodiscard]] tk::BorderStyle parseBorderStyle(QStringView text);           // solid
[[nodiscard]] tk::BoxFit parseBoxFit(QStringView text);                     // cover
[[nodiscard]] tk::BoxHeightStyle parseBoxHeightStyle(QStringView text); // includeLineSpacingMiddle
[[nodiscard]] tk::BoxWidthStyle parseBoxWidthStyle(QStringView text);   // max
[[nodiscard]] tk::Brightness parseBrightness(QStringView text);         // light
[[nodiscard]] tk::Clip parseClip(QStringView text);                     // hardEdge
[[nodiscard]] tk::CrossAxisAlignment parseCrossAxisAlignment(QStringView text); // center
[[nodiscard]] tk::DecorationPosition parseDecorationPosition(QStringView text); // background
[[nodiscard]] tk::DragStartBehavior parseDragStartBehavior(QStringView text);   // start
[[nodiscard]] tk::FilterQuality parseFilterQuality(QStringView text);           // medium
[[nodiscard]] tk::FloatingLabelAlignment parseFloatingLabelAlignment(QStringView text); // start
[[nodiscard]] tk::FloatingLabelBehavior parseFloatingLabelBehavior(QStringView text);   // auto
[[nodiscard]] tk::FontStyle parseFontStyle(QStringView text);                           // normal
// The weight as a number from 100 to 900; "normal" is 400, "bold" 700.
[[nodiscard]] int parseFontWeight(QStringView text);                                // 100
[[nodiscard]] tk::HitTestBehavior parseHitTestBehavior(QStringView text);           // deferToChild
[[nodiscard]] tk::MainAxisAlignment parseMainAxisAlignment(QStringView text);       // start
[[nodiscard]] tk::MainAxisSize parseMainAxisSize(QStringView text);                 // max
[[nodiscard]] tk::MaxLengthEnforcement parseMaxLengthEnforcement(QStringView text); // none
[[nodiscard]] tk::MouseCursor parseMouseCursor(QStringView text);                   // defer
[[nodiscard]] tk::ScrollPhysicsKind parseScrollPhysics(QStringView text);       // alwaysScrollable
[[nodiscard]] tk::SmartDashesType parseSmartDashesType(QStringView text);       // enabled
[[nodiscard]] tk::SmartQuotesType parseSmartQuotesType(QStringView text);       // enabled
[[nodiscard]] tk::StackFit parseStackFit(QStringView text);                     // loose
[[nodiscard]] tk::StrokeCap parseStrokeCap(QStringView text);                   // butt
[[nodiscard]] tk::StrokeJoin parseStrokeJoin(QStringView text);                 // miter
[[nodiscard]] tk::TextAlign parseTextAlign(QStringView text);                   // start
[[nodiscard]] tk::TextBaseline parseTextBaseline(QStringView text);             // alphabetic
[[nodiscard]] tk::TextCapitalization parseTextCapitalization(QStringView text); // none
// One decoration line as the toolkit's tk::TextDecoration flags.
[[nodiscard]] int parseTextDecoration(QStringView text);                          // none
[[nodiscard]] tk::TextDecorationStyle parseTextDecorationStyle(QStringView text); // solid
[[nodiscard]] tk::TextDirection parseTextDirection(QStringView text);             // ltr
[[nodiscard]] tk::TextInputAction parseTextInputAction(QStringView text);         // done
[[nodiscard]] tk::TextLeadingDistribution
parseTextLeadingDistribution(QStringView text);                                 // proportional
[[nodiscard]] tk::TextOverflow parseTextOverflow(QStringView text);             // visible
[[nodiscard]] tk::TextWidthBasis parseTextWidthBasis(QStringView text);         // parent
[[nodiscard]] tk::VerticalDirection parseVerticalDirection(QStringView text);   // down
[[nodiscard]] tk::WrapAlignment parseWrapAlignment(QStringView text);           // start
[[nodiscard]] tk::WrapCrossAlignment parseWrapCrossAlignment(QStringView text); // start

} // namespace QuorlValueParser
} // namespace quorl
