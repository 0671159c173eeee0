/*
 * Turns a free-text query into matching function names, namespace members and operator bullets,
 * and renders Markdown for a chosen name. Function and namespace searches collect candidates and
 * pass them, with a documentation lookup, to rankBySchemaWords; operators skip the ranking and are
 * matched against a fixed table of trigger words. Functions are read from the engine's table, so
 * FunctionSchema makes sure the library is registered before it reads. Namespace lookups accept
 * either a namespace or "namespace.method", split at the first dot.
 */
#include "mcp_tools/schema_words.h"

#include "element_parser/expressions/expression_function.h"
#include "element_parser/expressions/function_table.h"
#include "element_parser/functions/builtin_functions.h"
#include "element_parser/functions/expression_namespaces.h"
#include "element_parser/functions/function_docs.h"
#include "mcp_tools/md.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

// Knows lower-case letters only, so the text must be lower-cased first. The letter ё lies outside
// the code range а…я and needs its own test.
bool isLatinOrCyrillicLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'а' && c <= u'я') || c == u'ё';
}

// The dot belongs to a word, so "a.max" stays one piece and can equal a qualified candidate. Signs
// such as "%" or "&" separate words and never reach the word list; operatorWordHits looks for
// those in the whole query.
bool isQueryWordChar(QChar c)
{
    return isLatinOrCyrillicLetter(c) || (c >= u'0' && c <= u'9') || c == u'*' || c == u'@' ||
           c == u'_' || c == u'.';
}

// Narrower than isQueryWordChar: a dot or "*" does not join words here, so "max" stands whole in
// "a.max" but not in "maxwidth".
bool isWordBoundaryChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Whether `word` stands in `text` not preceded nor followed by a-z, 0-9 or "_".
bool hasWholeWord(const QString& text, const QString& word)
{
    // An occurrence that fails the test does not end the search. In "maxwidth max" the word "max"
    // fails at 0, because "w" follows it, and is accepted at 9.
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        const qsizetype end = at + word.size();
        const bool freeBefore = at == 0 || !isWordBoundaryChar(text.at(at - 1));
        const bool freeAfter = end >= text.size() || !isWordBoundaryChar(text.at(end));
        if (freeBefore && freeAfter)
            return true;
    }
    return false;
}

// The single name "abs" is the probe for the whole library: a table that holds it is left as it
// is, whatever else it lacks.
void ensureFunctionLibrary()
{
    // The table is the engine's; a host that registered the library already keeps its own.
    if (!QuorlFunctionTable::contains(u"abs"_qs))
        registerBuiltinExpressionFunctions();
}

// The text before the first "." (at position 1 or later) and the text after it.
std::optional<std::pair<QString, QString>> splitMember(const QString& name)
{
    const qsizetype dot = name.indexOf(u'.');
    // One test covers both no dot (-1) and a leading dot (0), so the first part is never empty.
    // "a.b.c" splits into "a" and "b.c"; "a." gives an empty member.
    if (dot < 1)
        return std::nullopt;
    return std::pair{name.left(dot), name.mid(dot + 1)};
}

// One line of operator help with the words that bring it up. Both lists count for
// OperatorSchema::search, but only the strong one for OperatorSchema::asked, so a word with a wide
// everyday meaning belongs in weak.
struct OperatorRow {
    const char16_t* op;
    const char16_t* doc;
    std::vector<const char16_t*> strong;
    std::vector<const char16_t*> weak;
};

const std::vector<OperatorRow>& operatorRows()
{
    // Built on the first call and then shared. The trigger words must be lower case, since they
    // are compared with a lower-cased query, and the order of the rows is the order of the
    // bullets.
    static const std::vector<OperatorRow> rows{
        {u"a % b", u"Remainder of a / b — `floor(d / 48) % 8` cycles through 0…7.",
         {u"%", u"mod", u"modulo", u"remainder", u"остаток"},
         {}},
        {u"a ~/ b", u"Integer division.", {u"~/", u"quotient"}, {u"integer"}},
        {u"a + b, a - b, a * b, a / b",
         u"Arithmetic; `*` `/` `%` `~/` bind tighter than `+` `-`, equal priority goes left to "
         u"right.",
         {u"arithmetic"},
         {u"math"}},
        {u"a ?? b", u"a, or b when a is null.", {u"??", u"coalesce", u"nullish"}, {}},
        {u"c ? a : b", u"a when c is true, else b.", {u"ternary"}, {u"conditional"}},
        {u"a && b, a || b, !a", u"Logic.", {u"&&", u"||"}, {u"logical", u"boolean"}},
        {u"a == b, a != b, a < b, a <= b, a > b, a >= b",
         u"Comparison.",
         {u"==", u"!=", u">=", u"<="},
         {u"comparison"}},
    };
    return rows;
}

