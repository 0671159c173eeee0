/*
 * Works out the lowest runtime version a set of documents needs and writes it into the manifest.
 * Parsed trees are checked for elements, parameters and unit lengths, the raw texts for function
 * calls and multi-line expressions. Each finding becomes a cause with its version and file, and
 * the highest version is the requirement. Documents that fail to parse add nothing and mark the
 * stamp as incomplete, which keeps the manifest's number from dropping.
 */
#include "analyzer/runtime/runtime_requirement.h"

#include "analyzer/expression_calls.h"
#include "analyzer/expression_functions_ready.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/functions/expression_namespaces.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "vocabulary/unit_length.h"
#include "vocabulary/vocabulary_versions.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <exception>

namespace quorl {

namespace {

constexpr int kUnitLengthRuntime = 73;
constexpr int kMultilineExpressionRuntime = 24;

// For a repeated name the first entry wins.
QHash<QString, int> lookupOf(const SinceMap& map)
{
    QHash<QString, int> lookup;
    for (const auto& [name, since] : map) {
        if (!lookup.contains(name))
            lookup.insert(name, since);
    }
    return lookup;
}

// Lists, for each element, the parameters where a unit length given directly raises the
// requirement. An element not listed gets an empty list and so no such cause.
const QHash<QString, QStringList>& unitLengthParams()
{
    static const QHash<QString, QStringList> params = {
        {QStringLiteral("SizedBox"), {QStringLiteral("width"), QStringLiteral("height")}},
        {QStringLiteral("SizedBox.square"), {QStringLiteral("dimension")}},
        {QStringLiteral("Container"), {QStringLiteral("width"), QStringLiteral("height")}},
        {QStringLiteral("Positioned"),
         {QStringLiteral("top"), QStringLiteral("bottom"), QStringLiteral("left"),
          QStringLiteral("right"), QStringLiteral("width"), QStringLiteral("height")}},
        {QStringLiteral("Flex"), {QStringLiteral("spacing")}},
        {QStringLiteral("Row"), {QStringLiteral("spacing")}},
        {QStringLiteral("Column"), {QStringLiteral("spacing")}},
        {QStringLiteral("Wrap"), {QStringLiteral("spacing"), QStringLiteral("runSpacing")}},
    };
    return params;
}

// These parameters take an object, so a unit length is looked for among its fields instead of in
// the value itself.
bool isBoxParameter(const QString& name)
{
    return name == u"padding" || name == u"margin" || name == u"minimum" || name == u"constraints";
}

// A key that is not a string gives an empty text, which the callers treat as no name.
QString keyText(const Value& key)
{
    return key.isString() ? key.toString() : QString();
}

bool objectHoldsUnitLength(const QuorlElement& object)
{
    for (const auto& [key, value] : object.params()) {
        if (isUnitLength(value))
            return true;
    }
    const ValueList& positional = object.positionalParams();
    return std::any_of(positional.begin(), positional.end(),
                       [](const Value& value) { return isUnitLength(value); });
}

// Gathers causes over any number of documents, then gives them up once through requirement().
// Structure and text are walked separately because calls are found in the text, not in the tree.
class Collector {
public:
    explicit Collector(const VocabularyVersions& versions)
        : m_elements(lookupOf(versions.elements))
        , m_parameters(lookupOf(versions.parameters))
        , m_functions(lookupOf(versions.functions))
    {}

    void walkStructure(const QString& file, const QuorlRootElement& root)
    {
        // An explicit stack instead of recursion, so deep nesting does not use up the call stack.
        std::vector<const QuorlElement*> stack{&root};
        while (!stack.empty()) {
            const QuorlElement* element = stack.back();
            stack.pop_back();
            if (element->hasName())
                checkElement(file, *element);
            const std::vector<QuorlElementRef> children = element->childElements();
            // Pushed in reverse so that the first child is popped first and causes follow document
            // order.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back(it->get());
        }
    }

