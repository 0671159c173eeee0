/*
 * Turns the arguments of one call into a Markdown reply about the vocabulary. The arguments are
 * first read into a request, and the entry point at the bottom then picks one of four paths: a
 * batch of names, a single name, a keyword search or the full list. The paths share a lookup built
 * for that call over the registry. A name that no lookup resolves falls through to the word table
 * and then to the documentation handler, whose answer races a timer through a small shared object.
 * Only the paths that may reach that handler are coroutines; the search and the list run straight
 * through.
 */
#include "mcp_tools/schema_tool.h"

#include "analyzer/closest_names.h"
#include "async/shared_outcome.h"
#include "base/value_map.h"
#include "element_parser/functions/expression_namespaces.h"
#include "engine/clock.h"
#include "engine/engine_context.h"
#include "mcp_tools/md.h"
#include "mcp_tools/schema_markdown.h"
#include "mcp_tools/schema_words.h"
#include "mcp_tools/tool_args.h"
#include "vocabulary/builder_metadata.h"
#include "vocabulary/builder_registry.h"

#include <QHash>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace quorl {

namespace {

using ElementRef = std::shared_ptr<const BuilderMetadata>;

// Caps the answers quoted in one batch, not the questions asked. A question that brings no answer
// leaves the count as it was, so the next unknown name is still asked about.
constexpr int kBatchDocumentationAnswers = 3;

QString usageLine()
{
    return mdUsage(u"quorl_schema"_qs, {u"{name:\"Column\"}"_qs, u"{names:[\"Row\",\"Column\"]}"_qs,
                                        u"{name:\"BoxDecoration\"}"_qs, u"{query:\"scroll\"}"_qs});
}

QString nameList(const QStringList& names)
{
    QStringList spans;
    for (const QString& name : names)
        spans.append(mdCodeSpan(name));
    return spans.join(u", ");
}

QString headed(const QString& heading, const QStringList& bullets)
{
    return mdH(heading) + u"\n\n" + mdBullets(bullets);
}

QString firstLine(const QString& text)
{
    // Text without a line break comes back whole, apart from the trimming.
    return text.section(u'\n', 0, 0).trimmed();
}

// ---- Elements

QString kindOf(const BuilderMetadata& element)
{
    return builderTypeName(element.type);
}

QString oneLine(const BuilderMetadata& element)
{
    // Only the first line of the summary is used, because callers place the result in a bullet or
    // a one-line entry, where a line break would split it.
    QString line = mdCodeSpan(element.name) + u" (" + kindOf(element) + u')';
    if (const std::optional<QString> summary = element.summary())
        line += u" — " + firstLine(*summary);
    return line;
}

// Its name, one of its doc paragraphs or one of its parameter names holds the lower-cased text.
bool elementMatches(const BuilderMetadata& element, const QString& lowered)
{
    if (element.name.toLower().contains(lowered) || SchemaMarkdown::docContains(element.content, lowered))
        return true;
    return std::any_of(element.params.begin(), element.params.end(),
                       [&](const ParamDescriptor& p) { return p.name.toLower().contains(lowered); });
}

// The words must already be lower-cased, since only the parameter's name is lowered here. Unlike
// elementMatches, this also reads the documentation of the parameter itself.
bool paramMatchesAny(const ParamDescriptor& param, const QStringList& words)
{
    const QString name = param.name.toLower();
    return std::any_of(words.begin(), words.end(), [&](const QString& word) {
        return name.contains(word) || SchemaMarkdown::docContains(param.content, word);
    });
}

// Positional parameters come first, by index, then the named ones in their declared order. The
// pointers lead into element.params, so the result must not outlive the element.
std::vector<const ParamDescriptor*> paramsInOrder(const BuilderMetadata& element)
{
    std::vector<const ParamDescriptor*> positional;
    std::vector<const ParamDescriptor*> named;
    for (const ParamDescriptor& param : element.params)
        (param.isPositional ? positional : named).push_back(&param);
    // A positional parameter without an index sorts as 0, and the stable sort keeps declared order
    // between equals. Indexes declared as 2, none, 0 come out as none, 0, 2.
    std::stable_sort(positional.begin(), positional.end(), [](const auto* a, const auto* b) {
        return a->index.value_or(0) < b->index.value_or(0);
    });
    positional.insert(positional.end(), named.begin(), named.end());
    return positional;
}

QString schemaCall(const QString& element, const QString& expand)
{
    return u"`quorl_schema {name:\"" + element + u"\", expand:\"" + expand + u"\"}`";
}

// The expand argument has three meanings here: absent gives the short form, "*" opens everything,
// and any other text opens the parameter with exactly that name, case included.
QString elementSchema(const BuilderMetadata& element, const std::optional<QString>& expand)
{
    // An absent expand compares unequal to any text, so no separate check for a value is needed
    // here or in the comparisons with parameter names below.
    const bool all = expand == u"*";
    QStringList paragraphs;
    QStringList examples;
    for (const ContentBlock& block : element.content) {
        if (block.isDoc())
            paragraphs.append(block.text);
        else
            examples.append(SchemaMarkdown::exampleMd(block));
    }
    // Without "*", only the first documentation paragraph is kept and the rest are counted in a
    // note. Four paragraphs give "3 more paragraphs", two give "1 more paragraph", and a single
    // one needs no note. Examples are not cut.
    QString paragraphNote;
    if (!all && paragraphs.size() >= 2) {
        const qsizetype more = paragraphs.size() - 1;
        paragraphs = paragraphs.mid(0, 1);
        paragraphNote = u"_(" + QString::number(more) + u" more " +
                        (more > 1 ? u"paragraphs"_qs : u"paragraph"_qs) + u" — " +
                        schemaCall(element.name, u"*"_qs) + u")_";
    }

    // One pass builds the parameter lines and also gathers what the expand note needs: the names
    // that have nesting, and whether the requested name is one of them.
    QStringList lines;
    QStringList expandable;
    bool expandNamesNested = false;
    for (const ParamDescriptor* param : paramsInOrder(element)) {
        const bool nested = SchemaMarkdown::hasNesting(*param);
        if (nested)
            expandable.append(param->name);
        if (nested && expand == param->name)
            expandNamesNested = true;
        // The requested parameter is written in full even when it has no nesting; the note further
        // down is decided separately.
        if (all || expand == param->name) {
            lines.append(SchemaMarkdown::paramMd(*param));
        } else {
            // The short form carries the exact call that opens this parameter, so a reader can go
            // on without guessing the syntax.
            lines.append(SchemaMarkdown::compactParamMd(
                *param, u"expand with " + schemaCall(element.name, param->name)));
        }
    }
    QString expandNote;
    // Explains an expand that opened nothing nested, either because the name is unknown or because
    // that parameter is flat. The note lists the names that would work, so a wrong guess can be
    // corrected in one further call.
    if (expand && !all && !expandNamesNested) {
        expandNote = u"_No expandable param `" + *expand + u"` on `" + element.name + u"`.";
        expandNote += expandable.isEmpty() ? u" It has no nested params."_qs
                                           : u" Expandable: " + nameList(expandable) + u'.';
        expandNote += u'_';
    }

    // The order of this list is the order of the reply. The paragraph note follows the paragraphs
    // directly, because it says how many of them were left out.
    QStringList sections{mdH(mdCodeSpan(element.name) + u" — " + kindOf(element))};
    sections += paragraphs;
    sections.append(paragraphNote);
    sections += examples;
    sections.append(expandNote);
    if (!lines.isEmpty())
        sections.append(u"**Params**\n" + lines.join(u'\n'));
    if (!element.childMacros.empty()) {
        QStringList labels;
        for (const ChildMacroDescriptor& slot : element.childMacros)
            labels.append(SchemaMarkdown::childMacroLabel(slot));
        sections.append(u"**Child slots:** " + labels.join(u", "));
    }
    // An element whose lower-cased name is also an expression namespace gets that namespace's
    // methods too, so one request shows both how to declare it and how to write to it.
    const QString lowered = element.name.toLower();
    if (quorlNamespace(lowered)) {
        sections.append(u"**Writing** — ambient `" + lowered + u".*`:\n" +
                        NamespaceSchema::methodBullets(lowered));
    }
    if (!element.seeAlso.isEmpty())
        sections.append(u"**See also:** " + nameList(element.seeAlso));
    return mdSections(sections);
}

// Search words of the element search: at least three characters, no stop words.
QStringList elementSearchWords(const QString& lowered)
{
    // Splits the text at each character outside the kept set. The input has to be lower-cased
    // first, because a capital letter would count as a separator and break the word.
    QStringList words;
    QString piece;
    const auto close = [&] {
        // Words that are too short or are stop words vanish here, so the result can be empty even
        // for a query with text in it. In "2x scroll" the piece "2x" is dropped for its length.
        if (piece.size() >= 3 && !isSchemaStopWord(piece))
            words.append(piece);
        piece.clear();
    };
    for (QChar c : lowered) {
        // Latin and Russian lower-case letters and digits make up words. The letter ё is named
        // separately because its code lies outside the а–я range. The characters * and @ are kept
        // as part of a word rather than treated as separators.
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                          (c >= u'а' && c <= u'я') || c == u'ё' || c == u'*' || c == u'@';
        if (kept)
            piece.append(c);
        else
            close();
    }
    // The last word has no separator after it, so it must be closed by hand or it would be lost.
    close();
    return words;
}

struct ElementHit {
    ElementRef element;
    // Zero means no match; searchElements drops such entries before it returns.
    int score = 0;
    QStringList matchingParams;
};

// Scores each element against the query and returns the matches, best first. The text must be
// lower-cased by the caller.
std::vector<ElementHit> searchElements(const std::vector<ElementRef>& elements,
                                       const QString& lowered)
{
    const QStringList words = elementSearchWords(lowered);
    std::vector<ElementHit> hits;
    for (const ElementRef& element : elements) {
        ElementHit hit{element, 0, {}};
        if (elementMatches(*element, lowered)) {
            // A match of the whole phrase must rank above any match by separate words, whose score
            // can at most equal the number of words. With two search words, a phrase match scores
            // 3, both words found apart score 2, and one word scores 1.
            hit.score = int(words.size()) + 1;
            // When each word was dropped as too short or as a stop word, the parameters are tested
            // against the whole text instead. Otherwise a phrase match on such a query could name
            // no parameters.
            const QStringList tested = words.isEmpty() ? QStringList{lowered} : words;
            for (const ParamDescriptor& param : element->params) {
                if (paramMatchesAny(param, tested))
                    hit.matchingParams.append(param.name);
            }
        } else {
            for (const QString& word : words) {
                // Needed beside elementMatches, which knows parameter names but not their
                // documentation. A word counts once per element, however many places hold it.
                const bool byParam =
                    std::any_of(element->params.begin(), element->params.end(),
                                [&](const ParamDescriptor& p) { return paramMatchesAny(p, {word}); });
                if (elementMatches(*element, word) || byParam)
                    ++hit.score;
            }
            for (const ParamDescriptor& param : element->params) {
                if (paramMatchesAny(param, words))
                    hit.matchingParams.append(param.name);
            }
        }
        if (hit.score > 0)
            hits.push_back(std::move(hit));
    }
    // Equal scores are ordered by name, so the order of the list does not depend on how the
    // registry happens to store its elements.
    std::stable_sort(hits.begin(), hits.end(), [](const ElementHit& a, const ElementHit& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.element->name < b.element->name;
    });
    return hits;
}

// ---- Documentation questions

struct DocumentationRace {
    // Set once, by whichever comes first of the handler's answer and the timer. The waiting
    // coroutine, the asking coroutine and the timer callback share ownership of this object, so
    // none of them depends on another still running.
    SharedOutcome<std::optional<QString>> outcome;
    std::shared_ptr<Clock> clock;
    TimerId timer = 0;