// A word without letters (an operator sign) is found anywhere in the query.
bool operatorWordHits(const QString& word, const QStringList& queryWords, const QString& lowered)
{
    if (queryWords.contains(word))
        return true;
    // A word with letters must be a query word of its own, so "mod" is not hit by "model". A sign
    // is searched as a substring because splitting removes it: "d%8" yields no query word at all,
    // yet it hits "%".
    const bool hasLetter = std::any_of(word.begin(), word.end(), isLatinOrCyrillicLetter);
    return !hasLetter && lowered.contains(word);
}

bool anyHits(const std::vector<const char16_t*>& words, const QStringList& queryWords,
             const QString& lowered)
{
    // An empty list hits nothing, which is how a row without weak words behaves.
    return std::any_of(words.begin(), words.end(), [&](const char16_t* word) {
        return operatorWordHits(QString::fromUtf16(word), queryWords, lowered);
    });
}

} // namespace

bool isSchemaStopWord(const QString& word)
{
    // The comparison is exact, so the word must already be lower case, as the pieces from
    // schemaQueryWords are.
    static const QStringList stopWords{u"the"_qs,  u"and"_qs,  u"for"_qs,  u"with"_qs,
                                       u"from"_qs, u"into"_qs, u"that"_qs, u"this"_qs,
                                       u"how"_qs,  u"what"_qs};
    return stopWords.contains(word);
}

QStringList schemaQueryWords(const QString& query)
{
    const QString lowered = query.toLower();
    QStringList words;
    QString piece;
    // Ends the piece collected so far. It runs at each separator, so several separators in a row
    // merely close empty pieces, which the length test drops.
    const auto close = [&] {
        if (piece.size() >= 2 && !isSchemaStopWord(piece))
            words.append(piece);
        piece.clear();
    };
    for (QChar c : lowered) {
        if (isQueryWordChar(c))
            piece.append(c);
        else
            close();
    }
    // The last piece has no separator after it; without this call "round max" would lose "max".
    close();
    return words;
}

QStringList rankBySchemaWords(const QStringList& candidates, const QString& query,
                              const SchemaDocLookup& documentation)
{
    const QStringList words = schemaQueryWords(query);
    std::vector<std::pair<int, QString>> scored;
    // Filled for each candidate, scoring or not, so that index i here belongs to candidates[i]
    // when the fallback below reads it.
    QList<QString> loweredDocs;
    loweredDocs.reserve(candidates.size());
    for (const QString& candidate : candidates) {
        const QString lowered = candidate.toLower();
        // The lookup itself may be empty, and it may have no text for a candidate; both count as
        // an empty documentation, and the name alone decides.
        const QString doc =
            documentation ? documentation(candidate).value_or(QString()).toLower() : QString();
        loweredDocs.append(doc);
        int score = 0;
        // A word adds only its best tier, and the words add up: for "max value", the candidate
        // "a.max" with "value" in its documentation gets 100 + 1 = 101. A repeated word counts
        // again. Words of two characters can score only by equality, since they would turn up by
        // chance in too many texts.
        for (const QString& word : words) {
            if (lowered == word || lowered.endsWith(u'.' + word))
                score += 100;
            else if (word.size() >= 3 && hasWholeWord(lowered, word))
                score += 10;
            else if (word.size() >= 3 && hasWholeWord(doc, word))
                score += 1;
        }
        if (score > 0)
            scored.emplace_back(score, candidate);
    }
    QStringList ranked;
    if (!scored.empty()) {
        // Higher scores come first and equal scores are ordered by name, so the result does not
        // depend on the order of the candidates.
        std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
            if (a.first != b.first)
                return a.first > b.first;
            return a.second < b.second;
        });
        for (const auto& entry : scored)
            ranked.append(entry.second);
        return ranked;
    }
    // Reached when no word scored. The whole query is now tried as a plain substring, which
    // catches parts of words: "roun" is no whole word of "round" but is contained in it.
    const QString whole = query.toLower().trimmed();
    // An empty string is contained in every text, so a blank query would otherwise select all
    // candidates.
    if (whole.isEmpty())
        return ranked;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (candidates[i].toLower().contains(whole) || loweredDocs[i].contains(whole))
            ranked.append(candidates[i]);
    }
    return ranked;
}

