/*
 * Turns the diagnostics of one analysed source text into a corrected text, together with records
 * of what was fixed and what is left to the user. AutofixEngine::fixFile creates a FixPass for the
 * call, hands it each diagnostic, optionally lets it sweep the macro calls of the whole file, and
 * then has it apply the result. The fixers read names and suggestions out of the diagnostic's
 * message and queue edits or lines to comment out; all offsets refer to the unchanged input, so
 * nothing touches the text before apply. Apply settles conflicts between edits and moves the
 * records of those that lost from fixed to unresolved. Only after that may an overlong file be
 * split into components, working on the corrected text.
 */
#include "analyzer/actions/autofix_engine.h"

#include "analyzer/actions/code_action_provider.h"
#include "analyzer/analysis_result.h"
#include "analyzer/closest_names.h"
#include "analyzer/expression_functions_ready.h"
#include "analyzer/fix_narrative.h"
#include "analyzer/refactoring/component_extractor.h"
#include "analyzer/refactoring/macro_index.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/markup/element.h"
#include "vocabulary/builder_metadata.h"
#include "vocabulary/builder_registry.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace quorl {

namespace {

// ---- Records in JSON

Value textList(const QStringList& texts)
{
    auto list = std::make_shared<ValueList>();
    for (const QString& text : texts)
        list->push_back(Value(text));
    return Value(std::move(list));
}

// Item needs a toJson() whose result a ValueList can hold; the records at the end of the file
// provide it.
template <class Item> Value listOf(const std::vector<Item>& items)
{
    auto list = std::make_shared<ValueList>();
    for (const Item& item : items)
        list->push_back(item.toJson());
    return Value(std::move(list));
}

// ---- The document as lines

class LineTable {
public:
    // Keeps a reference to the text, which has to outlive the table and stay unchanged, because
    // the stored offsets index into it.
    explicit LineTable(const QString& text)
        : m_text(text)
    {
        m_starts.push_back(0);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\n')
                m_starts.push_back(int(i + 1));
        }
    }

    [[nodiscard]] int count() const { return int(m_starts.size()); }
    // Lines are zero-based and not checked here; callers test a diagnostic's line against count()
    // first.
    [[nodiscard]] int startOf(int line) const { return m_starts[std::size_t(line)]; }
    // The offset of the line's "\n" (or of a "\r" before it), or the text's end.
    [[nodiscard]] int contentEndOf(int line) const
    {
        int end = line + 1 < count() ? m_starts[std::size_t(line + 1)] - 1 : int(m_text.size());
        // The comparison with the line's start keeps an empty line from stepping back into the
        // line before it.
        if (end > startOf(line) && m_text[end - 1] == u'\r')
            --end;
        return end;
    }
    // Unlike contentEndOf, this keeps a trailing "\r". The callers that compare text trim it first
    // or use patterns that tolerate it.
    [[nodiscard]] QString textOf(int line) const
    {
        const int end =
            line + 1 < count() ? m_starts[std::size_t(line + 1)] - 1 : int(m_text.size());
        return m_text.mid(startOf(line), end - startOf(line));
    }
    // Counts leading spaces alone, so a tab ends the indentation.
    [[nodiscard]] int indentOf(int line) const
    {
        const QString text = textOf(line);
        int count = 0;
        while (count < text.size() && text[count] == u' ')
            ++count;
        return count;
    }
    [[nodiscard]] bool isBlank(int line) const { return textOf(line).trimmed().isEmpty(); }

    // The line and every following deeper line, blank lines passed over and left out.
    [[nodiscard]] std::vector<int> subtreeLineIndices(int line) const
    {
        std::vector<int> lines;
        // An out-of-range line yields an empty list, which lets commentSubtree pass on a
        // diagnostic's line without checking it.
        if (line < 0 || line >= count())
            return lines;
        lines.push_back(line);
        const int indent = indentOf(line);
        for (int i = line + 1; i < count(); ++i) {
            if (isBlank(i))
                continue;
            if (indentOf(i) <= indent)
                break;
            lines.push_back(i);
        }
        return lines;
    }

private:
    const QString& m_text;
    std::vector<int> m_starts;
};

// What must surround a name when it is searched for on its line: white space on both sides for
// word, a colon right behind it for key, and white space or a colon in front of it for value.
enum class TokenBoundary { word, key, value };

// A half-open span of offsets into the input text: end is one past the last character.
struct Token {
    int start = 0;
    int end = 0;
};

// ---- Reading the message

QStringList quotedTexts(const QString& message,
                        const QString& pattern = QStringLiteral("'([^']*)'"))
{
    // The pattern must have a first capture group, since that group is what gets collected. The
    // default one also accepts an empty pair of quotes.
    const QRegularExpression quoted(pattern);
    QStringList texts;
    QRegularExpressionMatchIterator matches = quoted.globalMatch(message);
    while (matches.hasNext())
        texts.append(matches.next().captured(1));
    return texts;
}

std::optional<QString> lastQuoted(const QString& message)
{
    // Takes the last quoted text because a type message may quote the accepted values as well as
    // the offending one; typeMismatch relies on the offending one coming last.
    const QStringList texts = quotedTexts(message);
    return texts.isEmpty() ? std::nullopt : std::optional(texts.last());
}

std::optional<QString> suggestionIn(const QString& message)
{
    static const QRegularExpression pattern(QStringLiteral("did you mean '([^']+)'"));
    const QRegularExpressionMatch match = pattern.match(message);
    return match.hasMatch() ? std::optional(match.captured(1)) : std::nullopt;
}

QStringList allowedValuesIn(const QString& message)
{
    static const QString marker = QStringLiteral("Allowed: ");
    const qsizetype at = message.indexOf(marker);
    if (at < 0)
        return {};
    // Takes everything from the marker to the end of the message, so the list has to close the
    // message. "Allowed: start, end" gives "start" and "end"; any text behind the list would
    // become part of the last value.
    return message.mid(at + marker.size()).split(QStringLiteral(", "), Qt::SkipEmptyParts);
}

// ---- Paths

QString stripQuorl(const QString& path)
{
    return path.endsWith(QStringLiteral(".quorl")) ? path.chopped(6) : path;
}

