/*
 * Learns by experiment how a node's styles depend on a slot. stylesMovedBySlot picks trial values,
 * with valuesAcrossWidths as the last source, writes each into the slot, rebuilds the node and
 * hands every changed text to styleTemplate, or to templateFromProbe when the base build lacks the
 * style. Both cut the part that the value explains out of the text and fall back to replacing the
 * whole style when they can't pin it down. Trials must also agree on a style's template, else it
 * is replaced whole. The slot is written in place, so its own value has to be back before the
 * probe returns.
 */
#include "web_render/style_probe.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_read.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <exception>

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

// A leading minus belongs to the run, so a change from "4px" to "-4px" is one changed number and
// leaves the mask "#px" the same.
const QRegularExpression& numberRunPattern()
{
    static const QRegularExpression pattern(QStringLiteral("-?[0-9]+(?:\\.[0-9]+)?"));
    return pattern;
}

// An empty unit passes, as for a plain opacity. Another suffix, such as "ms" or "fr", makes the
// callers give up on a template.
bool isAllowedUnit(const QString& unit)
{
    return unit.isEmpty() || unit == u"px" || unit == u"rad" || unit == u"deg" || unit == u"%" ||
           unit == u"em" || unit == u"rem" || unit == u"vw" || unit == u"vh";
}

// Offsets refer to the scanned text and hold only while that text is unchanged.
struct NumberRun {
    qsizetype start = 0;
    qsizetype length = 0;
    QString text;
};

std::vector<NumberRun> numberRuns(const QString& text)
{
    std::vector<NumberRun> runs;
    QRegularExpressionMatchIterator it = numberRunPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        runs.push_back({match.capturedStart(), match.capturedLength(), match.captured()});
    }
    return runs;
}

// The letters a-z and "%" right after position `from`.
QString unitAt(const QString& text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && ((text[end] >= u'a' && text[end] <= u'z') || text[end] == u'%'))
        ++end;
    return text.mid(from, end - from);
}

// Puts "#" for every run, so texts with equal masks differ in their numbers alone: "blur(4px)" and
// "blur(9px)" both give "blur(#px)". The runs must come from the same text in ascending order, as
// numberRuns returns them.
QString masked(const QString& text, const std::vector<NumberRun>& runs)
{
    QString out;
    qsizetype position = 0;
    for (const NumberRun& run : runs) {
        out += text.mid(position, run.start - position) + u'#';
        position = run.start + run.length;
    }
    return out + text.mid(position);
}

// A plain number is stored as no unit, not as an empty one, so that comparing two MovedStyle
// values meets a single form.
std::optional<QString> unitOrNone(const QString& unit)
{
    return unit.isEmpty() ? std::nullopt : std::optional<QString>(unit);
}

// A hole that is the whole text adds nothing to the value, so it is stored as no template: "20px"
// becoming "30px" ends as no template with the unit "px".
std::optional<QString> templateOrNone(const QString& text)
{
    return text == u"{}" ? std::nullopt : std::optional<QString>(text);
}

// Writes a trial value into a slot and puts the slot's own value back when it ends.
class SlotWrite {
public:
    // The slot's value is read here, before a trial is written. The slot is held by reference and
    // has to outlive this object.
    explicit SlotWrite(const ReactiveSlot& slot)
        : m_slot(slot)
        , m_saved(slot.read())
    {}
    ~SlotWrite() { m_slot.write(m_saved); }
    SlotWrite(const SlotWrite&) = delete;
    SlotWrite& operator=(const SlotWrite&) = delete;

private:
    const ReactiveSlot& m_slot;
    Value m_saved;
};

