/*
 * Builds the completion list for one cursor position in a document. complete() clamps the offset
 * and reads the text around it into a Cursor, and Completion::run() then classifies that cursor.
 * Contexts told from the text alone (import, namespace member, expression, theme path, macro,
 * variable) are tried first, and the first that matches decides the list, even an empty one. After
 * them come the elements at or above the cursor, whose builder metadata gives parameters, values
 * and child elements. An element without usable metadata passes the question on, and the last
 * resort is the list of element names.
 */
#include "analyzer/completion/quorl_completion_provider.h"

#include "analyzer/analysis_result.h"
#include "analyzer/project_catalogues.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/functions/expression_namespaces.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/root_element.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/object_param_resolver.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace quorl {

namespace {

using Items = std::vector<CompletionItem>;
// A completer that does not apply lets the classification go on; an empty list ends it.
using MaybeItems = std::optional<Items>;

// ASCII only: a letter outside these ranges ends a run just as a blank does.
bool isIdentifierChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_';
}

bool isAsciiUpper(QChar c)
{
    return c.unicode() >= u'A' && c.unicode() <= u'Z';
}
bool isAsciiLower(QChar c)
{
    return c.unicode() >= u'a' && c.unicode() <= u'z';
}

// Blanks at the end stay, and the callers rely on them: `import ` with its blank is told from a
// longer word that begins the same way.
QString withoutLeadingSpace(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return text.mid(i).toString();
}

// The start of the run of identifier characters that ends at `end`.
int identifierRunStart(const QString& text, int end)
{
    // The result equals `end` when no identifier character stands before it, which the callers
    // read as an empty run.
    int start = end;
    while (start > 0 && isIdentifierChar(text[start - 1]))
        --start;
    return start;
}

// For `width: 10 align: ce` the name is `align` and the prefix is `ce`.
struct ParamValueContext {
    QString paramName;
    QString valuePrefix;
};

// What one call reads, computed once from the text and the cursor.
struct Cursor {
    // Both references are borrowed from the arguments of complete(), so a Cursor must not be kept
    // after that call.
    const AnalysisResult& result;
    const QString& text;
    int offset = 0;
    int lineStart = 0;
    QString linePrefix{};
    QString trimmedPrefix{};
    QString wordPrefix{};
    // Null when no element holds an offset between the line start and the cursor.
    QuorlElement* elementAtOrBefore = nullptr;
    std::optional<ParamValueContext> valueContext{};
    bool positional = false;

    [[nodiscard]] bool isValueContext() const { return valueContext || positional; }
};

int lineStartOf(const QString& text, int offset)
{
    // Offset 0 needs its own answer: a start of -1 tells lastIndexOf to begin at the last
    // character, which would find the last line break of the whole text.
    if (offset == 0)
        return 0;
    // In `ab\ncd` with the cursor at 4 the break is found at 2 and the line starts at 3. With no
    // break before the cursor, -1 becomes 0.
    return int(text.lastIndexOf(u'\n', offset - 1)) + 1;
}

QString wordPrefixAt(const QString& text, int offset)
{
    // A `*` belongs to the word here, unlike in identifierRunStart: before the cursor in `a*b`
    // this gives `a*b`, the other `b`.
    int start = offset;
    while (start > 0 && (isIdentifierChar(text[start - 1]) || text[start - 1] == u'*'))
        --start;
    return text.mid(start, offset - start);
}

// The innermost element holding the greatest offset from the cursor back to the line start
// that some element holds: one pass over the elements instead of one per offset.
QuorlElement* elementAtOrBefore(const AnalysisResult& result, int offset, int lineStart)
{
    // -1 means that no element has been met yet.
    int best = -1;
    for (const ElementRanges::Entry& entry : result.ranges().entries()) {
        // The span's end is exclusive. With the cursor at 20, the line start at 10 and a span from
        // 5 to 15, the greatest held offset is 14. An empty span gives an offset before its own
        // start and fails the test below.
        const int high = std::min(offset, entry.span.end - 1);
        if (high >= std::max(lineStart, entry.span.start))
            best = std::max(best, high);
    }
    return best < 0 ? nullptr : result.elementAtOffset(best);
}

