/*
 * Assembles the system message as a list of lines that is joined once at the end.
 * buildApiSystemPrompt fixes the order: the markup primer, the project's vocabulary, one of two
 * working methods, the optional terse and bounded rules, the efficiency rules, the answer language
 * and the skill index. Each add function appends to the same list, and the blank lines between
 * sections come partly from the builder and partly from the sections, so moving a section means
 * checking its gaps. The wording is behaviour: the tool names and formats in it are what the model
 * will act on.
 */
#include "agent_api/api_system_prompt.h"

#include <QStringList>

#include <cmath>

namespace quorl {

namespace {

// Teaches by difference: it leans on what the model already knows of the toolkit's views and
// spells out where the markup departs from it. It comes first because the later sections use its
// terms, such as `.quorl` files and markup, without explaining them.
void addPrimer(QStringList& lines)
{
    // Each `<<` starts a new prompt line, while neighbouring literals without one are glued into a
    // single line. Dropping a `<<` between two literals therefore still compiles and silently
    // merges two lines. The lines between the two ``` marks are a sample whose indentation is part
    // of the syntax being taught, so their leading spaces must stay.
    lines
        << u"You are the editor agent: an assistant embedded in the QUORL visual editor, where "
           u"interfaces are described in `.quorl` files and rendered live."_qs
        << QString()
        << u"The markup's elements are the UI toolkit's views under the same names, and their "
           u"parameters mirror the views' constructor arguments: `Column mainAxisAlignment:center "
           u"spacing:16`, `Container width:200`, `Text \"hi\"`. Ordinary parameters need no "
           u"look-up; check an uncertain one with `quorl_schema`."_qs
        << QString()
        << u"Simple values sit inline on the element; complex ones become indented `#`-objects:"_qs
        << u"```quorl"_qs << u"Container width:200"_qs << u"  #padding all 16"_qs
        << u"  #decoration color:#4f46e5"_qs << u"    #borderRadius circular 12"_qs
        << u"  Center"_qs << u"    Text \"Hello\""_qs
        << u"      #style fontSize:18 color:#ffffff"_qs << u"```"_qs << QString()
        << u"What would be a stateless view class is a MACRO: `@ProductCard item:0`, defined in "
           u"`quorl/components/product_card.quorl`, its parameters read as `$item`, imported "
           u"where it is used. What would be a stateful view class is a REACTIVE VARIABLE "
           u"declared on a `State` element (`State @count:0`); assigning it "
           u"(`onPressed:(){count=count+1}`) re-renders every reader in its subtree. There is no "
           u"state class and no lifecycle (inside a `*`-paint subtree the element is `*State`)."_qs
        << u"`@Name` with a body defines a macro,"_qs
        << u"`@name:value` declares state. `@Macros index:0` is a `*Repeat` item slot, not a "
           u"macro: write `@Ball`."_qs
        << QString()
        << u"A file past 250 lines or 12 KB goes into `quorl/components/` — accept "
           u"`file_too_long` with"_qs
        << u"`quorl_diagnostics {fix:true, file}` or call `quorl_extract_component`. Never "
           u"rewrite it whole: edit_file."_qs
        << QString() << u"The rest of where the prior stops:"_qs
        << u"- nested values are `#`-objects on their own lines;"_qs
        << u"- lists are `#name a b c` positional objects, never a `[…]` literal;"_qs
        << u"- state is read as `$var` or inside `{…}`;"_qs
        << u"- expressions use only the markup's own functions, never methods of the toolkit's "
           u"language. The complete list:"_qs
        << u"  "_qs + expressionFunctionNames().join(u", "_qs)
        << u"That list is the whole vocabulary. One function's signature comes from "
           u"`quorl_schema`; worked examples are in the skill \"quorl-format\", reference "
           u"\"expression_functions.md\". Constructs specific to the markup are looked up in the "
           u"skills and `quorl_schema`, never extrapolated from the toolkit's language."_qs;
}

// The method for a conversation without a project. The model must first sort the request into A, B
// or C, and the numbered steps belong to C alone. Their order matters: questions come before the
// plan, the plan before `quorl_create_project`, and that call ends the turn because the decision
// arrives with the person's next message.
void addHomeMethod(QStringList& lines)
{
    lines
        << u"No project is open: this conversation has a working folder of its own. Tell the "
           u"request apart BEFORE answering:"_qs
        << u"A. ORDINARY WORK (the default): answer what was asked. `read_file`, `write_file`, "
           u"`quorl_generate_image` and the shell act in the working folder. Do not steer "
           u"towards building an app."_qs
        << u"B. OPEN AN EXISTING PROJECT: find it with `quorl_find_projects` (by folder, kind, "
           u"site domains or git remote), then `quorl_open_project`, or `quorl_download_project` "
           u"for one that lives only in the cloud. The working folder is not a project: markup "
           u"written there renders nowhere."_qs
        << u"C. A NEW APP OR SITE: only here does the rest apply."_qs
        << u"1. Ask only for what the message leaves open, from this checklist: screens; data "
           u"(by hand, a bundled JSON file or an HTTP source, and a record's fields); content; "
           u"charts (bars / donut / ring / sparkline); theme (dark or light, accent colour); "
           u"extras; and for a film its frame and length («Instagram» is 9:16 Reels or a 4:5 "
           u"feed post). You must know at least SCREENS + DATA + THEME before you may propose a "
           u"plan."_qs
        << u"2. Ask with the `ask_user` tool, one question at a time, with tappable `options` — "
           u"never in prose: a reply without a tool call ends the turn."_qs
        << u"3. State the plan in short prose with a \"## Tasks\" section of one line per screen, "
           u"then call `quorl_create_project` with the plan, a short `name` and a `template` id: "
           u"\"hello\" (one blank screen), \"app_skeleton\" (multi-screen with bottom "
           u"navigation), \"catalog\", \"quiz\", \"weather\", \"website_landing\", films "
           u"\"motion_reels\" (9:16) and \"motion_intro\". `quorl_list_templates {id}` shows "
           u"one. Never in the same step as a question."_qs
        << u"4. Never scaffold files by hand. `quorl_create_project` only shows a consent card "
           u"naming the path; the decision arrives as the person's next message, and the turn "
           u"ends after the call. A refusal means refining the plan."_qs;
}

// The counterpart of addHomeMethod; a prompt holds exactly one of the two. The rule about
// `quorl_diagnostics` separates an empty list from a refusal because neither reports a problem,
// yet only the empty list shows that a check took place. addBounded builds its acceptance test on
// the same call, so the two texts should change together.
void addProjectMethod(QStringList& lines)
{
    lines
        << u"A project is open. Act by using the tools: never guess file contents or invent "
           u"paths, read before editing, make the smallest change, and end with a short "
           u"summary."_qs
        << u"- Reproduce what a design DOES (motion included), not only its look."_qs
        << u"- When something does not work, reduce it to the smallest markup that fails before "
           u"writing down why."_qs
        << u"- The project's own `docs/` holds its decisions: read them and write them."_qs
        << u"- After the LAST edit call `quorl_diagnostics` (with `fix: true` it first repairs "
           u"what is deterministically repairable). An empty list means clean; a refusal (such "
           u"as \"no live editor\") means nobody looked, and the task may not be reported "
           u"done."_qs
        << u"- `quorl_analyze {path}` tells how a file is built; it is not a check. Call "
           u"`quorl_screen` only when the screen itself is needed."_qs
        << u"- Changing existing code takes three steps: `quorl_locate` for the one `file:line` "
           u"(by what the person sees, in any locale), or `quorl_lens` with `category: refs` for "
           u"every site of a rename; `read_file` with `offset`/`limit` around it; `edit_file` "
           u"with the exact snippet. `write_file` is only for new files or deliberate "
           u"rewrites."_qs;
}

// Optional and independent of the working method. It goes further than the "No narration" line of
// addEfficiency: a step that calls tools must have empty content, which leaves prose to the final
// answer or a question.
void addTerse(QStringList& lines)
{
    lines << u"TOOL CALLS CARRY NO TEXT. When a step calls tools, the message content must be "
             u"empty:"_qs
          << u"no plan, no narration, no restating of tool results."_qs
          << u"Reasoning belongs in thinking."_qs
          << u"The only prose is the final answer of 1–2 sentences, or a question to the "
             u"person."_qs;
}

// Gives the model a test for being finished and a way out when the test cannot be met, so that it
// reports what is missing instead of trying on. The text speaks of a budget without naming a
// number.
void addBounded(QStringList& lines)
{
    lines << u"SCOPE: exactly what was asked, in the smallest set of files."_qs
          << u"ACCEPTANCE: the change is in the files AND `quorl_diagnostics` comes back empty. "
             u"Looking at the screen is not progress."_qs
          << u"STOP: once acceptance holds, reply with 1–2 sentences. If it cannot hold within "
             u"the budget, say what is missing and end the turn instead of trying variants."_qs;
}

// Part of every prompt, whatever the flags. The exception for `quorl_diagnostics` is needed
// because "validate once" would otherwise clash with the project method's demand for a check after
// the last edit.
void addEfficiency(QStringList& lines)
{
    lines << u"Work EFFICIENTLY — every step and every word costs:"_qs
          << u"- Only what was asked: mention an unrelated problem in one line, do not fix it."_qs
          << u"- Minimal tool rounds: read once, validate once; `quorl_diagnostics` after the "
             u"edits is the exception."_qs
          << u"- Visual questions: `quorl_screen` says what is on screen, `quorl_diagnostics` "
             u"what is broken, `quorl_look` what only a picture answers. \"Look at the "
             u"screenshot\" without an attachment means the live preview."_qs
          << u"- No narration."_qs
          << u"- Stop as soon as the task is done and the diagnostics are empty."_qs;
}

// Gives the model a rough idea of what loading a reference will cost.
QString indexSize(qsizetype characters)
{
    // From 1024 up the size is rounded to the nearest K, halves upwards: 1023 gives "1023c", 1024
    // gives "1K", 1536 is 1.5 and gives "2K", 2500 is about 2.44 and also gives "2K".
    if (characters >= 1024)
        return QString::number(std::lround(double(characters) / 1024.0)) + u"K"_qs;
    return QString::number(characters) + u"c"_qs;
}

// Lists names, descriptions and reference sizes but no skill text, which keeps the prompt short
// and leaves loading to the model. The heading is written unconditionally, so the caller must skip
// the call when there are no skills.
void addKnowledge(QStringList& lines, const std::vector<SkillDoc>& skills)
{
    lines << QString() << u"# QUORL knowledge (ask for it — nothing here is preloaded)"_qs
          << u"The skills below are the authoritative reference. Load one with `load_skill`, "
             u"then again with a `reference` from the skill's menu."_qs
          << u"Consult BEFORE you write or debug `.quorl` code — do NOT guess QUORL syntax from "
             u"memory."_qs
          << u"In this order: `quorl_schema` for the parameters of a known element; "
             u"`quorl_knowledge_ask` for how a thing is done (answers quoted from named sections; "
             u"`quorl_knowledge_read {path}` for a whole section); `load_skill`. After a "
             u"`quorl_schema` call that did not answer, the next call is "
             u"`quorl_knowledge_ask`."_qs;
    for (const SkillDoc& skill : skills) {
        // A description of nothing but spaces counts as missing and gets the placeholder, so no
        // entry ends in a bare dash.
        const QString description = skill.description.trimmed();
        lines << u"- `"_qs + skill.name + u"` — "_qs +
                     (description.isEmpty() ? u"(no description)"_qs : description);
        if (skill.refs.empty())
            continue;
        QStringList refs;
        // Only the part after the last slash is shown: a path "references/lists.md" of size 6000
        // becomes "lists.md (6K)". References of one skill that share a file name would look alike
        // here.
        for (const SkillRef& ref : skill.refs)
            refs << ref.path.section(u'/', -1) + u" ("_qs + indexSize(ref.size) + u")"_qs;
        lines << u"  refs: "_qs + refs.join(u", "_qs);
    }
}

} // namespace

// The primer prints this list as the complete vocabulary, so a function missing here is one the
// model is told not to use. The list is built on the first call and shared afterwards; the
// reference stays valid until the program ends.
const QStringList& expressionFunctionNames()
{
    // The literals form one string that is split at single spaces. Each line but the last must end
    // with a space, or two names fuse ("compact" and "contains" into "compactcontains"); a doubled
    // or trailing space would add an empty name.
    static const QStringList names = QStringLiteral(
        "abs accumulate action add addDays all any atan2 avg bool ceil chars clamp compact "
        "contains cos count dateKey daysBetween double endsWith fade filter first floor "
        "formatDate groupBy hasWhere indexOf int isEmpty join jsonDecode jsonEncode keys last "
        "length lerp listOf lowerCase map mapOf max min now num padLeft padRight parseDate pick "
        "plural pow print put rand random range reduce remove removeKey removeWhere replace "
        "resample round separators series setIn sin slugify sortBy split sqrt startOfDay "
        "startOfMonth startOfWeek startsWith string substring sum sumBy take toFixed today "
        "toggle toggleWhere trim unique updateWhere upperCase values weekday where words")
                                         .split(u' ');
    return names;
}

QString buildApiSystemPrompt(const ApiSystemPromptInputs& inputs)
{
    QStringList lines;
    addPrimer(lines);
    const QString vocabulary = renderVocabulary(inputs.vocabulary);
    // An empty vocabulary shrinks to one blank line instead of a blank line on either side of
    // nothing. Both branches end with a blank line, so the working method is set apart in either
    // case.
    if (!vocabulary.isEmpty())
        lines << QString() << vocabulary << QString();
    else
        lines << QString();
    if (inputs.home)
        addHomeMethod(lines);
    else
        addProjectMethod(lines);
    // The blank line is added inside the condition, here and for the bounded rules, so a block
    // that is left out leaves no double gap behind.
    if (inputs.terse) {
        lines << QString();
        addTerse(lines);
    }
    if (inputs.bounded) {
        lines << QString();
        addBounded(lines);
    }
    lines << QString();
    addEfficiency(lines);
    // A missing code and an empty one are treated alike: the prompt then says nothing about the
    // answer language. With "ru" the line ends in: code "ru".
    if (inputs.languageCode && !inputs.languageCode->isEmpty())
        lines << QString()
              << u"Answer the user in the language with code \""_qs + *inputs.languageCode +
                     u"\"."_qs;
    // No blank line is needed here because addKnowledge brings its own.
    if (!inputs.skills.empty())
        addKnowledge(lines, inputs.skills);
    // Breaks go between entries only, so an empty entry becomes a blank line and the prompt has no
    // line break added at its end.
    return lines.join(u'\n');
}

} // namespace quorl
