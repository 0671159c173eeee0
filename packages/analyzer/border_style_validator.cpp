/*
 * Tests the style texts of an element's decoration borders and reports those that will not be
 * drawn as asked. For one element, the check looks up its decoration objects, takes the border of
 * each, gathers the border and its side objects, and tests the style text of each one found.
 * BorderStyleValidator either runs this check itself in validate or hands out a new one from
 * elementCheck, so both routes give the same findings. The check keeps nothing between elements;
 * findings go straight into the caller's list.
 */
#include "analyzer/border_style_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_pass.h"
#include "analyzer/element_walk.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"

#include <array>

namespace quorl {

namespace {

const std::array<QString, 2>& decorationKeys()
{
    static const std::array<QString, 2> keys{QStringLiteral("decoration"),
                                             QStringLiteral("foregroundDecoration")};
    return keys;
}

// The border itself when it sets a style, then each side object, in reading order.
std::vector<std::shared_ptr<QuorlElement>> sidesOf(const std::shared_ptr<QuorlElement>& border)
{
    // The order of these keys is the order in which findings of one border are reported. A key for
    // which objectParam gives nothing is passed over.
    static const std::array<QString, 9> sideKeys{
        QStringLiteral("side"), QStringLiteral("top"),        QStringLiteral("bottom"),
        QStringLiteral("left"), QStringLiteral("right"),      QStringLiteral("start"),
        QStringLiteral("end"),  QStringLiteral("horizontal"), QStringLiteral("vertical")};
    std::vector<std::shared_ptr<QuorlElement>> sides;
    // Only the presence of the key is tested here; a style that is not a text still gets in and is
    // dropped later by checkBorder.
    if (hasParamKey(*border, QStringLiteral("style")))
        sides.push_back(border);
    for (const QString& key : sideKeys) {
        if (std::shared_ptr<QuorlElement> side = objectParam(*border, key))
            sides.push_back(std::move(side));
    }
    return sides;
}

// The border's first positional value when it is a text, else "all".
QString borderKind(const QuorlElement& border)
{
    // The empty test has to come first, as front() on an empty list is undefined. A border without
    // a leading text counts as "all", so dashed is accepted on it.
    const ValueList& positional = border.positionalParams();
    if (!positional.empty() && positional.front().isString())
        return positional.front().toString();
    return QStringLiteral("all");
}

Diagnostic unknownStyle(const QString& style, const SourceRange& range)
{
    return Diagnostic{
        DiagnosticSeverity::warning, range,
        u'\'' + style +
            QStringLiteral("' is not a border style this renderer knows. Anything but `none` is "
                           "read as `solid`, so the line is drawn — just not the one asked for, "
                           "and with nothing said. Use `none`, `solid` or `dashed`."),
        QStringLiteral("unknown_border_style"),
        QStringLiteral("«") + style +
            QStringLiteral("» — не тот стиль рамки, который движок знает. Всё, кроме `none`, "
                           "читается как `solid`, поэтому линия рисуется — но не та, о которой "
                           "просили, и молча. Возьмите `none`, `solid` или `dashed`.")};
}

Diagnostic dashedOnEdge(const QString& kind, const SourceRange& range)
{
    return Diagnostic{
        DiagnosticSeverity::warning, range,
        QStringLiteral("A dashed border is only drawn for a uniform one — `#border all` or "
                       "`#border fromBorderSide`. On a single edge ('") +
            kind + QStringLiteral("') it falls back to a solid line, with nothing said."),
        QStringLiteral("dashed_on_edge_border"),
        QStringLiteral("Пунктир рисуется только у однородной рамки — `#border all` или `#border "
                       "fromBorderSide`. На отдельной кромке («") +
            kind + QStringLiteral("») он молча становится сплошной линией.")};
}

// Gives at most one finding for each side, all at the same range, that of the element. For
// example, a border of kind "only" with a dashed top and a "dotted" left side gives
// dashed_on_edge_border first and unknown_border_style second.
void checkBorder(const std::shared_ptr<QuorlElement>& border, const SourceRange& range,
                 std::vector<Diagnostic>& found)
{
    const QString kind = borderKind(*border);
    const bool uniform = kind == u"all" || kind == u"fromBorderSide";
    for (const std::shared_ptr<QuorlElement>& side : sidesOf(border)) {
        const Value* style = side->params().find(Value(QStringLiteral("style")));
        if (!style || !style->isString())
            continue;
        const QString& text = style->toString();
        // The unknown test goes first, so "dotted" on a single edge is reported once, as unknown,
        // and the edge rule sees known styles only.
        if (text != u"none" && text != u"solid" && text != u"dashed")
            found.push_back(unknownStyle(text, range));
        else if (text == u"dashed" && !uniform)
            found.push_back(dashedOnEdge(kind, range));
    }
}

class BorderStyleCheck final : public ElementCheck {
public:
    void element(const std::shared_ptr<QuorlElement>& element, const SourceRange& range,
                 std::vector<Diagnostic>& found) override
    {
        for (const QString& key : decorationKeys()) {
            const std::shared_ptr<QuorlElement> decoration = objectParam(*element, key);
            // A missing decoration must not end the loop, since the element may still have the
            // other key.
            if (!decoration)
                continue;
            if (const std::shared_ptr<QuorlElement> border =
                    objectParam(*decoration, QStringLiteral("border")))
                checkBorder(border, range, found);
        }
    }
};

} // namespace

void BorderStyleValidator::validate(AnalysisResult& result, const DocumentFacts&) const
{
    BorderStyleCheck check;
    runElementCheck(result, check);
}

std::unique_ptr<ElementCheck> BorderStyleValidator::elementCheck(const AnalysisResult&,
                                                                 const DocumentFacts&) const
{
    return std::make_unique<BorderStyleCheck>();
}

} // namespace quorl