std::optional<ParamValueContext> paramValueContext(const Cursor& cursor)
{
    if (cursor.offset <= 0)
        return std::nullopt;
    // The last colon counts, since several parameters may share a line and the cursor stands in
    // the last one.
    const qsizetype colon = cursor.linePrefix.lastIndexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const QString value = withoutLeadingSpace(QStringView(cursor.linePrefix).mid(colon + 1));
    // A blank after the value has begun means that the value is finished and the cursor is past
    // it: `align: center wi` is no value context, so `wi` can be completed as a name.
    if (value.contains(u' ') || value.contains(u'\t'))
        return std::nullopt;
    const int nameStart = identifierRunStart(cursor.linePrefix, int(colon));
    // The name must not begin with a digit: step over leading digits.
    int start = nameStart;
    // `12ab:` gives the name `ab`.
    while (start < colon && cursor.linePrefix[start].isDigit())
        ++start;
    // Nothing is left when the part before the colon is digits alone or empty. A line that begins
    // with its colon ends here and is left to isPositionalContext.
    if (start >= colon)
        return std::nullopt;
    return ParamValueContext{cursor.linePrefix.mid(start, colon - start), value};
}

bool isPositionalContext(const Cursor& cursor)
{
    // This is decided apart from the value context, and both can hold: in `: a b: c` the line is
    // positional and `c` is also the value of `b`. forBuilder() settles which one wins.
    return cursor.offset > 0 && cursor.trimmedPrefix.startsWith(u':') &&
           !cursor.trimmedPrefix.startsWith(u":#");
}

bool isImportContext(const Cursor& cursor)
{
    // The blank or the exact match keeps a word such as `imports` from being taken for an import
    // line.
    return cursor.offset >= 1 &&
           (cursor.trimmedPrefix.startsWith(u"import ") || cursor.trimmedPrefix == u"import");
}

struct NamespaceMember {
    const QuorlNamespace* ns = nullptr;
    QString memberPrefix;
};

std::optional<NamespaceMember> namespaceMemberContext(const Cursor& cursor)
{
    // A member needs at least one character of the namespace's name and the dot before the cursor.
    if (cursor.offset <= 1)
        return std::nullopt;
    const QString& text = cursor.text;
    const int memberStart = identifierRunStart(text, cursor.offset);
    if (memberStart == 0 || text[memberStart - 1] != u'.')
        return std::nullopt;
    const int dot = memberStart - 1;
    const int wordStart = identifierRunStart(text, dot);
    if (wordStart == dot)
        return std::nullopt;
    // The word must stand first in its chain. In `$theme.co` a `$` comes before `theme`, so the
    // later checks get to see it as a theme path.
    if (wordStart > 0 && (text[wordStart - 1] == u'.' || text[wordStart - 1] == u'$'))
        return std::nullopt;
    // For `abc.ro` with the cursor at its end, the member starts at 4, the dot is at 3 and the
    // word looked up is `abc`. A word that names no namespace is no match, and run() goes on.
    const QuorlNamespace* ns = quorlNamespace(text.mid(wordStart, dot - wordStart));
    if (!ns)
        return std::nullopt;
    return NamespaceMember{ns, text.mid(memberStart, cursor.offset - memberStart)};
}

// An unclosed "{" before the cursor on its own line.
bool isExpressionContext(const Cursor& cursor)
{
    // Counts the closed pairs met on the way back. In `{a} b` the `}` raises the depth to 1 and
    // its `{` lowers it to 0, so nothing is open; in `{a} {c` the last `{` is met at depth 0.
    int depth = 0;
    for (int i = cursor.offset - 1; i >= 0; --i) {
        const QChar c = cursor.text[i];
        if (c == u'\n')
            return false;
        if (c == u'}') {
            ++depth;
        } else if (c == u'{') {
            if (depth == 0)
                return true;
            --depth;
        }
    }
    return false;
}

struct ThemeMember {
    QString root;
    QString section;
    QString memberPrefix;
};

std::optional<ThemeMember> themeMemberContext(const Cursor& cursor)
{
    if (cursor.offset <= 0)
        return std::nullopt;
    const QString& text = cursor.text;
    // Dots are taken into the run, so the whole path back to its `$` is read at once.
    int start = cursor.offset;
    while (start > 0 && (isIdentifierChar(text[start - 1]) || text[start - 1] == u'.'))
        --start;
    if (start == 0 || text[start - 1] != u'$')
        return std::nullopt;
    const QString run = text.mid(start, cursor.offset - start);
    const qsizetype dot = run.indexOf(u'.');
    // No dot yet means that the root itself is still being typed; `$theme` alone then goes on to
    // the variable check.
    if (dot < 1)
        return std::nullopt;
    const QString root = run.left(dot);
    if (root != u"theme" && root != u"strings")
        return std::nullopt;
    const QString rest = run.mid(dot + 1);
    // The last dot parts the finished section from the name being typed: `$theme.a.b.c` gives
    // section `a.b` and prefix `c`, while `$theme.co` gives an empty section and prefix `co`.
    const qsizetype last = rest.lastIndexOf(u'.');
    if (last < 0)
        return ThemeMember{root, QString(), rest};
    return ThemeMember{root, rest.left(last), rest.mid(last + 1)};
}

