/*
 * Turns the text names used in documents into toolkit enumerators, numbers, flags and curves.
 * Parsers with several spellings hand a literal list and a fallback to one shared linear search,
 * while those with a single special spelling compare it directly and treat other text as the
 * default. The mouse cursor and curve parsers instead rely on names supplied by the toolkit. Two
 * parsers take more than a text: one collects strings from a parameter object, the other accepts a
 * string or a number. The only state kept between calls is the curve table, filled on first use
 * and then just read.
 */
#include "render/values/enum_parsers.h"

#include "render/quorl_params.h"

#include "toolkit/animation/curves.h"
#include "toolkit/foundation/axis.h"
#include "toolkit/foundation/brightness.h"
#include "toolkit/foundation/text_baseline.h"
#include "toolkit/foundation/text_direction.h"
#include "toolkit/gestures/drag_start_behavior.h"
#include "toolkit/gestures/mouse_cursor.h"
#include "toolkit/material/input_decoration.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/paint.h"
#include "toolkit/rendering/decorated_box.h"
#include "toolkit/rendering/fitted_box.h"
#include "toolkit/rendering/flex_box.h"
#include "toolkit/rendering/pointer_listener.h"
#include "toolkit/rendering/stack_box.h"
#include "toolkit/rendering/wrap_box.h"
#include "toolkit/services/text_editing.h"
#include "toolkit/services/text_input_options.h"
#include "toolkit/text/text_box_styles.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/form.h"
#include "toolkit/widgets/scroll_physics_kind.h"
#include "toolkit/widgets/text_align_vertical.h"

#include <QHash>

#include <initializer_list>