QString dirOfPath(const QString& path)
{
    // A path without a slash lies in the root, which is expressed as an empty directory: "a/b/c"
    // gives "a/b", "c" gives "".
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

QString lastSegment(const QString& path)
{
    // Without a slash lastIndexOf returns -1, so the cut starts at 0 and the whole path is
    // returned.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

const QHash<QString, QString>& scaffoldSlots()
{
    // Maps a child element to the slot it belongs in. A name that is not listed yields an empty
    // string on lookup, which scaffoldSlotUntagged treats as having no slot to offer.
    static const QHash<QString, QString> slots = {
        {QStringLiteral("AppBar"), QStringLiteral("appBar")},
        {QStringLiteral("SliverAppBar"), QStringLiteral("appBar")},
        {QStringLiteral("FloatingActionButton"), QStringLiteral("floatingActionButton")},
        {QStringLiteral("NavigationBar"), QStringLiteral("bottomNavigationBar")},
        {QStringLiteral("BottomNavigationBar"), QStringLiteral("bottomNavigationBar")},
        {QStringLiteral("Drawer"), QStringLiteral("drawer")},
        {QStringLiteral("BottomSheet"), QStringLiteral("bottomSheet")},
    };
    return slots;
}

// What a rename or comment-out did, as the records say it.
FixNarrative narrativeOf(FixSubject subject, const QString& name, std::optional<QString> suggestion,
                         std::optional<CommentScope> scope = std::nullopt,
                         std::optional<QString> owner = std::nullopt)
{
    FixNarrative narrative;
    narrative.subject = subject;
    narrative.name = name;
    narrative.suggestion = std::move(suggestion);
    narrative.scope = scope;
    narrative.owner = std::move(owner);
    return narrative;
}

bool isCapitalAfterSigil(const QString& name, QChar sigil)
{
    // Comparing with both cases rules out characters that have no case: "@Card" passes, while
    // "@card", "@_x" and "@9" do not.
    return name.size() >= 2 && name[0] == sigil && name[1].toUpper() == name[1] &&
           name[1].toLower() != name[1];
}

// One queued edit, offsets into the input text.
struct PendingEdit {
    // Start and end are half-open; when they are equal the edit is a pure insertion.
    int start = 0;
    int end = 0;
    QString text;
    // Zero-based, and compared with the commented-out lines in apply to decide whether the edit
    // still makes sense.
    int line = 0;
    // The records that stand or fall with the edit.
    std::vector<std::size_t> records;
    // The diagnostic's message, for an unresolved record if the edit is dropped.
    QString message;
};

// The state of one call.
class FixPass {
public:
    // Source, macro index and registry are held by reference and must outlive the pass. The body
    // may already use the line table and directory, as members are initialised before it runs.
    FixPass(const QString& source, const QString& path, const MacroIndex& macroIndex,
            const BuilderRegistry& registry)
        : m_source(source)
        , m_lines(source)
        , m_dir(dirOfPath(path))
        , m_macroIndex(macroIndex)
        , m_registry(registry)
    {
        // Has to happen before any fixer runs, since the macro pass asks this set whether a
        // declaring file is already imported.
        collectCurrentImports();
    }

    // Call this for all diagnostics before fixMacroUsages: a repaired import path is noted in
    // m_imported, which keeps the macro pass from adding a second import of the same file.
    void handle(const Diagnostic& diagnostic);
    void fixMacroUsages(const AnalysisResult& analysis);
    // Comes last and once. It moves the queued edits out and may rebuild `fixed`, after which the
    // record indices held by the edits no longer hold.
    [[nodiscard]] QString apply();

    std::vector<FixRecord> fixed;
    std::vector<UnresolvedRecord> unresolved;

private:
    // ---- Helpers

    [[nodiscard]] int lineOf(const Diagnostic& diagnostic) const
    {
        // Zero-based, as the line table needs it; the records shown to the user add 1.
        return diagnostic.range.start.line;
    }
    [[nodiscard]] std::optional<Token> resolveToken(const SourceRange& range, const QString& name,
                                                    TokenBoundary boundary) const;
    [[nodiscard]] bool rangeFits(const SourceRange& range) const
    {
        // An empty range fails too, so a caller that passes this test may read the character at
        // the start offset.
        return range.start.offset >= 0 && range.start.offset < range.end.offset &&
               range.end.offset <= m_source.size();
    }
    [[nodiscard]] int lineStartOf(int offset) const;

    void addUnresolved(const Diagnostic& diagnostic, const QString& reason)
    {
        unresolved.push_back(
            UnresolvedRecord{lineOf(diagnostic) + 1, diagnostic.code, diagnostic.message, reason});
    }
    // Stores the record as fixed right away, on the assumption that the edit will go through;
    // apply takes it back if it does not.
    void queue(const Diagnostic& diagnostic, int start, int end, const QString& text,
               FixRecord record)
    {
        // The record goes in first, so fixed.size() - 1 is its index. Since edits refer to records
        // by index, nothing may be removed from or reordered in `fixed` until apply does so.
        fixed.push_back(std::move(record));
        m_edits.push_back(PendingEdit{
            start, end, text, lineOf(diagnostic), {fixed.size() - 1}, diagnostic.message});
    }
    void rename(const Diagnostic& diagnostic, const Token& token, const QString& to,
                const QString& description, const QStringList& candidates = {});
    void comment(int line)
    {
        // A line can be reached several times, for instance as a child of two unknown elements,
        // but must get a single comment marker.
        if (!m_commented.contains(line)) {
            m_commented.insert(line);
            m_commentOrder.push_back(line);
        }
    }
    void commentSubtree(int line)
    {
        // Takes the deeper lines along, because commenting out just the parent would leave its
        // children standing without it.
        for (const int i : m_lines.subtreeLineIndices(line))
            comment(i);
    }

    void collectCurrentImports();
    [[nodiscard]] QStringList allPathsWithBasename(const QString& base) const;

    // ---- The fixes, one per code

    void unknownElement(const Diagnostic& diagnostic);
    void unknownParam(const Diagnostic& diagnostic);
    void unknownFunction(const Diagnostic& diagnostic);
    void macroUnknownArg(const Diagnostic& diagnostic);
    void missingVariantTag(const Diagnostic& diagnostic);
    void redundantBraces(const Diagnostic& diagnostic);
    void macroSlotAsDeclaration(const Diagnostic& diagnostic);
    void dollarSubscript(const Diagnostic& diagnostic);
    void invalidValue(const Diagnostic& diagnostic);
    void typeMismatch(const Diagnostic& diagnostic);
    void importNotFound(const Diagnostic& diagnostic);
    void scaffoldSlotUntagged(const Diagnostic& diagnostic);
    void nestedParam(const Diagnostic& diagnostic, TokenBoundary boundary);

    const QString& m_source;
    LineTable m_lines;
    QString m_dir;
    const MacroIndex& m_macroIndex;
    const BuilderRegistry& m_registry;
    std::vector<PendingEdit> m_edits;
    // Import paths to add, relative to the file's directory; apply joins them into a single edit.
    QStringList m_importsToAdd;
    // Indices into `fixed` for those imports, so that all their records share the fate of that one
    // edit.
    std::vector<std::size_t> m_importRecords;
    // Serves the membership test, while m_commentOrder lists the same lines in the order they were
    // added.
    QSet<int> m_commented;
    std::vector<int> m_commentOrder;
    // Holds paths from the project root without the ".quorl" suffix, the form in which they are
    // compared with the macro index.
    QSet<QString> m_imported;
};

int FixPass::lineStartOf(int offset) const
{
    // A diagnostic's offset may lie outside the text, so it is clamped before use.
    const int clamped = std::clamp<int>(offset, 0, int(m_source.size()));
    // Offset 0 needs its own exit, because a start position of -1 makes lastIndexOf search from
    // the end of the text.
    if (clamped == 0)
        return 0;
    // The search begins one character before the offset, so an offset on a "\n" counts as part of
    // the line it ends: in "ab\ncd" offset 2 gives 0 and offset 3 gives 3.
    const qsizetype feed = m_source.lastIndexOf(u'\n', clamped - 1);
    return feed < 0 ? 0 : int(feed + 1);
}

std::optional<Token> FixPass::resolveToken(const SourceRange& range, const QString& name,
                                           TokenBoundary boundary) const
{
    // The diagnostic's range is used as it is when it covers exactly the name. Otherwise it may
    // span more than the name, and the name is looked up on the line where the range starts.
    if (rangeFits(range) && QStringView(m_source).sliced(
                                range.start.offset, range.end.offset - range.start.offset) == name)
        return Token{range.start.offset, range.end.offset};
    // An empty name would match at almost any place in the patterns below.
    if (name.isEmpty())
        return std::nullopt;
    const int start = lineStartOf(range.start.offset);
    qsizetype end = m_source.indexOf(u'\n', start);
    if (end < 0)
        end = m_source.size();
    // The name comes from the document and may contain characters with a meaning in a pattern,
    // such as "$" or ".".
    const QString escaped = QRegularExpression::escape(name);
    QString pattern;
    switch (boundary) {
    case TokenBoundary::word:
        pattern = QStringLiteral("(^|\\s)(") + escaped + QStringLiteral(")(?=\\s|$)");
        break;
    case TokenBoundary::key:
        pattern = QStringLiteral("(^|\\s)(") + escaped + QStringLiteral(")(?=:)");
        break;
    case TokenBoundary::value:
        pattern = QStringLiteral("(^|[\\s:])(") + escaped + QStringLiteral(")(?=\\s|$)");
        break;
    }
    const QRegularExpression search(pattern);
    // Takes the first match on the line. The second group is the name itself, without the white
    // space or colon before it; what follows is a lookahead and so stays outside the match.
    const QRegularExpressionMatch match = search.match(m_source.mid(start, end - start));
    if (!match.hasMatch())
        return std::nullopt;
    const int tokenStart = start + int(match.capturedStart(2));
    return Token{tokenStart, tokenStart + int(name.size())};
}

void FixPass::rename(const Diagnostic& diagnostic, const Token& token, const QString& to,
                     const QString& description, const QStringList& candidates)
{
    FixRecord record{lineOf(diagnostic) + 1,
                     diagnostic.code,
                     description,
                     m_source.mid(token.start, token.end - token.start),
                     to,
                     std::nullopt};
    // A single candidate was no choice. With two or more, the record names the one taken and lists
    // the others, so that the user can pick differently.
    if (candidates.size() >= 2)
        record.ambiguous = AmbiguityInfo{candidates.front(), candidates.mid(1)};
    queue(diagnostic, token.start, token.end, to, std::move(record));
}

void FixPass::collectCurrentImports()
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (int i = 0; i < m_lines.count(); ++i) {
        const QString text = m_lines.textOf(i).trimmed();
        if (!text.startsWith(QStringLiteral("import ")))
            continue;
        // One import line may name several files. In the directory "screens", the line "import
        // ../components/card.quorl" adds "components/card".
        for (const QString& token : text.mid(7).trimmed().split(blanks, Qt::SkipEmptyParts))
            m_imported.insert(resolvedImportPath(m_dir, token));
    }
}

QStringList FixPass::allPathsWithBasename(const QString& base) const
{
    // Paths in the index are compared without their suffix, so it is removed from the name
    // searched for as well.
    const QString wanted = stripQuorl(base);
    QStringList paths;
    for (const auto& [macro, declaring] : m_macroIndex.pathsByMacro()) {
        for (const QString& path : declaring) {
            // A file that declares several macros turns up once for each of them, hence the test
            // for duplicates.
            if (lastSegment(path) == wanted && !paths.contains(path))
                paths.append(path);
        }
    }
    // Sorted by name, then those below a "components/" directory are moved to the front with the
    // order inside both groups kept. "a/card" and "components/card" thus come out with
    // "components/card" first, and callers take the first entry.
    std::sort(paths.begin(), paths.end());
    std::stable_partition(paths.begin(), paths.end(), [](const QString& path) {
        return path.contains(QStringLiteral("components/"));
    });
    return paths;
}

// ---- The fix table

void FixPass::handle(const Diagnostic& diagnostic)
{
    // A code without a branch of its own yields an unresolved record if it is an error or a
    // warning, and nothing at lower severities. Several fixers also return without a record when
    // the message does not quote the names they depend on.
    const QString& code = diagnostic.code;
    if (code == u"unknown_element")
        unknownElement(diagnostic);
    else if (code == u"unknown_param")
        unknownParam(diagnostic);
    else if (code == u"unknown_function")
        unknownFunction(diagnostic);
    else if (code == u"macro_unknown_arg")
        macroUnknownArg(diagnostic);
    else if (code == u"missing_variant_tag")
        missingVariantTag(diagnostic);
    else if (code == u"redundant_braces")
        redundantBraces(diagnostic);
    else if (code == u"macro_slot_as_declaration")
        macroSlotAsDeclaration(diagnostic);
    else if (code == u"dollar_subscript")
        dollarSubscript(diagnostic);
    else if (code == u"invalid_param_value" || code == u"invalid_variant_value")
        invalidValue(diagnostic);
    else if (code == u"type_mismatch")
        typeMismatch(diagnostic);
    else if (code == u"import_not_found")
        importNotFound(diagnostic);
    else if (code == u"scaffold_slot_untagged")
        scaffoldSlotUntagged(diagnostic);
    else if (code == u"missing_required")
        addUnresolved(
            diagnostic,
            QStringLiteral("Add the required argument — the engine cannot infer its value."));
    else if (code == u"unknown_nested_param")
        nestedParam(diagnostic, TokenBoundary::key);
    else if (code == u"unknown_object_param")
        nestedParam(diagnostic, TokenBoundary::word);
    else if (code == u"unresolved_macro" || code == u"file_too_long")
        return; // the whole-file macro pass and the split handle these
    else if (diagnostic.severity == DiagnosticSeverity::error ||
             diagnostic.severity == DiagnosticSeverity::warning)
        addUnresolved(diagnostic, QStringLiteral("Not auto-fixed — resolve manually."));
}

void FixPass::unknownElement(const Diagnostic& diagnostic)
{
    const std::optional<QString> name = quotedText(diagnostic.message, 0);
    if (!name)
        return;
    // The first candidate is the one used; the others reach the user as alternatives through
    // rename.
    const QStringList candidates = closestNames(*name, m_registry.builderNames(), 3, 1);
    if (candidates.isEmpty()) {
        // With nothing to rename it to, the element is commented out along with its children, and
        // the record tells the user so.
        commentSubtree(lineOf(diagnostic));
        addUnresolved(
            diagnostic,
            narrativeOf(FixSubject::element, *name, std::nullopt, CommentScope::subtree).didDo());
        return;
    }
    const std::optional<Token> token = resolveToken(diagnostic.range, *name, TokenBoundary::word);
    if (!token) {
        commentSubtree(lineOf(diagnostic));
        addUnresolved(diagnostic, QStringLiteral("Could not locate '") + *name +
                                      QStringLiteral("' in source — commented out."));
        return;
    }
    rename(diagnostic, *token, candidates.front(),
           narrativeOf(FixSubject::element, *name, candidates.front()).didDo(), candidates);
}

void FixPass::unknownParam(const Diagnostic& diagnostic)
{
    const std::optional<QString> name = quotedText(diagnostic.message, 0);
    const std::optional<QString> element = quotedText(diagnostic.message, 1);
    if (!name || !element)
        return;
    QStringList names;
    // An element the registry does not know leaves the list of names empty, which leads to the
    // commented-out line below.
    if (const BuilderMetadata* builder = m_registry.getBuilder(*element)) {
        for (const ParamDescriptor& param : builder->params) {
            // Positional parameters are written without a key, so they cannot be what a mistyped
            // key was meant to be.
            if (!param.isPositional)
                names.append(param.name);
        }
    }
    const QStringList candidates = closestNames(*name, names, 3, 2);
    // An empty token stands for two cases, no similar name and a name not found in the source; the
    // record below checks the candidates again to tell them apart.
    const std::optional<Token> token =
        candidates.isEmpty() ? std::nullopt
                             : resolveToken(diagnostic.range, *name, TokenBoundary::key);
    if (!token) {
        // The line goes as a whole, including other parameters on it, and apply then drops any
        // edit queued for the same line.
        comment(lineOf(diagnostic));
        addUnresolved(diagnostic, candidates.isEmpty()
                                      ? narrativeOf(FixSubject::parameter, *name, std::nullopt,
                                                    CommentScope::line)
                                            .didDo()
                                      : QStringLiteral("Could not locate '") + *name +
                                            QStringLiteral("' in source — line commented out."));
        return;
    }
    rename(diagnostic, *token, candidates.front(),
           narrativeOf(FixSubject::parameter, *name, candidates.front(), std::nullopt, *element)
               .didDo(),
           candidates);
}

void FixPass::unknownFunction(const Diagnostic& diagnostic)
{
    const std::optional<QString> name = quotedText(diagnostic.message, 0);
    if (!name)
        return;
    // Makes sure the functions are registered before their names are read as candidates.
    ensureExpressionFunctionsRegistered();
    const QStringList candidates =
        closestNames(*name, QuorlExpressionContext::functionNames(), 3, 2);
    // Unlike an unknown element or parameter, an unknown function leaves its line active; it is
    // just reported.
    if (candidates.isEmpty()) {
        addUnresolved(diagnostic, QStringLiteral("No function named '") + *name +
                                      QStringLiteral("' and no close match — check quorl_schema "
                                                     "for the correct name."));
        return;
    }
    const std::optional<Token> token = resolveToken(diagnostic.range, *name, TokenBoundary::word);
    if (!token) {
        addUnresolved(diagnostic, QStringLiteral("Could not locate '") + *name +
                                      QStringLiteral("' in source."));
        return;
    }
    rename(diagnostic, *token, candidates.front(),
           narrativeOf(FixSubject::function, *name, candidates.front()).didDo(), candidates);
}

void FixPass::macroUnknownArg(const Diagnostic& diagnostic)
{
    const std::optional<QString> name = quotedText(diagnostic.message, 0);
    // The replacement comes from the message rather than from a search of its own, so there is a
    // single candidate and no ambiguity to record.
    const std::optional<QString> suggestion = suggestionIn(diagnostic.message);
    if (!name || !suggestion)
        return;
    const std::optional<Token> token = resolveToken(diagnostic.range, *name, TokenBoundary::word);
    if (!token) {
        addUnresolved(diagnostic, QStringLiteral("Could not locate '") + *name +
                                      QStringLiteral("' in source — rename it to '") + *suggestion +
                                      QStringLiteral("' manually."));
        return;
    }
    rename(diagnostic, *token, *suggestion,
           narrativeOf(FixSubject::macroArgument, *name, *suggestion).didDo());
}

void FixPass::missingVariantTag(const Diagnostic& diagnostic)
{
    const QStringList variants = quotedTexts(diagnostic.message, QStringLiteral("'([^']+)'"));
    const int line = lineOf(diagnostic);
    // The line table does not check its argument, so the line is tested here before it is read.
    if (variants.isEmpty() || line < 0 || line >= m_lines.count())
        return;
    static const QRegularExpression object(QStringLiteral("#([A-Za-z_][A-Za-z0-9_]*)"));
    const QRegularExpressionMatch match = object.match(m_lines.textOf(line));
    if (!match.hasMatch())
        return;
    // When the message quotes several variants, the last one is inserted.
    const QString& variant = variants.last();
    const QString name = match.captured(1);
    // The match position is relative to the line, so the line's start is added. The insertion
    // point lies right behind the object's name: with the variant "filled", "#Foo a:1" becomes
    // "#Foo filled a:1".
    const int at = m_lines.startOf(line) + int(match.capturedEnd(0));
    queue(diagnostic, at, at, u' ' + variant,
          FixRecord{line + 1, diagnostic.code,
                    QStringLiteral("Added the missing '") + variant +
                        QStringLiteral("' variant to `#") + name + QStringLiteral("`."),
                    u'#' + name, u'#' + name + u' ' + variant, std::nullopt});
}

void FixPass::redundantBraces(const Diagnostic& diagnostic)
{
    const SourceRange& range = diagnostic.range;
    if (!rangeFits(range) || m_source[range.start.offset] != u'{')
        return;
    // The range has to include both braces, which the length minus 2 leaves out: for "{name}" at
    // 10 to 16 this reads 4 characters from 11, and the result is "$name".
    const QString inner =
        m_source.mid(range.start.offset + 1, range.end.offset - range.start.offset - 2);
    queue(diagnostic, range.start.offset, range.end.offset, u'$' + inner,
          FixRecord{lineOf(diagnostic) + 1, diagnostic.code,
                    QStringLiteral("Simplified '{") + inner + QStringLiteral("}' to '$") + inner +
                        QStringLiteral("' — a bare variable needs no expression."),
                    u'{' + inner + u'}', u'$' + inner, std::nullopt});
}

void FixPass::macroSlotAsDeclaration(const Diagnostic& diagnostic)
{
    const SourceRange& range = diagnostic.range;
    if (!rangeFits(range))
        return;
    // Anchored at both ends, so that the range must hold the slot form and nothing else: "@Macros
    // Card" becomes "@Card", while a longer text is left alone.
    static const QRegularExpression slot(QStringLiteral("^@Macros[ \\t]+(\\w+)$"));
    const QString text = m_source.mid(range.start.offset, range.end.offset - range.start.offset);
    const QRegularExpressionMatch match = slot.match(text);
    if (!match.hasMatch())
        return;
    const QString declaration = u'@' + match.captured(1);
    queue(diagnostic, range.start.offset, range.end.offset, declaration,
          FixRecord{lineOf(diagnostic) + 1, diagnostic.code,
                    QStringLiteral("Declared the macro as '") + declaration +
                        QStringLiteral("' — '@Macros' is the template slot of *Repeat."),
                    text, declaration, std::nullopt});
}

void FixPass::dollarSubscript(const Diagnostic& diagnostic)
{
    const SourceRange& range = diagnostic.range;
    if (!rangeFits(range) || m_source[range.start.offset] != u'$')
        return;
    // Drops just the leading sign: "$items[0]" leaves "items[0]" and is written back as
    // "{items[0]}". This is the reverse of what redundantBraces does, which is meant for plain
    // variables.
    const QString rest =
        m_source.mid(range.start.offset + 1, range.end.offset - range.start.offset - 1);
    queue(diagnostic, range.start.offset, range.end.offset, u'{' + rest + u'}',
          FixRecord{lineOf(diagnostic) + 1, diagnostic.code,
                    QStringLiteral("Rewrote the `$` read as an expression so the subscript is "
                                   "evaluated."),
                    u'$' + rest, u'{' + rest + u'}', std::nullopt});
}

void FixPass::invalidValue(const Diagnostic& diagnostic)
{
    const std::optional<QString> value = quotedText(diagnostic.message, 0);
    const QStringList allowed = allowedValuesIn(diagnostic.message);
    if (!value || allowed.isEmpty())
        return;
    // Candidates come from the list in the message, so the replacement is one of the values the
    // diagnostic itself allows.
    const QStringList candidates = closestNames(*value, allowed, 3, 3);
    const std::optional<Token> token =
        candidates.isEmpty() ? std::nullopt
                             : resolveToken(diagnostic.range, *value, TokenBoundary::value);
    if (!token) {
        addUnresolved(diagnostic, QStringLiteral("No close match for '") + *value +
                                      QStringLiteral("' among allowed values — set it manually."));
        return;
    }
    rename(diagnostic, *token, candidates.front(),
           QStringLiteral("Replaced invalid value '") + *value + QStringLiteral("' with '") +
               candidates.front() + QStringLiteral("'."),
           candidates);
}

void FixPass::typeMismatch(const Diagnostic& diagnostic)
{
    const std::optional<QString> value = lastQuoted(diagnostic.message);
    const QString lower = value ? value->toLower() : QString();
    // A value already in lower case has nothing to coerce.
    const bool fixable = value && *value != lower &&
                         diagnostic.message.contains(QStringLiteral("'true' or 'false'")) &&
                         (lower == u"true" || lower == u"false");
    const std::optional<Token> token =
        fixable ? resolveToken(diagnostic.range, *value, TokenBoundary::value) : std::nullopt;
    if (!token) {
        addUnresolved(diagnostic,
                      QStringLiteral("Cannot infer the correct value — set it manually."));
        return;
    }
    rename(diagnostic, *token, lower,
           QStringLiteral("Coerced '") + *value + QStringLiteral("' to '") + lower +
               QStringLiteral("'."));
}

void FixPass::importNotFound(const Diagnostic& diagnostic)
{
    const std::optional<QString> import = quotedText(diagnostic.message, 0);
    if (!import)
        return;
    // Searches by file name alone, so an import with a wrong directory is still found. The
    // candidates are files known to the macro index, meaning those that declare a macro.
    const QStringList files = allPathsWithBasename(lastSegment(*import));
    const std::optional<Token> token =
        files.isEmpty() ? std::nullopt
                        : resolveToken(diagnostic.range, *import, TokenBoundary::value);
    if (!token) {
        // Also reached when a file was found but the import's text could not be located on its
        // line.
        comment(lineOf(diagnostic));
        addUnresolved(diagnostic, QStringLiteral("No file matches '") + *import +
                                      QStringLiteral("' — import commented out."));
        return;
    }
    QStringList relative;
    // The files are counted from the project root, while an import is written relative to the
    // importing file. The order is kept, so the first entry is still the preferred one.
    for (const QString& file : files)
        relative.append(relativeImportPath(m_dir, file));
    if (relative.front() == stripQuorl(*import)) {
        // The import names the file already: what failed was reading it, not the path.
        addUnresolved(diagnostic, QStringLiteral("Not auto-fixed — resolve manually."));
        return;
    }
    // Marks the file as imported so that the macro pass, which runs later, does not add it again.
    m_imported.insert(files.front());
    rename(diagnostic, *token, relative.front(),
           QStringLiteral("Fixed import path '") + *import + QStringLiteral("' → '") +
               relative.front() + QStringLiteral("'."),
           relative);
}

void FixPass::scaffoldSlotUntagged(const Diagnostic& diagnostic)
{
    const std::optional<QString> child = quotedText(diagnostic.message, 0);
    const int line = lineOf(diagnostic);
    // Both a message without a quoted name and an element without a slot end up as an empty string
    // here, and so in the unresolved record below.
    const QString slot = child ? scaffoldSlots().value(*child) : QString();
    std::optional<int> at;
    if (!slot.isEmpty() && line >= 0 && line < m_lines.count()) {
        // The word boundaries keep "AppBar" from matching inside "SliverAppBar".
        const QRegularExpression word(QStringLiteral("\\b") + QRegularExpression::escape(*child) +
                                      QStringLiteral("\\b"));
        const QRegularExpressionMatch match = word.match(m_lines.textOf(line));
        if (match.hasMatch())
            at = m_lines.startOf(line) + int(match.capturedEnd(0));
    }
    if (!at) {
        addUnresolved(diagnostic, QStringLiteral("Could not locate '") + child.value_or(u"?"_qs) +
                                      QStringLiteral("' on its line — add the `id:` manually."));
        return;
    }
    // An insertion behind the element's name, ahead of its other parameters: "AppBar title:x"
    // becomes "AppBar id:appBar title:x".
    queue(diagnostic, *at, *at, QStringLiteral(" id:") + slot,
          FixRecord{line + 1, diagnostic.code,
                    QStringLiteral("Tagged '") + *child + QStringLiteral("' as the Scaffold's `") +
                        slot + QStringLiteral("` — untagged, it became the body."),
                    *child, *child + QStringLiteral(" id:") + slot, std::nullopt});
}

void FixPass::nestedParam(const Diagnostic& diagnostic, TokenBoundary boundary)
{
    const std::optional<QString> name = quotedText(diagnostic.message, 0);
    if (!name)
        return;
    // Nothing is guessed here: the diagnostic either names a replacement or the parameter is
    // reported as unresolved.
    const std::optional<QString> suggestion = suggestionIn(diagnostic.message);
    if (!suggestion) {
        addUnresolved(diagnostic, QStringLiteral("No close match — check quorl_schema for this "
                                                 "element's nested params."));
        return;
    }
    // The boundary is set by handle: key for parameters written with a colon, word for those of an
    // object.
    const std::optional<Token> token = resolveToken(diagnostic.range, *name, boundary);
    if (!token) {
        addUnresolved(diagnostic, QStringLiteral("Could not locate '") + *name +
                                      QStringLiteral("' in source."));
        return;
    }
    rename(diagnostic, *token, *suggestion,
           narrativeOf(FixSubject::nestedParameter, *name, *suggestion).didDo());
}

// ---- The whole-file macro pass

void FixPass::fixMacroUsages(const AnalysisResult& analysis)
{
    // Declarations and calls are gathered from the whole file before any call is judged, as a
    // macro may be declared after its first use.
    QSet<QString> declared;
    // Keeps the order of first appearance, which the map, sorted by name, would lose; the records
    // follow this order.
    std::vector<QString> calledOrder;
    std::map<QString, std::vector<int>> callLines;
    analysis.forEachElement(
        [&](const std::shared_ptr<QuorlElement>& element, const SourceRange& range) {
            const QString& name = element->name();
            if (isCapitalAfterSigil(name, u'@')) {
                declared.insert(name.mid(1));
            } else if (isCapitalAfterSigil(name, u'$')) {
                const QString macro = name.mid(1);
                // Adds an empty list for a macro met for the first time and finds the existing one
                // otherwise, so calledOrder gets each name once.
                auto [found, added] = callLines.try_emplace(macro);
                if (added)
                    calledOrder.push_back(macro);
                found->second.push_back(range.start.line);
            }
        });
    for (const QString& macro : calledOrder) {
        if (declared.contains(macro))
            continue;
        const QStringList paths = m_macroIndex.pathsFor(macro);
        // One imported file is enough when several declare the macro.
        if (std::any_of(paths.begin(), paths.end(),
                        [this](const QString& path) { return m_imported.contains(path); }))
            continue;
        std::vector<int>& lines = callLines[macro];
        // Sorted so that the record points to the topmost use, whatever the order of the
        // traversal.
        std::sort(lines.begin(), lines.end());
        const int first = lines.front();
        if (!paths.isEmpty()) {
            QStringList relative;
            for (const QString& path : paths)
                relative.append(relativeImportPath(m_dir, path));
            m_importsToAdd.append(relative.front());
            // If "$Card" and "$Chip" are both declared in one file, the first adds the import and
            // the second finds it here and is skipped.
            m_imported.insert(paths.front());
            FixRecord record{first + 1,
                             QStringLiteral("unresolved_macro"),
                             QStringLiteral("Added 'import ") + relative.front() +
                                 QStringLiteral("' for macro '$") + macro + QStringLiteral("'."),
                             std::nullopt,
                             QStringLiteral("import ") + relative.front(),
                             std::nullopt};
            if (relative.size() >= 2)
                record.ambiguous = AmbiguityInfo{relative.front(), relative.mid(1)};
            // There is no edit yet for this record; its index is kept so that apply can tie it to
            // the common import edit.
            fixed.push_back(std::move(record));
            m_importRecords.push_back(fixed.size() - 1);
            continue;
        }
        // Without a declaring file there is nothing to import, so every call is commented out
        // together with its children, under a single record for the macro.
        for (const int line : lines)
            commentSubtree(line);
        unresolved.push_back(UnresolvedRecord{
            first + 1, QStringLiteral("unresolved_macro"),
            QStringLiteral("Macro '$") + macro + QStringLiteral("' is not defined."),
            QStringLiteral("Macro '") + macro +
                QStringLiteral("' is defined nowhere in the project — usage commented out.")});
    }
}

// ---- Applying the edits

QString FixPass::apply()
{
    // A single "\r\n" anywhere makes this the ending of an added import line.
    const QString ending =
        m_source.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    std::vector<PendingEdit> edits;
    for (const int line : m_commentOrder) {
        // Diagnostic lines arrive here unchecked, so those outside the text are skipped, and blank
        // lines have nothing to comment out.
        if (line >= 0 && line < m_lines.count() && !m_lines.isBlank(line)) {
            const int start = m_lines.startOf(line);
            // The marker goes to column 0, ahead of the indentation. It carries no record, since
            // whoever asked for the comment has already reported it as unresolved.
            edits.push_back(PendingEdit{start, start, QStringLiteral("// "), line, {}, {}});
        }
    }
    // Records of edits that never reach the text leave `fixed` for `unresolved`.
    std::map<std::size_t, std::pair<QString, QString>> dropped;
    const auto drop = [&dropped](const PendingEdit& edit, const QString& reason) {
        for (const std::size_t record : edit.records)
            dropped.emplace(record, std::pair(edit.message, reason));
    };
    for (PendingEdit& edit : m_edits) {
        // Changing text that is now a comment would have no effect, and reporting it as fixed
        // would mislead. This needs the complete set of commented lines, another reason why apply
        // runs last.
        if (m_commented.contains(edit.line))
            drop(edit, QStringLiteral("Not applied: the line was commented out"));
        else
            edits.push_back(std::move(edit));
    }
    if (!m_importsToAdd.isEmpty()) {
        const QString imports = m_importsToAdd.join(u' ');
        std::optional<int> importLine;
        for (int i = 0; i < m_lines.count() && !importLine; ++i) {
            if (m_lines.textOf(i).trimmed().startsWith(QStringLiteral("import ")))
                importLine = i;
        }
        PendingEdit edit;
        edit.records = m_importRecords;
        if (importLine) {
            // Appends to the first import line, in front of its line ending.
            edit.start = edit.end = m_lines.contentEndOf(*importLine);
            edit.text = u' ' + imports;
        } else {
            // Start and end stay 0, so the new line becomes the first one of the file.
            edit.text = QStringLiteral("import ") + imports + ending;
        }
        edits.push_back(std::move(edit));
    }

    QString text = m_source;
    if (!edits.empty()) {
        // Works from the end of the text to its start, so that a replacement does not shift the
        // offsets of those still to come. With edits at 40 and 10, the one at 40 goes first and
        // offset 10 remains valid.
        std::stable_sort(edits.begin(), edits.end(),
                         [](const PendingEdit& a, const PendingEdit& b) {
                             if (a.start != b.start)
                                 return a.start > b.start;
                             return a.end - a.start < b.end - b.start;
                         });
        // The start of the edit applied last; a further edit must end at or before it. The initial
        // value lies past the end of the text, so the first edit is not held back.
        int bound = int(m_source.size()) + 1;
        std::vector<const PendingEdit*> applied;
        for (const PendingEdit& edit : edits) {
            // After an edit at 20 to 25 the bound is 20: one at 12 to 20 still fits, while one at
            // 18 to 22 overlaps and is dropped.
            if (edit.end <= bound) {
                text.replace(edit.start, edit.end - edit.start, edit.text);
                bound = edit.start;
                applied.push_back(&edit);
                continue;
            }
            // Two diagnostics may ask for the same replacement of the same text. The change is
            // then already in place, so the second record rightly stays in `fixed`.
            const bool identical =
                std::any_of(applied.begin(), applied.end(), [&edit](const PendingEdit* done) {
                    return done->start == edit.start && done->end == edit.end &&
                           done->text == edit.text;
                });
            if (!identical)
                drop(edit, QStringLiteral("Not applied: another fix changed the same text"));
        }
    }

    if (!dropped.empty()) {
        // Copied into a new list instead of erased in place, because the dropped indices refer to
        // positions in the old one.
        std::vector<FixRecord> kept;
        for (std::size_t i = 0; i < fixed.size(); ++i) {
            const auto found = dropped.find(i);
            if (found == dropped.end()) {
                kept.push_back(std::move(fixed[i]));
                continue;
            }
            // Line and code come from the withdrawn record; message and reason were noted when its
            // edit was dropped.
            unresolved.push_back(UnresolvedRecord{fixed[i].line, fixed[i].code, found->second.first,
                                                  found->second.second});
        }
        fixed = std::move(kept);
    }
    return text;
}

} // namespace