// The run of identifier characters before the cursor follows a "$"; its first character, or
// none when the run is empty.
std::optional<std::optional<QChar>> dollarRun(const Cursor& cursor)
{
    if (cursor.offset <= 1)
        return std::nullopt;
    const int start = identifierRunStart(cursor.text, cursor.offset);
    if (start == 0 || cursor.text[start - 1] != u'$')
        return std::nullopt;
    // This fills the outer optional with an empty inner one, meaning a `$` with nothing after it.
    // Returning nullopt here would say that there is no `$` at all.
    if (start == cursor.offset)
        return std::optional<QChar>();
    return std::optional<QChar>(cursor.text[start]);
}

bool isMacroContext(const Cursor& cursor)
{
    // A bare `$` counts as a macro, so macros are what is offered until a first letter is typed.
    const auto run = dollarRun(cursor);
    return run && (!*run || isAsciiUpper(**run));
}

bool isVariableContext(const Cursor& cursor)
{
    // A run that begins with a digit or `_` is neither variable nor macro, and run() goes on to
    // the elements.
    const auto run = dollarRun(cursor);
    return run && *run && isAsciiLower(**run);
}

bool isMacroDefinition(const QuorlElement& element)
{
    return element.kind() == QuorlElementKind::Macros && element.name().startsWith(u'@');
}

bool isReactive(const Value& value)
{
    return value.hostAs<QuorlSubscribeVariable>() != nullptr;
}

bool isObjectElementValue(const Value& value)
{
    const auto element = value.hostAs<QuorlElement>();
    return element && element->isObjectElement();
}

// Counts spaces and stops at a tab.
int indentationOf(const QString& text, int lineStart)
{
    int count = 0;
    while (lineStart + count < text.size() && text[lineStart + count] == u' ')
        ++count;
    return count;
}

// The element whose line stands above the cursor's line and to its left, nearest first.
QuorlElement* findOwningElement(const Cursor& cursor)
{
    const int line = cursor.result.locationForOffset(cursor.offset).line;
    // Measured over the whole line, including spaces after the cursor.
    const int indent = indentationOf(cursor.text, cursor.lineStart);
    QuorlElement* owner = nullptr;
    int ownerLine = -1;
    for (const ElementRanges::Entry& entry : cursor.result.ranges().entries()) {
        const SourceLocation start = cursor.result.locationForOffset(entry.span.start);
        if (start.line < line && start.column < indent && start.line > ownerLine) {
            owner = entry.element.get();
            ownerLine = start.line;
        }
    }
    return owner;
}

// Lives for one call: its members are references and a plain pointer to what complete() holds, so
// an instance must not outlive that call.
class Completion {
public:
    Completion(const BuilderRegistry& registry, const QStringList& importPaths,
               const ThemeCatalogSource& themeCatalog, const Cursor& cursor,
               const AnalysisResult* importScope)
        : m_registry(registry)
        , m_importPaths(importPaths)
        , m_themeCatalog(themeCatalog)
        , m_cursor(cursor)
        , m_importScope(importScope)
    {}

    Items run() const;

private:
    Items importPaths() const;
    Items namespaceMembers(const QuorlNamespace& ns, const QString& memberPrefix) const;
    Items expressionFunctions() const;
    Items themeMembers(const ThemeMember& context) const;
    Items macroNames() const;
    Items variableNames() const;
    // The functions that return MaybeItems keep two answers apart: nullopt sends run() on to the
    // next candidate, while an empty list is final and shows nothing.
    MaybeItems objectElement(const QuorlElement& element) const;
    Items fromParams(const std::vector<ParamDescriptor>& params) const;
    MaybeItems forBuilder(const QString& name, const QuorlElement& element) const;
    MaybeItems forBuilderWithChildren(const QString& name, const QuorlElement& element) const;
    Items paramValues(const BuilderMetadata& builder, const ParamValueContext& context) const;
    Items positionalValues(const BuilderMetadata& builder) const;
    Items paramNames(const BuilderMetadata& builder, const QuorlElement& element) const;
    Items elementNames(bool nested) const;
    bool acceptsChildElements(const QString& name) const;

    const BuilderRegistry& m_registry;
    const QStringList& m_importPaths;
    const ThemeCatalogSource& m_themeCatalog;
    const Cursor& m_cursor;
    const AnalysisResult* m_importScope;
};

