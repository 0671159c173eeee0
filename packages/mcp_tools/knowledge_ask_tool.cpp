/*
 * Answers a documentation question with Markdown. The tool call checks its arguments, awaits the
 * engine handler and passes the outcome to render, which picks one of two layouts: quoted claims
 * with their sources, or the reason nothing was found with what was searched. The wrapper for the
 * schema tool goes through askAndRender to the same rendering, but yields plain text instead of a
 * result value.
 */
#include "mcp_tools/knowledge_ask_tool.h"

#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

namespace quorl {

namespace {

// docs/a.md with section Setup gives the path as a code span, then § Setup outside it; an empty
// section counts as none.
QString sourceName(const QString& document, const std::optional<QString>& section)
{
    const QString name = mdCodeSpan(document);
    return section && !section->isEmpty() ? name + u" § " + *section : name;
}

QString renderNotFound(const KnowledgeOutcome& outcome)
{
    // render tests only the answer, so notFound may be missing as well; the reason is then empty
    // and no document is listed as searched.
    const QString reason = outcome.notFound ? outcome.notFound->reason : QString();
    // An unfinished search must not read as absence, or the agent would conclude that the
    // documentation says nothing.
    const QString absence =
        outcome.incomplete
            ? QString(mdH(u"The search did not finish"_qs) + u'\n' + reason +
                      u"\n\nTreat this as unknown rather than as absent: the documentation may "
                      u"well answer it.")
            : QString(mdH(u"Not in the documentation"_qs) + u'\n' + reason);
    QStringList searched;
    if (outcome.notFound)
        for (const DocumentOutline& document : outcome.notFound->outline)
            searched.append(mdCodeSpan(document.path));
    const QString where = searched.isEmpty()
                              ? QString(mdH(u"Nothing was searched"_qs) +
                                        u"\nThe project has no documentation configured. Add "
                                        u"markdown under `docs/`, or list the paths in `docs` in "
                                        u"`project.json`.")
                              : QString(mdH(u"Searched"_qs) + u'\n' + mdBullets(searched));
    QStringList looked;
    for (const KnowledgeSource& source : outcome.sources)
        looked.append(sourceName(source.path, source.section));
    return mdSections({absence, where,
                       looked.isEmpty() ? QString()
                                        : mdH(u"Sections looked at"_qs) + u'\n' + mdBullets(looked)});
}

// Needs outcome.answer to be set, since it is dereferenced unchecked; render makes that test.
QString renderAnswer(const KnowledgeOutcome& outcome)
{
    const KnowledgeAnswer& answer = *outcome.answer;
    QStringList claims;
    // The two spaces after the line break keep the quote and its source in the same Markdown
    // bullet as the claim.
    for (const Claim& claim : answer.claims)
        claims.append(claim.text + u"\n  — " +
                      sourceName(claim.citation.document, claim.citation.section) + u": \"" +
                      claim.quote + u'"');
    const QString inference =
        answer.inference.isEmpty()
            ? QString()
            : mdH(u"Inference — not from the documentation"_qs) + u'\n' + answer.inference;
    QStringList read;
    for (const KnowledgeSource& source : outcome.citedSources())
        read.append(u"### " + sourceName(source.path, source.section) + u"\n\n" + source.text);
    return mdSections({mdH(u"From the documentation"_qs) + u'\n' + mdBullets(claims), inference,
                       read.isEmpty() ? QString()
                                      : mdH(u"Sections read in full"_qs) + u'\n' +
                                            read.join(u"\n\n"_qs)});
}

// Parameters are taken by value, so they live in the coroutine frame and outlast the calling
// lambda. A not-found outcome still comes back as text; none means the engine gave no outcome.
Task<std::optional<QString>> askAndRender(KnowledgeQuestion ask, QString question)
{
    auto asking = ask(std::move(question), KnowledgeMode::search);
    const std::optional<KnowledgeOutcome> outcome = co_await std::move(asking);
    if (!outcome)
        co_return std::nullopt;
    co_return KnowledgeAskTool::render(*outcome);
}

} // namespace

KnowledgeAskTool::KnowledgeAskTool(KnowledgeQuestion ask)
    : m_ask(std::move(ask))
{}

// Taking the tool by value puts a copy of the handler in the coroutine frame, so the original tool
// may go away during the wait.
Task<Value> KnowledgeAskTool::call(KnowledgeAskTool tool, Value args)
{
    // Anything but a text that is not blank asks for a question, rather than failing the call.
    const Value question = tool_args::arg(args, u"question");
    if (!question.isString() || question.toString().trimmed().isEmpty())
        co_return mdResult(u"Ask a question: `{\"question\": \"how are charts wired to "
                           u"records?\"}`."_qs,
                           true);
    // Only the exact text solve selects that mode; a missing value, a number or Solve with a
    // capital means search.
    const Value mode = tool_args::arg(args, u"mode");
    const KnowledgeMode chosen = mode.isString() && mode.toString() == u"solve"
                                     ? KnowledgeMode::solve
                                     : KnowledgeMode::search;
    // Stays none when no handler is bound and when the handler answers none, so both end in the
    // same refusal.
    std::optional<KnowledgeOutcome> outcome;
    if (tool.m_ask) {
        auto asking = tool.m_ask(question.toString(), chosen);
        outcome = co_await std::move(asking);
    }
    if (!outcome)
        co_return mdResult(u"Documentation search is not available here — no project is open."_qs,
                           true);
    co_return mdResult(render(*outcome));
}

QString KnowledgeAskTool::render(const KnowledgeOutcome& outcome)
{
    return outcome.answer ? renderAnswer(outcome) : renderNotFound(outcome);
}

DocumentationQuestion documentationQuestionOver(KnowledgeQuestion ask)
{
    // Wrapping an empty handler would give a callable that looks usable and throws
    // std::bad_function_call once its task runs.
    if (!ask)
        return {};
    return [ask](QString question) { return askAndRender(ask, std::move(question)); };
}

} // namespace quorl