// ---- Import paths

QString resolvedImportPath(const QString& dir, const QString& import)
{
    const QString path = stripQuorl(import);
    // A leading slash means the path counts from the project root, so the importing directory
    // plays no part.
    if (path.startsWith(u'/'))
        return path.mid(1);
    QStringList kept;
    // Splitting an empty string yields one empty segment, which would put a stray slash at the
    // front of the result.
    if (!dir.isEmpty())
        kept = dir.split(u'/');
    for (const QString& segment : path.split(u'/')) {
        if (segment == u"..") {
            // A ".." beyond the root is ignored. From "screens/home", "../card.quorl" gives
            // "screens/card"; from the root it gives "card".
            if (!kept.isEmpty())
                kept.removeLast();
        } else if (!segment.isEmpty() && segment != u".") {
            kept.append(segment);
        }
    }
    return kept.join(u'/');
}

QString relativeImportPath(const QString& dir, const QString& target)
{
    // From the root, the path relative to the file and the path from the root are the same.
    if (dir.isEmpty())
        return target;
    const QStringList from = dir.split(u'/');
    const QStringList to = target.split(u'/');
    qsizetype common = 0;
    // Skips the directories both paths share. From "screens/home" to "screens/card" one segment is
    // common, so one ".." remains and the result is "../card"; resolvedImportPath turns that back
    // into "screens/card".
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    QStringList parts;
    for (qsizetype i = common; i < from.size(); ++i)
        parts.append(QStringLiteral(".."));
    parts += to.mid(common);
    const QString result = parts.join(u'/');
    // Nothing is left when the target equals the directory itself; the full path is returned then,
    // as an empty import would name nothing.
    return result.isEmpty() ? target : result;
}