CompletionItem item(QString label, CompletionKind kind, std::optional<QString> detail,
                    std::optional<QString> insertText, bool nested = false,
                    std::optional<QString> documentation = std::nullopt)
{
    return {.label = std::move(label),
            .kind = kind,
            .detail = std::move(detail),
            .documentation = std::move(documentation),
            .insertText = std::move(insertText),
            .nested = nested};
}

// The order of the checks is part of the result, since several can hold for one cursor and the
// first one returns.
Items Completion::run() const
{
    if (isImportContext(m_cursor))
        return importPaths();
    // Stands before the expression check because a namespace member may be written inside braces,
    // where the general function list would otherwise hide its methods.
    if (const auto member = namespaceMemberContext(m_cursor))
        return namespaceMembers(*member->ns, member->memberPrefix);
    // Inside an open brace the theme, macro and variable checks below are not reached.
    if (isExpressionContext(m_cursor))
        return expressionFunctions();
    if (const auto theme = themeMemberContext(m_cursor))
        return themeMembers(*theme);
    if (isMacroContext(m_cursor))
        return macroNames();
    if (isVariableContext(m_cursor))
        return variableNames();

    QuorlElement* here = m_cursor.elementAtOrBefore;
    if (here && here->isObjectElement()) {
        // When the object's parameter cannot be resolved, the element is tried below by its name,
        // like an ordinary one.
        if (MaybeItems items = objectElement(*here))
            return std::move(*items);
    }
    if (here && here->hasName()) {
        const std::optional<SourceRange> range = m_cursor.result.rangeOfElement(here);
        const int cursorLine = m_cursor.result.locationForOffset(m_cursor.offset).line;
        // The element found may have begun on an earlier line and merely reach into this one. Its
        // own name and parameters are completed here when it starts on the cursor's line;
        // otherwise the owners below are asked.
        if (range && range->start.line == cursorLine) {
            if (MaybeItems items = forBuilderWithChildren(here->name(), *here))
                return std::move(*items);
        }
    }
    // This owner gets parameters and values without child element names, which
    // forBuilderWithChildren adds for the other two candidates.
    if (QuorlElement* owner = m_cursor.result.ownerElementForLine(m_cursor.offset);
        owner && owner->hasName()) {
        if (MaybeItems items = forBuilder(owner->name(), *owner))
            return std::move(*items);
    }
    // Reached when the owner above is absent, nameless or unknown to the registry; the indentation
    // then decides whose line this is.
    if (QuorlElement* owner = findOwningElement(m_cursor)) {
        if (owner->isObjectElement()) {
            if (MaybeItems items = objectElement(*owner))
                return std::move(*items);
        } else if (owner->hasName()) {
            if (MaybeItems items = forBuilderWithChildren(owner->name(), *owner))
                return std::move(*items);
        }
    }
    // No element gave an answer, so the names are offered as top-level ones, not marked as nested.
    return elementNames(false);
}

Items Completion::importPaths() const
{
    // 6 is the length of `import`, which isImportContext has already made sure of: `import sr`
    // gives `sr`. A bare `import` gives an empty prefix, which every path matches.
    const QString prefix = withoutLeadingSpace(QStringView(m_cursor.trimmedPrefix).mid(6));
    Items items;
    for (const QString& path : m_importPaths) {
        if (path.startsWith(prefix))
            items.push_back(item(path, CompletionKind::importPath, std::nullopt, path));
    }
    return items;
}

Items Completion::namespaceMembers(const QuorlNamespace& ns, const QString& memberPrefix) const
{
    Items items;
    for (const QuorlNamespaceMethod& method : ns.methods) {
        if (!method.name.startsWith(memberPrefix))
            continue;
        // The inserted text opens the call, so the arguments can be typed at once.
        items.push_back(item(method.name, CompletionKind::functionName,
                             method.signatureLine(ns.name), method.name + u'(', false,
                             method.help));
    }
    return items;
}

Items Completion::expressionFunctions() const
{
    Items items;
    for (const QString& name : QuorlExpressionContext::functionNames()) {
        if (name.startsWith(m_cursor.wordPrefix))
            items.push_back(item(name, CompletionKind::functionName, u"function"_qs, name + u'('));
    }
    return items;
}