QString firstSentence(const QString& help)
{
    QString line = help.section(u'\n', 0, 0).trimmed();
    const qsizetype stop = line.indexOf(u". ");
    // Keeps the period and drops the rest: "Rounds x. See floor." becomes "Rounds x.". A period
    // without a space after it, as in "0.5", does not cut. An empty help text ends up as a single
    // ".".
    if (stop >= 0)
        line.truncate(stop + 1);
    if (!line.endsWith(u'.'))
        line.append(u'.');
    return line;
}

// ---- Functions

QStringList FunctionSchema::allNames()
{
    ensureFunctionLibrary();
    QStringList names = QuorlFunctionTable::names();
    std::sort(names.begin(), names.end());
    return names;
}

bool FunctionSchema::has(const QString& name)
{
    ensureFunctionLibrary();
    return QuorlFunctionTable::contains(name);
}

QString FunctionSchema::signatureLine(const QString& name)
{
    ensureFunctionLibrary();
    const auto function = QuorlFunctionTable::find(name);
    if (!function)
        return name;
    return quorlSignatureLine(name, function->signature());
}

QString FunctionSchema::compactLine(const QString& name)
{
    // An unknown name is shown as it was given, without an error text; fullMd is the one that says
    // the function is unknown.
    return mdCodeSpan(has(name) ? signatureLine(name) : name);
}