// A rebuild that fails counts as no build.
WebNode* tryRebuild(const NodeRebuild& rebuild)
{
    try {
        return rebuild();
    } catch (const WebEvaluationFailure&) {
        return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Compares variables by identity, not by value. An empty `reads` gives true, which is why
// valuesAcrossWidths rules that out first.
bool allIn(const std::vector<VariableRef>& reads, const std::vector<VariableRef>& set)
{
    return std::all_of(reads.begin(), reads.end(), [&](const VariableRef& variable) {
        return std::find(set.begin(), set.end(), variable) != set.end();
    });
}

} // namespace

// ---- Templates

QStringList topLevelTokens(const QString& text)
{
    // Blanks inside parentheses stay in their token, so "1px solid rgb(0, 0, 0)" gives three
    // tokens. Repeated blanks give no empty tokens.
    QStringList tokens;
    QString current;
    int depth = 0;
    for (const QChar c : text) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (c == u' ' && depth == 0) {
            if (!current.isEmpty())
                tokens.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.isEmpty())
        tokens.append(current);
    return tokens;
}

// Goes by the form of the text. Named colours such as "red" are not recognised, and a var() counts
// only when its property is listed in colorVarNames.
bool looksLikeColour(const QString& text, const QStringList& colorVarNames)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'#')) {
        static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{3,8}$"));
        return hex.match(trimmed).hasMatch();
    }
    if (trimmed == u"transparent" || trimmed == u"currentColor")
        return true;
    if (trimmed.startsWith(QLatin1String("var(--"))) {
        // Starts after the six characters of "var(--" and stops at the first one outside the name,
        // so "var(--primary, #fff)" looks up "primary".
        qsizetype end = 6;
        while (end < trimmed.size() &&
               (trimmed[end].isLetterOrNumber() || trimmed[end] == u'_' || trimmed[end] == u'-'))
            ++end;
        return colorVarNames.contains(trimmed.mid(6, end - 6));
    }
    for (const char* prefix : {"color-mix(", "rgb(", "rgba(", "hsl(", "hsla("}) {
        if (trimmed.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// Needs exactly one changed token that reads as a colour on both sides. "1px solid #000" becoming
// "1px solid #fff" gives "1px solid {}"; the hole takes the complete colour, so no unit is set.
std::optional<MovedStyle> colourTemplate(const QString& before, const QString& after,
                                         const QStringList& colorVarNames)
{
    const QStringList a = topLevelTokens(before);
    const QStringList b = topLevelTokens(after);
    if (a.isEmpty() || a.size() != b.size())
        return std::nullopt;
    qsizetype changed = -1;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        if (changed >= 0)
            return std::nullopt;
        changed = i;
    }
    if (changed < 0 || !looksLikeColour(a[changed], colorVarNames) ||
        !looksLikeColour(b[changed], colorVarNames))
        return std::nullopt;
    QStringList tokens = a;
    tokens[changed] = QStringLiteral("{}");
    MovedStyle moved;
    moved.isColour = true;
    moved.templateText = templateOrNone(tokens.join(u' '));
    return moved;
}

// For "blur(4px)" and "blur(9px)" the one differing run is "4" at offset 5. The unit after it is
// cut out as well, which gives "blur({})" and "px". Two changed numbers, or a difference outside
// the numbers, give none.
std::optional<std::pair<QString, std::optional<QString>>> substituteNumber(const QString& before,
                                                                           const QString& after)
{
    const std::vector<NumberRun> a = numberRuns(before);
    const std::vector<NumberRun> b = numberRuns(after);
    if (a.empty() || a.size() != b.size() || masked(before, a) != masked(after, b))
        return std::nullopt;
    std::optional<std::size_t> changed;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].text == b[i].text)
            continue;
        if (changed)
            return std::nullopt;
        changed = i;
    }
    if (!changed)
        return std::nullopt;
    const NumberRun& run = a[*changed];
    // Reading the unit from `before` is enough, as equal masks mean that the same text follows the
    // number in `after`.
    const QString unit = unitAt(before, run.start + run.length);
    if (!isAllowedUnit(unit))
        return std::nullopt;
    QString templateText = before;
    templateText.replace(run.start, run.length + unit.size(), QStringLiteral("{}"));
    return std::make_pair(templateText, unitOrNone(unit));
}

