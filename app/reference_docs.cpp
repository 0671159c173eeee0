/*
 * Writes the language reference as Markdown texts in memory. referenceFiles() puts the pages
 * together: functionsPage() fills the shared QuorlFunctionTable group by group and evaluates an
 * example call for the functions it lists, namespacesPage() prints the namespace descriptions, and
 * elementSection() turns an element's metadata into tables, nested lists and the sample page of
 * elementExample(). The small text helpers before them return an empty string for "nothing to
 * show", which their callers test or print as an empty cell. The order in which function groups
 * are registered decides under which heading a function appears.
 */
#include "reference_docs.h"

#include "base/value_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_function.h"
#include "element_parser/expressions/function_table.h"
#include "element_parser/functions/aggregate_functions.h"
#include "element_parser/functions/builtin_functions.h"
#include "element_parser/functions/collection_functions.h"
#include "element_parser/functions/conversion_functions.h"
#include "element_parser/functions/date_functions.h"
#include "element_parser/functions/expression_namespaces.h"
#include "element_parser/functions/higher_order_functions.h"
#include "element_parser/functions/json_functions.h"
#include "element_parser/functions/numeric_functions.h"
#include "element_parser/functions/string_functions.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "vocabulary/builder_metadata.h"
#include "vocabulary/builder_registry.h"

#include <QHash>

#include <algorithm>