// ---- Records

Value AmbiguityInfo::toJson() const
{
    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("chosen"), Value(chosen));
    map->insert(QStringLiteral("alternatives"), textList(alternatives));
    return Value(std::move(map));
}

Value FixRecord::toJson() const
{
    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("line"), Value(line));
    map->insert(QStringLiteral("code"), Value(code));
    map->insert(QStringLiteral("description"), Value(description));
    // The keys "from" and "ambiguous" are left out when they have no value, so a reader must
    // expect them to be missing. An added import, for example, replaces nothing and has no "from".
    if (from)
        map->insert(QStringLiteral("from"), Value(*from));
    map->insert(QStringLiteral("to"), Value(to));
    if (ambiguous)
        map->insert(QStringLiteral("ambiguous"), ambiguous->toJson());
    return Value(std::move(map));
}

Value UnresolvedRecord::toJson() const
{
    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("line"), Value(line));
    map->insert(QStringLiteral("code"), Value(code));
    map->insert(QStringLiteral("message"), Value(message));
    map->insert(QStringLiteral("reason"), Value(reason));
    return Value(std::move(map));
}

Value AutofixResult::toJson() const
{
    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("fixed"), listOf(fixed));
    map->insert(QStringLiteral("unresolved"), listOf(unresolved));
    // Lists just the paths of the new files; their text and the corrected source are not part of
    // the JSON and must be taken from the result itself.
    QStringList paths;
    for (const auto& [path, text] : createdFiles)
        paths.append(path);
    map->insert(QStringLiteral("createdFiles"), textList(paths));
    return Value(std::move(map));
}