MovedStyle styleTemplate(const QString& before, const QString& after, const Value& value,
                         const QStringList& colorVarNames)
{
    // Colours go first because they contain digits: "rgba(0, 0, 0, 0.5)" turning into "rgba(0, 0,
    // 0, 0.8)" would otherwise pass as a changed number. It also lets a value that is not a number
    // yield a template.
    if (std::optional<MovedStyle> colour = colourTemplate(before, after, colorVarNames))
        return *colour;
    if (!value.isNumber())
        return MovedStyle::whole();
    const QStringList a = topLevelTokens(before);
    const QStringList b = topLevelTokens(after);
    if (a.isEmpty() || a.size() != b.size())
        return MovedStyle::whole();
    QStringList tokens;
    bool anyChanged = false;
    std::optional<QString> unit;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) {
            tokens.append(a[i]);
            continue;
        }
        const auto substituted = substituteNumber(a[i], b[i]);
        if (!substituted)
            return MovedStyle::whole();
        // `anyChanged` tells "nothing changed yet" from "changed without a unit", since both leave
        // `unit` empty. MovedStyle holds one unit, so tokens with different units can't share a
        // template; "8px 8px" becoming "12px 12px" gives "{} {}" with "px".
        if (anyChanged && substituted->second != unit)
            return MovedStyle::whole();
        anyChanged = true;
        unit = substituted->second;
        tokens.append(substituted->first);
    }
    // Reached with equal tokens when the texts differ only in their blanks.
    if (!anyChanged)
        return MovedStyle::whole();
    MovedStyle moved;
    moved.templateText = templateOrNone(tokens.join(u' '));
    moved.unit = unit;
    return moved;
}

// With no earlier text to compare, the number is found by its printed form: for the value 7,
// "blur(7px)" gives "blur({})" and "px".
MovedStyle templateFromProbe(const QString& after, const Value& value)
{
    if (!value.isNumber())
        return MovedStyle::whole();
    const QString text = CssValueParser::trimNumber(value);
    std::optional<NumberRun> found;
    for (const NumberRun& run : numberRuns(after)) {
        if (run.text != text)
            continue;
        // When the number occurs twice, as in "7px 7px", nothing tells which one follows the
        // value.
        if (found)
            return MovedStyle::whole();
        found = run;
    }
    if (!found)
        return MovedStyle::whole();
    const QString unit = unitAt(after, found->start + found->length);
    if (!isAllowedUnit(unit))
        return MovedStyle::whole();
    QString templateText = after;
    templateText.replace(found->start, found->length + unit.size(), QStringLiteral("{}"));
    MovedStyle moved;
    moved.templateText = templateOrNone(templateText);
    moved.unit = unitOrNone(unit);
    return moved;
}

// ---- Widths

double widestBand(const std::vector<std::pair<QString, double>>& breakpoints)
{
    if (breakpoints.empty())
        return 1280;
    double largest = 0;
    for (const auto& [name, width] : breakpoints)
        largest = std::max(largest, width);
    return largest * 2 + 640;
}

// Answers only slots that read width variables and nothing else. The two widths lie far apart so
// that a threshold between them shows. With a widest band of 1280, if "width < 600 ? 1 : 3" now
// gives 3, width 1 yields 1, while width 2560 yields 3 again and is dropped.
std::vector<Value> valuesAcrossWidths(const ReactiveSlot& slot, const StyleProbeContext& context)
{
    if (!slot.expression)
        return {};
    const std::vector<VariableRef> reads = slot.reads();
    if (reads.empty() || !allIn(reads, context.containerWidthVars))
        return {};
    // Evaluated before a width is replaced, because the trial results are compared against it.
    const std::optional<Value> present = probeEvaluate(*slot.expression);
    if (!present)
        return {};
    std::vector<Value> out;
    VariableRestore restore;
    for (const double width : {1.0, 2 * context.widestBand}) {
        for (const VariableRef& variable : reads)
            restore.set(variable, Value(width));
        const std::optional<Value> result = probeEvaluate(*slot.expression);
        if (result && *result != *present &&
            std::find(out.begin(), out.end(), *result) == out.end())
            out.push_back(*result);
    }
    return out;
}

