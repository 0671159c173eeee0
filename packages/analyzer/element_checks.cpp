#include "analyzer/element_checks.h"

#include "analyzer/analysis_result.h"
#include "analyzer/closest_names.h"
#include "analyzer/expression_scan.h"
#include "analyzer/fix_narrative.h"
#include "analyzer/line_text.h"
#include "analyzer/object_param_checks.h"
#include "analyzer/param_locator.h"
#include "base/value_text.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "vocabulary/builder_registry.h"
#include "web_render/css_value_parser.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>

namespace quorl {

namespace {

// ---- Tables

struct WebNoOpElement {
    QStringView name;
    QStringView reason;
};

// Elements whose behaviour does not exist on a web page.
constexpr WebNoOpElement kWebNoOpElements[] = {
    {u"GestureDetector", u"its taps and drags never fire — use `InkWell`/`Button` for a click, "
                         u"`Hovered`/`PointerData` for the pointer"},
    {u"Listener", u"raw pointer events never fire — `PointerData` gives the pointer position"},
    {u"AbsorbPointer", u"pointer events still reach the subtree"},
    {u"Tooltip", u"no tooltip appears"},
    {u"PopScope", u"there is no back gesture to intercept"},
    {u"RefreshIndicator", u"pull-to-refresh does not exist on a page"},
    {u"InteractiveViewer", u"pinch and pan do nothing"},
    {u"MediaQuery", u"it does not branch — use `LayoutBuilder` (container) or `$theme.sizeClass` "
                    u"(viewport)"},
    {u"OrientationBuilder",
     u"`orientation:` never arrives, so a branch on it always takes the same side — use "
     u"`LayoutBuilder` (the box) or `$theme.sizeClass` (the viewport)"},
    {u"ViewportData", u"none of its outputs arrive, so a branch on them always takes the same side "
                      u"— use `LayoutBuilder` (the box) or `$theme.sizeClass` (the viewport)"},
    {u"DefaultTabController", u"tabs do not switch"},
    {u"PopupMenuButton", u"the menu never opens"},
    {u"FocusableActionDetector", u"focus and shortcuts do not fire"},
    {u"GeoData", u"there is no location — `supported` is false"},
};

struct WebNoOpParam {
    QStringView element;
    QStringView param;
    QStringView reason;
};

constexpr QStringView kNoKeyboardReason =
    u"the page has no on-screen keyboard to dismiss — the browser keeps its own";

// Parameters whose effect does not exist on a web page, in reporting order per element.
constexpr WebNoOpParam kWebNoOpParams[] = {
    {u"SingleChildScrollView", u"keyboardDismissBehavior", kNoKeyboardReason},
    {u"ListView", u"keyboardDismissBehavior", kNoKeyboardReason},
    {u"MouseRegion", u"onEnter", u"never fires — `Hovered` publishes the hover state"},
    {u"MouseRegion", u"onExit", u"never fires — `Hovered` publishes the hover state"},
    {u"MouseRegion", u"onHover", u"never fires — `PointerData` gives the pointer position"},
};

// The parameters of an element kind that take a CSS-like length (a number, or a number with a
// unit); null for a kind that has none. A walk over eight kinds, asked once for every element
// whose values are judged: most names differ from each kind in their length already, where a
// table lookup would hash the name first.
const QStringList* lengthParamsOf(const QString& element)
{
    struct Kind {
        QStringView name;
        QStringList params;
    };
    static const Kind kinds[] = {
        {u"SizedBox", {QStringLiteral("width"), QStringLiteral("height")}},
        {u"SizedBox.square", {QStringLiteral("dimension")}},
        {u"Container", {QStringLiteral("width"), QStringLiteral("height")}},
        {u"Positioned",
         {QStringLiteral("top"), QStringLiteral("bottom"), QStringLiteral("left"),
          QStringLiteral("right"), QStringLiteral("width"), QStringLiteral("height")}},
        {u"Flex", {QStringLiteral("spacing")}},
        {u"Row", {QStringLiteral("spacing")}},
        {u"Column", {QStringLiteral("spacing")}},
        {u"Wrap", {QStringLiteral("spacing"), QStringLiteral("runSpacing")}},
    };
    for (const Kind& kind : kinds) {
        if (kind.name.size() == element.size() && kind.name == element)
            return &kind.params;
    }
    return nullptr;
}

// ---- Value forms

bool readsAsDouble(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(?:(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?|NaN|Infinity)$"));
    return number.match(text.trimmed()).hasMatch();
}

bool readsAsInteger(const QString& text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?(?:0[xX][0-9a-fA-F]+|\\d+)$"));
    return integer.match(text.trimmed()).hasMatch();
}

// The colour texts the renderer turns into the colour meant: "#" + six or eight hex digits, or
// "0x" + eight (with six, the alpha is zero and the colour transparent).
bool readsAsColor(const QString& text)
{
    static const QRegularExpression color(
        QStringLiteral("^(?:#(?:[0-9a-fA-F]{6}|[0-9a-fA-F]{8})|0[xX][0-9a-fA-F]{8})$"));
    return color.match(text).hasMatch();
}

// A declared host type read without its "?" marks ("double?" reads as "double"), compared
// without a copy made of it for every value checked.
struct HostTypeName {
    const QString& written;

    bool operator==(QStringView name) const
    {
        qsizetype at = 0;
        for (const QChar c : written) {
            if (c == u'?')
                continue;
            if (at >= name.size() || name[at] != c)
                return false;
            ++at;
        }
        return at == name.size();
    }
};

bool holdsObjectElement(const Value& value)
{
    const QuorlElementRef element = elementOf(value);
    return element && element->isObjectElement();
}

// Where one parameter of an element stands in the text, looked up the first time a finding needs
// it (most parameters have none, and the search is the costly part of the walk).
class ParamPlace {
public:
    ParamPlace(const AnalysisResult& result, const QString& source, const SourceRange& elementRange,
               const QString& param)
        : m_result(result)
        , m_source(source)
        , m_elementRange(elementRange)
        , m_param(param)
    {}

    // The name's range, or the element's when the name is not on the element's line.
    SourceRange nameRange() { return span() ? span()->nameRange : m_elementRange; }
    // The value's range, or the element's when the name is not on the element's line.
    SourceRange valueRange() { return span() ? span()->valueRange : m_elementRange; }
    // Whether the value is written as a brace expression that reads a name (outside its quoted
    // texts), so that its value depends on what the name holds at run time.
    bool writtenAsExpressionOfNames()
    {
        if (!span())
            return false;
        const int start = span()->valueRange.start.offset;
        const int end = std::min(int(m_source.size()), span()->valueRange.end.offset);
        if (start < 0 || start >= end || m_source[start] != u'{')
            return false;
        int i = start + 1;
        while (i < end) {
            const QChar c = m_source[i];
            if (isQuoteChar(c)) {
                i = expression_scan::skipString(m_source, i);
                continue;
            }
            if (expression_scan::isNameStart(c) || c == u'$')
                return true;
            ++i;
        }
        return false;
    }

private:
    const std::optional<ParamValueSpan>& span()
    {
        if (!m_searched) {
            m_span = locateParamValue(m_result.sourceMap(), m_source, m_elementRange, m_param);
            m_searched = true;
        }
        return m_span;
    }

    const AnalysisResult& m_result;
    const QString& m_source;
    const SourceRange& m_elementRange;
    const QString& m_param;
    bool m_searched = false;
    std::optional<ParamValueSpan> m_span;
};

// ---- The walk

// A finding's English and Russian texts, made once and shared by the findings that repeat them.
struct FindingTexts {
    QString message;
    QString messageRu;
};

class ElementWalk {
public:
    ElementWalk(AnalysisResult& result, const QString& source, const BuilderRegistry& registry,
                bool website)
        : m_result(result)
        , m_source(source)
        , m_registry(registry)
        , m_website(website)
        , m_objectChecks(registry, source)
    {}

    void visit(const QuorlElement& element, const SourceRange& range);

private:
    static bool isRun(const QuorlElement& element);
    void reportUnknownElement(const QString& name, const SourceRange& range);
    void checkWebElement(const QString& name, const SourceRange& range);
    void checkWebParams(const QuorlElement& element, const SourceRange& range);
    // Whether the element's own line declares `@param:` (whatever its value).
    bool declaresOnItsLine(const SourceRange& range, const QString& param) const;
    void checkNamedParams(const QuorlElement& element, const BuilderMetadata& metadata,
                          const SourceRange& range);
    // `lengthParams`: the element kind's length parameters (lengthParamsOf).
    void checkValue(const ParamDescriptor& declared, const QString& param, const Value& value,
                    ParamPlace& place, const QStringList* lengthParams);
    void checkRequiredArguments(const QuorlElement& element, const BuilderMetadata& metadata,
                                const SourceRange& range);
    // The parameters the parent reads from the child with the element's id (none without one).
    std::vector<const ChildParamDescriptor*>
    childParamsReadByParent(const QuorlElement& element) const;
    const QStringList& namedParamsOf(const BuilderMetadata& metadata);
    const QStringList& closestParamsOf(const BuilderMetadata& metadata, const QString& param);
    // The texts of the finding for `param`, unknown on `elementName` (of kind `metadata`).
    const FindingTexts& unknownParamTexts(const BuilderMetadata& metadata,
                                          const QString& elementName, const QString& param);
    bool readsAsSizeLength(const QString& text);

    void add(DiagnosticSeverity severity, const SourceRange& range, const QString& code,
             QString message, std::optional<QString> messageRu)
    {
        m_result.diagnostics.push_back(
            Diagnostic{severity, range, std::move(message), code, std::move(messageRu)});
    }
    void addWarning(const SourceRange& range, const QString& code, QString message,
                    std::optional<QString> messageRu)
    {
        add(DiagnosticSeverity::warning, range, code, std::move(message), std::move(messageRu));
    }

    AnalysisResult& m_result;
    const QString& m_source;
    const BuilderRegistry& m_registry;
    const bool m_website;
    ObjectParamChecks m_objectChecks;
    // Asked for only when an unknown element turns up.
    std::optional<QStringList> m_builderNames;
    // The finding's texts for each unknown element name met, made once per name (with the
    // nearest element kind, the costly part).
    QHash<QString, FindingTexts> m_unknownElementTexts;
    std::optional<bool> m_hasStarNames;
    // The named parameters of each element kind an unknown parameter turned up on, made once:
    // a generated or pasted page repeats the same unknown parameter on many elements of a kind.
    QHash<const BuilderMetadata*, QStringList> m_namedParams;
    // The nearest named parameter of an element kind to each unknown parameter met on it, for the
    // same reason: the edit distances to every candidate are worked out once per kind and name.
    QHash<std::pair<const BuilderMetadata*, QString>, QStringList> m_closestParams;
    // The texts of an unknown parameter's finding, made once per element name and parameter.
    QHash<std::pair<QString, QString>, FindingTexts> m_unknownParamTexts;
    // Whether each length text met reads as a size, for the same reason (`width:48px` on every
    // row of a list).
    QHash<QString, bool> m_sizeLengths;
};

void ElementWalk::visit(const QuorlElement& element, const SourceRange& range)
{
    if (!element.hasName() || element.name().isEmpty())
        return;
    const QString& name = element.name();
    if (name == QStringLiteral("root"))
        return;
    if (name.startsWith(u'#')) {
        m_objectChecks.check(element, range, m_result);
        return;
    }
    if (name.startsWith(u'@') || name.startsWith(u'$') || name == QStringLiteral("import") ||
        name == QStringLiteral("Macros") || name == QStringLiteral("Chain"))
        return;

    if (isRun(element))
        return;

    const BuilderMetadata* metadata = m_registry.getBuilder(name);
    if (!metadata) {
        if (name.startsWith(u'*')) {
            // Motion components are checked only by a vocabulary that describes them.
            if (!m_hasStarNames)
                m_hasStarNames = m_registry.hasBuilderWithPrefix(u"*");
            if (!*m_hasStarNames)
                return;
        }
        reportUnknownElement(name, range);
        return;
    }
    if (m_website) {
        checkWebElement(name, range);
        checkWebParams(element, range);
    }
    checkNamedParams(element, *metadata, range);
    checkRequiredArguments(element, *metadata, range);
}

// A child of a RichText is one of its runs (`Span 'text'`): the renderer reads its text and its
// style and never looks at its name, so the name is not an element to look up.
bool ElementWalk::isRun(const QuorlElement& element)
{
    const QuorlElement* parent = element.parent();
    return parent && parent->hasName() && parent->name() == QStringLiteral("RichText");
}

void ElementWalk::reportUnknownElement(const QString& name, const SourceRange& range)
{
    auto known = m_unknownElementTexts.constFind(name);
    if (known == m_unknownElementTexts.constEnd()) {
        if (!m_builderNames)
            m_builderNames = m_registry.builderNames();
        FixNarrative narrative;
        narrative.subject = FixSubject::element;
        narrative.name = name;
        narrative.scope = CommentScope::subtree;
        const QStringList closest = closestNames(name, *m_builderNames, 1, 1);
        if (!closest.isEmpty())
            narrative.suggestion = closest.front();
        known = m_unknownElementTexts.insert(
            name, FindingTexts{QStringLiteral("Unknown element '") + name + QStringLiteral("' — ") +
                                   narrative.willDo(),
                               QStringLiteral("Неизвестный элемент “") + name +
                                   QStringLiteral("” — ") + narrative.willDoRu()});
    }
    addWarning(range, QStringLiteral("unknown_element"), known->message, known->messageRu);
}

void ElementWalk::checkWebElement(const QString& name, const SourceRange& range)
{
    for (const WebNoOpElement& entry : kWebNoOpElements) {
        if (entry.name != name)
            continue;
        const QString reason = entry.reason.toString();
        addWarning(range, QStringLiteral("web_no_op"),
                   u'`' + name + QStringLiteral("` does nothing on a website: ") + reason + u'.',
                   u'`' + name + QStringLiteral("` на сайте ничего не делает: ") + reason + u'.');
        return;
    }
}

void ElementWalk::checkWebParams(const QuorlElement& element, const SourceRange& range)
{
    const QString& name = element.name();
    for (const WebNoOpParam& entry : kWebNoOpParams) {
        if (entry.element != name)
            continue;
        const QString param = entry.param.toString();
        if (!element.params().contains(Value(param)))
            continue;
        const QString reason = entry.reason.toString();
        const QString subject = u'`' + name + u'.' + param + u'`';
        addWarning(range, QStringLiteral("web_no_op"),
                   subject + QStringLiteral(" does nothing on a website: ") + reason + u'.',
                   subject + QStringLiteral(" на сайте ничего не делает: ") + reason + u'.');
    }
}

std::vector<const ChildParamDescriptor*>
ElementWalk::childParamsReadByParent(const QuorlElement& element) const
{
    const QuorlElement* parent = element.parent();
    if (!parent || !parent->hasName())
        return {};
    const Value* id = element.params().find(Value(QStringLiteral("id")));
    if (!id || !id->isString())
        return {};
    const BuilderMetadata* parentMetadata = m_registry.getBuilder(parent->name());
    if (!parentMetadata)
        return {};
    std::vector<const ChildParamDescriptor*> read;
    for (const ChildParamDescriptor& childParam : parentMetadata->childParams) {
        if (childParam.id == id->toString())
            read.push_back(&childParam);
    }
    return read;
}

bool ElementWalk::declaresOnItsLine(const SourceRange& range, const QString& param) const
{
    const int start = std::clamp(range.start.offset, 0, int(m_source.size()));
    int end = int(m_source.indexOf(u'\n', start));
    if (end < 0)
        end = int(m_source.size());
    const QStringView line = QStringView(m_source).mid(start, end - start);
    const QString declaration = u'@' + param + u':';
    for (qsizetype at = line.indexOf(declaration); at >= 0;
         at = line.indexOf(declaration, at + 1)) {
        if (at == 0 || line[at - 1].isSpace())
            return true;
    }
    return false;
}

const QStringList& ElementWalk::namedParamsOf(const BuilderMetadata& metadata)
{
    auto at = m_namedParams.find(&metadata);
    if (at == m_namedParams.end()) {
        QStringList names;
        for (const ParamDescriptor& candidate : metadata.params) {
            if (!candidate.isPositional)
                names.append(candidate.name);
        }
        at = m_namedParams.insert(&metadata, std::move(names));
    }
    return *at;
}

const QStringList& ElementWalk::closestParamsOf(const BuilderMetadata& metadata,
                                                const QString& param)
{
    const std::pair<const BuilderMetadata*, QString> key(&metadata, param);
    auto at = m_closestParams.find(key);
    if (at == m_closestParams.end())
        at = m_closestParams.insert(key, closestNames(param, namedParamsOf(metadata), 1, 2));
    return *at;
}

const FindingTexts& ElementWalk::unknownParamTexts(const BuilderMetadata& metadata,
                                                   const QString& elementName, const QString& param)
{
    const std::pair<QString, QString> key(elementName, param);
    auto at = m_unknownParamTexts.constFind(key);
    if (at != m_unknownParamTexts.constEnd())
        return *at;
    FixNarrative narrative;
    narrative.subject = FixSubject::parameter;
    narrative.name = param;
    narrative.scope = CommentScope::line;
    const QStringList& closest = closestParamsOf(metadata, param);
    if (!closest.isEmpty())
        narrative.suggestion = closest.front();
    return *m_unknownParamTexts.insert(
        key, FindingTexts{QStringLiteral("Unknown parameter '") + param +
                              QStringLiteral("' on element '") + elementName +
                              QStringLiteral("' — ") + narrative.willDo(),
                          QStringLiteral("У элемента “") + elementName +
                              QStringLiteral("” нет параметра “") + param + QStringLiteral("” — ") +
                              narrative.willDoRu()});
}

bool ElementWalk::readsAsSizeLength(const QString& text)
{
    auto at = m_sizeLengths.constFind(text);
    if (at == m_sizeLengths.constEnd())
        at = m_sizeLengths.insert(text, CssValueParser::sizeLength(Value(text)).has_value());
    return *at;
}

void ElementWalk::checkNamedParams(const QuorlElement& element, const BuilderMetadata& metadata,
                                   const SourceRange& range)
{
    if (metadata.params.empty())
        return;
    const QString& elementName = element.name();
    std::optional<QStringList> reactiveNames;
    // Looked up once per element, by the first parameter whose value is judged.
    std::optional<const QStringList*> lengthParams;
    // Looked up once per element, by the first parameter that gets as far.
    std::optional<std::vector<const ChildParamDescriptor*>> readByParent;

    for (const auto& [key, value] : element.params()) {
        if (!key.isString() || holdsObjectElement(value))
            continue;
        const QString& param = key.toString();
        if (param == QStringLiteral("id") || param == QStringLiteral("if") ||
            element.boundVariableNames().contains(param))
            continue;
        ParamPlace place(m_result, m_source, range, param);
        if (!readByParent)
            readByParent = childParamsReadByParent(element);
        if (std::any_of(readByParent->begin(), readByParent->end(),
                        [&param](const ChildParamDescriptor* read) { return read->name == param; }))
            continue;

        const ParamDescriptor* declared = findNamedParam(metadata.params, param);
        if (!declared) {
            if (metadata.dynamicParams)
                continue;
            const SourceRange at = place.nameRange();
            if (!reactiveNames)
                reactiveNames = element.reactiveVariableNames();
            // `@name:{…}` declares a variable as `@name:1` does, though the parser keeps the
            // expression under the bare name.
            const bool writtenWithAt = declaresOnItsLine(range, param);
            if (reactiveNames->contains(param) || writtenWithAt) {
                add(DiagnosticSeverity::hint, at, QStringLiteral("adhoc_state"),
                    QStringLiteral("`@") + param +
                        QStringLiteral(
                            "` declares a reactive variable here, not a parameter of '") +
                        elementName +
                        QStringLiteral("'. Declare it on a `State` element instead — `State @") +
                        param + QStringLiteral(":…` — and the subtree reads it the same way."),
                    QStringLiteral("`@") + param +
                        QStringLiteral("` объявляет здесь реактивную переменную, а не параметр “") +
                        elementName +
                        QStringLiteral("”. Объявите её на элементе `State` — `State @") + param +
                        QStringLiteral(":…` — поддерево читает её точно так же."));
                continue;
            }
            const FindingTexts& texts = unknownParamTexts(metadata, elementName, param);
            add(DiagnosticSeverity::hint, at, QStringLiteral("unknown_param"), texts.message,
                texts.messageRu);
            continue;
        }

        Value current = value;
        if (const std::shared_ptr<QuorlSubscribeVariable> variable = quorlVariableOf(value))
            current = variable->value();
        if (current.isNull())
            continue;
        if (!lengthParams)
            lengthParams = lengthParamsOf(elementName);
        checkValue(*declared, param, current, place, *lengthParams);
    }
}

void ElementWalk::checkValue(const ParamDescriptor& declared, const QString& param,
                             const Value& value, ParamPlace& place, const QStringList* lengthParams)
{
    // Expressions, callbacks and other objects of a mounted tree are settled at run time.
    if (value.isHost())
        return;
    // Below, only a text or a value held against allowed values can be found wrong: any other
    // value needs no text made of it.
    if (!value.isString() && !declared.allowedValues)
        return;
    const QString text = value.isString() ? value.toString() : valueToText(value);
    if (isUnsettledValueText(text))
        return;

    // What an expression of names gives now is not what it gives at run time: it may read names
    // this analysis does not have, such as the theme of a page analysed without its project. A
    // constant expression is judged by its value. Asked only before a finding, as finding the
    // written value is the costly part.
    auto reportType = [&](const QString& expected, const QString& expectedRu) {
        if (place.writtenAsExpressionOfNames())
            return;
        addWarning(place.valueRange(), QStringLiteral("type_mismatch"),
                   QStringLiteral("Expected ") + expected + QStringLiteral(" for '") + param +
                       QStringLiteral("', got '") + text + u'\'',
                   QStringLiteral("У “") + param + QStringLiteral("” ожидается ") + expectedRu +
                       QStringLiteral(", а получено “") + text + u'”');
    };

    if (lengthParams && lengthParams->contains(param)) {
        if (value.isString() && !readsAsSizeLength(text))
            reportType(QStringLiteral("a number"), QStringLiteral("число"));
        return;
    }

    auto reportNotAllowed = [&](const QString& code, const QStringList& allowed) {
        if (place.writtenAsExpressionOfNames())
            return;
        const QString list = allowed.join(QStringLiteral(", "));
        const QStringList meant = closestNames(text, allowed, 1, 2);
        addWarning(place.valueRange(), code,
                   QStringLiteral("Invalid value '") + text + QStringLiteral("' for '") + param +
                       QStringLiteral("'. Allowed: ") + list +
                       (meant.isEmpty() ? QString()
                                        : QStringLiteral(". Did you mean '") + meant.front() +
                                              QStringLiteral("'?")),
                   QStringLiteral("Недопустимое значение “") + text + QStringLiteral("” у “") +
                       param + QStringLiteral("”. Допустимы: ") + list +
                       (meant.isEmpty() ? QString()
                                        : QStringLiteral(". Возможно, имелось в виду “") +
                                              meant.front() + QStringLiteral("”?")));
    };

    if (declared.allowedValues) {
        if (!declared.allowedValues->contains(text))
            reportNotAllowed(QStringLiteral("invalid_param_value"), *declared.allowedValues);
        return;
    }
    if (declared.variants && value.isString()) {
        QStringList gathered;
        for (const VariantDescriptor& variant : *declared.variants) {
            if (variant.tag)
                gathered.append(*variant.tag);
            if (variant.allowedValues)
                gathered.append(*variant.allowedValues);
        }
        if (!gathered.isEmpty() && !gathered.contains(text))
            reportNotAllowed(QStringLiteral("invalid_variant_value"), gathered);
        return;
    }
    if (!value.isString())
        return;

    const HostTypeName type{declared.hostType};
    if (type == u"double") {
        if (!readsAsDouble(text))
            reportType(QStringLiteral("a number"), QStringLiteral("число"));
    } else if (type == u"int") {
        if (!readsAsInteger(text))
            reportType(QStringLiteral("an integer"), QStringLiteral("целое число"));
    } else if (type == u"bool") {
        if (text != u"true" && text != u"false")
            reportType(QStringLiteral("'true' or 'false'"), QStringLiteral("true или false"));
    } else if (type == u"Duration") {
        // A duration is written bare (300ms, 10s) and parsed as one; any text, quoted "300ms"
        // included, is dropped by the renderer.
        reportType(QStringLiteral("duration format (e.g. '300ms', '10s')"),
                   QStringLiteral("длительность (например, “300ms”, “10s”)"));
    } else if (type == u"Color") {
        if (!readsAsColor(text) && !place.writtenAsExpressionOfNames()) {
            addWarning(place.valueRange(), QStringLiteral("type_mismatch"),
                       QStringLiteral("Expected color format (e.g. '0xFFRRGGBB' or '#RRGGBB') "
                                      "for '") +
                           param + QStringLiteral("', got '") + text + u'\'',
                       std::nullopt);
        }
    }
}

void ElementWalk::checkRequiredArguments(const QuorlElement& element,
                                         const BuilderMetadata& metadata, const SourceRange& range)
{
    const std::size_t given = element.positionalParams().size();
    for (const ParamDescriptor& param : metadata.params) {
        if (!param.isPositional || !param.index || param.hostType.endsWith(u'?') ||
            param.defaultValue || param.resolver || !isScalarHostType(param.hostType))
            continue;
        if (*param.index < 0 || std::size_t(*param.index) < given)
            continue;
        addWarning(range, QStringLiteral("missing_required"),
                   QStringLiteral("Missing required argument '") + param.name +
                       QStringLiteral("' (position %1) on element '").arg(*param.index) +
                       element.name() + u'\'',
                   std::nullopt);
    }
}

} // namespace

bool isUnsettledValueText(const QString& text)
{
    return text.startsWith(u'$') || text.startsWith(u'{') || text.startsWith(u'@');
}

void runElementChecks(AnalysisResult& result, const QString& source,
                      const BuilderRegistry& registry, const ProjectKindsSource& projectKinds)
{
    const bool website = projectKinds && projectKinds().contains(QStringLiteral("website"));
    ElementWalk walk(result, source, registry, website);
    result.forEachElement(
        [&](const std::shared_ptr<QuorlElement>& element, const SourceRange& range) {
            if (element)
                walk.visit(*element, range);
        });
}

} // namespace quorl