    void walkText(const QString& file, const QString& text)
    {
        // Each function is reported once per file; the same function in another file is a new
        // cause.
        QSet<QString> seen;
        for (const ExpressionCall& call : expressionCallsIn(text)) {
            const QString key =
                call.isMember ? call.receiver.value_or(QString()) + u'.' + call.name : call.name;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            // Member calls are looked up by "receiver.name" among the namespaces, plain calls by
            // name in the vocabulary.
            if (call.isMember) {
                if (const std::optional<std::int64_t> since = quorlNamespaceRuntimeRequirement(key))
                    add(key, int(*since), file, RuntimeCauseKind::function);
            } else if (m_functions.contains(call.name)) {
                add(key, m_functions.value(call.name), file, RuntimeCauseKind::function);
            }
        }
        if (hasMultilineExpression(text)) {
            add(QStringLiteral("многострочное выражение"), kMultilineExpressionRuntime, file,
                RuntimeCauseKind::syntax);
        }
    }

    // Moves the causes out, so call it last and once. Without causes the version stays unset. The
    // stable sort keeps causes of equal version in the order they were found.
    RuntimeRequirement requirement()
    {
        if (m_causes.empty())
            return {};
        std::stable_sort(
            m_causes.begin(), m_causes.end(),
            [](const RuntimeCause& a, const RuntimeCause& b) { return a.version > b.version; });
        // Braces evaluate from left to right, so the version is read before the list is moved
        // away.
        return {m_causes.front().version, std::move(m_causes)};
    }

private:
    void add(const QString& name, int version, const QString& file, RuntimeCauseKind kind)
    {
        m_causes.push_back(RuntimeCause{name, version, file, kind});
    }

    void checkElement(const QString& file, const QuorlElement& element)
    {
        const QString& name = element.name();
        if (m_elements.contains(name))
            add(name, m_elements.value(name), file, RuntimeCauseKind::element);
        const QStringList unitParams = unitLengthParams().value(name);
        for (const auto& [key, value] : element.params()) {
            const QString param = keyText(key);
            if (param.isEmpty())
                continue;
            // Parameters are keyed as "Element.parameter", and fields of an object value as
            // "Element.parameter.field", one level deep.
            const QString paramKey = name + u'.' + param;
            if (m_parameters.contains(paramKey))
                add(paramKey, m_parameters.value(paramKey), file, RuntimeCauseKind::parameter);
            const QuorlElementRef object = elementOf(value);
            if (object) {
                for (const auto& [fieldKey, fieldValue] : object->params()) {
                    const QString nestedKey = paramKey + u'.' + keyText(fieldKey);
                    if (m_parameters.contains(nestedKey))
                        add(nestedKey, m_parameters.value(nestedKey), file,
                            RuntimeCauseKind::parameter);
                }
            }
            // The two branches exclude each other, so a parameter adds at most one unit length
            // cause: a unit length as the width of a SizedBox gives "SizedBox.width" with version
            // 73.
            if (unitParams.contains(param) && isUnitLength(value))
                add(paramKey, kUnitLengthRuntime, file, RuntimeCauseKind::parameter);
            else if (object && isBoxParameter(param) && objectHoldsUnitLength(*object))
                add(paramKey, kUnitLengthRuntime, file, RuntimeCauseKind::parameter);
        }
    }

    // "{" counts +1 and "}" -1 outside double-quoted strings; a backslash in a string escapes.
    static int openBraces(QStringView line)
    {
        int balance = 0;
        bool inString = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (inString) {
                if (c == u'\\')
                    ++i;
                else if (c == u'"')
                    inString = false;
            } else if (c == u'"') {
                inString = true;
            } else if (c == u'{') {
                ++balance;
            } else if (c == u'}') {
                --balance;
            }
        }
        return balance;
    }

    // A line that opens more braces than it closes must continue below: "Text {a +" leaves a
    // balance of 1. Each line is judged alone with string state reset, and comment lines are
    // skipped.
    static bool hasMultilineExpression(const QString& text)
    {
        for (const QStringView line : QStringView(text).split(u'\n')) {
            if (line.trimmed().startsWith(u"//"))
                continue;
            if (openBraces(line) > 0)
                return true;
        }
        return false;
    }

