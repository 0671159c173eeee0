/*
 * Runs a narrower, tool-restricted agent on behalf of a calling one and turns its work into a
 * single ToolOutcome. A gate call checks the request and the turn's budget, renders a brief from
 * the expert's catalogue entry, then drives an agent loop in stretches until the expert finishes,
 * the rounds run out or the turn is cancelled. Each tool call passes through a filtering executor
 * first. The counter and per-expert histories live in one State shared by the gates and the
 * running tasks, and startTurn() has to be called for each new turn to reset them.
 */
#include "agent_api/expert_delegation.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"

#include <algorithm>

namespace quorl {

namespace {

// Counted over all experts together. The budget refusal in delegateTo spells the number out as
// "(4)", so change both at once.
constexpr int kDelegationsPerTurn = 4;
// Rounds for one whole delegation, shared out over its stretches. The closing report-only run in
// delegateTo is not charged to it.
constexpr int kRoundBudget = 30;
// Counted in UTF-16 code units, as QString::size() does, not in bytes or visible characters.
constexpr qsizetype kReportLimit = 4000;

// The whole prompt of every stretch after the first. It repeats neither task nor items, so it
// makes sense only because the same history object is handed to each stretch.
const QString kContinue = QStringLiteral(
    "You are out of tool rounds for that stretch, and the work is not finished. CONTINUE from "
    "where you stopped — do not start over and do not re-read what you already read. Finish the "
    "remaining items, then report.");
// Used only when the last stretch left no text at all; asks for honesty about unverified work
// because the caller sees nothing but this reply.
const QString kReportNow = QStringLiteral(
    "You are out of tool rounds. Reply NOW with the report and nothing else: what you changed "
    "with `file:line`, the verification output you saw quoted verbatim, and what is still "
    "unfinished. If you verified nothing, say so plainly — the caller must not be told this is "
    "done.");

// The common starting set for experts that may change the project. It contains edit_file and
// write_file, so an expert meant only to look must list its tools itself, as "inspect" does.
QStringList baseTools()
{
    return {u"edit_file"_qs,
            u"list_directory"_qs,
            u"load_skill"_qs,
            u"quorl_analyze"_qs,
            u"quorl_diagnostics"_qs,
            u"quorl_format"_qs,
            u"quorl_get_preview_state"_qs,
            u"quorl_lens"_qs,
            u"quorl_list_files"_qs,
            u"quorl_locate"_qs,
            u"quorl_read_file"_qs,
            u"quorl_schema"_qs,
            u"quorl_screen"_qs,
            u"quorl_set_preview_source"_qs,
            u"read_file"_qs,
            u"write_file"_qs};
}

// std::unique drops only neighbouring duplicates, so the sort has to come first: {b, a, b} becomes
// {a, b, b}, then {a, b}. An expert may therefore name a tool that baseTools() already holds.
QStringList sortedTools(QStringList tools)
{
    std::sort(tools.begin(), tools.end());
    tools.erase(std::unique(tools.begin(), tools.end()), tools.end());
    return tools;
}

// Entries are filled by position: id, description, skill ids, tools, read-only flags, the "done"
// criterion, lens category. Swapping two neighbours of the same type still compiles, so keep the
// order. No entry gives `rounds`, which stays at whatever the struct sets. The description and
// "done" texts are pasted into the brief word for word, so editing them changes what the expert is
// told.
std::vector<ExpertSpec> buildCatalogue()
{
    const QStringList base = baseTools();
    std::vector<ExpertSpec> experts;
    experts.push_back(
        {u"data"_qs,
         u"Records collections, Storage scalars, JSON data files, expression bindings and "
         u"migrations — wiring what a screen displays to where the values actually live."_qs,
         {u"quorl-data"_qs},
         sortedTools(base + QStringList{u"quorl_inspect_state"_qs, u"quorl_records"_qs,
                                        u"quorl_set_data"_qs}),
         {},
         u"`quorl_diagnostics` is clean and `quorl_screen` shows the real values (or the real "
         u"record count) at the target; a write performed but not seen rendered does not count "
         u"as done. A screen that stands on a records collection is finished either by shipping "
         u"the fixture file \"data/records/<collection>.fixture.json\" (with relative dates such "
         u"as \"-3d\" and \"today\") with the file-writing tool, or by stating on a line of its "
         u"own in the report that the collection is empty and naming what fills it; "
         u"`quorl_records fill` seeds only the preview store and never counts as shipping "
         u"data."_qs,
         u"data"_qs});
    experts.push_back(
        {u"strings"_qs,
         u"User-visible text: `$strings` keys, the `data/strings/*.arb` catalogs, translations "
         u"and adding a language — anything a person reads on screen."_qs,
         {u"quorl-strings"_qs},
         sortedTools(base + QStringList{u"quorl_set_data"_qs, u"quorl_tokens"_qs}),
         {},
         u"re-running `quorl_lens` with category \"strings\" returns an empty \"missing\" list "
         u"and no \"undeclared\" key — a key present in one catalog and absent from another "
         u"renders as the raw key for that language, and a screen that looks right in one locale "
         u"proves nothing about the others"_qs,
         u"strings"_qs});
    experts.push_back(
        {u"navigation"_qs,
         u"Routes and moving between screens: `AppRoute` paths, the router file, the nav bar, "
         u"`navigate` targets, adding or removing a screen."_qs,
         {u"quorl-navigation"_qs},
         sortedTools(base + QStringList{u"quorl_icons"_qs, u"quorl_tokens"_qs}),
         {},
         u"re-running `quorl_lens` with category \"navigation\" shows every route resolving to "
         u"an existing file with no dangling `navigate` target, and `quorl_screen` renders the "
         u"start screen without the \"route not found\" placeholder — the app opens on the first "
         u"`AppRoute`, and a broken one is a black screen, not a warning"_qs,
         u"navigation"_qs});
    // Built without baseTools(), which leaves out edit_file, write_file and quorl_format.
    // quorl_diagnostics stays available, but its `fix` flag is listed as forbidden and
    // expertExecutor enforces that. With no lens category, the brief has no "START with" line.
    experts.push_back(
        {u"inspect"_qs,
         u"What the running screen ACTUALLY shows — overflow, an empty or `null` label, "
         u"unreadable contrast, a list that rendered nothing. Reports problems; it does not fix "
         u"them, and cannot: it holds no tool that writes. To BUILD or change a screen, delegate "
         u"to `design` instead."_qs,
         {u"quorl-screen"_qs},
         sortedTools({u"list_directory"_qs, u"load_skill"_qs, u"quorl_diagnostics"_qs,
                      u"quorl_get_preview_state"_qs, u"quorl_inspect_state"_qs, u"quorl_lens"_qs,
                      u"quorl_list_files"_qs, u"quorl_locate"_qs, u"quorl_read_file"_qs,
                      u"quorl_runtime_lens"_qs, u"quorl_schema"_qs, u"quorl_screen"_qs,
                      u"quorl_set_preview_source"_qs, u"read_file"_qs}),
         {{u"quorl_diagnostics"_qs, {u"fix"_qs}}},
         u"every line of the report cites a named `quorl_diagnostics` finding or a "
         u"`quorl_screen` fact with its coordinates — \"looks wrong\" is not a finding, and a "
         u"verdict nobody can act on wastes the round that produced it"_qs,
         std::nullopt});
    // The lens category is independent of the id: this expert begins with the "data" lens, just as
    // "design" begins with "theme".
    experts.push_back(
        {u"charts"_qs,
         u"Charts and dashboards: the `*`-paint primitives, series built from data, axes, legends "
         u"and animation — anything that draws numbers rather than printing them."_qs,
         {u"quorl-graphics"_qs},
         sortedTools(base + QStringList{u"quorl_inspect_state"_qs, u"quorl_records"_qs,
                                        u"quorl_tokens"_qs}),
         {},
         u"`quorl_diagnostics` is clean AND reports a NON-EMPTY series — a chart with no data "
         u"renders as empty axes, which looks like a styling problem and is not one"_qs,
         u"data"_qs});
    experts.push_back(
        {u"design"_qs,
         u"How a screen is composed: layout, spacing, hierarchy, rhythm and the use of design "
         u"tokens — the look of it, not the data behind it."_qs,
         {u"quorl-screen"_qs},
         sortedTools(base + QStringList{u"quorl_icons"_qs, u"quorl_tokens"_qs}),
         {},
         u"`quorl_diagnostics` is clean and finds no overflow or unreadable contrast; the report "
         u"lists the tokens used and the ONE layout direction chosen out of the at least two you "
         u"considered — a screen that is merely valid is not the job"_qs,
         u"theme"_qs});
    experts.push_back(
        {u"motion"_qs,
         u"Films: a scene on a clock (`*Scene`), values written as keyframes "
         u"(`*Track`/`*Keyframe`), layers placed in time, subtitles (`*Captions`), pictures and "
         u"sprite sheets (`*Sprite`), and the frame a motion project is laid out for — anything "
         u"that changes over TIME rather than in reaction to a tap."_qs,
         {u"quorl-motion"_qs},
         sortedTools(base + QStringList{u"quorl_keyframe"_qs, u"quorl_knowledge_ask"_qs,
                                        u"quorl_listen"_qs, u"quorl_motion_check"_qs,
                                        u"quorl_motion_strip"_qs, u"quorl_text_metrics"_qs,
                                        u"quorl_timeline"_qs}),
         {},
         u"`quorl_diagnostics` is clean AND the report cites `quorl_motion_check` frames at "
         u"named moments — a scene that parses can still stand still, and reading the source "
         u"cannot tell the two apart"_qs,
         std::nullopt});
    // An empty skill list is valid; the brief then simply has no "What you know about" section.
    experts.push_back(
        {u"brandkit"_qs,
         u"Design tokens and themes: what each token means, which layer defines it, and how the "
         u"project overrides it."_qs,
         {},
         sortedTools(base + QStringList{u"quorl_tokens"_qs}),
         {},
         u"re-running `quorl_lens` with category \"theme\" shows the new value defined in the "
         u"consumer layer with nothing left \"undefined\" — a value written into a generated kit "
         u"layer (\"data/theme/brandkit/*\") instead is silently overwritten"_qs,
         u"theme"_qs});
    return experts;
}

// Ids in catalogue order, for the refusal that answers an unknown expert name, so the caller can
// pick a valid one and try again.
QStringList catalogueIds()
{
    QStringList ids;
    for (const ExpertSpec& spec : expertCatalogue())
        ids << spec.id;
    return ids;
}

// A refusal is an ordinary return value whose flag is true; a delivered report carries false. The
// text is written for the calling model, so it should say what to do next.
ToolOutcome refusal(QString text)
{
    return ToolOutcome{std::move(text), true};
}

// Blank text, invalid JSON and JSON that is not an object all give an empty map. The result is
// thus a map in every case, which lets expertExecutor use toMap() without a null check.
Value decodeExpertArgs(const QString& text)
{
    if (text.trimmed().isEmpty())
        return Value::map();
    const Result<Value> decoded = decodeJson(text);
    return decoded && decoded->isMap() ? *decoded : Value::map();
}

} // namespace

const std::vector<ExpertSpec>& expertCatalogue()
{
    // Built on the first call and constant afterwards, so pointers to its entries stay valid until
    // the program exits. delegateTo relies on this when it holds a spec across its suspensions.
    static const std::vector<ExpertSpec> catalogue = buildCatalogue();
    return catalogue;
}

// Exact, case-sensitive match; nullptr for an unknown id, which the caller must check. The pointer
// refers into the static catalogue and is not owned by the caller.
const ExpertSpec* expertById(const QString& id)
{
    for (const ExpertSpec& spec : expertCatalogue()) {
        if (spec.id == id)
            return &spec;
    }
    return nullptr;
}

// Collects the brief line by line: role, skill texts, task, numbered items, tools, lens hint,
// round count, "done" criterion and report format. An empty QString in the list stands for a blank
// line. The tool list only informs the expert; the actual restriction is made by expertExecutor,
// and both read spec.tools so that they agree.
QString renderExpertBrief(const ExpertSpec& spec, const QStringList& items,
                          const std::vector<SkillDoc>& skills, const QString& brief)
{
    QStringList lines;
    lines << u"You are the "_qs + spec.id + u" expert working inside an open QUORL project."_qs
          << spec.description << QString();
    for (const QString& skillId : spec.skillIds) {
        const auto doc = std::find_if(skills.begin(), skills.end(),
                                      [&](const SkillDoc& d) { return d.name == skillId; });
        // A skill that the hook did not supply is left out silently, and the brief is still usable
        // without it.
        if (doc == skills.end())
            continue;
        lines << u"## What you know about "_qs + skillId << QString() << doc->body.trimmed()
              << QString();
    }
    lines << u"## Task"_qs << QString() << brief.trimmed() << QString();
    // Without items the whole section goes, including the demand for one report line per item,
    // which checkBatchCoverage later tests.
    if (!items.isEmpty()) {
        lines << u"## Work items — all of them, in this one run"_qs << QString();
        for (qsizetype i = 0; i < items.size(); ++i)
            lines << QString::number(i + 1) + u". "_qs + items[i];
        lines << QString()
              << u"Report one line per item. An item you skip is reported back as unfinished."_qs
              << QString();
    }
    lines << u"## Tools you may use"_qs << QString() << sortedTools(spec.tools).join(u", "_qs)
          << QString() << u"Anything else is refused."_qs;
    if (spec.lensCategory)
        lines << u"START with `quorl_lens` with `category: "_qs + *spec.lensCategory +
                     u"`: it answers the whole domain across the project in one call, with "
                     u"`file:line` positions, and reading files to rebuild that picture costs "
                     u"rounds you will need later."_qs;
    // The number given is the length of one stretch, not kRoundBudget. The expert learns of
    // further rounds only if it runs out and receives kContinue.
    lines << QString()
          << u"You have "_qs + QString::number(spec.rounds) +
                 u" tool rounds. Leave one to write the report — work that is not"_qs
          << u"reported is work the caller cannot use."_qs << QString() << u"## Done means"_qs
          << QString() << spec.done << QString() << u"## Report"_qs << QString()
          << u"Reply with the report and nothing else. Keep it short — it is all the caller "
             u"will see:"_qs
          << u"- what you changed, with `file:line`"_qs
          << u"- the verification output, quoted verbatim"_qs << u"- anything still outstanding"_qs
          << u"- if another expert is needed, one final line: `нужен: <expert> — items: "
             u"[...]`"_qs;
    QString text;
    for (const QString& line : lines)
        text += line + u'\n';
    return text;
}

// Returns the items the report does not mention, in their original spelling and order. Matching is
// a case-insensitive substring search on the trimmed item: " Home Screen " is found in "home
// screen: spacing fixed". It shows that an item was mentioned, not that its work was done. A blank
// item counts as covered, since every string contains the empty one.
QStringList checkBatchCoverage(const QStringList& items, const QString& report)
{
    QStringList missing;
    const QString lowered = report.toLower();
    for (const QString& item : items) {
        if (!lowered.contains(item.trimmed().toLower()))
            missing << item;
    }
    return missing;
}

// Wraps the shared tool runner in two checks: the tool must be on the expert's list, and none of
// its read-only flags may be set. The spec is copied into the closure. The coroutine reads `spec`
// and `run` from that closure rather than from its own frame, so the executor must outlive the
// tasks it returns.
ApiToolExecutor expertExecutor(const ExpertSpec& spec, ApiToolExecutor run)
{
    return [spec, run = std::move(run)](QString name, QString arguments,
                                        ToolCallControl control) -> Task<ToolOutcome> {
        if (!spec.tools.contains(name))
            co_return refusal(u'`' + name + u"` is not available to the "_qs + spec.id +
                              u" expert. You may use: "_qs + spec.tools.join(u", "_qs) + u"."_qs);
        if (const auto flags = spec.readOnlyFlags.find(name); flags != spec.readOnlyFlags.end()) {
            const Value args = decodeExpertArgs(arguments);
            QStringList set;
            for (const QString& flag : flags->second) {
                const Value* value = args.toMap()->find(Value(flag));
                // Only a missing flag or a literal false passes. With `fix` forbidden, {"fix":
                // true}, {"fix": "false"}, {"fix": 0} and {"fix": null} are all refused, so no
                // loosely typed value can slip by as "off".
                if (value && !(value->isBool() && !value->toBool()))
                    set << flag;
            }
            if (!set.isEmpty()) {
                std::sort(set.begin(), set.end());
                QStringList quoted;
                for (const QString& flag : set)
                    quoted << u'`' + flag + u'`';
                co_return refusal(u'`' + name + u"` is available to the "_qs + spec.id +
                                  u" expert for READING only — "_qs + quoted.join(u", "_qs) +
                                  (set.size() == 1 ? u" is"_qs : u" are"_qs) +
                                  u" not. Report what you found; the parent decides what to "
                                  u"change."_qs);
            }
        }
        // The tool receives the original argument text; the decoded map served only for the flag
        // check.
        auto running = run(name, arguments, control);
        co_return co_await std::move(running);
    };
}

// ---- The gate

struct ExpertDelegation::State {
    Hooks hooks;
    // Delegations accepted this turn. It rises before the configuration is looked up, so an
    // attempt that then fails still uses one of the four.
    int count = 0;
    // One conversation per expert id, kept for the turn, so a second delegation to the same expert
    // carries on from its first.
    std::map<QString, std::shared_ptr<ApiHistory>> histories;
};

ExpertDelegation::ExpertDelegation(Hooks hooks)
    : m_state(std::make_shared<State>())
{
    m_state->hooks = std::move(hooks);
}

ExpertDelegation::~ExpertDelegation() = default;

// Without this call a spent budget would stay spent and experts would resume old conversations. A
// delegation still running keeps its own reference to its history, so clearing the map does not
// destroy it.
void ExpertDelegation::startTurn()
{
    m_state->count = 0;
    m_state->histories.clear();
}

namespace {

// What one stretch produced. Both flags are copied from the LoopDone event and stay false if none
// arrives, for instance when the loop fails early.
struct StretchOutcome {
    ApiStreamResult result;
    bool hitIterationCeiling = false;
    bool hitTokenCeiling = false;
};

// One loop of the expert; its text goes into `report`.
Task<StretchOutcome> runExpertLoop(std::shared_ptr<ExpertDelegation::State> state,
                                   ApiConfig config, QString role,
                                   ApiToolExecutor executor, std::shared_ptr<ApiHistory> history,
                                   int rounds, std::optional<std::int64_t> outputLimit,
                                   QString prompt, std::shared_ptr<QString> report)
{
    ApiAgentLoop::Options options;
    options.outputLimit = outputLimit;
    options.reasoningEnabled = false;
    options.toolTimeout = state->hooks.toolTimeout;
    // The offered tools come from the hook unfiltered, the same for every expert; narrowing
    // happens in the executor. The `tools` hook may be unset, whereas `completion` is called
    // unchecked and must be provided.
    ApiAgentLoop loop(state->hooks.completion(config, role), std::move(executor),
                      state->hooks.tools ? state->hooks.tools() : ValueList(), history, rounds,
                      false, options);
    CancelToken cancel;
    auto outcome = std::make_shared<StretchOutcome>();
    auto cancelled = state->hooks.turnCancelled;
    // The listener is the only place where cancellation is noticed during a stretch: turnCancelled
    // is polled on each loop event, so a cancelled turn stops at the next event, not at once.
    // `report` and `outcome` are shared pointers, so the listener holds its own reference to what
    // it writes. Text from all rounds of the stretch is appended, not just the final reply.
    auto running = loop.runTurn(
        std::move(prompt),
        [report, outcome, cancelled, cancel](const LoopEvent& event) mutable {
            if (const auto* text = std::get_if<LoopTextDelta>(&event))
                *report += text->text;
            if (const auto* done = std::get_if<LoopDone>(&event)) {
                outcome->hitIterationCeiling = done->hitIterationCeiling;
                outcome->hitTokenCeiling = done->hitTokenCeiling;
            }
            if (cancelled && cancelled())
                cancel.cancel();
        },
        cancel);
    outcome->result = co_await std::move(running);
    co_return *outcome;
}

// Validates, charges the budget, then runs the expert in stretches and wraps up its text. Unknown
// ids and empty briefs are refused before the count rises, so correcting them costs nothing. The
// state is taken by value, which keeps it alive for as long as this coroutine runs.
Task<ToolOutcome> delegateTo(std::shared_ptr<ExpertDelegation::State> state, QString id,
                             QString brief, QStringList items, ApiHistory parent)
{
    const ExpertSpec* spec = expertById(id);
    if (!spec)
        co_return refusal(u"Unknown expert \""_qs + id + u"\". Available: "_qs +
                          catalogueIds().join(u", "_qs) + u"."_qs);
    if (brief.isEmpty())
        co_return refusal(u"The "_qs + id +
                          u" expert starts with no memory of this conversation, so `brief` must "
                          u"say — on its own — what to do and where. Call it again with a "
                          u"self-contained brief."_qs);
    // With a limit of 4, a count of 3 still passes and becomes 4; the next call is refused.
    if (state->count >= kDelegationsPerTurn)
        co_return refusal(u"Delegation budget for this turn is spent (4). Batch the remaining "
                          u"work into one call next turn, or finish it yourself."_qs);
    ++state->count;
    const std::optional<ApiConfig> configured =
        state->hooks.config ? state->hooks.config() : std::nullopt;
    if (!configured)
        co_return refusal(u"DeepSeek is not configured."_qs);
    const ApiConfig expertConfig = configured->forExpert();
    const QString role = u"deepseek:"_qs + id;

    // operator[] inserts a null pointer for an expert not yet used this turn, and the block below
    // fills it from `parent`. On a later call the stored history wins and the new `parent` is
    // ignored.
    std::shared_ptr<ApiHistory> history = state->histories[id];
    if (!history) {
        history = std::make_shared<ApiHistory>(std::move(parent));
        state->histories[id] = history;
    }

    const std::vector<SkillDoc> skills =
        state->hooks.skills ? state->hooks.skills() : std::vector<SkillDoc>();
    QString prompt = renderExpertBrief(*spec, items, skills, brief);
    auto cancelled = [state] {
        return state->hooks.turnCancelled && state->hooks.turnCancelled();
    };

    auto report = std::make_shared<QString>();
    bool hitIterationCeiling = false;
    bool hitTokenCeiling = false;
    int budget = kRoundBudget;
    const ApiToolExecutor executor = expertExecutor(*spec, state->hooks.runTool);
    while (budget > 0) {
        // If an expert's rounds were 12, the stretches would be 12, 12 and 6: the budget goes 30,
        // 18, 6, 0, and the minimum keeps the last one within it.
        const int stretch = std::min(budget, spec->rounds);
        // Each stretch starts with an empty report, so only the last stretch's text reaches the
        // caller. That is why kContinue asks for a report again.
        report->clear();
        auto running = runExpertLoop(state, expertConfig, role, executor, history, stretch,
                                     configured->maxTokens, prompt, report);
        const StretchOutcome outcome = co_await std::move(running);
        // A failed stretch ends the delegation at once; the text gathered so far is dropped and
        // the caller gets the error instead.
        if (!outcome.result)
            co_return refusal(u"The "_qs + id + u" expert failed: "_qs +
                              outcome.result.error().toText());
        hitIterationCeiling = hitIterationCeiling || outcome.hitIterationCeiling;
        hitTokenCeiling = hitTokenCeiling || outcome.hitTokenCeiling;
        // Another stretch is worthwhile only if this one stopped for lack of rounds. Finishing
        // early or a cancelled turn both end the loop.
        if (!outcome.hitIterationCeiling || cancelled())
            break;
        budget -= stretch;
        if (state->hooks.log) {
            Value data = Value::map();
            data.toMap()->insert(Value(u"role"_qs), Value(role));
            state->hooks.log(u"round"_qs,
                             u"delegate "_qs + id + u": out of rounds, continuing ("_qs +
                                 QString::number(budget) + u" left)"_qs,
                             data);
        }
        prompt = kContinue;
    }

    // Rounds can all go on tool calls, leaving nothing to report. This extra run offers two rounds
    // with every tool refused, so one more attempted call still leaves a round for the text. It is
    // skipped after a cancellation, where the empty body below becomes a refusal.
    if (report->trimmed().isEmpty() && !cancelled()) {
        ApiToolExecutor refuseAll = [](QString, QString, ToolCallControl) -> Task<ToolOutcome> {
            co_return refusal(u"No rounds left. Write the report now."_qs);
        };
        auto running = runExpertLoop(state, expertConfig, role, refuseAll, history, 2,
                                     std::nullopt, kReportNow, report);
        const StretchOutcome outcome = co_await std::move(running);
        if (!outcome.result)
            co_return refusal(u"The "_qs + id + u" expert failed: "_qs +
                              outcome.result.error().toText());
    }

    const QString body = report->trimmed();
    if (body.isEmpty())
        co_return refusal(u"The "_qs + id +
                          u" expert returned nothing. Do the work yourself or re-brief it."_qs);
    QString text = body;
    if (hitIterationCeiling)
        text = u"[the "_qs + id + u" expert ran out of its whole "_qs +
               QString::number(kRoundBudget) +
               u"-round budget, having been continued as far as that allows — this may be "
               u"unfinished, and files it touched may be half-edited]\n\n"_qs + text;
    // Notes are put in front, so the cut below, which keeps the beginning, takes from the report
    // rather than from them. This one is added last and therefore reads first.
    if (hitTokenCeiling)
        text = u"[the "_qs + id +
               u" expert's reply was cut at the output limit, twice — what follows is a "
               u"fragment, not a report: verify what it claims before relying on it, and "
               u"re-brief it in smaller steps]\n\n"_qs + text;
    // Notes count towards the limit: a 300-character note and a 3900-character body make 4200, so
    // the body keeps 3700. The marker is added after the cut, so the result is slightly longer
    // than kReportLimit.
    if (text.size() > kReportLimit)
        text = text.left(kReportLimit) + u"\n\n[…report truncated]"_qs;
    // Checks the full body, not the shortened text, so an item mentioned beyond the cut still
    // counts as covered. The list is appended after the cut and cannot be truncated itself.
    const QStringList missing = checkBatchCoverage(items, body);
    if (!missing.isEmpty())
        text += u"\n\n[not covered by the report: "_qs + missing.join(u", "_qs) + u"]"_qs;
    co_return ToolOutcome{text, false};
}

} // namespace

// The returned callable holds the shared state, not `this`, so it can outlive the
// ExpertDelegation. All gates taken from one object draw on the same budget and histories, and
// startTurn() resets them for all.
ApiDelegateGate ExpertDelegation::gate() const
{
    std::shared_ptr<State> state = m_state;
    return [state](QString expert, QString brief, QStringList items,
                   ApiHistory parent) -> Task<ToolOutcome> {
        auto running = delegateTo(state, std::move(expert), std::move(brief), std::move(items),
                                  std::move(parent));
        co_return co_await std::move(running);
    };
}

} // namespace quorl
