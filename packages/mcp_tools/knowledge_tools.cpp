/*
 * Publishes the schemas of six documentation tools and routes each call by its ticket. call strips
 * the common prefix and passes the bare name to run. There, begin opens a question, a step with a
 * ticket goes to the toolset kept for that ticket, and read or outline without one runs on a
 * toolset made for that single call. Open questions sit in m_open; once a toolset reports a
 * verdict, its ticket moves to the short list m_closed, so a late step is told apart from an
 * unknown ticket. A ticket from openQuestion must therefore exist before answer, grep or not_found
 * can work.
 */
#include "mcp_tools/knowledge_tools.h"

#include "base/value_map.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"
#include "mcp_tools/value_build.h"

#include <algorithm>

namespace quorl {

namespace {

using value_build::object;

// definition puts this in front of each tool name and call cuts it off again, so the code in
// between compares bare names such as "read".
const QString kPrefix = u"quorl_knowledge_"_qs;

Value textProperty(const QString& description)
{
    return object({{u"type"_qs, u"string"_qs}, {u"description"_qs, Value(description)}});
}

// Gives a nested braced list of pairs a definite type, so that it can stand as a Value inside a
// larger braced expression.
Value orderedMap(std::initializer_list<std::pair<QString, Value>> entries)
{
    return object(entries);
}

Value list(std::initializer_list<Value> items)
{
    return Value::list(ValueList(items));
}

// Takes the bare tool name and builds the published entry around an object schema. The required
// list is written even when it is empty, as it is for outline and read.
Value definition(const QString& name, const QString& description, Value properties,
                 const QStringList& required)
{
    Value schema = object({{u"type"_qs, u"object"_qs}, {u"properties"_qs, std::move(properties)}});
    value_build::put(schema, u"required"_qs, value_build::textList(required));
    return object({{u"name"_qs, Value(kPrefix + name)},
                   {u"description"_qs, Value(description)},
                   {u"inputSchema"_qs, std::move(schema)}});
}

// The toolset's own properties with the ticket in front.
Value withTicket(bool required, std::initializer_list<std::pair<QString, Value>> own)
{
    // The flag picks only the wording of the ticket's description. What the schema demands comes
    // from the separate required list given to definition, so the two have to be changed together:
    // true goes with a list that names "ticket", false with one that does not.
    Value properties = Value::map();
    value_build::put(
        properties, u"ticket"_qs,
        textProperty(required ? u"The ticket for the question you are answering, exactly as you "
                                u"were given it."_qs
                              : u"The ticket for the question you are answering — what you read "
                                u"then counts toward its answer. Omit it to simply read the "
                                u"documentation."_qs));
    for (const auto& [key, value] : own)
        value_build::put(properties, key, value);
    return properties;
}

// The order of the entries matters: readsWithoutQuestion picks outline and read by their positions
// 4 and 5. Inserting or moving an entry means adjusting those indexes.
ValueList allDefinitions()
{
    // Schema of one entry in the claims array of answer. All four fields are required, because a
    // statement is checked against the section it names and the fragment quoted from it.
    const Value claim = object(
        {{u"type"_qs, u"object"_qs},
         {u"properties"_qs,
          orderedMap({{u"text"_qs, textProperty(u"The statement, in your words."_qs)},
                      {u"document"_qs, textProperty(u"Document path as the outline gives it."_qs)},
                      {u"section"_qs, textProperty(u"Section heading it came from."_qs)},
                      {u"quote"_qs, textProperty(u"Fragment copied from that section verbatim."_qs)}})},
         {u"required"_qs, list({u"text"_qs, u"document"_qs, u"section"_qs, u"quote"_qs})}});
    return {
        definition(u"begin"_qs,
                   u"Open a documentation question and receive the ticket that every other call "
                   u"must carry. Call this first, once, before any search."_qs,
                   orderedMap({{u"question"_qs,
                                textProperty(u"The question you were asked, in full."_qs)},
                               {u"mode"_qs,
                                object({{u"type"_qs, u"string"_qs},
                                        {u"enum"_qs, list({u"search"_qs, u"solve"_qs})},
                                        {u"description"_qs,
                                         u"search (default) answers only with what the "
                                         u"documentation states; solve also allows reasoning "
                                         u"built on those quotes."_qs}})}}),
                   {u"question"_qs}),
        definition(u"answer"_qs,
                   u"Report the answer. Every statement needs the document and section it came "
                   u"from and a fragment copied out of that section word for word. Refused if a "
                   u"quote is not in its section, or if the section was not read in this "
                   u"session."_qs,
                   withTicket(true,
                              {{u"claims"_qs, object({{u"type"_qs, u"array"_qs},
                                                      {u"description"_qs,
                                                       u"One entry per statement."_qs},
                                                      {u"items"_qs, claim}})},
                               {u"inference"_qs,
                                textProperty(u"solve mode only: what you conclude on top of the "
                                             u"quoted statements."_qs)}}),
                   {u"ticket"_qs, u"claims"_qs}),
        definition(u"grep"_qs,
                   u"Find a literal phrase across the documentation. Reports the document, line "
                   u"and section of each hit."_qs,
                   withTicket(true, {{u"query"_qs, textProperty(u"The phrase to look for."_qs)},
                                     {u"limit"_qs,
                                      object({{u"type"_qs, u"integer"_qs},
                                              {u"description"_qs,
                                               u"Most hits to return. Defaults to 50."_qs}})}}),
                   {u"ticket"_qs, u"query"_qs}),
        definition(u"not_found"_qs,
                   u"Report that the documentation does not cover the question. A valid way to "
                   u"finish — prefer it over an answer you cannot quote."_qs,
                   withTicket(true, {{u"reason"_qs,
                                      textProperty(u"What you looked for and did not find."_qs)}}),
                   {u"ticket"_qs, u"reason"_qs}),
        definition(u"outline"_qs,
                   u"List every document in the documentation and the headings inside it. Start "
                   u"here."_qs,
                   withTicket(false, {}), {}),
        definition(
            u"read"_qs,
            u"Read sections. Pass \"paths\" with EVERY section you want — one call for all of "
            u"them — or \"path\" (+ \"section\") for a single one. A path may be a link exactly "
            u"as the documentation writes it; pass the document it was written in as \"from\" so "
            u"a relative link resolves. Reading in one call is cheaper than reading one at a "
            u"time: a section costs milliseconds, a round trip costs a turn."_qs,
            withTicket(false,
                       {{u"paths"_qs,
                         object({{u"type"_qs, u"array"_qs},
                                 {u"items"_qs, object({{u"type"_qs, u"string"_qs}})},
                                 {u"description"_qs,
                                  u"Several sections at once, each `document.md#section-anchor` "
                                  u"or just a document."_qs}})},
                        {u"path"_qs, textProperty(u"One document path, optionally with a #anchor."_qs)},
                        {u"section"_qs,
                         textProperty(u"Section heading, if not given as an anchor."_qs)},
                        {u"from"_qs, textProperty(u"Document the link was written in."_qs)}}),
            {}),
    };
}

// The table is built at the first call and then shared, so definitions and readsWithoutQuestion
// draw on the same entries.
const ValueList& definitionsTable()
{
    static const ValueList table = allDefinitions();
    return table;
}

// Expects the name without its prefix. The list repeats the names in allDefinitions: a tool added
// there but not here would be published, yet call would return nothing for it.
bool isKnowledgeTool(const QString& tool)
{
    static const QStringList tools{u"begin"_qs,     u"answer"_qs,  u"grep"_qs,
                                   u"not_found"_qs, u"outline"_qs, u"read"_qs};
    return tools.contains(tool);
}

Value errorReply(const QString& text)
{
    return mdResult(text, true);
}

// Copies every entry except the one whose key is the string "ticket", since the ticket serves only
// to find the toolset. Arguments that are not a map give an empty map, so the toolset of an open
// question is handed a map in either case.
Value withoutTicket(const Value& args)
{
    Value rest = Value::map();
    if (!args.isMap())
        return rest;
    for (const auto& [key, value] : *args.toMap()) {
        if (!(key.isString() && key.toString() == u"ticket"))
            rest.toMap()->insert(key, value);
    }
    return rest;
}

} // namespace

QuestionToolset::~QuestionToolset() = default;

// The toolset factory may be empty; run tests for that before it does anything else.
KnowledgeToolRegistry::KnowledgeToolRegistry(DocCorpusProvider corpus,
                                             KnowledgeToolsetFactory toolsets)
    : m_corpus(std::move(corpus))
    , m_toolsets(std::move(toolsets))
{}

KnowledgeToolRegistry::~KnowledgeToolRegistry() = default;

ValueList KnowledgeToolRegistry::definitions() const
{
    return definitionsTable();
}

ValueList KnowledgeToolRegistry::readsWithoutQuestion() const
{
    // Positions in allDefinitions, counted from zero: 4 is outline and 5 is read.
    return {definitionsTable()[4], definitionsTable()[5]};
}

// Returns no value for a name outside this set, which differs from an error reply to a known tool.
// Both tests are needed: the prefix alone would let through an unknown name such as
// "quorl_knowledge_foo". For "quorl_knowledge_read" the 16 characters of the prefix are cut and
// run receives "read".
Task<std::optional<Value>> KnowledgeToolRegistry::call(QString name, Value args)
{
    if (!name.startsWith(kPrefix) || !isKnowledgeTool(name.mid(kPrefix.size())))
        co_return std::nullopt;
    co_return run(name.mid(kPrefix.size()), args);
}

Value KnowledgeToolRegistry::run(const QString& tool, const Value& args)
{
    // Tested before begin is handled, so that openQuestion is not reached with an empty factory
    // and the ticket counter stays as it was.
    if (!m_toolsets)
        return errorReply(u"Documentation search is not available in this build yet."_qs);
    const std::shared_ptr<const DocCorpus> corpus = m_corpus ? m_corpus() : nullptr;
    if (tool == u"begin") {
        if (!corpus)
            return errorReply(u"No project documentation is available to search right now."_qs);
        // Only the exact string "solve" selects solve mode. A missing mode, a value that is not a
        // string or any other word falls back to search.
        const Value mode = tool_args::field(args, u"mode");
        const bool solve = mode.isString() && mode.toString() == u"solve";
        return mdResult(openQuestion(corpus, solve ? KnowledgeMode::solve : KnowledgeMode::search));
    }
    const Value ticketValue = tool_args::field(args, u"ticket");
    // A ticket that is not a string is treated like a missing one, so read and outline still work
    // with it and the other tools ask for a ticket.
    const QString ticket = ticketValue.isString() ? ticketValue.toString() : QString();
    if (ticket.isEmpty()) {
        if (tool != u"read" && tool != u"outline") {
            return errorReply(u"This call needs the `ticket` of the question you are answering. "
                              u"It was given to you with the question."_qs);
        }
        if (!corpus)
            return errorReply(u"No project documentation is available right now."_qs);
        // This toolset lives only until the function returns. It is not entered in m_open, so what
        // it reads cannot count for a question that is open at the same time.
        const std::unique_ptr<QuestionToolset> reader = m_toolsets(corpus, KnowledgeMode::search);
        if (!reader)
            return errorReply(u"Documentation search is not available in this build yet."_qs);
        const KnowledgeToolReply reply = reader->run(tool, args);
        // A failed read goes back as it is; the note about reading outside a question is added
        // only to text that was really served.
        if (reply.isError)
            return mdResult(reply.text, true);
        return mdResult(reply.text + u"\n\n_(Read outside any question: it does not count toward an "
                                     u"answer. If you are answering one, pass its `ticket`.)_");
    }
    // Looked up before the open questions so that a finished ticket gets its own message. A ticket
    // that has already dropped out of the short list falls through and is reported as not open,
    // like one that was never issued.
    if (std::find(m_closed.begin(), m_closed.end(), ticket) != m_closed.end())
        return errorReply(u"Question " + ticket + u" is no longer open — its search has finished.");
    const auto open = m_open.constFind(ticket);
    if (open == m_open.constEnd())
        return errorReply(u"There is no open question " + ticket + u'.');
    // Held here: closing the question below drops the registry's reference.
    const std::shared_ptr<QuestionToolset> toolset = *open;
    // The toolset gets the arguments without the ticket. The reply is held in a local value, so it
    // can still be returned after the question is closed below.
    const KnowledgeToolReply reply = toolset->run(tool, withoutTicket(args));
    // Asked after each step, because the step just run may have settled the question. Without a
    // verdict, for example after a grep, the ticket stays open for further calls.
    if (toolset->hasVerdict())
        closeQuestion(ticket);
    return mdResult(reply.text, reply.isError);
}

// Needs a non-empty toolset factory, since calling an empty std::function throws. run has made
// sure of that before it comes here; a direct caller has to do the same.
QString KnowledgeToolRegistry::openQuestion(std::shared_ptr<const DocCorpus> corpus,
                                            KnowledgeMode mode)
{
    // The counter goes up before it is used, so the first ticket is "q1". It is not lowered on
    // closing, which keeps a closed ticket from naming a later question.
    ++m_counter;
    const QString ticket = u"q"_qs + QString::number(m_counter);
    m_open.insert(ticket, std::shared_ptr<QuestionToolset>(m_toolsets(std::move(corpus), mode)));
    return ticket;
}

void KnowledgeToolRegistry::closeQuestion(const QString& ticket)
{
    // An unknown or already closed ticket ends here, so closing twice is harmless and m_closed
    // does not take the same ticket twice.
    if (!m_open.remove(ticket))
        return;
    m_closed.push_back(ticket);
    // Drops the oldest first. When q1 to q9 are closed in that order, the ninth brings the size to
    // 9, q1 is removed and q2 to q9 remain.
    while (m_closed.size() > std::size_t(kRememberedClosed))
        m_closed.pop_front();
}

} // namespace quorl