    QHash<QString, int> m_elements;
    // Holds both "Element.parameter" and "Element.parameter.field" keys.
    QHash<QString, int> m_parameters;
    QHash<QString, int> m_functions;
    std::vector<RuntimeCause> m_causes;
};

// Turns any parse failure into null, so one broken document does not stop the others.
std::shared_ptr<QuorlRootElement> parsedOrNull(const QString& text)
{
    try {
        return QuorlElementParser::fromString(text);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

QString runtimeCauseKindName(RuntimeCauseKind kind)
{
    switch (kind) {
    case RuntimeCauseKind::element:
        return QStringLiteral("element");
    case RuntimeCauseKind::parameter:
        return QStringLiteral("parameter");
    case RuntimeCauseKind::function:
        return QStringLiteral("function");
    case RuntimeCauseKind::syntax:
        return QStringLiteral("syntax");
    }
    return {};
}

QString RuntimeCause::toString() const
{
    return name + QStringLiteral(" (") + runtimeCauseKindName(kind) + QStringLiteral(", since ") +
           QString::number(version) + QStringLiteral(") in ") + file;
}

// Returns every cause that ties for the highest version: with causes at 73, 73 and 24, the two at
// 73. Empty when there is no requirement.
std::vector<RuntimeCause> RuntimeRequirement::decisive() const
{
    std::vector<RuntimeCause> result;
    for (const RuntimeCause& cause : causes) {
        if (version && cause.version == *version)
            result.push_back(cause);
    }
    return result;
}

RuntimeRequirement requiredRuntimeFor(const ParsedDocuments& documents, const SourceFiles& files,
                                      const VocabularyVersions& versions)
{
    // Done before the texts are walked, since that step asks for the requirements of namespace
    // functions.
    ensureExpressionFunctionsRegistered();
    Collector collector(versions);
    QSet<QString> parsed;
    for (const auto& [path, root] : documents) {
        if (!root)
            continue;
        parsed.insert(path);
        collector.walkStructure(path, *root);
    }
    for (const auto& [path, text] : files) {
        // Texts without a parsed tree are left out, so a broken document adds no causes at all.
        if (parsed.contains(path))
            collector.walkText(path, text);
    }
    return collector.requirement();
}

std::pair<ProjectManifest, RuntimeStamp> stampRuntimeRequirement(const ProjectManifest& manifest,
                                                                 const SourceFiles& files,
                                                                 const VocabularyVersions& versions)
{
    ParsedDocuments documents;
    // An empty vocabulary finds no versioned elements, parameters or plain functions, so its
    // result counts as incomplete from the start. One unparsed document has the same effect.
    bool incomplete =
        versions.elements.empty() && versions.parameters.empty() && versions.functions.empty();
    for (const auto& [path, text] : files) {
        std::shared_ptr<QuorlRootElement> root = parsedOrNull(text);
        incomplete = incomplete || !root;
        if (root)
            documents.emplace_back(path, std::move(root));
    }
    RuntimeStamp stamp;
    stamp.previous = manifest.minRuntime;
    stamp.requirement = requiredRuntimeFor(documents, files, versions);
    stamp.incomplete = incomplete;
    // Over complete input the found number replaces the old one, even downwards: 73 becomes 24
    // when only 24 is needed, and is unset when nothing is. With incomplete input the same 73
    // stays.
    stamp.stamped = stamp.requirement.version
                        ? std::optional<std::int64_t>(*stamp.requirement.version)
                        : std::nullopt;
    // Over incomplete input the number only goes up.
    if (incomplete && stamp.previous && (!stamp.stamped || *stamp.stamped < *stamp.previous))
        stamp.stamped = stamp.previous;
    // The stamped number is read before the stamp is moved, again because braces evaluate from
    // left to right.
    return {manifest.withMinRuntime(stamp.stamped), std::move(stamp)};
}

} // namespace quorl