    // Both contestants end here. The first one cancels the timer and publishes its result; a later
    // one finds the outcome set and changes nothing, so an answer that arrives after the timeout
    // is dropped.
    void settle(std::optional<QString> answer)
    {
        if (outcome.isSet())
            return;
        clock->cancelTimer(timer);
        outcome.set(std::move(answer));
    }
};

// The parameters are taken by value on purpose: this coroutine can still be running after its
// caller has given up on the timer and returned, and references would then dangle.
Task<> answerInto(DocumentationQuestion ask, QString question,
                  std::shared_ptr<DocumentationRace> race)
{
    std::optional<QString> answer;
    try {
        auto asking = ask(question);
        answer = co_await std::move(asking);
    } catch (const std::exception&) {
        // A failing engine only leaves its answer out.
        answer.reset();
    }
    // Placed after the try block so that success and failure both settle the race. A failure
    // settles it with no answer at once, and the waiter need not sit out the rest of the timeout.
    race->settle(std::move(answer));
}

// The answer, or none when there is no handler, it fails, answers nothing or takes too long.
Task<std::optional<QString>> askDocumentation(DocumentationQuestion ask, QString word)
{
    // The handler is optional, and an empty std::function must not be called.
    if (!ask)
        co_return std::nullopt;
    auto race = std::make_shared<DocumentationRace>();
    race->clock = EngineContext::require().sharedClock();
    // The timer starts before the question is put, because settle() cancels it by this id. An
    // answer that came back at once would otherwise find the id not yet set.
    race->timer = race->clock->startTimer(SchemaTool::kDocumentationWait,
                                          [race] { race->settle(std::nullopt); });
    const QString question =
        u"What is `" + word + u"` in QUORL — or what does QUORL use instead of it?";
    // Detached rather than awaited. Awaiting it would tie the reply to the handler, whereas
    // waiting on the outcome lets the timer end the wait.
    auto answering = answerInto(std::move(ask), question, race);
    (void)std::move(answering).then([] {});
    auto waiting = race->outcome.wait();
    std::optional<QString> answer = co_await std::move(waiting);
    // A blank answer is turned into none, so callers only have to test whether there is a value.
    if (answer && answer->trimmed().isEmpty())
        answer.reset();
    co_return answer;
}

// ---- The lookups over one vocabulary

class Lookup {
public:
    // Keeps a reference to the registry, which therefore has to outlive the lookup. The element
    // list is fetched once here and reused by the scans below.
    explicit Lookup(const BuilderRegistry& vocabulary)
        : m_vocabulary(vocabulary)
        , m_elements(vocabulary.allBuilders())
        , m_valueTypes(vocabulary)
    {}