Items Completion::themeMembers(const ThemeMember& context) const
{
    // The source may be unset or may return null; either gives an empty list. The shared pointer
    // held here keeps the catalogue alive while its tables are read.
    const std::shared_ptr<const QuorlThemeCatalog> catalog =
        m_themeCatalog ? m_themeCatalog() : nullptr;
    Items items;
    if (!catalog)
        return items;
    if (context.root == u"strings") {
        for (const QString& key : catalog->strings()) {
            if (key.startsWith(context.memberPrefix))
                items.push_back(item(key, CompletionKind::variableName, u"string"_qs, key));
        }
        return items;
    }
    // The catalogue's tables have no order of their own: paths are offered sorted.
    QStringList tokenPaths = catalog->tokens().keys();
    std::sort(tokenPaths.begin(), tokenPaths.end());
    QStringList groupPaths(catalog->groups().begin(), catalog->groups().end());
    std::sort(groupPaths.begin(), groupPaths.end());
    // The dot at the end makes the match stop at a whole segment: section `color` must not take in
    // `colors.red`.
    const QString sectionPrefix = context.section.isEmpty() ? QString() : context.section + u'.';
    QSet<QString> offered;
    // Offers the next segment of a path once. In section `colors`, the path `colors.primary` gives
    // `primary` with its value, while `colors.accent.dark` gives `accent` as a section, because
    // more segments follow.
    auto visit = [&](const QString& path, const ThemeToken* token) {
        if (!path.startsWith(sectionPrefix))
            return;
        const QString rest = path.mid(sectionPrefix.size());
        if (rest.isEmpty())
            return;
        const qsizetype dot = rest.indexOf(u'.');
        const QString segment = dot < 0 ? rest : rest.left(dot);
        if (!segment.startsWith(context.memberPrefix) || offered.contains(segment))
            return;
        offered.insert(segment);
        if (dot < 0 && token) {
            items.push_back(item(segment, CompletionKind::variableName, token->value, segment,
                                 false, token->origin));
        } else {
            items.push_back(item(segment, CompletionKind::variableName, u"(section)"_qs, segment));
        }
    };
    // Sorting puts a path before its own extensions, so a name that is both a token and a section
    // is met first as the token and keeps its value.
    for (const QString& path : tokenPaths)
        visit(path, &*catalog->tokens().constFind(path));
    // Groups come second: they add the sections that no token path has shown yet and cannot
    // replace a token.
    for (const QString& path : groupPaths)
        visit(path, nullptr);
    return items;
}

Items Completion::macroNames() const
{
    Items items;
    QSet<QString> offered;
    auto offer = [&](const QuorlElement& element, const QString& detail) {
        if (!isMacroDefinition(element))
            return;
        // Drops the `@` of the definition; a call is written with `$`, which the inserted text
        // carries.
        const QString name = element.name().mid(1);
        if (!name.startsWith(m_cursor.wordPrefix) || offered.contains(name))
            return;
        offered.insert(name);
        items.push_back(item(name, CompletionKind::macroName, detail, u'$' + name));
    };
    // The document goes first, so its own definition takes the name and an imported macro with the
    // same name is not listed again.
    for (const ElementRanges::Entry& entry : m_cursor.result.ranges().entries())
        offer(*entry.element, u"macro"_qs);
    // Of the imported tree, the root's direct children are looked at, not the elements deeper in
    // it.
    if (m_importScope && m_importScope->root()) {
        for (const QuorlElementRef& child : m_importScope->root()->childElements())
            offer(*child, u"imported macro"_qs);
    }
    return items;
}

Items Completion::variableNames() const
{
    Items items;
    QSet<QString> offered;
    auto offerScope = [&](const QuorlElement& scope, bool imported) {
        // Object elements held as parameter values are structure rather than variables, and keys
        // that are not strings cannot be written after a `$`.
        for (const auto& [key, value] : scope.params()) {
            if (!key.isString() || isObjectElementValue(value))
                continue;
            const QString& name = key.toString();
            if (!name.startsWith(m_cursor.wordPrefix) || offered.contains(name))
                continue;
            offered.insert(name);
            const QString detail = imported            ? u"imported"_qs
                                   : isReactive(value) ? u"reactive"_qs
                                                       : u"variable"_qs;
            items.push_back(item(name, CompletionKind::variableName, detail, u'$' + name));
        }
    };
    // From the innermost element outwards, so the nearest scope's value gives the detail when an
    // outer scope has the same name. With no element at the cursor the loop is skipped and the
    // imports alone remain.
    for (const QuorlElement* scope = m_cursor.elementAtOrBefore; scope; scope = scope->parent())
        offerScope(*scope, false);
    if (m_importScope && m_importScope->root())
        offerScope(*m_importScope->root(), true);
    return items;
}