namespace quorl {

namespace {

// One accepted spelling and the value it stands for. The text is a view that owns nothing, so the
// characters must outlive the search; the u"" literals used in this code last for the whole
// program.
template <class E> struct Spelling {
    QStringView text;
    E value;
};

// The value of the first spelling equal to `text`, else `fallback`.
template <class E>
E lookUp(QStringView text, std::initializer_list<Spelling<E>> spellings, E fallback)
{
    // Entries are tried in the order written and the first match wins, so order would matter only
    // if a spelling were listed twice. The list is a temporary of the calling expression, which is
    // fine because the result is returned by value and nothing keeps a reference into it.
    for (const Spelling<E>& spelling : spellings) {
        // Equality of string views compares length and exact characters, without trimming or case
        // folding: "Center" and "center " both miss an entry spelled "center".
        if (spelling.text == text)
            return spelling.value;
    }
    // The caller can't tell a miss from a match on the default: parseAxis gives vertical both for
    // "vertical" and for a misspelling.
    return fallback;
}

} // namespace

// ---- Names of values

const tk::Curve& QuorlValueParser::parseCurve(QStringView text)
{
    // The lambda runs once, on the first call, and the language makes concurrent first calls wait
    // for it. Later calls only read the const table, so they need no lock.
    static const QHash<QString, const tk::Curve*> byName = [] {
        QHash<QString, const tk::Curve*> table;
        // Each key is an owned copy built from a pointer and a length, so the toolkit's name needs
        // no terminating zero. The values are borrowed pointers: the curves must live as long as
        // the program may look them up. If two entries shared a name, the later insert would
        // replace the earlier one.
        for (const tk::NamedCurve& named : tk::namedCurves())
            table.insert(QString::fromLatin1(named.name.data(), qsizetype(named.name.size())),
                         named.curve);
        return table;
    }();
    // The keys are QString, so the view is copied into one for the lookup; every call pays for
    // that copy, found or not.
    const auto found = byName.constFind(text.toString());
    // Both branches are lvalues of const tk::Curve, so the caller gets a reference to an existing
    // curve rather than a copy. The first star reads the stored pointer and the second follows it
    // without a null check, so the toolkit's list must hold no null curve.
    return found == byName.constEnd() ? static_cast<const tk::Curve&>(tk::Curves::linear) : **found;
}

// A yes or no answer rather than an enumeration: "Session" or "sessionStorage" is not an exact
// match and therefore selects the device store.
bool QuorlValueParser::parseStorageScope(QStringView text)
{
    return text == u"session";
}

// Also does the work of parseFontFamilyFallback, so a change to what is skipped here changes font
// fallback lists too. An object without positional values gives an empty list.
QStringList QuorlValueParser::parseArgumentsToStringList(const QuorlParams& object)
{
    QStringList texts;
    const std::size_t count = object.positionalCount();
    for (std::size_t index = 0; index < count; ++index) {
        // Positional values are looked up by their integer index wrapped in a Value. Asking for a
        // plain Value leaves the type test to the next line, where a number is dropped rather than
        // turned into text.
        const std::optional<Value> value = object.get<Value>(Value(std::int64_t(index)));
        // Skipped values leave no gap, so places in the result can differ from those in the
        // object: positional values "a", 12, "b" give a list of two, with "b" moving from index 2
        // to index 1.
        if (value && value->isString())
            texts.append(value->toString());
    }
    return texts;
}

// Accepts two kinds of input, and the kind of the value, not its content, decides which rule
// applies.
tk::TextAlignVertical QuorlValueParser::parseTextAlignVertical(const Value& value)
{
    // Every string returns from this branch, so a number written as text is never read as one: the
    // string "0.5" matches no spelling and gives center, while the number 0.5 is kept.
    if (value.isString()) {
        return lookUp<tk::TextAlignVertical>(value.toString(),
                                             {{u"top", tk::TextAlignVertical::top()},
                                              {u"bottom", tk::TextAlignVertical::bottom()},
                                              {u"center", tk::TextAlignVertical::center()}},
                                             tk::TextAlignVertical::center());
    }
    // Both ends of the range are included and nothing is clamped: 0.25 and -1 pass through
    // unchanged, but 1.5 becomes center rather than 1. NaN fails both comparisons and so ends at
    // center as well.
    if (value.isNumber()) {
        const double y = value.toNumber();
        if (y >= -1.0 && y <= 1.0)
            return {y};
    }
    // Reached by numbers out of range and by values that are neither string nor number.
    return tk::TextAlignVertical::center();
}

// ---- Enumerations

tk::Axis QuorlValueParser::parseAxis(QStringView text)
{
    using tk::Axis;
    // Listing the default as a spelling does not alter the result, since a miss gives the same
    // value. It does keep "vertical" working if the fallback is ever changed.
    return lookUp<Axis>(text, {{u"horizontal", Axis::horizontal}, {u"vertical", Axis::vertical}},
                        Axis::vertical);
}

// A misspelled mode silently gives disabled, the same result as asking for it by name.
tk::AutovalidateMode QuorlValueParser::parseAutovalidateMode(QStringView text)
{
    using tk::AutovalidateMode;
    return lookUp<AutovalidateMode>(text,
                                    {{u"always", AutovalidateMode::always},
                                     {u"onUserInteraction", AutovalidateMode::onUserInteraction},
                                     {u"onUnfocus", AutovalidateMode::onUnfocus},
                                     {u"disabled", AutovalidateMode::disabled}},
                                    AutovalidateMode::disabled);
}

// The enumerator xor_ carries an underscore because xor is a reserved word in C++; the document
// still writes "xor". The search is linear, so "luminosity" is found after 28 failed comparisons
// and an unknown text costs 29. The fallback src replaces what lies beneath, unlike srcOver, which
// composes over it.
tk::BlendMode QuorlValueParser::parseBlendMode(QStringView text)
{
    using tk::BlendMode;
    return lookUp<BlendMode>(text,
                             {{u"clear", BlendMode::clear},
                              {u"src", BlendMode::src},
                              {u"dst", BlendMode::dst},
                              {u"srcOver", BlendMode::srcOver},
                              {u"dstOver", BlendMode::dstOver},
                              {u"srcIn", BlendMode::srcIn},
                              {u"dstIn", BlendMode::dstIn},
                              {u"srcOut", BlendMode::srcOut},
                              {u"dstOut", BlendMode::dstOut},
                              {u"srcATop", BlendMode::srcATop},
                              {u"dstATop", BlendMode::dstATop},
                              {u"xor", BlendMode::xor_},
                              {u"plus", BlendMode::plus},
                              {u"modulate", BlendMode::modulate},
                              {u"screen", BlendMode::screen},
                              {u"overlay", BlendMode::overlay},
                              {u"darken", BlendMode::darken},
                              {u"lighten", BlendMode::lighten},
                              {u"colorDodge", BlendMode::colorDodge},
                              {u"colorBurn", BlendMode::colorBurn},
                              {u"hardLight", BlendMode::hardLight},
                              {u"softLight", BlendMode::softLight},
                              {u"difference", BlendMode::difference},
                              {u"exclusion", BlendMode::exclusion},
                              {u"multiply", BlendMode::multiply},
                              {u"hue", BlendMode::hue},
                              {u"saturation", BlendMode::saturation},
                              {u"color", BlendMode::color},
                              {u"luminosity", BlendMode::luminosity}},
                             BlendMode::src);
}

// "dashed" comes out as solid here, so code that treats dashed borders specially has to look at
// the text itself; the result no longer shows the difference.
tk::BorderStyle QuorlValueParser::parseBorderStyle(QStringView text)
{
    return text == u"none" ? tk::BorderStyle::none : tk::BorderStyle::solid;
}

// "none" is a fit of its own and not a way to ask for the default: it gives BoxFit::none, while an
// unlisted text gives cover.
tk::BoxFit QuorlValueParser::parseBoxFit(QStringView text)
{
    using tk::BoxFit;
    return lookUp<BoxFit>(text,
                          {{u"fill", BoxFit::fill},
                           {u"contain", BoxFit::contain},
                           {u"cover", BoxFit::cover},
                           {u"fitWidth", BoxFit::fitWidth},
                           {u"fitHeight", BoxFit::fitHeight},
                           {u"none", BoxFit::none},
                           {u"scaleDown", BoxFit::scaleDown}},
                          BoxFit::cover);
}

// The three line spacing variants must be written in full: "middle" matches nothing, though it
// happens to get the middle variant as the fallback, while "top" gets that same variant and not
// the top one.
tk::BoxHeightStyle QuorlValueParser::parseBoxHeightStyle(QStringView text)
{
    using tk::BoxHeightStyle;
    return lookUp<BoxHeightStyle>(
        text,
        {{u"tight", BoxHeightStyle::tight},
         {u"max", BoxHeightStyle::max},
         {u"includeLineSpacingMiddle", BoxHeightStyle::includeLineSpacingMiddle},
         {u"includeLineSpacingTop", BoxHeightStyle::includeLineSpacingTop},
         {u"includeLineSpacingBottom", BoxHeightStyle::includeLineSpacingBottom},
         {u"strut", BoxHeightStyle::strut}},
        BoxHeightStyle::includeLineSpacingMiddle);
}

// Only "tight" can change the outcome, since "max" equals the fallback.
tk::BoxWidthStyle QuorlValueParser::parseBoxWidthStyle(QStringView text)
{
    using tk::BoxWidthStyle;
    return lookUp<BoxWidthStyle>(
        text, {{u"tight", BoxWidthStyle::tight}, {u"max", BoxWidthStyle::max}}, BoxWidthStyle::max);
}

// The comparison is exact, so "Dark" gives light.
tk::Brightness QuorlValueParser::parseBrightness(QStringView text)
{
    return text == u"dark" ? tk::Brightness::dark : tk::Brightness::light;
}

// The fallback clips: a misspelled "none" turns into hardEdge, not into no clipping.
tk::Clip QuorlValueParser::parseClip(QStringView text)
{
    using tk::Clip;
    return lookUp<Clip>(text,
                        {{u"none", Clip::none},
                         {u"antiAlias", Clip::antiAlias},
                         {u"antiAliasWithSaveLayer", Clip::antiAliasWithSaveLayer},
                         {u"hardEdge", Clip::hardEdge}},
                        Clip::hardEdge);
}

// A misspelled "stretch" centers the children. The fallback differs from that of
// parseWrapCrossAlignment, which is start.
tk::CrossAxisAlignment QuorlValueParser::parseCrossAxisAlignment(QStringView text)
{
    using tk::CrossAxisAlignment;
    return lookUp<CrossAxisAlignment>(text,
                                      {{u"start", CrossAxisAlignment::start},
                                       {u"end", CrossAxisAlignment::end},
                                       {u"stretch", CrossAxisAlignment::stretch},
                                       {u"baseline", CrossAxisAlignment::baseline},
                                       {u"center", CrossAxisAlignment::center}},
                                      CrossAxisAlignment::center);
}

// Only the exact text "foreground" moves the decoration from its default place.
tk::DecorationPosition QuorlValueParser::parseDecorationPosition(QStringView text)
{
    return text == u"foreground" ? tk::DecorationPosition::foreground
                                 : tk::DecorationPosition::background;
}

// "start" has no comparison of its own; it gets its value through the default branch like any
// other text.
tk::DragStartBehavior QuorlValueParser::parseDragStartBehavior(QStringView text)
{
    return text == u"down" ? tk::DragStartBehavior::down : tk::DragStartBehavior::start;
}

// The fallback lies in the middle of the scale, so a misspelled "none" or "low" raises the quality
// and a misspelled "high" lowers it.
tk::FilterQuality QuorlValueParser::parseFilterQuality(QStringView text)
{
    using tk::FilterQuality;
    return lookUp<FilterQuality>(text,
                                 {{u"none", FilterQuality::none},
                                  {u"low", FilterQuality::low},
                                  {u"high", FilterQuality::high},
                                  {u"medium", FilterQuality::medium}},
                                 FilterQuality::medium);
}

// Just two outcomes exist, so a text such as "end" gives start.
tk::FloatingLabelAlignment QuorlValueParser::parseFloatingLabelAlignment(QStringView text)
{
    return text == u"center" ? tk::FloatingLabelAlignment::center
                             : tk::FloatingLabelAlignment::start;
}

// The enumerator is auto_ because auto is a C++ keyword; the document's spelling has no
// underscore.
tk::FloatingLabelBehavior QuorlValueParser::parseFloatingLabelBehavior(QStringView text)
{
    using tk::FloatingLabelBehavior;
    return lookUp<FloatingLabelBehavior>(text,
                                         {{u"never", FloatingLabelBehavior::never},
                                          {u"always", FloatingLabelBehavior::always},
                                          {u"auto", FloatingLabelBehavior::auto_}},
                                         FloatingLabelBehavior::auto_);
}

// "oblique" is not recognised and gives normal.
tk::FontStyle QuorlValueParser::parseFontStyle(QStringView text)
{
    return text == u"italic" ? tk::FontStyle::italic : tk::FontStyle::normal;
}

// Matches names, not digits: "w700" and "bold" both give 700, but the bare text "700" equals no
// entry and gives 100. "normal" is not the fallback, so a misspelling of it yields 100 instead of
// 400.
int QuorlValueParser::parseFontWeight(QStringView text)
{
    return lookUp<int>(text,
                       {{u"w100", 100},
                        {u"w200", 200},
                        {u"w300", 300},
                        {u"w400", 400},
                        {u"w500", 500},
                        {u"w600", 600},
                        {u"w700", 700},
                        {u"w800", 800},
                        {u"w900", 900},
                        {u"normal", 400},
                        {u"bold", 700}},
                       100);
}

// "deferToChild" is not in the list and gets its value through the fallback. A change of fallback
// would therefore also change what that spelling means, unless an entry were added for it.
tk::HitTestBehavior QuorlValueParser::parseHitTestBehavior(QStringView text)
{
    using tk::HitTestBehavior;
    return lookUp<HitTestBehavior>(
        text,
        {{u"opaque", HitTestBehavior::opaque}, {u"translucent", HitTestBehavior::translucent}},
        HitTestBehavior::deferToChild);
}

// The default stands last in the list, which has no effect on the result because the spellings are
// all different.
tk::MainAxisAlignment QuorlValueParser::parseMainAxisAlignment(QStringView text)
{
    using tk::MainAxisAlignment;
    return lookUp<MainAxisAlignment>(text,
                                     {{u"end", MainAxisAlignment::end},
                                      {u"center", MainAxisAlignment::center},
                                      {u"spaceBetween", MainAxisAlignment::spaceBetween},
                                      {u"spaceAround", MainAxisAlignment::spaceAround},
                                      {u"spaceEvenly", MainAxisAlignment::spaceEvenly},
                                      {u"start", MainAxisAlignment::start}},
                                     MainAxisAlignment::start);
}

// Only "min" shrinks the result from the default max.
tk::MainAxisSize QuorlValueParser::parseMainAxisSize(QStringView text)
{
    return text == u"min" ? tk::MainAxisSize::min : tk::MainAxisSize::max;
}

// Any misspelling, including one of "enforced", ends at none, so a wrong name drops the
// enforcement that was asked for.
tk::MaxLengthEnforcement QuorlValueParser::parseMaxLengthEnforcement(QStringView text)
{
    using tk::MaxLengthEnforcement;
    return lookUp<MaxLengthEnforcement>(
        text,
        {{u"enforced", MaxLengthEnforcement::enforced},
         {u"truncateAfterCompositionEnds", MaxLengthEnforcement::truncateAfterCompositionEnds},
         {u"none", MaxLengthEnforcement::none}},
        MaxLengthEnforcement::none);
}

// Matching is left to the toolkit, which returns an empty optional for a name it doesn't know. A
// new cursor is thus accepted here as soon as the toolkit knows its name.
tk::MouseCursor QuorlValueParser::parseMouseCursor(QStringView text)
{
    // The toolkit's cursor names are exactly the markup's: the 36 system cursors, "uncontrolled"
    // and "defer".
    return tk::mouseCursorNamed(text).value_or(tk::MouseCursor::defer);
}

// The spellings are not the enumerator names. "clamp" and "clamping" are synonyms, and "never"
// stands for neverScrollable. Writing the enumerator name "neverScrollable" matches nothing and
// gives alwaysScrollable, the opposite of what it says.
tk::ScrollPhysicsKind QuorlValueParser::parseScrollPhysics(QStringView text)
{
    using tk::ScrollPhysicsKind;
    return lookUp<ScrollPhysicsKind>(text,
                                     {{u"never", ScrollPhysicsKind::neverScrollable},
                                      {u"bouncing", ScrollPhysicsKind::bouncing},
                                      {u"clamp", ScrollPhysicsKind::clamping},
                                      {u"clamping", ScrollPhysicsKind::clamping},
                                      {u"always", ScrollPhysicsKind::alwaysScrollable}},
                                     ScrollPhysicsKind::alwaysScrollable);
}

// Only the word "disabled" switches this off; "false", "none" or "off" leave it enabled.
tk::SmartDashesType QuorlValueParser::parseSmartDashesType(QStringView text)
{
    return text == u"disabled" ? tk::SmartDashesType::disabled : tk::SmartDashesType::enabled;
}

// Follows the same rule as parseSmartDashesType but returns a separate type, so the two settings
// are parsed independently.
tk::SmartQuotesType QuorlValueParser::parseSmartQuotesType(QStringView text)
{
    return text == u"disabled" ? tk::SmartQuotesType::disabled : tk::SmartQuotesType::enabled;
}

// "passthrough" is one lowercase word; "passThrough" misses and gives loose.
tk::StackFit QuorlValueParser::parseStackFit(QStringView text)
{
    using tk::StackFit;
    return lookUp<StackFit>(text,
                            {{u"expand", StackFit::expand},
                             {u"passthrough", StackFit::passthrough},
                             {u"loose", StackFit::loose}},
                            StackFit::loose);
}

// "round" is also a spelling for parseStrokeJoin, but each parser has its own list and fallback:
// "bevel" passed here gives butt.
tk::StrokeCap QuorlValueParser::parseStrokeCap(QStringView text)
{
    using tk::StrokeCap;
    return lookUp<StrokeCap>(
        text,
        {{u"round", StrokeCap::round}, {u"square", StrokeCap::square}, {u"butt", StrokeCap::butt}},
        StrokeCap::butt);
}

// "square" and "butt" belong to caps only and give miter here.
tk::StrokeJoin QuorlValueParser::parseStrokeJoin(QStringView text)
{
    using tk::StrokeJoin;
    return lookUp<StrokeJoin>(text,
                              {{u"round", StrokeJoin::round},
                               {u"bevel", StrokeJoin::bevel},
                               {u"miter", StrokeJoin::miter}},
                              StrokeJoin::miter);
}

// "left" and "start" are separate values, as are "right" and "end", so an unknown text gives start
// and not left.
tk::TextAlign QuorlValueParser::parseTextAlign(QStringView text)
{
    using tk::TextAlign;
    return lookUp<TextAlign>(text,
                             {{u"left", TextAlign::left},
                              {u"right", TextAlign::right},
                              {u"center", TextAlign::center},
                              {u"justify", TextAlign::justify},
                              {u"end", TextAlign::end},
                              {u"start", TextAlign::start}},
                             TextAlign::start);
}

// A two-way choice in which only "ideographic" departs from the default.
tk::TextBaseline QuorlValueParser::parseTextBaseline(QStringView text)
{
    return text == u"ideographic" ? tk::TextBaseline::ideographic : tk::TextBaseline::alphabetic;
}

// The spellings are plural: "word" or "sentence" matches nothing and gives none.
tk::TextCapitalization QuorlValueParser::parseTextCapitalization(QStringView text)
{
    using tk::TextCapitalization;
    return lookUp<TextCapitalization>(text,
                                      {{u"words", TextCapitalization::words},
                                       {u"sentences", TextCapitalization::sentences},
                                       {u"characters", TextCapitalization::characters},
                                       {u"none", TextCapitalization::none}},
                                      TextCapitalization::none);
}

// Returns int because the decorations are flags. The whole text must equal one name, so "underline
// overline" is not split and gives noDecoration; a combination has to be built from several
// results.
int QuorlValueParser::parseTextDecoration(QStringView text)
{
    return lookUp<int>(text,
                       {{u"underline", tk::underline},
                        {u"overline", tk::overline},
                        {u"lineThrough", tk::lineThrough},
                        {u"none", tk::noDecoration}},
                       tk::noDecoration);
}

// double_ avoids the C++ keyword, while the document writes "double". "dashed" is a real value
// here, unlike in parseBorderStyle.
tk::TextDecorationStyle QuorlValueParser::parseTextDecorationStyle(QStringView text)
{
    using tk::TextDecorationStyle;
    return lookUp<TextDecorationStyle>(text,
                                       {{u"double", TextDecorationStyle::double_},
                                        {u"dotted", TextDecorationStyle::dotted},
                                        {u"dashed", TextDecorationStyle::dashed},
                                        {u"wavy", TextDecorationStyle::wavy},
                                        {u"solid", TextDecorationStyle::solid}},
                                       TextDecorationStyle::solid);
}

// Only "rtl" reverses the direction; "RTL" gives ltr.
tk::TextDirection QuorlValueParser::parseTextDirection(QStringView text)
{
    return text == u"rtl" ? tk::TextDirection::rtl : tk::TextDirection::ltr;
}

// "none" and "unspecified" are actions of their own, distinct from the fallback done. The spelling
// is "continueAction", so the shorter "continue" gives done.
tk::TextInputAction QuorlValueParser::parseTextInputAction(QStringView text)
{
    using tk::TextInputAction;
    return lookUp<TextInputAction>(text,
                                   {{u"none", TextInputAction::none},
                                    {u"unspecified", TextInputAction::unspecified},
                                    {u"go", TextInputAction::go},
                                    {u"search", TextInputAction::search},
                                    {u"send", TextInputAction::send},
                                    {u"next", TextInputAction::next},
                                    {u"previous", TextInputAction::previous},
                                    {u"continueAction", TextInputAction::continueAction},
                                    {u"join", TextInputAction::join},
                                    {u"route", TextInputAction::route},
                                    {u"emergencyCall", TextInputAction::emergencyCall},
                                    {u"newline", TextInputAction::newline},
                                    {u"done", TextInputAction::done}},
                                   TextInputAction::done);
}

// Any text but "even" gives proportional.
tk::TextLeadingDistribution QuorlValueParser::parseTextLeadingDistribution(QStringView text)
{
    return text == u"even" ? tk::TextLeadingDistribution::even
                           : tk::TextLeadingDistribution::proportional;
}

// The fallback leaves overflowing text visible, so a misspelled "ellipsis" or "clip" cuts nothing
// off.
tk::TextOverflow QuorlValueParser::parseTextOverflow(QStringView text)
{
    using tk::TextOverflow;
    return lookUp<TextOverflow>(text,
                                {{u"clip", TextOverflow::clip},
                                 {u"fade", TextOverflow::fade},
                                 {u"ellipsis", TextOverflow::ellipsis},
                                 {u"visible", TextOverflow::visible}},
                                TextOverflow::visible);
}

// "longestLine" needs its capital L; "longestline" gives parent.
tk::TextWidthBasis QuorlValueParser::parseTextWidthBasis(QStringView text)
{
    return text == u"longestLine" ? tk::TextWidthBasis::longestLine : tk::TextWidthBasis::parent;
}

// "down" is not compared and reaches its value through the default branch.
tk::VerticalDirection QuorlValueParser::parseVerticalDirection(QStringView text)
{
    return text == u"up" ? tk::VerticalDirection::up : tk::VerticalDirection::down;
}

// Accepts the same six spellings as parseMainAxisAlignment with the same fallback name, but from a
// separate list and for a separate type. A spelling added to one is not accepted by the other.
tk::WrapAlignment QuorlValueParser::parseWrapAlignment(QStringView text)
{
    using tk::WrapAlignment;
    return lookUp<WrapAlignment>(text,
                                 {{u"end", WrapAlignment::end},
                                  {u"center", WrapAlignment::center},
                                  {u"spaceBetween", WrapAlignment::spaceBetween},
                                  {u"spaceAround", WrapAlignment::spaceAround},
                                  {u"spaceEvenly", WrapAlignment::spaceEvenly},
                                  {u"start", WrapAlignment::start}},
                                 WrapAlignment::start);
}

// Narrower than parseCrossAxisAlignment: "stretch" and "baseline" are valid there but give start
// here.
tk::WrapCrossAlignment QuorlValueParser::parseWrapCrossAlignment(QStringView text)
{
    using tk::WrapCrossAlignment;
    return lookUp<WrapCrossAlignment>(text,
                                      {{u"end", WrapCrossAlignment::end},
                                       {u"center", WrapCrossAlignment::center},
                                       {u"start", WrapCrossAlignment::start}},
                                      WrapCrossAlignment::start);
}

} // namespace quorl