// ---- The engine

const AutofixEngine& AutofixEngine::instance()
{
    // Created on first use and shared. Its methods are const and keep the state of a call in a
    // local FixPass.
    static const AutofixEngine engine;
    return engine;
}

AutofixResult AutofixEngine::fixFile(const QString& source, const QSet<QString>& projectFiles,
                                     bool extractComponents, const QString& path,
                                     const MacroIndex& macroIndex, const BuilderRegistry& registry,
                                     const AnalysisResult& analysis, bool sweepWholeFile) const
{
    FixPass pass(source, path, macroIndex, registry);
    bool tooLong = false;
    for (const Diagnostic& diagnostic : analysis.diagnostics) {
        pass.handle(diagnostic);
        // Remembered here because handle leaves this code aside; the split has to wait until the
        // edits are in the text.
        tooLong = tooLong || diagnostic.code == u"file_too_long";
    }
    if (sweepWholeFile)
        pass.fixMacroUsages(analysis);
    AutofixResult result;
    // Must precede the two moves below, since apply still shifts records from fixed to unresolved.
    result.fixedSource = pass.apply();
    result.fixed = std::move(pass.fixed);
    result.unresolved = std::move(pass.unresolved);
    if (!extractComponents || !tooLong)
        return result;

    // Runs on the corrected text, so the extracted components contain the fixes too.
    const ExtractUntilFitsResult split = ComponentExtractor::shared()->extractUntilFits(
        result.fixedSource, projectFiles, path, &macroIndex);
    // The fixes made so far are kept even if nothing can be extracted; just the length remains as
    // an unresolved record.
    if (split.extractions.empty()) {
        result.unresolved.push_back(UnresolvedRecord{
            1, QStringLiteral("file_too_long"), QStringLiteral("file is over the size limit"),
            QStringLiteral("no child of 15+ lines to extract — split it by hand or with "
                           "quorl_extract_component")});
        return result;
    }
    for (const ComponentExtraction& extraction : split.extractions) {
        result.fixed.push_back(FixRecord{extraction.startLine, QStringLiteral("file_too_long"),
                                         QStringLiteral("Extracted ") + extraction.summary(),
                                         QStringLiteral("lines ") +
                                             QString::number(extraction.startLine) + u'–' +
                                             QString::number(extraction.endLine),
                                         extraction.componentPath, std::nullopt});
        // The new files are handed back with their text, and nothing is written to disk here.
        result.createdFiles.emplace_back(extraction.componentPath, extraction.componentSource);
    }
    // Replaces the corrected text by what remains after the extraction.
    result.fixedSource = split.finalSource;
    return result;
}

AutofixResult AutofixEngine::fixOne(const QString& source, const Diagnostic& diagnostic,
                                    const QSet<QString>& projectFiles, const QString& path,
                                    const MacroIndex& macroIndex, const BuilderRegistry& registry,
                                    const AnalysisResult& analysis) const
{
    // Keeps the analysis but narrows it to the one diagnostic. The sweep is off, so macro calls
    // elsewhere in the file stay as they are, and extraction, though allowed, happens just when
    // the diagnostic is "file_too_long".
    return fixFile(source, projectFiles, true, path, macroIndex, registry,
                   analysis.withDiagnostics({diagnostic}), false);
}

} // namespace quorl