// This string is what objectElement() compares with the variants' tags.
std::optional<QString> firstStringPositional(const QuorlElement& element)
{
    const ValueList& positional = element.positionalParams();
    if (positional.empty() || !positional.front().isString())
        return std::nullopt;
    return positional.front().toString();
}

MaybeItems Completion::objectElement(const QuorlElement& element) const
{
    const ResolvedParam descriptor = ObjectParamResolver(m_registry).resolve(element);
    if (!descriptor)
        return std::nullopt;
    const std::optional<QString> tag = firstStringPositional(element);
    Items stateKeys;
    // State keys belong to an object that has no tag yet, and they are names, so they have no
    // place where a value is being typed.
    if (descriptor->resolver && !tag && !m_cursor.valueContext) {
        // A state whose value is itself an object is inserted as a nested `#key ` line, a plain
        // one as `key:`.
        const bool objectLike = descriptor->argument || descriptor->fields;
        for (const QString& key : m_registry.resolverKeysFor(descriptor->resolver)) {
            if (!key.startsWith(m_cursor.wordPrefix))
                continue;
            stateKeys.push_back(
                objectLike
                    ? item(key, CompletionKind::paramName, u"state"_qs, u'#' + key + u' ', true)
                    : item(key, CompletionKind::paramName, u"state"_qs, key + u':'));
        }
    }
    auto joined = [](Items items, const Items& more) {
        items.insert(items.end(), more.begin(), more.end());
        return items;
    };
    // A fixed set of fields is the full answer; variants are looked at when there is none.
    if (descriptor->fields)
        return joined(fromParams(*descriptor->fields), stateKeys);
    if (descriptor->variants) {
        const std::vector<VariantDescriptor>& variants = *descriptor->variants;
        const auto params = std::find_if(variants.begin(), variants.end(), [](const auto& v) {
            return v.typeKind == u"QuorlParams";
        });
        // A variant that takes plain parameters is treated like fields, provided that it describes
        // some; an empty one must not hide the tags below.
        if (params != variants.end() && !params->params.empty())
            return joined(fromParams(params->params), stateKeys);
        // A known tag narrows the list to its own parameters. The state keys are not joined
        // because they are empty whenever a tag is present.
        if (tag) {
            const auto tagged = std::find_if(variants.begin(), variants.end(),
                                             [&](const auto& v) { return v.tag == *tag; });
            if (tagged != variants.end())
                return fromParams(tagged->params);
        }
        // Reached with no tag or with one that matches no variant, such as a tag still being
        // typed; the tags that begin with the typed word are offered.
        Items items;
        for (const VariantDescriptor& variant : variants) {
            if (variant.tag && variant.tag->startsWith(m_cursor.wordPrefix))
                items.push_back(
                    item(*variant.tag, CompletionKind::paramValue, descriptor->name, *variant.tag));
        }
        return joined(std::move(items), stateKeys);
    }
    // Nothing is known about this object, so run() must go on; returning an empty list would end
    // the search.
    if (stateKeys.empty())
        return std::nullopt;
    return stateKeys;
}

Items paramNameItems(const ParamDescriptor& param)
{
    const bool objectLike = param.argument || param.fields;
    Items items;
    items.push_back(objectLike ? item(param.name, CompletionKind::paramName, param.hostType,
                                      u'#' + param.name + u' ', true, param.summary())
                               : item(param.name, CompletionKind::paramName, param.hostType,
                                      param.name + u':', false, param.summary()));
    // A parameter that also takes plain parameters can be written in two ways and gives two items:
    // `name` inserts `name:`, and `#name` inserts a nested object line.
    if (!objectLike && param.variants &&
        std::any_of(param.variants->begin(), param.variants->end(),
                    [](const VariantDescriptor& v) { return v.typeKind == u"QuorlParams"; })) {
        items.push_back(item(u'#' + param.name, CompletionKind::paramName, param.hostType,
                             u'#' + param.name + u' ', true, param.summary()));
    }
    return items;
}

Items Completion::fromParams(const std::vector<ParamDescriptor>& params) const
{
    Items items;
    // Outside a value the names are offered; inside one, the allowed values of the parameter
    // before the colon. A name not in the list gives no items.
    if (!m_cursor.valueContext) {
        for (const ParamDescriptor& param : params) {
            if (param.isPositional || !param.name.startsWith(m_cursor.wordPrefix))
                continue;
            Items more = paramNameItems(param);
            items.insert(items.end(), more.begin(), more.end());
        }
        return items;
    }
    const auto param = std::find_if(params.begin(), params.end(), [&](const ParamDescriptor& p) {
        return p.name == m_cursor.valueContext->paramName;
    });
    if (param == params.end() || !param->allowedValues)
        return items;
    for (const QString& value : *param->allowedValues) {
        if (value.startsWith(m_cursor.valueContext->valuePrefix))
            items.push_back(item(value, CompletionKind::paramValue, param->name, value));
    }
    return items;
}