namespace quorl {

namespace {

using namespace Qt::StringLiterals;

// ---- Elements

QString markdownCell(QString text)
{
    // A bare bar would start a new column and a line break would end the row: "a|b" becomes
    // "a\|b". Only table cells need this; the nested lists don't go through here.
    text.replace(u'|', u"\\|"_s);
    text.replace(u'\n', u' ');
    return text;
}

QString typeText(const ParamDescriptor& param)
{
    // The "?" of a nullable type is dropped for the reader: "String?" is shown as "String", and
    // "List?" with the list type "int" as "List of int".
    QString type = param.hostType;
    if (type.endsWith(u'?'))
        type.chop(1);
    if (param.isList && param.listType)
        type += u" of "_s + *param.listType;
    return type;
}

QString allowedText(const std::optional<QStringList>& allowed)
{
    // A missing list and an empty one are treated alike, as no restriction to show.
    if (!allowed || allowed->isEmpty())
        return QString();
    QStringList quoted;
    for (const QString& value : *allowed)
        quoted << u'`' + value + u'`';
    return quoted.join(u", "_s);
}

// Declared ahead because the two functions call each other, once for each level of nesting.
void writeNestedParams(const std::vector<ParamDescriptor>& params, int depth, QString& out);

// Appends one bullet for the parameter, then whatever it holds, deeper. A depth is two spaces, the
// indent Markdown needs to take a bullet as a child of the one above.
void writeNestedParam(const ParamDescriptor& param, int depth, QString& out)
{
    const QString indent(depth * 2, u' ');
    out += indent + u"- `"_s + param.name + u"` (" + typeText(param) + u')';
    if (param.defaultValue)
        out += u", default `"_s + *param.defaultValue + u'`';
    if (const QString allowed = allowedText(param.allowedValues); !allowed.isEmpty())
        out += u": "_s + allowed;
    // simplified() folds line breaks in the summary into spaces, so that the bullet stays on one
    // line.
    if (const std::optional<QString> summary = param.summary())
        out += u" — "_s + summary->simplified();
    out += u'\n';
    if (param.variants) {
        for (const VariantDescriptor& variant : *param.variants) {
            out += indent + u"  - variant `"_s + variant.tag.value_or(u"(default)"_s) + u"`\n"_s;
            // Two levels deeper, because the variant's own line takes the level between. From
            // depth 1 the parameter has 2 spaces, the variant 4 and the variant's parameters 6.
            writeNestedParams(variant.params, depth + 2, out);
        }
    }
    if (param.fields)
        writeNestedParams(*param.fields, depth + 1, out);
}

void writeNestedParams(const std::vector<ParamDescriptor>& params, int depth, QString& out)
{
    for (const ParamDescriptor& param : params)
        writeNestedParam(param, depth, out);
}

// Lists that are present but empty count as nothing nested; otherwise elementSection() would write
// a "#name" bullet with nothing under it.
bool hasNested(const ParamDescriptor& param)
{
    return (param.variants && !param.variants->empty()) || (param.fields && !param.fields->empty());
}

// A value to write after the element's name in a sample page, picked by type. An empty result
// means no sample is known for the type, and elementExample() then leaves the value out.
QString sampleValue(const ParamDescriptor& param)
{
    QString type = param.hostType;
    if (type.endsWith(u'?'))
        type.chop(1);
    // Tested before the type: a String limited to certain values must show one of them, and
    // 'Sample' would not be among them.
    if (param.allowedValues && !param.allowedValues->isEmpty())
        return u'\'' + param.allowedValues->first() + u'\'';
    if (type == u"String")
        return u"'Sample'"_s;
    if (type == u"int" || type == u"double" || type == u"num" || type == u"QuorlLength")
        return u"40"_s;
    if (type == u"bool")
        return u"true"_s;
    if (type == u"Color")
        return u"'#6750A4'"_s;
    if (type == u"Duration")
        return u"300ms"_s;
    return QString();
}

// The lines to put under the element in its sample page, without indent. A childless element gets
// none, named slots come next, and the element's kind decides only when it has no slots.
QStringList childLines(const BuilderMetadata& element)
{
    QStringList lines;
    if (element.childless)
        return lines;
    if (!element.childMacros.empty()) {
        for (const ChildMacroDescriptor& slot : element.childMacros) {
            // Two slots are enough for a sample, so the rest are left out. A slot named "title"
            // gives the line "Text 'title' id:title". Slots without a name can't be addressed by
            // id and are skipped.
            if (slot.name && lines.size() < 2)
                lines << u"Text '"_s + *slot.name + u"' id:"_s + *slot.name;
        }
        return lines;
    }
    switch (element.type) {
    case BuilderType::widget:
        return {u"Text 'Inside'"_s};
    case BuilderType::multiWidget:
        return {u"Text 'First'"_s, u"Text 'Second'"_s};
    // These kinds get no child lines; they are listed so that the switch names them on purpose.
    case BuilderType::component:
    case BuilderType::logic:
        break;
    }
    return lines;
}

// ---- Functions

struct FunctionGroup {
    // The section's heading, and the function that enters the section's functions in the function
    // table.
    QString title;
    void (*registerGroup)();
};

const std::vector<FunctionGroup>& functionGroups()
{
    // The order counts twice: it is the order of the page's sections, and functionsPage()
    // registers in it, so a name that two groups register is listed under the earlier one.
    static const std::vector<FunctionGroup> groups{
        {u"Texts"_s, registerStringFunctions},
        {u"Lists and maps"_s, registerCollectionFunctions},
        {u"Numbers"_s, registerNumericFunctions},
        {u"JSON"_s, registerJsonFunctions},
        {u"Conversions"_s, registerConversionFunctions},
        {u"Aggregates"_s, registerAggregateFunctions},
        {u"With a callback"_s, registerHigherOrderFunctions},
        {u"Dates"_s, registerDateFunctions},
        {u"Actions"_s, registerHostFunctions},
    };
    return groups;
}

// A sample argument for a parameter, by its declared type and then its name.
QString sampleArgument(const QuorlFnSignature& signature, int position)
{
    // value() gives an empty name when the position lies past the named parameters, and the tests
    // by name below then simply don't match.
    const QString name = signature.paramNames.value(position);
    switch (signature.argTypeAt(position)) {
    case QuorlArgType::number:
        // The first number has a fraction and later ones are small and whole, so a call with two
        // numbers reads "(7.25, 2)".
        return position == 0 ? u"7.25"_s : u"2"_s;
    case QuorlArgType::string:
        return name == u"separator" ? u"', '"_s : u"'Quorl'"_s;
    case QuorlArgType::list:
        return u"[3, 1, 2]"_s;
    case QuorlArgType::map:
        return u"[a: 1, b: 2]"_s;
    case QuorlArgType::collection:
        return u"[3, 1, 2]"_s;
    case QuorlArgType::callback:
        return u"(x) { x * 2 }"_s;
    case QuorlArgType::any:
        // The type says nothing here, so the name decides below, with a plain number as the last
        // resort.
        break;
    }
    if (name == u"key")
        return u"'a'"_s;
    if (name == u"text" || name == u"s")
        return u"'Quorl'"_s;
    return u"4"_s;
}

// Examples written out where arguments made up from the signature would say little.
const QHash<QString, QString>& chosenExamples()
{
    // Keyed by the function's exact name. Only the call is written here; the result beside it on
    // the page comes from evaluating the call, so the two can't drift apart. The date examples use
    // fixed dates, to give the same page on different days. An entry here replaces the made-up
    // call entirely, so it has to be a complete expression.
    static const QHash<QString, QString> examples{
        {u"plural"_s, u"plural(3, one: 'file', other: 'files')"_s},
        {u"substring"_s, u"substring('Quorl', 1, 3)"_s},
        {u"replace"_s, u"replace('a-b-c', '-', '+')"_s},
        {u"split"_s, u"split('a,b,c', ',')"_s},
        {u"padLeft"_s, u"padLeft('7', 3, '0')"_s},
        {u"padRight"_s, u"padRight('7', 3, '.')"_s},
        {u"slugify"_s, u"slugify('Hello World!')"_s},
        {u"startsWith"_s, u"startsWith('Quorl', 'Qu')"_s},
        {u"endsWith"_s, u"endsWith('Quorl', 'rl')"_s},
        {u"contains"_s, u"contains([1, 2, 3], 2)"_s},
        {u"range"_s, u"range(1, 5)"_s},
        {u"mapOf"_s, u"mapOf('a', 1, 'b', 2)"_s},
        {u"listOf"_s, u"listOf(1, 2, 3)"_s},
        {u"put"_s, u"put([a: 1], 'b', 2)"_s},
        {u"removeKey"_s, u"removeKey([a: 1, b: 2], 'a')"_s},
        {u"setIn"_s, u"setIn([a: [b: 1]], ['a', 'b'], 2)"_s},
        {u"hasWhere"_s, u"hasWhere([[id: 1], [id: 2]], 'id', 2)"_s},
        {u"removeWhere"_s, u"removeWhere([[id: 1], [id: 2]], 'id', 2)"_s},
        {u"toggleWhere"_s, u"toggleWhere([[id: 1]], [id: 2], 'id')"_s},
        {u"indexOf"_s, u"indexOf(['a', 'b'], 'b')"_s},
        {u"filter"_s, u"filter([1, 2, 3], (x) { x > 1 })"_s},
        {u"where"_s, u"where([[n: 1], [n: 5]], (item) { item['n'] > 2 })"_s},
        {u"jsonEncode"_s, u"jsonEncode([a: 1])"_s},
        {u"jsonDecode"_s, u"jsonDecode('{\"a\": 1}')"_s},
        {u"parseDate"_s, u"parseDate('2026-03-01')"_s},
        {u"formatDate"_s, u"formatDate(parseDate('2026-03-01'), 'dd.MM.yyyy')"_s},
        {u"addDays"_s, u"addDays(parseDate('2026-03-01'), 3)"_s},
        {u"daysBetween"_s, u"daysBetween(parseDate('2026-03-01'), parseDate('2026-03-08'))"_s},
        {u"weekday"_s, u"weekday(parseDate('2026-03-01'))"_s},
        {u"dateKey"_s, u"dateKey(parseDate('2026-03-01'))"_s},
        {u"startOfDay"_s, u"startOfDay(parseDate('2026-03-01'))"_s},
        {u"startOfWeek"_s, u"startOfWeek(parseDate('2026-03-04'))"_s},
        {u"startOfMonth"_s, u"startOfMonth(parseDate('2026-03-04'))"_s},
        {u"toFixed"_s, u"toFixed(3.14159, 2)"_s},
        {u"clamp"_s, u"clamp(12, 0, 10)"_s},
        {u"lerp"_s, u"lerp(0, 10, 0.25)"_s},
        {u"pow"_s, u"pow(2, 10)"_s},
        {u"take"_s, u"take([1, 2, 3], 2)"_s},
        {u"join"_s, u"join(['a', 'b'], ', ')"_s},
        {u"print"_s, u"print('hello')"_s},
        {u"pick"_s, u"pick(1, 'first', 'second')"_s},
        {u"length"_s, u"length('Quorl')"_s},
        {u"trim"_s, u"trim('  Quorl  ')"_s},
        {u"isEmpty"_s, u"isEmpty('')"_s},
        {u"unique"_s, u"unique([1, 1, 2])"_s},
        {u"words"_s, u"words('one two')"_s},
        {u"bool"_s, u"bool('true')"_s},
        {u"min"_s, u"min(3, 1, 2)"_s},
        {u"max"_s, u"max(3, 1, 2)"_s},
        {u"fade"_s, u"fade('#6750A4', 0.5)"_s},
        {u"separators"_s, u"separators(1234567)"_s},
        {u"compact"_s, u"compact(15300)"_s},
        {u"random"_s, u"random(10)"_s},
        {u"rand"_s, u"rand(42)"_s},
        {u"map"_s, u"map([1, 2, 3], (x) { x * 2 })"_s},
        {u"any"_s, u"any([1, 2, 3], (x) { x > 2 })"_s},
        {u"all"_s, u"all([1, 2, 3], (x) { x > 2 })"_s},
        {u"reduce"_s, u"reduce([1, 2, 3], 0, (sum, x) { sum + x })"_s},
        {u"sortBy"_s, u"sortBy([[n: 2], [n: 1]], (item) { item['n'] })"_s},
        {u"groupBy"_s, u"groupBy([[k: 'a'], [k: 'b'], [k: 'a']], (item) { item['k'] })"_s},
        {u"sumBy"_s, u"sumBy([[n: 2], [n: 3]], (item) { item['n'] })"_s},
        {u"updateWhere"_s,
         u"updateWhere([[id: 1, done: false]], (item) { item['id'] == 1 }, (item) { put(item, "
         u"'done', true) })"_s},
    };
    return examples;
}

// Functions whose result changes from run to run: their examples show no result.
bool variesByRun(const QString& name)
{
    // For these names functionsPage() doesn't evaluate the example at all. A new function whose
    // result depends on the time or on chance belongs here, or the generated page differs at each
    // run.
    return name == u"random" || name == u"rand" || name == u"now" || name == u"today" ||
           name == u"action" || name == u"series";
}

QString exampleCall(const QuorlExpressionFunction& function)
{
    // A chosen example wins; without one the call is made up from the signature.
    if (const auto chosen = chosenExamples().constFind(function.name());
        chosen != chosenExamples().constEnd())
        return *chosen;
    const QuorlFnSignature& signature = function.signature();
    QStringList arguments;
    // Only the required arguments are filled in, and a negative minimum counts as zero. With a
    // minimum of 2 and two number parameters, a function f gives "f(7.25, 2)"; with a minimum of 0
    // it gives "f()".
    const std::int64_t count = std::max<std::int64_t>(signature.minArgs, 0);
    for (int position = 0; position < count; ++position)
        arguments << sampleArgument(signature, position);
    return function.name() + u'(' + arguments.join(u", "_s) + u')';
}

// The value of an expression, evaluated as a page would.
std::optional<Value> evaluated(const QString& expression)
{
    // The probe sits under a scope element, which is mounted while the probe's own expression
    // stays unprepared until it is asked for.
    const std::shared_ptr<QuorlRootElement> root =
        QuorlElementParser::fromString(u"Scope\n  Probe value:{"_s + expression + u"}\n"_s);
    // Each step from here on can fail, and each failure gives none: the page then shows the call
    // without a result instead of stopping the generation.
    if (!root || root->children().empty())
        return std::nullopt;
    const auto scope = root->children().front();
    // The scope is mounted before its child elements are asked for; the test's order matters.
    if (!scope->setMountedToWidgetTree() || scope->childElements().empty())
        return std::nullopt;
    const auto probe = scope->childElements().front();
    // The context belongs to the probe's "value" parameter, the one the expression was written
    // into above.
    const std::shared_ptr<QuorlExpressionContext> context =
        probe->expressionContext(Value(u"value"_s));
    if (!context)
        return std::nullopt;
    const Result<Value> prepared = context->prepare(*probe);
    if (!prepared)
        return std::nullopt;
    // Preparing can yield another expression context instead of a plain value. That one still has
    // to be evaluated; anything else is already the result.
    if (auto expressionContext = prepared->hostAs<QuorlExpressionContext>()) {
        const Result<Value> value = expressionContext->evaluate();
        return value ? std::optional<Value>(*value) : std::nullopt;
    }
    return *prepared;
}

// The call form for the first column. Parameters from position minArgs on are optional: the names
// a, b, c with a minimum of 1 give "f(a, b?, c?)". A variadic function ends in "…".
QString signatureText(const QuorlExpressionFunction& function)
{
    const QuorlFnSignature& signature = function.signature();
    QStringList parts;
    for (qsizetype i = 0; i < signature.paramNames.size(); ++i) {
        QString part = signature.paramNames[i];
        if (i >= signature.minArgs)
            part += u'?';
        parts << part;
    }
    if (signature.variadic)
        parts << u"…"_s;
    return function.name() + u'(' + parts.join(u", "_s) + u')';
}

QString argumentTypeName(QuorlArgType type)
{
    // There is no default case: a type added to the enum without a name here would get the empty
    // text below.
    switch (type) {
    case QuorlArgType::any:
        return u"any"_s;
    case QuorlArgType::number:
        return u"number"_s;
    case QuorlArgType::string:
        return u"text"_s;
    case QuorlArgType::list:
        return u"list"_s;
    case QuorlArgType::map:
        return u"map"_s;
    case QuorlArgType::collection:
        return u"list or map"_s;
    case QuorlArgType::callback:
        return u"callback"_s;
    }
    return QString();
}

// Works in two passes. The first registers the groups and notes which names each one added; the
// second writes the tables. Since all groups are registered before the first example is evaluated,
// an example may call functions of any group.
QString functionsPage()
{
    QString out = u"# Functions\n\n"
                  u"Every function an expression can call, by group, generated from the function "
                  u"table. A `?` marks an argument that may be left out; each example shows what "
                  u"it gives. How to call functions: [the guide, chapter 6]"
                  u"(../guide/06-expressions.md).\n"_s;
    // Which group each function comes from: the groups are registered one after the other.
    std::vector<QStringList> groupNames;
    for (const FunctionGroup& group : functionGroups()) {
        // The table doesn't say which group a function came from, so the names before and after
        // registering are compared. A name already in the table before its group's turn is
        // therefore listed under no group.
        const QStringList before = QuorlFunctionTable::names();
        group.registerGroup();
        QStringList names;
        for (const QString& name : QuorlFunctionTable::names()) {
            if (!before.contains(name))
                names << name;
        }
        groupNames.push_back(names);
    }
    for (std::size_t g = 0; g < functionGroups().size(); ++g) {
        const FunctionGroup& group = functionGroups()[g];
        const QStringList& names = groupNames[g];
        // A group that added no new names gets no heading and no empty table.
        if (names.isEmpty())
            continue;
        out +=
            u"\n## "_s + group.title + u"\n\n| function | arguments | example |\n|---|---|---|\n"_s;
        for (const QString& name : names) {
            // Used without a test for null because the name was read from this same table.
            const auto function = QuorlFunctionTable::find(name);
            const QuorlFnSignature& signature = function->signature();
            QStringList types;
            for (qsizetype i = 0; i < signature.paramNames.size(); ++i) {
                types << u'`' + signature.paramNames[i] + u"`: "_s +
                             argumentTypeName(signature.argTypeAt(i));
            }
            const QString call = exampleCall(*function);
            QString example = u'`' + call + u'`';
            // Asked before evaluating, not after, so the calls that vary are never run for the
            // page.
            if (!variesByRun(name)) {
                if (const std::optional<Value> value = evaluated(call))
                    example += u" → `"_s + valueToText(*value) + u'`';
            }
            // Escaped as a whole, after the backticks are added: a bar inside a code span would
            // still split the cell.
            out += u"| `"_s + markdownCell(signatureText(*function)) + u"` | "_s +
                   markdownCell(types.join(u", "_s)) + u" | "_s + markdownCell(example) + u" |\n"_s;
        }
    }
    return out;
}

// The method's call form: the namespace, its name and the parameter names.
QString methodSignature(const QString& space, const QuorlNamespaceMethod& method)
{
    // Follows the rules of signatureText() for optional and variadic parameters, with the
    // namespace in front: "records.add(...)".
    QStringList parts;
    for (qsizetype i = 0; i < method.signature.paramNames.size(); ++i) {
        QString part = method.signature.paramNames[i];
        if (i >= method.signature.minArgs)
            part += u'?';
        parts << part;
    }
    if (method.signature.variadic)
        parts << u"…"_s;
    return space + u'.' + method.name + u'(' + parts.join(u", "_s) + u')';
}

QString namespacesPage()
{
    QString out = u"# Namespaces\n\n"
                  u"The objects every page can call methods of, such as `records.add(...)` and "
                  u"`theme.toggle()`, generated from their description. Methods that change "
                  u"something belong in handlers: `onPressed:() {records.add(...)}`.\n"_s;
    // The namespaces and methods keep the order of their description; they are not sorted as the
    // elements are.
    for (const QuorlNamespace& space : quorlNamespaces()) {
        out += u"\n## "_s + space.name + u"\n\n"_s + space.help.trimmed() + u"\n"_s;
        for (const QuorlNamespaceMethod& method : space.methods) {
            out += u"\n### `"_s + methodSignature(space.name, method) + u"`\n\n"_s +
                   method.help.trimmed() + u"\n"_s;
        }
    }
    return out;
}

// One element's part of the elements page: summary, facts, children, parameters and sample, in
// that order. Parts with nothing to say are left out, but the line of facts has at least the kind.
// `rendered` false adds the notice that the element is not drawn yet.
QString elementSection(const BuilderMetadata& element, bool rendered)
{
    QString out = u"\n## "_s + element.name + u"\n\n"_s;
    if (const std::optional<QString> summary = element.summary())
        out += summary->simplified() + u"\n\n"_s;
    QStringList facts{u"kind: `"_s + builderTypeName(element.type) + u'`'};
    if (element.sliver)
        facts << u"a sliver: inside `CustomScrollView`"_s;
    if (element.dynamicParams)
        facts << u"takes parameters of any name"_s;
    if (element.childless)
        facts << u"takes no child"_s;
    out += facts.join(u"; "_s) + u"\n"_s;
    if (!rendered)
        out += u"\n"_s + QString::fromUtf16(kNotDrawnYet) + u"\n"_s;
    QStringList slots;
    // Two sources fill this list: slots named by the element itself, and parameters of its
    // children that are found under a child's id. Slots without a name are skipped.
    for (const ChildMacroDescriptor& slot : element.childMacros) {
        if (slot.name)
            slots << u'`' + *slot.name + u'`' + (slot.required ? u" (required)"_s : QString()) +
                         (slot.repeated ? u" (several)"_s : QString());
    }
    for (const ChildParamDescriptor& slot : element.childParams)
        slots << u"`"_s + slot.name + u"` of the `"_s + slot.id + u"` children"_s;
    if (!slots.isEmpty())
        out += u"\nChildren by `id`: "_s + slots.join(u", "_s) + u".\n"_s;
    if (!element.params.empty()) {
        out += u"\n| parameter | type | default | allowed values |\n|---|---|---|---|\n"_s;
        // Gathered apart while the rows are written, because a Markdown table ends at the first
        // line that is not a row; the lists follow once the table is complete.
        QString nested;
        for (const ParamDescriptor& param : element.params) {
            // A positional parameter is written without its name, so the name would mislead in
            // this column.
            const QString name = param.isPositional ? u"(first value)"_s : u'`' + param.name + u'`';
            out +=
                u"| "_s + name + u" | "_s + markdownCell(typeText(param)) + u" | "_s +
                (param.defaultValue ? u'`' + markdownCell(*param.defaultValue) + u'`' : QString()) +
                u" | "_s + markdownCell(allowedText(param.allowedValues)) + u" |\n"_s;
            if (hasNested(param)) {
                nested += u"- `#"_s + param.name + u"`\n"_s;
                if (param.variants) {
                    for (const VariantDescriptor& variant : *param.variants) {
                        nested +=
                            u"  - variant `"_s + variant.tag.value_or(u"(default)"_s) + u"`\n"_s;
                        // The "#name" bullet is at depth 0 and the variant line at 1, so a
                        // variant's parameters start at 2, while plain fields sit directly under
                        // the bullet at 1.
                        writeNestedParams(variant.params, 2, nested);
                    }
                }
                if (param.fields)
                    writeNestedParams(*param.fields, 1, nested);
            }
        }
        if (!nested.isEmpty())
            out += u"\nObject parameters, each on a `#name` line under the element:\n\n"_s + nested;
    }
    // The closing fence is joined straight to the example, so the example must end with a line
    // break.
    out += u"\n```quorl\n"_s + elementExample(element) + u"```\n"_s;
    return out;
}

} // namespace

// Pages written out for elements that need more than a sample value to do anything: a page made
// up from the descriptor alone would misuse them.
const QHash<QString, QString>& chosenElementExamples()
{
    // Each text is a whole page and replaces the made-up one, so it ends with a line break, which
    // elementSection() relies on. The spaces at the start of a line are part of the language: they
    // make it a child of the line above.
    static const QHash<QString, QString> examples{
        {u"FilterData"_s,
         u"FilterData from:[5, 1, 7] where:(x){ x > 2 } data:@kept count:@keptCount\n"
         u"  Text $'${keptCount} above two'\n"_s},
        // Icons are named by the icon set, and a list needs its item template to show anything.
        {u"Icon"_s, u"Icon favorite size:32\n"_s},
        {u"Repeat"_s, u"Column\n"
                      u"  Repeat values:['Milk', 'Tea']\n"
                      u"    @Macros id:itemBuilder index:0\n"
                      u"      Text {'Item ' + (index + 1)}\n"_s},
    };
    return examples;
}

// Builds the smallest page that uses the element: its name, a sample for the first value, and the
// lines of childLines() under it.
QString elementExample(const BuilderMetadata& element)
{
    if (const auto chosen = chosenElementExamples().find(element.name);
        chosen != chosenElementExamples().end())
        return *chosen;
    QString header = element.name;
    for (const ParamDescriptor& param : element.params) {
        // A positional parameter without an index counts as the first. The search ends there even
        // when no sample is known for its type, and the header is then the bare name.
        if (param.isPositional && param.index.value_or(0) == 0) {
            if (const QString sample = sampleValue(param); !sample.isEmpty())
                header += u' ' + sample;
            break;
        }
    }
    // A sliver has to stand inside a scroll view, so it gets a parent line and everything of its
    // own moves in by one level: "CustomScrollView", then the element after 2 spaces, then its
    // children after 4.
    QString indent = element.sliver ? u"  "_s : QString();
    QString page = element.sliver ? u"CustomScrollView\n"_s : QString();
    page += indent + header + u'\n';
    for (const QString& line : childLines(element))
        page += indent + u"  "_s + line + u'\n';
    return page;
}

// Returns file names with their contents and writes nothing to disk itself. `isRendered` is asked
// once per element, by name.
std::vector<ReferenceFile> referenceFiles(const BuilderRegistry& registry,
                                          const ElementRenderedCheck& isRendered)
{
    const QString functions = functionsPage();
    std::vector<std::shared_ptr<const BuilderMetadata>> elements = registry.allBuilders();
    // Sorted by name, so that the page does not depend on the registry's order and a new element
    // changes only its own place. The comparison is by character code, which puts capitals before
    // small letters.
    std::sort(elements.begin(), elements.end(),
              [](const auto& a, const auto& b) { return a->name < b->name; });
    QString index = u"# Reference\n\n"
                    u"Generated from the element vocabulary and the function table Quorl ships "
                    u"(`scripts/generate-reference.sh` writes it again). The "
                    u"[guide](../guide/README.md) explains the language; this lists its words.\n\n"
                    u"- [Functions](functions.md)\n- [Namespaces](namespaces.md): "_s;
    QStringList spaces;
    for (const QuorlNamespace& space : quorlNamespaces())
        spaces << u"[`"_s + space.name + u"`](namespaces.md#" + space.name + u')';
    index += spaces.join(u", "_s) + u"\n- [Elements](elements.md): "_s;
    QString page = u"# Elements\n\nEvery element with its parameters, the children it takes by "
                   u"`id`, and a small page that uses it. A parameter's type says what it "
                   u"takes ([values](../guide/05-values.md)); `(first value)` is written without "
                   u"a name.\n"_s;
    QStringList names;
    // One loop fills both the index and the page, so the links come in the same order as the
    // sections.
    for (const auto& element : elements) {
        // The link's target follows the usual rule for heading anchors, small letters without
        // dots: an element named "Foo.Bar" is linked as "#foobar".
        names << u"[`"_s + element->name + u"`](elements.md#" +
                     element->name.toLower().remove(u'.') + u')';
        page += elementSection(*element, isRendered(element->name));
    }
    index += names.join(u", "_s) + u"\n"_s;
    return {{u"README.md"_s, index},
            {u"elements.md"_s, page},
            {u"functions.md"_s, functions},
            {u"namespaces.md"_s, namespacesPage()}};
}

} // namespace quorl