// ---- Moved styles

MovedStyles stylesMovedBySlot(const ReactiveSlot& slot, const OrderedTextMap& baseStyles,
                              const NodeRebuild& rebuild, const QString& baseTag,
                              OrderedTextMap& constantStyles, const StyleProbeContext& context)
{
    // Trial values come from the slot's perturbed values, else from its literals if it reads the
    // list index, else from the container widths. A later source is asked only when the earlier
    // ones gave nothing.
    std::vector<Value> values = slot.perturbedValues();
    const std::vector<VariableRef> reads = slot.reads();
    if (values.empty() && context.symbolicIndex &&
        std::find(reads.begin(), reads.end(), context.symbolicIndex) != reads.end())
        values = slot.literalValues();
    if (values.empty() && !context.containerWidthVars.empty() && !reads.empty())
        values = valuesAcrossWidths(slot, context);
    if (values.empty())
        return {};

    // QHash keeps no order, so `touched` carries the first-touched order while `seen` gathers the
    // distinct texts of each style.
    MovedStyles candidates;
    QStringList touched;
    QHash<QString, QSet<QString>> seen;
    {
        // One guard spans the loop: each trial overwrites the last, and the slot's own value
        // returns when this block ends, also when an exception leaves it.
        SlotWrite restore(slot);
        for (const Value& value : values) {
            // Bools choose between states; they are never templated.
            if (value.isBool())
                continue;
            slot.write(value);
            const WebNode* node = tryRebuild(rebuild);
            // A node with another tag is a different element, so its styles say nothing about the
            // base build's.
            if (!node || node->tag != baseTag)
                continue;
            // Joins the base names with those new in this build, so that a style that vanishes is
            // noticed as well as one that appears.
            QStringList names;
            for (const auto& [name, text] : baseStyles)
                names.append(name);
            for (const auto& [name, text] : node->styles) {
                if (!baseStyles.contains(name))
                    names.append(name);
            }
            for (const QString& name : names) {
                const QString* before = baseStyles.find(name);
                const QString* after = node->styles.find(name);
                if ((!before && !after) || (before && after && *before == *after))
                    continue;
                if (!touched.contains(name))
                    touched.append(name);
                // A vanished style stays in `touched` without a candidate. Unless another trial
                // gives it a text, it is returned as whole.
                if (!after)
                    continue;
                seen[name].insert(*after);
                const MovedStyle candidate =
                    before ? styleTemplate(*before, *after, value, context.colorVarNames)
                           : templateFromProbe(*after, value);
                // The first trial sets the candidate and a later one that differs turns it to
                // whole. It then stays whole, since a template can't equal it again.
                auto known = std::find_if(candidates.begin(), candidates.end(),
                                          [&](const auto& entry) { return entry.first == name; });
                if (known == candidates.end())
                    candidates.emplace_back(name, candidate);
                else if (!(known->second == candidate))
                    known->second = MovedStyle::whole();
            }
        }
    }

    MovedStyles moved;
    for (const QString& name : touched) {
        const auto texts = seen.constFind(name);
        // A single trial can't show that a text is constant. If the base has no "opacity" and the
        // trials 1 and 2 both give "0", the value only switches the style on, and there is nothing
        // to template.
        if (!baseStyles.contains(name) && values.size() >= 2 && texts != seen.constEnd() &&
            texts->size() == 1) {
            constantStyles.set(name, *texts->begin());
            continue;
        }
        const auto known = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const auto& entry) { return entry.first == name; });
        moved.emplace_back(name, known == candidates.end() ? MovedStyle::whole() : known->second);
    }
    return moved;
}

} // namespace quorl