    // Tries the exact spelling first, so that two names differing only in case can still be told
    // apart. Only then does it scan without regard to case, where the first element in registry
    // order wins: "column" finds "Column". Returns null when neither finds one.
    [[nodiscard]] ElementRef element(const QString& name) const
    {
        if (ElementRef exact = m_vocabulary.builderRef(name))
            return exact;
        for (const ElementRef& element : m_elements) {
            if (element->name.compare(name, Qt::CaseInsensitive) == 0)
                return element;
        }
        return nullptr;
    }
    [[nodiscard]] const std::vector<ElementRef>& elements() const { return m_elements; }
    [[nodiscard]] const ValueTypeSchema& valueTypes() const { return m_valueTypes; }

    [[nodiscard]] QStringList suggestions(const QString& name) const
    {
        // Suggestions are drawn from element names and value type names together; functions and
        // namespaces are not in the pool.
        QStringList pool;
        for (const ElementRef& element : m_elements)
            pool.append(element->name);
        pool += m_vocabulary.valueTypeNames();
        return closestNames(name, pool, 3, 3);
    }

private:
    const BuilderRegistry& m_vocabulary;
    std::vector<ElementRef> m_elements;
    ValueTypeSchema m_valueTypes;
};

// The lookup is passed as a plain pointer, so its owner must wait for this coroutine to finish.
// The callers do so by awaiting it.
Task<QString> singleNotFound(const Lookup* lookup, DocumentationQuestion ask, QString name)
{
    QString meaning;
    // A word from the table is answered on the spot. The documentation is asked only when the
    // table has nothing, which spares the wait for the common cases.
    if (const std::optional<QString> explanation = SchemaTool::synonym(name)) {
        meaning = u"Not a QUORL word. " + *explanation;
    } else {
        auto asking = askDocumentation(std::move(ask), name);
        const std::optional<QString> answer = co_await std::move(asking);
        if (answer)
            meaning = mdH(u"The documentation says"_qs) + u"\n\n" + *answer;
    }
    const QStringList suggested = lookup->suggestions(name);
    co_return mdSections({u"No element named `" + name + u"`.", meaning,
                          suggested.isEmpty() ? QString()
                                              : u"Did you mean " + nameList(suggested) + u'?',
                          u"Search with `query:\"...\"`, or call `quorl_schema` with no args to "
                          u"list all."_qs});
}

// The kinds are tried in a fixed order and the first that knows the name answers, so an element
// hides a function of the same name, and a function hides a value type. Moving a step changes
// which one a shared name yields.
Task<QString> single(const Lookup* lookup, DocumentationQuestion ask, QString name,
                     std::optional<QString> expand)
{
    if (const ElementRef element = lookup->element(name))
        co_return elementSchema(*element, expand);
    if (FunctionSchema::has(name))
        co_return FunctionSchema::fullMd(name);
    if (NamespaceSchema::has(name))
        co_return NamespaceSchema::fullMd(name);
    if (const std::optional<QString> unknown = NamespaceSchema::unknownMemberMd(name))
        co_return mdSections({*unknown, usageLine()});
    if (lookup->valueTypes().has(name))
        co_return lookup->valueTypes().fullMd(name);
    // The name is searched for as one piece of text, not split into words as a query is, and the
    // results stay in registry order without a score.
    const QString lowered = name.toLower();
    QStringList related;
    for (const ElementRef& element : lookup->elements()) {
        if (elementMatches(*element, lowered))
            related.append(oneLine(*element));
    }
    // One related element is enough to end here. The word table and the documentation are reached
    // only when no element mentions the name.
    if (!related.isEmpty()) {
        co_return mdSections({headed(u"No exact `" + name + u"` — " +
                                         QString::number(related.size()) + u" related",
                                     related),
                              usageLine()});
    }
    auto answering = singleNotFound(lookup, std::move(ask), name);
    const QString notFound = co_await std::move(answering);
    co_return mdSections({notFound, usageLine()});
}

// Names are handled one after another, each question awaited before the next is put, so the waits
// for several unanswered names add up.
Task<QString> batchNotFound(const Lookup* lookup, DocumentationQuestion ask, QStringList names)
{
    QStringList entries;
    int answers = 0;
    for (const QString& name : names) {
        if (const std::optional<QString> explanation = SchemaTool::synonym(name)) {
            entries.append(mdCodeSpan(name) + u" — not a QUORL word: " + *explanation);
            continue;
        }
        const QStringList suggested = lookup->suggestions(name);
        QString entry = mdCodeSpan(name) + u" — not found";
        if (!suggested.isEmpty())
            entry += u" (did you mean " + nameList(suggested) + u"?)";
        // Past the cap, names are still listed with their suggestions, only without a question to
        // the documentation. Names explained by the word table never reach this point and use up
        // no place.
        if (answers < kBatchDocumentationAnswers) {
            auto asking = askDocumentation(ask, name);
            const std::optional<QString> answer = co_await std::move(asking);
            if (answer) {
                QString indented = *answer;
                // Further lines are indented by two spaces so that a long answer stays inside its
                // bullet instead of ending the list.
                indented.replace(u'\n', u"\n  "_qs);
                entry += u"\n  " + indented;
                ++answers;
            }
        }
        entries.append(entry);
    }
    co_return mdH(u"Not found"_qs) + u'\n' + mdBullets(entries);
}

// Sorts the names into full entries, one-line entries and unknown ones, then joins the three
// groups in that order. Within each group the requested order is kept.
Task<QString> batch(const Lookup* lookup, DocumentationQuestion ask, QStringList names,
                    std::optional<QString> expand)
{
    QStringList full;
    QStringList compact;
    QStringList notFound;
    qsizetype total = 0;
    const auto addFull = [&](const QString& text) {
        full.append(text);
        total += text.size();
    };
    for (const QString& name : names) {
        // The budget is checked before an entry is added, so the one that crosses it is still
        // given whole. With 15900 units used, an entry of 3000 is added in full and brings the
        // total to 18900; the known names after it become one-liners.
        const bool overBudget = total >= SchemaTool::kBatchBudget;
        if (const ElementRef element = lookup->element(name)) {
            if (overBudget)
                compact.append(oneLine(*element));
            else
                addFull(elementSchema(*element, expand));
        } else if (FunctionSchema::has(name)) {
            if (overBudget)
                compact.append(mdCodeSpan(FunctionSchema::signatureLine(name)));
            else
                addFull(FunctionSchema::fullMd(name));
        } else if (lookup->valueTypes().has(name)) {
            if (overBudget)
                compact.append(lookup->valueTypes().compactLine(name));
            else
                addFull(lookup->valueTypes().fullMd(name));
        } else {
            // Unknown names are collected and looked up together after the loop, and they add
            // nothing to the total.
            notFound.append(name);
        }
    }
    QStringList sections = full;
    if (!compact.isEmpty()) {
        sections.append(headed(QString::number(compact.size()) +
                                   u" more (full schema via `quorl_schema {name:\"X\"}`)",
                               compact));
    }
    if (!notFound.isEmpty()) {
        auto answering = batchNotFound(lookup, std::move(ask), notFound);
        sections.append(co_await std::move(answering));
    }
    // The usage line appears only when something was shortened or not found; a batch answered in
    // full needs no hint.
    if (!compact.isEmpty() || !notFound.isEmpty())
        sections.append(usageLine());
    co_return mdSections(sections);
}

QString search(const Lookup& lookup, const QString& query, const std::optional<QString>& expand)
{
    const QString lowered = query.toLower();
    const std::vector<ElementHit> hits = searchElements(lookup.elements(), lowered);

    const QStringList ambient = NamespaceSchema::search(lowered);
    const QStringList functions = FunctionSchema::search(lowered);
    const QStringList operators = OperatorSchema::search(lowered);
    const QStringList valueTypes = lookup.valueTypes().search(lowered);
    // An empty result gives an empty string instead of a heading with a zero count, so the
    // sections can be listed below without conditions.
    const auto section = [](const QString& title, const QStringList& bullets) {
        return bullets.isEmpty() ? QString()
                                 : headed(title + u" (" + QString::number(bullets.size()) + u')',
                                          bullets);
    };
    QStringList ambientLines;
    for (const QString& name : ambient)
        ambientLines.append(NamespaceSchema::compactLine(name));
    QStringList functionLines;
    for (const QString& name : functions)
        functionLines.append(FunctionSchema::compactLine(name));
    QStringList valueTypeLines;
    for (const QString& name : valueTypes)
        valueTypeLines.append(lookup.valueTypes().compactLine(name));
    const QString ambientSection = section(u"Ambient methods"_qs, ambientLines);
    const QString functionSection = section(u"Functions"_qs, functionLines);
    const QString operatorSection = section(u"Operators"_qs, operators);
    const QString valueTypeSection = section(u"Value types"_qs, valueTypeLines);

    if (hits.empty()) {
        const QString others =
            mdSections({ambientSection, functionSection, operatorSection, valueTypeSection});
        // Relies on mdSections giving an empty text when all four sections are empty.
        if (others.isEmpty()) {
            return mdSections({u"No elements, functions or value types match `" + query +
                                   u"`. Try a different keyword, or call `quorl_schema` with no "
                                   u"args to list all.",
                               usageLine()});
        }
        return mdSections({others, usageLine()});
    }

    // A query that is itself an element name, whatever its case, gets that element's full schema,
    // and the remaining hits shrink to a line of names. The earlier check for no hits cannot get
    // in the way, since an element always matches its own name.
    for (const ElementRef& element : lookup.elements()) {
        if (element->name.compare(query, Qt::CaseInsensitive) != 0)
            continue;
        QStringList others;
        for (const ElementHit& hit : hits) {
            // Comparing pointers is enough, because the hits hold the same shared objects as the
            // lookup's list.
            if (hit.element != element)
                others.append(hit.element->name);
        }
        return mdSections({elementSchema(*element, expand),
                           others.isEmpty() ? QString()
                                            : u"**Related (mention `" + element->name +
                                                  u"`):** " + nameList(others),
                           ambientSection, functionSection, operatorSection, valueTypeSection});
    }

    QStringList bullets;
    for (const ElementHit& hit : hits) {
        QString line = oneLine(*hit.element);
        if (!hit.matchingParams.isEmpty())
            line += u" — matching params: " + nameList(hit.matchingParams);
        bullets.append(line);
    }
    const QString searchSection =
        headed(u"Search `" + query + u"` — " + QString::number(hits.size()) + u" match(es)",
               bullets);
    const QStringList queryWords = schemaQueryWords(lowered);
    // Tells whether a result is named outright by a query word, rather than merely mentioning it.
    // For the word "lerp", both "lerp" and a method ending in ".lerp" count, but "lerpall" does
    // not.
    const auto named = [&queryWords](const QString& result) {
        const QString candidate = result.toLower();
        return std::any_of(queryWords.begin(), queryWords.end(), [&](const QString& word) {
            return candidate == word || candidate.endsWith(u'.' + word);
        });
    };
    const bool namesOne = std::any_of(functions.begin(), functions.end(), named) ||
                          std::any_of(ambient.begin(), ambient.end(), named) ||
                          OperatorSchema::asked(lowered);
    // When the query names a function, a method or an operator, those sections move ahead of the
    // element list, which could otherwise push the direct answer far down.
    if (namesOne) {
        return mdSections({ambientSection, functionSection, operatorSection, searchSection,
                           valueTypeSection, usageLine()});
    }
    return mdSections({searchSection, ambientSection, functionSection, operatorSection,
                       valueTypeSection, usageLine()});
}

QString catalogue(const Lookup& lookup)
{
    QStringList elements;
    for (const ElementRef& element : lookup.elements())
        elements.append(mdCodeSpan(element->name) + u" (" + kindOf(*element) + u')');
    QStringList functions;
    for (const QString& name : FunctionSchema::allNames())
        functions.append(FunctionSchema::compactLine(name));
    QStringList valueTypes;
    for (const QString& name : lookup.valueTypes().allNames())
        valueTypes.append(lookup.valueTypes().compactLine(name));
    // The headings for elements and functions appear even with a count of 0, while the one for
    // value types is left out when there are none.
    return mdSections(
        {headed(u"All elements (" + QString::number(elements.size()) + u')', elements),
         headed(u"Expression functions (" + QString::number(functions.size()) + u')', functions),
         valueTypes.isEmpty()
             ? QString()
             : headed(u"Value types (" + QString::number(valueTypes.size()) + u')', valueTypes),
         u"Names and kinds only. For what an element DOES, ask for it: `quorl_schema "
         u"{name:\"X\"}` / `quorl_schema {names:[\"X\",\"Y\"]}`, or `quorl_schema "
         u"{query:\"…\"}` to search by keyword."_qs,
         usageLine()});
}

// Skips items that are not strings instead of failing on them, so a mixed list still yields its
// usable names. The texts are not trimmed.
QStringList nonEmptyTexts(const ValueList& items)
{
    QStringList texts;
    for (const Value& item : items) {
        if (item.isString() && !item.toString().isEmpty())
            texts.append(item.toString());
    }
    return texts;
}

// Several fields may be filled at once; call() decides which one counts. A missing text is an
// empty string, but expand stays optional, because its absence selects the short form.
struct Request {
    QString name;
    QStringList names;
    QString query;
    std::optional<QString> expand;
};

Request readRequest(const Value& args)
{
    Request request;
    request.name = tool_args::text(args, u"name").value_or(QString());
    if (const std::optional<ValueList> names = tool_args::list(args, u"names"))
        request.names = nonEmptyTexts(*names);
    request.query = tool_args::text(args, u"query").value_or(QString());
    // An expand of blanks only counts as absent; otherwise it would bring up the note about an
    // unknown parameter.
    const QString expand = tool_args::text(args, u"expand").value_or(QString()).trimmed();
    if (!expand.isEmpty())
        request.expand = expand;
    // The fallback below is only for calls in which none of the three known keys gave anything, so
    // an extra key can never override a proper one.
    if (!request.name.isEmpty() || !request.names.isEmpty() || !request.query.isEmpty())
        return request;
    // An agent that wrote another key ("element", "id") is understood all the same.
    if (!args.isMap())
        return request;
    // Takes the first usable value in the map's own order. {"id":"Row"} reads as the name "Row",
    // and {"items":["Row","Column"]} reads as two names. Values of other types, blank texts and
    // lists without usable text are passed over.
    for (const auto& [key, value] : *args.toMap()) {
        // Expand modifies a request and does not name anything, so a call with expand alone must
        // still end in the full list.
        if (key.isString() && key.toString() == u"expand")
            continue;
        if (value.isString() && !value.toString().trimmed().isEmpty()) {
            request.name = value.toString().trimmed();
            break;
        }
        if (value.isList()) {
            const QStringList texts = nonEmptyTexts(*value.toList());
            if (!texts.isEmpty()) {
                request.names = texts;
                break;
            }
        }
    }
    return request;
}

// A static object, because Lookup stores a reference: an empty registry created on the spot would
// be gone before the lookup was used.
const BuilderRegistry& emptyVocabulary()
{
    static const BuilderRegistry empty;
    return empty;
}

} // namespace

