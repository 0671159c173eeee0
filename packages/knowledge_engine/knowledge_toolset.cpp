/*
 * Offers the knowledge operations to an answering model as five named tools and collects its
 * verdict. invoke sends a call by name to a handler, which turns loosely typed arguments into a
 * KnowledgeOps call and the result into text with an error flag. Sections must be served by read
 * or grep before answer can cite them, as both go through the ledger held by m_ops. Claims that
 * pass gather in m_kept over several answer calls until accept stores the final answer; not_found
 * stores the other verdict. At the end, a factory wraps all this, with a fresh ledger for each
 * question, behind the tool server's interface.
 */
#include "knowledge_engine/knowledge_toolset.h"

#include "knowledge_engine/grounding.h"
#include "knowledge_engine/knowledge_text.h"
#include "mcp_tools/tool_args.h"
#include "mcp_tools/value_build.h"

#include "base/value_map.h"

namespace quorl {

namespace {

using value_build::object;

// Used when the limit is absent or not an integer. The grep tool's description names the same
// number to the model, so change both together.
constexpr int kDefaultGrepLimit = 50;

// The JSON Schema of one string property.
Value text(const QString& description)
{
    return object({{u"type"_qs, u"string"_qs}, {u"description"_qs, Value(description)}});
}

// The "required" key is left out when no property is required, as for outline and read. For read
// the rule is \"paths\" or \"path\", which readCall checks itself.
Value schema(Value properties, const QStringList& required = {})
{
    Value made = object({{u"type"_qs, u"object"_qs}, {u"properties"_qs, std::move(properties)}});
    if (!required.isEmpty())
        value_build::put(made, u"required"_qs, value_build::textList(required));
    return made;
}

Value definition(const QString& name, const QString& description, Value inputSchema)
{
    return object({{u"name"_qs, Value(name)},
                   {u"description"_qs, Value(description)},
                   {u"inputSchema"_qs, std::move(inputSchema)}});
}

// The names here must agree with those invoke compares against: a tool added only here is
// advertised but answered as unknown, and one added only there is missing from the list the model
// sees.
ValueList buildDefinitions()
{
    // Describes one element of the claims array. It only informs the model; answerCall checks what
    // arrives itself and does not count on the schema having been followed.
    const Value claim =
        schema(object({{u"text"_qs, text(u"The statement, in your words."_qs)},
                       {u"document"_qs, text(u"Document path as the outline gives it."_qs)},
                       {u"section"_qs, text(u"Section heading it came from."_qs)},
                       {u"quote"_qs, text(u"Fragment copied from that section verbatim."_qs)}}),
               {u"text"_qs, u"document"_qs, u"section"_qs, u"quote"_qs});
    return {
        definition(
            u"answer"_qs,
            u"Report the answer. Every statement needs the document and section it came "
            u"from and a fragment copied out of that section word for word. Refused if a "
            u"quote is not in its section, or if the section was not read in this "
            u"session."_qs,
            schema(
                object({{u"claims"_qs, object({{u"type"_qs, u"array"_qs},
                                               {u"description"_qs, u"One entry per statement."_qs},
                                               {u"items"_qs, claim}})},
                        {u"inference"_qs, text(u"solve mode only: what you conclude on top of the "
                                               u"quoted statements."_qs)}}),
                {u"claims"_qs})),
        definition(
            u"grep"_qs,
            u"Find a literal phrase across the documentation. Reports the document, line "
            u"and section of each hit."_qs,
            schema(object({{u"query"_qs, text(u"The phrase to look for."_qs)},
                           {u"limit"_qs, object({{u"type"_qs, u"integer"_qs},
                                                 {u"description"_qs,
                                                  u"Most hits to return. Defaults to 50."_qs}})}}),
                   {u"query"_qs})),
        definition(
            u"not_found"_qs,
            u"Report that the documentation does not cover the question. A valid way to "
            u"finish — prefer it over an answer you cannot quote."_qs,
            schema(object({{u"reason"_qs, text(u"What you looked for and did not find."_qs)}}),
                   {u"reason"_qs})),
        definition(u"outline"_qs,
                   u"List every document in the documentation and the headings inside it. Start "
                   u"here."_qs,
                   schema(Value::map())),
        definition(
            u"read"_qs,
            u"Read sections. Pass \"paths\" with EVERY section you want — one call for all of "
            u"them — or \"path\" (+ \"section\") for a single one. A path may be a link exactly "
            u"as the documentation writes it; pass the document it was written in as \"from\" so "
            u"a relative link resolves. Reading in one call is cheaper than reading one at a "
            u"time: a section costs milliseconds, a round trip costs a turn."_qs,
            schema(object(
                {{u"paths"_qs, object({{u"type"_qs, u"array"_qs},
                                       {u"items"_qs, object({{u"type"_qs, u"string"_qs}})},
                                       {u"description"_qs,
                                        u"Several sections at once, each "
                                        u"`document.md#section-anchor` or just a document."_qs}})},
                 {u"path"_qs, text(u"One document path, optionally with a #anchor."_qs)},
                 {u"section"_qs, text(u"Section heading, if not given as an anchor."_qs)},
                 {u"from"_qs, text(u"Document the link was written in."_qs)}}))),
    };
}

// Read from the definitions, so the list in the unknown-tool message follows the table.
QStringList toolNames()
{
    QStringList names;
    for (const Value& definition : KnowledgeToolset::definitions())
        names.append(tool_args::fieldText(definition, u"name"));
    return names;
}

// The argument when it is a text; none otherwise.
std::optional<QString> textArgument(const Value& arguments, QStringView key)
{
    const Value value = tool_args::field(arguments, key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Treats an empty text like a missing one. This matters for read, where an empty "section" would
// otherwise override the anchor in the path.
std::optional<QString> nonEmptyText(const Value& arguments, QStringView key)
{
    std::optional<QString> value = textArgument(arguments, key);
    return value && !value->isEmpty() ? value : std::nullopt;
}

// A section reads as "guide.md § Setup", a blank line and the text; a whole document has the path
// alone in its first line. The path is the resolved one, which the model can cite as it stands.
QString renderRead(const ReadResult& result)
{
    if (const auto* ok = std::get_if<ReadOk>(&result))
        return ok->path + (ok->section ? u" § "_qs + *ok->section : QString()) + u"\n\n" + ok->text;
    return std::get<ReadFailed>(result).message;
}

// All three parts must agree: the same statement backed by another quote is a claim of its own.
// Citations are compared as the model wrote them, before any renaming to section titles.
bool sameClaim(const Claim& a, const Claim& b)
{
    return a.text == b.text && a.quote == b.quote && a.citation == b.citation;
}

} // namespace

KnowledgeToolset::KnowledgeToolset(KnowledgeOps ops, KnowledgeMode mode)
    : m_ops(std::move(ops))
    , m_mode(mode)
{}

// Built at the first call and kept until the program ends, so the reference may be held. C++ runs
// the initialisation of a local static once, even when threads arrive together.
const ValueList& KnowledgeToolset::definitions()
{
    static const ValueList table = buildDefinitions();
    return table;
}

KnowledgeToolResult KnowledgeToolset::invoke(const QString& name, const Value& arguments)
{
    // Arguments that are no map count as an empty one, so each handler reports its own missing
    // argument.
    const Value args = arguments.isMap() ? arguments : Value::map();
    if (name == u"outline")
        return {renderOutline(m_ops.outline()), false};
    if (name == u"read")
        return readCall(args);
    if (name == u"grep")
        return grepCall(args);
    if (name == u"answer")
        return answerCall(args);
    if (name == u"not_found")
        return notFoundCall(args);
    return {u"No tool called "_qs + inQuotes(name) + u". Available: " + toolNames().join(u", ") +
                u".",
            true};
}

// The claims that have passed so far, for a question that stops before a verdict. The third field
// is true here and false in the answers that answerCall accepts, which tells the two apart.
std::optional<KnowledgeAnswer> KnowledgeToolset::partial() const
{
    if (isFinished() || m_kept.empty())
        return std::nullopt;
    return KnowledgeAnswer{m_kept, QString(), true, StopReason::answered};
}

// A non-empty "paths" list takes precedence, and "path" and "section" are then ignored; sections
// in the list are named by anchor. An empty list falls through to "path". "from" applies to every
// path in the call.
KnowledgeToolResult KnowledgeToolset::readCall(const Value& arguments)
{
    const std::optional<QString> from = nonEmptyText(arguments, u"from");
    const Value paths = tool_args::field(arguments, u"paths");
    if (paths.isList() && !paths.toList()->empty()) {
        QStringList parts;
        bool anyRead = false;
        for (const Value& element : *paths.toList()) {
            // Elements that are not strings become empty and are skipped, like empty strings,
            // without a message of their own.
            const QString path = element.isString() ? element.toString() : QString();
            if (path.isEmpty())
                continue;
            const ReadResult result = m_ops.read(path, from);
            // One successful read is enough for the call to succeed. With three paths of which one
            // is unknown, the reply holds two texts and one failure message in the order asked,
            // and is no error; it is an error only when all fail.
            anyRead = anyRead || std::holds_alternative<ReadOk>(result);
            parts.append(renderRead(result));
        }
        // Reached when the list had elements but none was a usable path.
        if (parts.isEmpty())
            return {u"read needs a \"path\" or a non-empty \"paths\"."_qs, true};
        return {parts.join(u"\n\n---\n\n"), !anyRead};
    }
    const std::optional<QString> path = nonEmptyText(arguments, u"path");
    if (!path)
        return {u"read needs a \"path\" or \"paths\"."_qs, true};
    const ReadResult result = m_ops.read(*path, from, nonEmptyText(arguments, u"section"));
    return {renderRead(result), std::holds_alternative<ReadFailed>(result)};
}

KnowledgeToolResult KnowledgeToolset::grepCall(const Value& arguments)
{
    const std::optional<QString> query = nonEmptyText(arguments, u"query");
    if (!query)
        return {u"grep needs a \"query\"."_qs, true};
    const Value limitValue = tool_args::field(arguments, u"limit");
    // The clamp works on 64 bits before the value is narrowed to int, so 5000000000 becomes 1000
    // instead of wrapping round. A negative limit becomes -1, for which grep still returns its
    // first hit.
    const int limit =
        limitValue.isInt()
            ? int(std::clamp<std::int64_t>(limitValue.toInt(), -1, KnowledgeOps::kMaxGrepHits))
            : kDefaultGrepLimit;
    const std::vector<GrepHit> hits = m_ops.grep(*query, limit);
    // Finding nothing is a valid result, not an error, so the model is advised on what to try
    // next.
    if (hits.empty())
        return {u"No line contains "_qs + inQuotes(*query) +
                    u". Try the outline, or a shorter phrase.",
                false};
    QStringList entries;
    // A hit reads "guide.md:12 § Setup" with the line's text below it, indented by two blanks.
    for (const GrepHit& hit : hits)
        entries.append(hit.document + u':' + QString::number(hit.line) + u" § " +
                       hit.section.value_or(u"(no section)"_qs) + u"\n  " + hit.text);
    return {entries.join(u'\n'), false};
}

KnowledgeToolResult KnowledgeToolset::notFoundCall(const Value& arguments)
{
    // A missing reason is recorded as an empty text. The outline is taken now, so the verdict
    // carries what the documentation offered. A second call replaces the first record.
    m_notFound =
        KnowledgeNotFound{textArgument(arguments, u"reason").value_or(QString()), m_ops.outline()};
    return {u"Recorded as not found."_qs, false};
}

// An answer may take several calls. Claims that pass stay in m_kept even when the call is refused,
// so only the failed ones need sending again: of three claims with one bad quote, two are kept,
// and a second call with the corrected one is accepted with all three. An empty list finishes with
// what is kept, but is refused while nothing is.
KnowledgeToolResult KnowledgeToolset::answerCall(const Value& arguments)
{
    const Value claims = tool_args::field(arguments, u"claims");
    const QString inference = textArgument(arguments, u"inference").value_or(QString());
    const bool emptyList = claims.isList() && claims.toList()->empty();
    const QString needsClaims =
        u"answer needs \"claims\": one entry per statement, each with text, document, section "
        u"and quote. If the documentation supports none, call not_found instead."_qs;
    if (emptyList && !m_kept.empty()) {
        // The finishing call carries no claims to check; its inference still obeys the mode.
        KnowledgeAnswer finished{m_kept, inference, false, StopReason::answered};
        if (const std::optional<QString> refused = checkAnswerShape(finished, m_mode))
            return {*refused, true};
        return accept(std::move(finished));
    }
    if (!claims.isList() || emptyList)
        return {needsClaims, true};
    KnowledgeAnswer asked;
    asked.inference = inference;
    // Elements that are no objects are skipped. A missing field becomes an empty text and goes on
    // to checkClaim, where a claim without a quote cannot pass.
    for (const Value& element : *claims.toList()) {
        if (!element.isMap())
            continue;
        asked.claims.push_back(
            Claim{textArgument(element, u"text").value_or(QString()),
                  Citation{textArgument(element, u"document").value_or(QString()),
                           textArgument(element, u"section").value_or(QString())},
                  textArgument(element, u"quote").value_or(QString())});
    }
    // Checked before any claim is looked at, so a call refused for its shape adds nothing to
    // m_kept.
    if (const std::optional<QString> refused = checkAnswerShape(asked, m_mode))
        return {*refused, true};
    // Entries that are no objects carry no claim; with nothing kept either, accepting would
    // report an answer without a single cited statement.
    if (asked.claims.empty() && m_kept.empty())
        return {needsClaims, true};
    QStringList errors;
    // Shared by all claims of this call, so a document cited ten times is read and parsed once. It
    // ends with the call; the next one reads the corpus again.
    CitedDocuments cited(*m_ops.corpus());
    for (const Claim& claim : asked.claims) {
        // Checking goes on after a refusal, so the model gets every problem of the call in one
        // reply.
        if (const std::optional<QString> refused = checkClaim(claim, cited, *m_ops.ledger())) {
            errors.append(*refused);
            continue;
        }
        // A claim sent again after it was kept passes without being added twice.
        const bool known = std::any_of(m_kept.begin(), m_kept.end(),
                                       [&](const Claim& kept) { return sameClaim(kept, claim); });
        if (!known)
            m_kept.push_back(claim);
    }
    // One refused claim holds back the whole answer. The inference of this call is not kept,
    // unlike its passing claims, so the model must send it again with the call that finishes.
    if (!errors.isEmpty()) {
        QString text = errors.join(u'\n');
        if (!m_kept.empty())
            text += u"\n"_qs + QString::number(m_kept.size()) +
                    u" claim(s) passed and are kept — do not send them again. Send only the "
                    u"fixed claims; or, if they cannot be fixed, call answer with an empty "
                    u"claims list to finish with the kept ones.";
        text += u"\nFix these and call answer again.";
        return {text, true};
    }
    // Built from m_kept and not from this call's claims, so those that passed in earlier calls are
    // included.
    return accept(KnowledgeAnswer{m_kept, inference, false, StopReason::answered});
}

// Stores the verdict and lists it for the model. The citations are renamed to section titles
// first, so the stored answer and the reply name the sections alike; m_kept keeps the spelling the
// model sent.
KnowledgeToolResult KnowledgeToolset::accept(KnowledgeAnswer answer)
{
    m_answer = canonicaliseCitations(std::move(answer), *m_ops.corpus());
    QStringList lines{u"Answer accepted: "_qs + QString::number(m_answer->claims.size()) +
                      u" claim(s)."};
    for (const Claim& claim : m_answer->claims)
        lines.append(u"- "_qs + claim.text + u" (" + claim.citation.document + u" § " +
                     claim.citation.section + u")");
    return {lines.join(u'\n'), false};
}

// Gives each document's path on a line of its own and its headings below, indented by two blanks.
// A level 2 heading "Setup" that links to a.md reads "  ## Setup  → a.md"; the number signs repeat
// the heading's level.
QString renderOutline(const std::vector<DocumentOutline>& outline)
{
    // The reply to an empty corpus points the model to not_found, since without a document no
    // claim could be grounded.
    if (outline.empty())
        return u"The documentation is empty — no documents are configured. Report not_found and "
               u"say so."_qs;
    QString text;
    for (const DocumentOutline& document : outline) {
        text += document.path + u'\n';
        for (const SectionRef& section : document.sections) {
            text += u"  "_qs + QString(section.level, u'#') + u' ' + section.title;
            if (!section.links.empty()) {
                QStringList targets;
                for (const DocLink& link : section.links)
                    targets.append(link.target);
                text += u"  → "_qs + targets.join(u", ");
            }
            text += u'\n';
        }
    }
    qsizetype end = text.size();
    // Removes the line break after the last entry.
    while (end > 0 && text[end - 1].isSpace())
        --end;
    text.truncate(end);
    return text;
}

namespace {

// The tool server's view of one question.
class EngineQuestionToolset : public QuestionToolset {
public:
    // The ledger is created here and shared with nobody else, so a section read for one question
    // does not count as read for another.
    EngineQuestionToolset(DocCorpusRef corpus, KnowledgeMode mode)
        : m_toolset(KnowledgeOps(std::move(corpus), std::make_shared<ServedLedger>()), mode)
    {}

    // Passes the call on and copies text and error flag into the reply type of the interface.
    KnowledgeToolReply run(const QString& tool, const Value& args) override
    {
        const KnowledgeToolResult result = m_toolset.invoke(tool, args);
        return {result.text, result.isError};
    }
    bool hasVerdict() const override { return m_toolset.isFinished(); }

private:
    KnowledgeToolset m_toolset;
};

} // namespace

// The returned function captures nothing, so it can be copied and called for any number of
// questions, each call making a toolset of its own.
KnowledgeToolsetFactory knowledgeToolsetFactory()
{
    return [](std::shared_ptr<const DocCorpus> corpus,
              KnowledgeMode mode) -> std::unique_ptr<QuestionToolset> {
        // Without a corpus there is no toolset, and the caller must expect the null pointer; the
        // operations use the corpus without testing it.
        if (!corpus)
            return nullptr;
        return std::make_unique<EngineQuestionToolset>(std::move(corpus), mode);
    };
}

} // namespace quorl