QString FunctionSchema::fullMd(const QString& name)
{
    if (!has(name))
        return mdCodeSpan(name) + u" — unknown function.";
    QString text = mdH(mdCodeSpan(name) + u" — function") + u'\n' + mdCodeSpan(signatureLine(name));
    const QString doc = functionDocText(name).value_or(QString());
    if (!doc.isEmpty())
        text += u"\n\n" + doc;
    // Documentation may end in blank lines. The emptiness test must come first, because back()
    // needs at least one character.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

QStringList FunctionSchema::search(const QString& query)
{
    // allNames() has run before the ranking starts, so the library is registered by the time this
    // lookup reads the table directly.
    return rankBySchemaWords(allNames(), query, [](const QString& name) {
        return QuorlFunctionTable::contains(name) ? functionDocText(name) : std::nullopt;
    });
}

// ---- Namespaces

bool NamespaceSchema::has(const QString& name)
{
    // The whole name is tried as a namespace before it is split, so a namespace and a
    // "namespace.method" are both accepted.
    if (quorlNamespace(name))
        return true;
    const auto member = splitMember(name);
    if (!member)
        return false;
    const QuorlNamespace* space = quorlNamespace(member->first);
    // The index operator yields a pointer to the method, null when the namespace has none by that
    // name.
    return space && (*space)[member->second];
}

QString NamespaceSchema::namespaceMd(const QString& namespaceName)
{
    const QuorlNamespace* space = quorlNamespace(namespaceName);
    if (!space)
        return mdCodeSpan(namespaceName) + u" — unknown namespace method.";
    QString text =
        mdH(mdCodeSpan(space->name + u".*") + u" — ambient namespace") + u'\n' + space->help +
        u"\n\n";
    for (const QuorlNamespaceMethod& method : space->methods) {
        text += u"### " + mdCodeSpan(method.signatureLine(space->name)) + u"\n\n" + method.help +
                u"\n\n";
    }
    // Each section above ends with a blank line for the next one; the last of them is removed
    // here.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

QString NamespaceSchema::fullMd(const QString& name)
{
    if (quorlNamespace(name))
        return namespaceMd(name);
    // A known namespace with an unknown member falls through to the same closing text as an
    // unknown namespace. The list of available methods comes from unknownMemberMd.
    if (const auto member = splitMember(name)) {
        if (const QuorlNamespace* space = quorlNamespace(member->first)) {
            if (const QuorlNamespaceMethod* method = (*space)[member->second])
                return mdH(mdCodeSpan(method->signatureLine(space->name))) + u"\n\n" +
                       method->help;
        }
    }
    return mdCodeSpan(name) + u" — unknown namespace method.";
}

std::optional<QString> NamespaceSchema::unknownMemberMd(const QString& name)
{
    const auto member = splitMember(name);
    if (!member)
        return std::nullopt;
    const QuorlNamespace* space = quorlNamespace(member->first);
    // No text when the namespace itself is unknown or when the member exists, so a result has one
    // meaning: right namespace, wrong member.
    if (!space || (*space)[member->second])
        return std::nullopt;
    return mdCodeSpan(name) + u" — unknown method on " + mdCodeSpan(space->name) +
           u". Available:\n" + methodBullets(space->name);
}

QString NamespaceSchema::methodBullets(const QString& namespaceName)
{
    const QuorlNamespace* space = quorlNamespace(namespaceName);
    // An unknown namespace gives an empty string here, not a message, as the text is meant to be
    // placed inside another one.
    if (!space)
        return QString();
    QStringList bullets;
    for (const QuorlNamespaceMethod& method : space->methods) {
        bullets.append(mdCodeSpan(method.signatureLine(space->name)) + u" — " +
                       firstSentence(method.help));
    }
    return mdBullets(bullets);
}

QString NamespaceSchema::compactLine(const QString& name)
{
    if (const QuorlNamespace* space = quorlNamespace(name))
        return mdCodeSpan(space->name + u".*") + u" — " + firstSentence(space->help);
    if (const auto member = splitMember(name)) {
        if (const QuorlNamespace* space = quorlNamespace(member->first)) {
            if (const QuorlNamespaceMethod* method = (*space)[member->second])
                return mdCodeSpan(method->signatureLine(space->name)) + u" — " +
                       firstSentence(method->help);
        }
    }
    // Neither a namespace nor a method: the bare name, without a remark that it is unknown.
    return mdCodeSpan(name);
}

QStringList NamespaceSchema::search(const QString& query)
{
    QStringList candidates;
    QHash<QString, QString> help;
    // Candidates and help texts are filled in step under the same key, so the lookup below finds a
    // text for each candidate. A namespace stands before its methods, an order that shows only in
    // the substring fallback of the ranking.
    for (const QuorlNamespace& space : quorlNamespaces()) {
        candidates.append(space.name);
        help.insert(space.name, space.help);
        for (const QuorlNamespaceMethod& method : space.methods) {
            const QString qualified = space.name + u'.' + method.name;
            candidates.append(qualified);
            help.insert(qualified, method.help);
        }
    }
    // The lookup refers to the local table, which outlives it because the ranking is finished
    // before this method returns.
    return rankBySchemaWords(candidates, query, [&help](const QString& candidate) {
        const auto found = help.constFind(candidate);
        return found == help.constEnd() ? std::nullopt : std::optional<QString>(*found);
    });
}

// ---- Operators

QStringList OperatorSchema::search(const QString& query)
{
    const QStringList words = schemaQueryWords(query);
    const QString lowered = query.toLower();
    QStringList bullets;
    for (const OperatorRow& row : operatorRows()) {
        if (anyHits(row.strong, words, lowered) || anyHits(row.weak, words, lowered))
            bullets.append(mdCodeSpan(QString::fromUtf16(row.op)) + u" — " +
                           QString::fromUtf16(row.doc));
    }
    return bullets;
}

bool OperatorSchema::asked(const QString& query)
{
    const QStringList words = schemaQueryWords(query);
    const QString lowered = query.toLower();
    // Weak words are left out on purpose: "integer" makes search list the `~/` row, but does not
    // count as asking for an operator, while "quotient" does.
    return std::any_of(operatorRows().begin(), operatorRows().end(),
                       [&](const OperatorRow& row) { return anyHits(row.strong, words, lowered); });
}

} // namespace quorl