SchemaTool::SchemaTool(std::shared_ptr<const BuilderRegistry> vocabulary, DocumentationQuestion ask)
    : m_vocabulary(std::move(vocabulary))
    , m_ask(std::move(ask))
{}

// The tool comes by value, so the coroutine's own frame holds the vocabulary pointer and the
// handler across each wait. The lookup lives in the same frame, which keeps the pointers passed to
// batch() and single() valid, as both are awaited here.
Task<Value> SchemaTool::call(SchemaTool tool, Value args)
{
    const Request request = readRequest(args);
    // Both branches are existing objects of the same const type, so the choice yields a reference
    // and copies nothing. A branch that created a registry here would leave the lookup with a
    // dangling reference.
    const Lookup lookup(tool.m_vocabulary ? *tool.m_vocabulary : emptyVocabulary());
    // With several arguments given, the list of names wins over a single name, and a name wins
    // over a query. A request with none of them falls through to the full list.
    if (!request.names.isEmpty()) {
        auto answering = batch(&lookup, tool.m_ask, request.names, request.expand);
        const QString text = co_await std::move(answering);
        co_return mdResult(text);
    }
    if (!request.name.isEmpty()) {
        auto answering = single(&lookup, tool.m_ask, request.name, request.expand);
        const QString text = co_await std::move(answering);
        co_return mdResult(text);
    }
    if (!request.query.isEmpty())
        co_return mdResult(search(lookup, request.query, request.expand));
    co_return mdResult(catalogue(lookup));
}

