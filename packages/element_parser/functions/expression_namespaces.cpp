/*
 * Describes the namespaces that expressions can call, such as records and navigator: their
 * methods, argument counts, parameter names, help texts and the runtime version they need. Nothing
 * is carried out here; the code only holds and answers questions about the descriptions.
 * buildTable fills the table once, quorlNamespaces keeps it for the rest of the program, and the
 * lookups return pointers into it. A dotted name is resolved first to its namespace and then to
 * its method, and the version query builds on that same path. quorlSignatureLine turns a signature
 * into a line for display and works for any callee, not just for namespace methods.
 */
#include "element_parser/functions/expression_namespaces.h"

#include <algorithm>

namespace quorl {

namespace {

// A named choice instead of a bare true or false, so that the last argument of each signature call
// in the long table explains itself. It ends up as a plain bool in QuorlFnSignature.
enum class Variadic { No, Yes };

// Every parameter is `any` except the callback positions, so no argument types are declared.
QuorlFnSignature signature(std::int64_t minArgs, std::int64_t maxArgs, QStringList names,
                           std::vector<std::int64_t> callbackArgs, Variadic variadic)
{
    QuorlFnSignature result;
    result.minArgs = minArgs;
    // For a variadic method this is not an upper limit. strings.t has a maximum of 1 and still
    // accepts further arguments to fill its placeholders, so code that reads maxArgs must look at
    // variadic first, as quorlSignatureLine does.
    result.maxArgs = maxArgs;
    result.paramNames = std::move(names);
    // Positions count from zero, in the order of the names. The {1} of records.removeWhere
    // therefore marks test, its second parameter, and not collection.
    result.callbackArgs = std::move(callbackArgs);
    result.variadic = variadic == Variadic::Yes;
    return result;
}

// An empty since means that the method is as old as its namespace; a number replaces the
// namespace's value for this one method. In consent, open leaves it empty and so counts as 109,
// while allow and deny state 110.
QuorlNamespaceMethod method(const char16_t* name, std::optional<std::int64_t> since,
                            QuorlFnSignature signature, const char16_t* help)
{
    return {QString::fromUtf16(name), since, std::move(signature), QString::fromUtf16(help)};
}

// Works in two steps: the rows are first written down as literals in a local array and then
// converted into QuorlNamespace objects. The order of the rows is kept, so it is also the order in
// which callers of quorlNamespaces see the namespaces. The function builds a new table on every
// call and is meant to be reached through quorlNamespaces, which calls it once.
std::vector<QuorlNamespace> buildTable()
{
    // Holds the texts as pointers to literals, so that a row can be written without conversions.
    // Its fields stand in a different order from the values handed to QuorlNamespace below, where
    // methods come before since; a change to either order must be matched in the push_back that
    // links them.
    struct Entry {
        const char16_t* name;
        const char16_t* help;
        // Required for each namespace, unlike the since of a method, because it is the value a
        // method falls back on. A 1 means that no requirement is reported, as
        // quorlNamespaceRuntimeRequirement passes on only values from 2 upwards.
        std::int64_t since;
        std::vector<QuorlNamespaceMethod> methods;
    };
    // When adding a row, give as many names as the maximum number of arguments, with the required
    // ones first; a name left out shows up as arg1, arg2 and so on in the signature line. A method
    // that arrives later than its namespace needs its own since, or it will claim to work on
    // runtimes that lack it. Names must be unique, since the lookups stop at the first match. The
    // help texts consist of adjacent literals that the compiler joins, so the space between two
    // words has to be inside one of them.
    const Entry entries[] = {
        {u"records",
         u"Writes to a `Records` collection. Reads are the `Records` ELEMENT; writes are these "
         u"methods, because a QUORL expression has no assignable left-hand side.\n\nCall them from "
         u"a handler — `onPressed:(){records.add(…)}`. A bare `{records.add(…)}` is a VALUE "
         u"expression and fires once when the screen mounts.\n\n`id`, `createdAt`, `updatedAt` and "
         u"`deletedAt` are stamped by the runtime; never write them yourself. Every write "
         u"re-publishes to all mounted readers, so nothing needs reloading.",
         1,
         {
             method(u"add", std::nullopt,
                    signature(1, 2, {u"collection"_qs, u"fields"_qs}, {}, Variadic::No),
                    u"Appends a record. `records.add(\"intake\", mapOf(\"ml\", 250, \"at\", "
                    u"now()))`.\n\nFields may also be passed as named arguments: "
                    u"`records.add(\"intake\", ml:250)`."),
             method(
                 u"update", std::nullopt,
                 signature(2, 3, {u"collection"_qs, u"id"_qs, u"patch"_qs}, {}, Variadic::No),
                 u"Merges `patch` into the record with `id` and re-stamps `updatedAt`. An unknown "
                 u"id is a no-op, so a stale tap cannot create a ghost record.\n\nRestore a "
                 u"soft-deleted record with `records.update(c, id, mapOf(\"deletedAt\", null))`."),
             method(u"remove", std::nullopt,
                    signature(2, 2, {u"collection"_qs, u"id"_qs}, {}, Variadic::No),
                    u"SOFT delete of one record: stamps `deletedAt` and stops publishing it, so "
                    u"\"restore from trash\" stays possible. List the removed ones with "
                    u"`includeDeleted:true`."),
             method(u"purge", std::nullopt,
                    signature(2, 2, {u"collection"_qs, u"id"_qs}, {}, Variadic::No),
                    u"HARD delete of one record — gone for good. This is what empties the trash."),
             method(
                 u"removeWhere", std::nullopt,
                 signature(2, 2, {u"collection"_qs, u"test"_qs}, {1}, Variadic::No),
                 u"SOFT-deletes every record the predicate accepts, in one pass.\n\n```quorl\n// "
                 u"reset today\nonPressed:(){records.removeWhere(\"intake\", (r){dateKey(r['at'] "
                 u"?? 0) == dateKey(today())})}\n```\n\nAlready-removed records are skipped, so "
                 u"tapping twice does not re-stamp them. Use this instead of driving "
                 u"`records.remove` from `map`/`filter`: those are pure functions, and calling "
                 u"them for a side effect fires one racing write per record.\n\nThe predicate must "
                 u"be a single expression."),
             method(u"purgeWhere", std::nullopt,
                    signature(2, 2, {u"collection"_qs, u"test"_qs}, {1}, Variadic::No),
                    u"HARD-deletes every record the predicate accepts. Unlike `removeWhere` the "
                    u"predicate sees soft-deleted records too, so emptying the trash is "
                    u"`records.purgeWhere(\"notes\", (r){r['deletedAt'] != null})`."),
             method(u"clear", std::nullopt, signature(1, 1, {u"collection"_qs}, {}, Variadic::No),
                    u"HARD-deletes every record in ONE collection. The collection name is required "
                    u"— `records.clear()` with no argument does nothing."),
             method(u"clearAll", std::nullopt, signature(0, 0, {}, {}, Variadic::No),
                    u"HARD-deletes every record in EVERY collection — the records half of \"delete "
                    u"all my data\". Irreversible, so put it behind a confirmation."),
         }},
        {u"storage",
         u"Resets variables declared by a `Storage` element. Ordinary writes are plain assignment "
         u"(`{goal = 2500}`) — these methods exist only for CLEARING, which assignment cannot "
         u"express because the declared default is not readable from markup.",
         1,
         {
             method(u"clear", std::nullopt, signature(1, 1, {u"key"_qs}, {}, Variadic::No),
                    u"Drops one stored key and puts the variable back to the value its `Storage` "
                    u"element DECLARED, notifying readers — the screen updates without a "
                    u"restart.\n\nPrefer plain assignment when you know the default (`{goal = "
                    u"2000}`); use this when you want the declared default whatever it is. Note "
                    u"that `{goal = null}` is NOT a reset: it deletes the key but leaves the "
                    u"variable null until the next launch."),
             method(u"reset", std::nullopt, signature(0, 0, {}, {}, Variadic::No),
                    u"Resets EVERY key the project has declared through a `Storage` element, back "
                    u"to its declared default.\n\nDeliberately not a wipe of the whole key-value "
                    u"store: the auth token, the chosen theme and the locale live there too, and "
                    u"\"delete my data\" must not log the user out or reset their theme. Pair with "
                    u"`records.clearAll()` for a full reset, behind a confirmation."),
         }},
        {u"theme",
         u"Switches the active theme. Read theme values as `$theme.<token>`.",
         1,
         {
             method(u"set", std::nullopt, signature(1, 1, {u"mode"_qs}, {}, Variadic::No),
                    u"Switches the theme, e.g. `theme.set(\"dark\")`. The choice persists across "
                    u"launches."),
             method(u"toggle", std::nullopt, signature(0, 0, {}, {}, Variadic::No),
                    u"Flips light ↔ dark, e.g. `theme.toggle()`. Worked on the web and did nothing "
                    u"in the app until it was declared here."),
         }},
        {u"strings",
         u"Switches the locale and formats catalogue strings. Read them as `$strings.<key>`.",
         1,
         {
             method(u"set", std::nullopt, signature(1, 1, {u"locale"_qs}, {}, Variadic::No),
                    u"Switches the locale, e.g. `strings.set(\"ru\")`."),
             method(
                 u"t", std::nullopt, signature(1, 1, {u"key"_qs}, {}, Variadic::Yes),
                 u"Looks up a catalogue key and fills its placeholders: named arguments fill "
                 u"`{name}` (`{strings.t(\"ofGoal\", goal:goal)}`), positional arguments AFTER the "
                 u"key fill `{0}`, `{1}`, … in order (`{strings.t(\"itemsLeft\", 3)}`).\n\nUse it "
                 u"when the key is computed or the string has placeholders; a plain read is "
                 u"`$strings.<key>`. A key nobody declared renders AS THE KEY — visibly wrong "
                 u"rather than blank, plus a runtime diagnostic the preview surfaces."),
         }},
        {u"navigator",
         u"Moves between screens and shows dialogs — everything that changes WHAT IS ON "
         u"TOP.\n\nOne object rather than a routing function beside a dialog object: from the "
         u"author's side both are the same act, and two APIs meant two things to remember and two "
         u"places to look.\n\nA dialog's CONTENT is declared in the markup — a `Dialog` element "
         u"carrying an `id:`, which occupies no space until it is shown. It answers with "
         u"`action(\"…\")`, not a return value: a returned answer would need the caller suspended "
         u"waiting for it.",
         1,
         {
             method(
                 u"show", std::nullopt,
                 signature(1, 2, {u"path"_qs, u"extra"_qs}, {}, Variadic::No),
                 u"Goes where the address says: `navigator.show(\"/detail\")` to another screen, "
                 u"`navigator.show(\"#pricing\")` to the element named `key:#pricing` on this one. "
                 u"A leading slash is optional; a leading HASH is the same hash the name was "
                 u"declared with, and it means A PLACE, not a screen.\n\nOne verb for both because "
                 u"the choice often is not the author's: a menu built from data has `\"#pricing\"` "
                 u"in one item and `\"/blog\"` in the next, and two verbs could not be written "
                 u"without asking which is which.\n\nOn a page both compile to a real `<a "
                 u"href=\"…\">` whenever the address is written out, so the link works with no "
                 u"script at all, a crawler follows it and it opens in a new tab. An address that "
                 u"is computed stays a handler, and the runtime tells the two apart by the "
                 u"hash.\n\n`extra` carries an object to the destination, read there with the "
                 u"`RouteData` generator: `navigator.show($\"/detail/${item['id']}\", item)`. It "
                 u"has no meaning for a hash — nothing is being built to receive it.\n\nA name "
                 u"nobody declared is a no-op, like `showDialog` with an unknown id: a stale "
                 u"handler must not take the screen down over an anchor that is no longer there. "
                 u"Note the app and the page differ on one point — a page puts the hash in the "
                 u"address bar and Back returns, an app scrolls and adds nothing to go back to."),
             method(
                 u"showDialog", std::nullopt, signature(1, 1, {u"id"_qs}, {}, Variadic::No),
                 u"Opens the `Dialog` declared with that id: "
                 u"`navigator.showDialog(\"confirm-delete\")`. An unknown id is a no-op — a stale "
                 u"handler must not take the screen down over a dialog that is no longer there."),
             method(u"close", std::nullopt, signature(0, 0, {}, {}, Variadic::No),
                    u"Closes what is on top — the open dialog, or the current screen: "
                    u"`navigator.close()`. A no-op when there is nothing to close, so a handler "
                    u"shared by a dialog button and a plain button still works."),
         }},
        {u"input",
         u"Reaches a text field by the `id:` it declares — `TextField id:composer` + "
         u"`input.focus(\"composer\")`. The same shape as `Dialog id:\"…\"` + "
         u"`navigator.showDialog(\"…\")`: what is on screen is declared in the markup, and the act "
         u"is performed from a handler.\n\nReading and writing the TEXT needs none of this — "
         u"`value:$draft` binds both ways. These are the acts a value cannot express: where the "
         u"keyboard is, and where the caret is.\n\nAn id nothing answers to is a no-op, so a "
         u"handler left over from a screen that is gone does not take the app down.",
         1,
         {
             method(u"focus", std::nullopt, signature(1, 1, {u"id"_qs}, {}, Variadic::No),
                    u"Gives the field the keyboard: `input.focus(\"composer\")`. What a completion "
                    u"row calls after it was clicked, because the click took the focus away and "
                    u"the next keystroke would go nowhere."),
             method(u"blur", std::nullopt, signature(1, 1, {u"id"_qs}, {}, Variadic::No),
                    u"Takes the keyboard away from the field: `input.blur(\"composer\")`."),
             method(u"insert", std::nullopt,
                    signature(2, 2, {u"id"_qs, u"text"_qs}, {}, Variadic::No),
                    u"Inserts text at the caret, keeping what follows it: "
                    u"`input.insert(\"composer\", \"@home.quorl \")`."),
             method(u"replaceToken", std::nullopt,
                    signature(2, 2, {u"id"_qs, u"text"_qs}, {}, Variadic::No),
                    u"Swaps the word the caret sits at the end of for `text` — accepting a "
                    u"completion: `input.replaceToken(\"composer\", $\"@${matches[i]} \")`. "
                    u"Writing the whole text instead would put the caret at the end, so the next "
                    u"word would be appended to a finished one. The word is the run of non-space "
                    u"characters before the caret, sigil included."),
         }},
        {u"file",
         u"Hands a file to the person: `file.save(\"data/files/terms.pdf\")`. Takes what an "
         u"`Image` takes — a path from the project root, or an address with a scheme.\n\nOn a "
         u"phone both methods raise the system share sheet (which is where \"Save to Files\" "
         u"lives); on the desktop the same sheet; on a website `save` becomes a download link and "
         u"`open` a plain one. There is no third `share` method: on the platform where sharing "
         u"matters it IS this sheet, and two names for one act only invite guessing.\n\nA file "
         u"that is not there does nothing at all — no dialog, no error. The same rule as a missing "
         u"picture: the miss is reported to diagnostics, not to the person looking at the screen.",
         8,
         {
             method(
                 u"open", std::nullopt, signature(1, 1, {u"ref"_qs}, {}, Variadic::No),
                 u"Shows the file — the system opens it in whatever reads that type. Use for "
                 u"something meant to be LOOKED at now: `file.open(\"data/files/manual.pdf\")`."),
             method(u"save", std::nullopt,
                    signature(1, 2, {u"ref"_qs, u"name"_qs}, {}, Variadic::No),
                    u"Hands the file over to be KEPT — the share sheet on a phone, a download on a "
                    u"website. The optional second argument is the name the person sees; the file "
                    u"name is used when it is omitted: `file.save(\"data/files/terms.pdf\", "
                    u"\"Условия.pdf\")`."),
         }},
        {u"consent",
         u"Drives the cookie-consent banner declared by the `Consent` element (WEB-ONLY: the app "
         u"shows no banner and answers these calls with a no-op). Fixed categories: `necessary` — "
         u"always on — `analytics` and `marketing`; read the state as `$consent.analytics` / "
         u"`$consent.marketing`.\n\nScripts gated with `requiresConsent:\"…\"` run only after the "
         u"matching category is granted. The choice is stored in the visitor's browser for a year; "
         u"withdrawing a granted category reloads the page.",
         109,
         {
             method(u"open", std::nullopt, signature(0, 0, {}, {}, Variadic::No),
                    u"Shows the consent banner again — the \"cookie settings\" link in a footer "
                    u"calls this: `onPressed:(){consent.open()}`."),
             method(u"acceptAll", std::nullopt, signature(0, 0, {}, {}, Variadic::No),
                    u"Grants every category, stores the choice and loads the gated scripts — the "
                    u"banner's own accept button calls this."),
             method(u"rejectAll", std::nullopt, signature(0, 0, {}, {}, Variadic::No),
                    u"Stores a refusal for every optional category and hides the banner; gated "
                    u"scripts stay inert. A script that already ran cannot be unloaded, so "
                    u"withdrawing a consent that was given reloads the page — after the reload "
                    u"nothing of that category starts."),
             method(u"allow", 110, signature(1, 1, {u"category"_qs}, {}, Variadic::No),
                    u"Grants ONE category — `consent.allow(\"analytics\")` or "
                    u"`consent.allow(\"marketing\")` — and leaves the other as it is. For a page "
                    u"that builds its own choice instead of the banner's buttons."),
             method(u"deny", 110, signature(1, 1, {u"category"_qs}, {}, Variadic::No),
                    u"Withdraws ONE category — `consent.deny(\"marketing\")`. If that category was "
                    u"granted, the page reloads: what already ran cannot be unloaded."),
         }},
        {u"analytics",
         u"Reports goals to the counters a WEBSITE declares in `project.json` — `\"settings\": "
         u"{\"analytics\": {\"yandexMetrika\": {\"id\": 12345678}}}` (also `googleAnalytics`). The "
         u"platform prints the counter snippet itself, behind the visitor's consent to "
         u"`analytics`; no `Script` and no JavaScript file is needed for it.\n\nWEB-ONLY: the app "
         u"has no counters and answers these calls with a no-op.",
         110,
         {
             method(u"goal", std::nullopt,
                    signature(1, 2, {u"name"_qs, u"params"_qs}, {}, Variadic::No),
                    u"Sends a goal to every declared counter: "
                    u"`onPressed:(){analytics.goal(\"order_sent\")}`. Yandex.Metrika receives it "
                    u"as `reachGoal`, Google Analytics as an event of that name.\n\nOptional "
                    u"second argument — the goal's parameters, for reports and segments: "
                    u"`analytics.goal(\"order_sent\", mapOf(\"price\", 1200, \"plan\", "
                    u"\"pro\"))`.\n\nA goal named before the visitor allowed `analytics` is "
                    u"dropped, not queued; with no counters declared the call does nothing."),
         }},
    };
    std::vector<QuorlNamespace> table;
    // The entries are const, so their method lists are copied rather than moved. This happens once
    // per program run, when the shared table is first needed.
    for (const Entry& entry : entries)
        table.push_back({QString::fromUtf16(entry.name), QString::fromUtf16(entry.help),
                         entry.methods, entry.since});
    return table;
}

} // namespace

// Returns null when the namespace has no such method, so the result must be tested before use. The
// comparison is exact and case-sensitive: toggle is found in theme, Toggle is not. The pointer
// leads into the methods list of this object and is valid only as long as that object lives and
// its list is not changed.
const QuorlNamespaceMethod* QuorlNamespace::operator[](const QString& methodName) const
{
    // A plain walk through the list is enough for these short lists. A second method of the same
    // name would never be reached.
    for (const QuorlNamespaceMethod& method : methods) {
        if (method.name == methodName)
            return &method;
    }
    return nullptr;
}

// Builds the text from the signature alone, so it cannot drift away from the declared parameters.
// records.update becomes records.update(collection, id, patch); the optional patch looks just like
// the required parameters, as the line does not mark the difference.
QString quorlSignatureLine(const QString& callee, const QuorlFnSignature& signature)
{
    // Without a maximum (a variadic call) the minimum says how many parameters are named.
    const std::int64_t count =
        signature.variadic ? signature.minArgs : std::max(signature.maxArgs, signature.minArgs);
    // The larger of the two limits is taken above, so a maximum below the minimum cannot hide
    // required parameters. For strings.t the count is its minimum of 1, which names key and leaves
    // the rest to the ellipsis.
    QStringList parameters;
    for (std::int64_t i = 0; i < count; ++i) {
        // A missing name is replaced by arg and the position counted from one, so the third
        // parameter without a name reads arg3. The bounds check comes first, because paramNames
        // may be shorter than the count.
        const QString parameter = i < signature.paramNames.size()
                                      ? signature.paramNames[qsizetype(i)]
                                      : u"arg"_qs + QString::number(i + 1);
        const bool callback =
            std::find(signature.callbackArgs.begin(), signature.callbackArgs.end(), i) !=
            signature.callbackArgs.end();
        // A callback is shown in the form in which it is written in markup: records.removeWhere
        // gives records.removeWhere(collection, (test){…}).
        parameters << (callback ? u'(' + parameter + u"){…}"_qs : parameter);
    }
    // Comes after the loop so that the ellipsis stands last, giving strings.t(key, …). It is
    // joined like any other entry, so a variadic callee without named parameters would show just
    // the ellipsis in its brackets.
    if (signature.variadic)
        parameters << u"…"_qs;
    // With no parameters the join is empty and only the brackets remain, as in theme.toggle().
    return callee + u'(' + parameters.join(u", "_qs) + u')';
}

// The namespace has to be passed in, because a method does not know which one it belongs to. The
// name is not checked, so the caller must give the one in which the method was found.
QString QuorlNamespaceMethod::signatureLine(const QString& namespaceName) const
{
    return quorlSignatureLine(namespaceName + u'.' + name, signature);
}

// The names come in table order, not sorted, and without the namespace in front: theme gives set
// and toggle.
QStringList QuorlNamespace::methodNames() const
{
    QStringList names;
    for (const QuorlNamespaceMethod& method : methods)
        names.append(method.name);
    return names;
}

const std::vector<QuorlNamespace>& quorlNamespaces()
{
    // Built on the first call and only once, even if several threads arrive together, since C++
    // guards the initialisation of local statics. The lookups hand out pointers into this vector,
    // so it must stay const: adding an entry later could move its contents and leave those
    // pointers dangling.
    static const std::vector<QuorlNamespace> table = buildTable();
    return table;
}

// Gives null for an unknown name, with the same exact, case-sensitive comparison as the method
// lookup. The pointer may be kept, because the table it leads into is static.
const QuorlNamespace* quorlNamespace(const QString& name)
{
    for (const QuorlNamespace& entry : quorlNamespaces()) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// Expects a namespace and a method joined by a dot and returns null for anything that does not
// resolve, whether the form is wrong or one of the two names is unknown. The caller cannot tell
// these cases apart.
const QuorlNamespaceMethod* quorlNamespaceMethod(const QString& qualifiedName)
{
    const qsizetype point = qualifiedName.indexOf(u'.');
    // indexOf gives -1 without a dot and 0 with a leading one, so the first test covers both; the
    // second turns away a name that ends in its dot.
    if (point <= 0 || point == qualifiedName.size() - 1)
        return nullptr;
    const QuorlNamespace* space = quorlNamespace(qualifiedName.left(point));
    // For records.add the dot is at 7, so left(7) is records and mid(8) is add. Only the first dot
    // splits: in a.b.c the method part would be b.c, which matches nothing, as no method name in
    // the table contains a dot.
    return space ? (*space)[qualifiedName.mid(point + 1)] : nullptr;
}

// An empty answer has two meanings: the name is unknown, or the method needs no particular runtime
// version. A caller that must distinguish them has to ask quorlNamespaceMethod as well.
std::optional<std::int64_t> quorlNamespaceRuntimeRequirement(const QString& qualifiedName)
{
    const QuorlNamespaceMethod* method = quorlNamespaceMethod(qualifiedName);
    if (!method)
        return std::nullopt;
    // value_or evaluates its argument even when the method has its own since, so the namespace is
    // looked up each time. The pointer can be used without a test, because the method was found
    // through the same part before the first dot, which section returns here.
    const std::int64_t since =
        method->since.value_or(quorlNamespace(qualifiedName.section(u'.', 0, 0))->since);
    // records.add inherits 1 and gives nothing, file.open inherits 8, consent.open inherits 109,
    // and consent.allow answers with its own 110.
    return since < 2 ? std::nullopt : std::optional<std::int64_t>(since);
}

// Spells out the qualified name of the enumerator, so renaming one means changing its text here
// too; the compiler does not connect the two.
QString argTypeText(QuorlArgType type)
{
    // There is no default branch, which lets a compiler that warns about unhandled enumerators
    // point out a type added later.
    switch (type) {
    case QuorlArgType::any:
        return u"QuorlArgType.any"_qs;
    case QuorlArgType::number:
        return u"QuorlArgType.number"_qs;
    case QuorlArgType::string:
        return u"QuorlArgType.string"_qs;
    case QuorlArgType::list:
        return u"QuorlArgType.list"_qs;
    case QuorlArgType::map:
        return u"QuorlArgType.map"_qs;
    case QuorlArgType::collection:
        return u"QuorlArgType.collection"_qs;
    case QuorlArgType::callback:
        return u"QuorlArgType.callback"_qs;
    }
    // Reached only by a value that none of the cases names; the caller then gets an empty text.
    return QString();
}

} // namespace quorl