MaybeItems Completion::forBuilder(const QString& name, const QuorlElement& element) const
{
    // An unknown builder is the one case that returns nullopt. A known one ends the search even
    // when nothing matches the typed text.
    const BuilderMetadata* builder = m_registry.getBuilder(name);
    if (!builder)
        return std::nullopt;
    // The named value is asked first, since on a line such as `: a b: c` the cursor may stand in a
    // named value although the line is positional.
    if (m_cursor.valueContext)
        return paramValues(*builder, *m_cursor.valueContext);
    if (m_cursor.positional)
        return positionalValues(*builder);
    return paramNames(*builder, element);
}

MaybeItems Completion::forBuilderWithChildren(const QString& name,
                                              const QuorlElement& element) const
{
    MaybeItems items = forBuilder(name, element);
    // Child elements can start where a parameter name can, but not in the middle of a value.
    if (items && !m_cursor.isValueContext() && acceptsChildElements(name)) {
        Items children = elementNames(true);
        items->insert(items->end(), children.begin(), children.end());
    }
    return items;
}

Items Completion::paramValues(const BuilderMetadata& builder,
                              const ParamValueContext& context) const
{
    Items items;
    const ParamDescriptor* param = findNamedParam(builder.params, context.paramName);
    if (!param)
        return items;
    auto offer = [&](const QString& value) {
        if (value.startsWith(context.valuePrefix))
            items.push_back(item(value, CompletionKind::paramValue, param->name, value));
    };
    // Values listed on the parameter itself take the place of those in its variants. Otherwise a
    // string variant gives its allowed values, and other variants give their tag if they have one.
    if (param->allowedValues) {
        for (const QString& value : *param->allowedValues)
            offer(value);
    } else if (param->variants) {
        for (const VariantDescriptor& variant : *param->variants) {
            if (variant.typeKind == u"String" && variant.allowedValues) {
                for (const QString& value : *variant.allowedValues)
                    offer(value);
            } else if (variant.tag) {
                offer(*variant.tag);
            }
        }
    }
    return items;
}

// The typed text does not narrow this list: the allowed values of every positional parameter are
// offered.
Items Completion::positionalValues(const BuilderMetadata& builder) const
{
    Items items;
    for (const ParamDescriptor& param : builder.params) {
        if (!param.isPositional || !param.allowedValues)
            continue;
        for (const QString& value : *param.allowedValues)
            items.push_back(item(value, CompletionKind::paramValue, param.name, value));
    }
    return items;
}

Items Completion::paramNames(const BuilderMetadata& builder, const QuorlElement& element) const
{
    // Parameters already written on the element are not offered a second time.
    QSet<QString> used;
    for (const auto& [key, value] : element.params()) {
        if (key.isString())
            used.insert(key.toString());
    }
    QSet<QString> provided;
    // Collects the `id` of Macros elements that start on a later line and further right than this
    // element; a slot with such an `id` counts as filled. When the element has no recorded range,
    // no slot is left out.
    if (const std::optional<SourceRange> range = m_cursor.result.rangeOfElement(&element)) {
        m_cursor.result.forEachElement([&](const QuorlElementRef& macro, const SourceRange& at) {
            if (macro->kind() != QuorlElementKind::Macros || at.start.line <= range->start.line ||
                at.start.column <= range->start.column)
                return;
            const Value id = macro->params().value(Value(u"id"_qs));
            if (id.isString())
                provided.insert(id.toString());
        });
    }
    const QString& prefix = m_cursor.wordPrefix;
    Items items;
    for (const ParamDescriptor& param : builder.params) {
        if (param.isPositional || !param.name.startsWith(prefix) || used.contains(param.name))
            continue;
        Items more = paramNameItems(param);
        items.insert(items.end(), more.begin(), more.end());
    }
    // Slots follow the parameters. A slot without a name is skipped, since its line is inserted
    // with the name as the `id`.
    for (const ChildMacroDescriptor& slot : builder.childMacros) {
        if (!slot.name || !slot.name->startsWith(prefix) || provided.contains(*slot.name))
            continue;
        items.push_back(item(*slot.name, CompletionKind::macroName,
                             slot.required ? u"child macro (required)"_qs : u"child macro"_qs,
                             u"@Macros id:"_qs + *slot.name));
    }
    // Offered for every builder, whether or not its metadata lists them.
    for (const QString& implicit : {u"id"_qs, u"if"_qs}) {
        if (implicit.startsWith(prefix) && !used.contains(implicit))
            items.push_back(
                item(implicit, CompletionKind::paramName, u"implicit"_qs, implicit + u':'));
    }
    return items;
}