std::optional<QString> SchemaTool::synonym(const QString& word)
{
    // Built once, on the first call. Keys must be lower-case and without outer spaces, or the
    // lookup below can never find them. The texts begin in lower case and end with a full stop
    // because callers put them after a lead-in such as "not a QUORL word:".
    static const QHash<QString, QString> table{
        {u"rgb"_qs, u"a colour is a literal `0xAARRGGBB` (alpha first: `0xFF0E0826`), or a theme "
                    u"token `$theme.primary`; to derive one use `fade(colour, opacity)` or "
                    u"`lerp(a, b, t)`."_qs},
        {u"rgba"_qs, u"a colour is a literal `0xAARRGGBB` — the alpha is the first byte "
                     u"(`0x80FFFFFF` is half-transparent white); `fade(colour, opacity)` sets it "
                     u"from a value."_qs},
        {u"argb"_qs, u"a colour is a literal `0xAARRGGBB` (alpha first) — there is no function to "
                     u"build one."_qs},
        {u"hsl"_qs, u"there is no HSL — write the colour as `0xAARRGGBB` or use a theme token; "
                    u"`lerp(a, b, t)` mixes two."_qs},
        {u"hex"_qs, u"a colour literal is `0xAARRGGBB` — eight hex digits, alpha first."_qs},
        {u"color.fromargb"_qs,
         u"a colour is a literal `0xAARRGGBB`; nothing needs constructing."_qs},
        {u"colors"_qs, u"named colours live in the theme: `$theme.primary`, `$theme.paper`… (see "
                       u"`data/theme/*.json`); otherwise `0xAARRGGBB`."_qs},
        {u"defaulttextstyle"_qs,
         u"text is styled on the `Text` itself with `#style` (`fontSize`, `color`, "
         u"`fontWeight`…); a shared look is a macro (`@Title` → `$Title \"…\"`) or a named theme "
         u"style `$theme.textStyle.<name>`."_qs},
        {u"animateddefaulttextstyle"_qs,
         u"animate the style's values: `Animated value:@t` and `#style color:{lerp(a, b, t)}` / "
         u"`fontSize:{…}` on the `Text`."_qs},
        {u"textstyle"_qs, u"text style is the `#style` object under `Text` — `fontSize`, "
                          u"`fontWeight`, `color`, `letterSpacing`, `height`."_qs},
        {u"gesturedetector"_qs, u"`InkWell onTap:` for a tap (works on the website too); "
                                u"`Hovered` for the pointer; `GestureDetector` fires nothing on "
                                u"the web."_qs},
        {u"sizedbox.expand"_qs, u"`SizedBox` with `Expanded` around it, or `Container` with "
                                u"`width:double.infinity` — an `expand` constructor does not "
                                u"exist."_qs},
        {u"listview.builder"_qs, u"`ListView` with a `Repeat` (or `@Macros` item template) inside "
                                 u"— `.builder` is not a word here."_qs},
        {u"image.network"_qs, u"`Image src:\"https://…\"` — the source decides: a URL is fetched, "
                              u"`data/images/…` is a project file."_qs},
        {u"text.rich"_qs, u"a `Row` of `Text` runs, or `RichText` with `TextSpan` children where "
                          u"the format offers it — check `quorl_schema {name:\"RichText\"}`."_qs},
        {u"mediaquery"_qs, u"`LayoutBuilder maxWidth:@w` for the space the parent gives, "
                           u"`$theme.sizeClass` for the viewport class; `MediaQuery` does not "
                           u"branch on the web."_qs},
        {u"stateful"_qs, u"state is `State @name:value` on an ancestor; the children read `$name` "
                         u"and write it in handlers."_qs},
        {u"setstate"_qs, u"assign in a handler: `onTap:(){count = count + 1}` — every reader of "
                         u"`count` updates."_qs},
        {u"boxdecoration"_qs, u"the `#decoration` object under a `Container` — colour, "
                              u"`#borderRadius`, `#border`, `#gradient`, `#boxShadow`."_qs},
        {u"edgeinsets"_qs, u"the `#padding` object (`all`, `symmetric`, `only`, `fromLTRB` — "
                           u"positional) under `Padding` or `Container`."_qs},
    };
    // Only the whole word counts, after trimming and lower-casing: " ListView.Builder " finds
    // "listview.builder", while "ListView" alone finds nothing.
    const auto found = table.constFind(word.trimmed().toLower());
    if (found == table.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace quorl