// `nested` changes no name in the list; it marks the items as children of the element at the
// cursor.
Items Completion::elementNames(bool nested) const
{
    Items items;
    for (const std::shared_ptr<const BuilderMetadata>& builder : m_registry.allBuilders()) {
        if (!builder->name.startsWith(m_cursor.wordPrefix))
            continue;
        items.push_back(item(builder->name, CompletionKind::elementName,
                             builderTypeName(builder->type), builder->name, nested,
                             builder->summary()));
    }
    return items;
}

// Every view that draws children takes element names under it: a multi-view element (a Scaffold
// takes its slots' views by their "id" too) and a one-child view (Center, Padding) alike. Views that
// draw no child (Text, Icon) and non-view builders take none.
bool Completion::acceptsChildElements(const QString& name) const
{
    // A name that the registry does not know accepts no children.
    const BuilderMetadata* builder = m_registry.getBuilder(name);
    if (!builder || builder->childless)
        return false;
    return builder->type == BuilderType::multiWidget || builder->type == BuilderType::widget;
}

} // namespace

QString completionKindName(CompletionKind kind)
{
    // Without a default case a compiler can warn when a new kind is not handled; the empty string
    // after the switch answers a value outside the enumeration.
    switch (kind) {
    case CompletionKind::elementName:
        return u"elementName"_qs;
    case CompletionKind::paramName:
        return u"paramName"_qs;
    case CompletionKind::paramValue:
        return u"paramValue"_qs;
    case CompletionKind::macroName:
        return u"macroName"_qs;
    case CompletionKind::variableName:
        return u"variableName"_qs;
    case CompletionKind::functionName:
        return u"functionName"_qs;
    case CompletionKind::importPath:
        return u"importPath"_qs;
    }
    return {};
}

Value CompletionItem::toJson() const
{
    // Unset fields are left out rather than written as null, and `nested` is written when true, so
    // a reader must take a missing `nested` as false.
    auto map = std::make_shared<ValueMap>();
    map->insert(u"label"_qs, Value(label));
    map->insert(u"kind"_qs, Value(completionKindName(kind)));
    if (detail)
        map->insert(u"detail"_qs, Value(*detail));
    if (documentation)
        map->insert(u"documentation"_qs, Value(*documentation));
    if (insertText)
        map->insert(u"insertText"_qs, Value(*insertText));
    if (nested)
        map->insert(u"nested"_qs, Value(true));
    return Value(std::move(map));
}

QuorlCompletionProvider::QuorlCompletionProvider(std::shared_ptr<const BuilderRegistry> registry,
                                                 QStringList importPaths,
                                                 ThemeCatalogSource themeCatalog)
    : m_registry(std::move(registry))
    , m_importPaths(std::move(importPaths))
    , m_themeCatalog(std::move(themeCatalog))
{}

// The spans in `result` are compared with offsets in `text`, so both must describe the same
// document. `importScope` may be null, in which case no imported names are offered.
std::vector<CompletionItem>
QuorlCompletionProvider::complete(const AnalysisResult& result, const QString& text, int offset,
                                  const AnalysisResult* importScope) const
{
    // The registry is dereferenced below, so a provider built without one answers with an empty
    // list.
    if (!m_registry)
        return {};
    Cursor cursor{.result = result, .text = text};
    // The helpers index the text just before the offset without checking it, so it must lie within
    // the text.
    cursor.offset = std::clamp(offset, 0, int(text.size()));
    // The order of these steps matters: linePrefix needs lineStart, trimmedPrefix needs
    // linePrefix, and the two context checks at the end read the fields filled before them.
    cursor.lineStart = lineStartOf(text, cursor.offset);
    cursor.linePrefix = text.mid(cursor.lineStart, cursor.offset - cursor.lineStart);
    cursor.trimmedPrefix = withoutLeadingSpace(cursor.linePrefix);
    cursor.wordPrefix = wordPrefixAt(text, cursor.offset);
    cursor.elementAtOrBefore = elementAtOrBefore(result, cursor.offset, cursor.lineStart);
    cursor.valueContext = paramValueContext(cursor);
    cursor.positional = isPositionalContext(cursor);
    return Completion(*m_registry, m_importPaths, m_themeCatalog, cursor, importScope).run();
}

} // namespace quorl
