/*
 * Lets an agent look into a running preview and change it: state, selection, records, data files,
 * highlights and select mode. The asynchronous tools share one course: refuse bad arguments or an
 * empty handler, await the handler, treat a missing answer as its own error, and format the rest
 * as Markdown. Where a tool looks for an error in the answer, it does so before any success text
 * is built. The formatters are pure functions of the answer, and no state is kept between calls.
 */
#include "mcp_tools/inspection_tools.h"

#include "base/json.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

namespace quorl {

using namespace tool_args;

namespace {

// For a handler that was called but brought no answer. An empty handler is a different case and
// gets a text such as the two below, so the agent can tell a silent editor from an absent one.
const QString kTimedOut = u"No editor connected or request timed out."_qs;
const QString kInspectorMissing = u"Inspector backend not available."_qs;
const QString kLiveMissing = u"Live preview not available."_qs;

// Null values are inserted like others, so a key listed here is present in the map even when it
// has nothing to say.
Value namedArguments(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), value);
    return map;
}

// Appended to the error replies of callSetDataTool, so a failed call carries working examples to
// copy.
QString setDataUsage()
{
    return mdSections(
        {u"Set the same key in every locale file so the translation exists in all languages."_qs,
         mdUsage(u"quorl_set_data"_qs,
                 {u"{path:\"data/strings/en.arb\", key:\"cityLondon\", value:\"London\"}"_qs,
                  u"{path:\"data/strings/ru.arb\", key:\"cityLondon\", value:\"Лондон\"}"_qs})});
}

QString setStateUsage()
{
    return mdSections(
        {u"For kind `variable` the target is a variable id that `quorl_inspect_state` reports; "
         u"pass the value as the JSON type it reports (a boolean or a number, not a text)."_qs,
         mdUsage(u"quorl_set_state"_qs,
                 {u"{kind:\"variable\", target:\"<variable id>\", value:true}"_qs,
                  u"{kind:\"storage\", target:\"<storage key>\", value:3}"_qs})});
}

QString selectionLocation(const Value& source)
{
    const Value file = field(source, u"file");
    QString location = mdLoc(file.isNull() ? std::nullopt : std::optional(valueToText(file)),
                             fieldText(source, u"line"), fieldText(source, u"column"));
    if (!field(source, u"endLine").isNull() && !field(source, u"endColumn").isNull())
        location += u"…" + fieldText(source, u"endLine") + u':' + fieldText(source, u"endColumn");
    return location;
}

QString chainEntry(const Value& entry)
{
    QString location = fieldText(entry, u"file");
    if (!field(entry, u"line").isNull()) {
        location += u':' + fieldText(entry, u"line");
        if (!field(entry, u"column").isNull())
            location += u':' + fieldText(entry, u"column");
    }
    return fieldText(entry, u"name") + u" (" + location + u')';
}

// `read`, `fill` and `clear` have their own replies; whatever else comes in ends at the list of
// collections. An empty read is spelled out as a failed save, because an agent checking its own
// screen could otherwise take the empty list for success.
QString recordsMarkdown(const QString& action, const QString& collection, const Value& answer)
{
    const QString named = mdCodeSpan(collection);
    if (action == u"read") {
        const ValueList records = fieldList(answer, u"records");
        if (records.empty()) {
            return mdSections({mdH(named + u" — 0 records"), u"_Empty._ If a screen was supposed "
                                                             u"to have written here, the save did "
                                                             u"NOT happen."_qs});
        }
        QStringList lines;
        for (const Value& record : records)
            lines.append(valueToText(record));
        return mdSections({mdH(named + u" — " + QString::number(records.size()) + u" record(s)"),
                           mdCode(lines.join(u'\n'))});
    }
    if (action == u"fill") {
        return mdSections({mdH(u"Filled " + named),
                           u"Wrote " + fieldText(answer, u"written", u"0"_qs) +
                               u" record(s). Take a screenshot to confirm the screen reflects "
                               u"them."});
    }
    if (action == u"clear")
        return mdSections({mdH(u"Cleared " + named), u"The collection is now empty."_qs});
    const ValueList collections = fieldList(answer, u"collections");
    if (collections.empty()) {
        return mdSections({mdH(u"Record store (0 collections)"_qs),
                           u"_Nothing stored yet._ Either the app has not written anything, or "
                           u"it is using `Storage` rather than `Records`."_qs});
    }
    QStringList bullets;
    for (const Value& entry : collections) {
        bullets.append(mdCodeSpan(fieldText(entry, u"name")) + u" — " + fieldText(entry, u"count") +
                       u" record(s)");
    }
    return mdSections(
        {mdH(u"Record store (" + QString::number(collections.size()) + u')'), mdBullets(bullets)});
}

// Accepts a position as x and y or as left and top, with x and y preferred. Half a pair is
// completed with 0: left 10, width 200 and height 50 give "10,0 200×50". If neither pair has a
// value the result is empty, and the caller leaves it out.
QString boundsText(const Value& answer)
{
    const Value x = field(answer, u"x").isNull() ? field(answer, u"left") : field(answer, u"x");
    const Value y = field(answer, u"y").isNull() ? field(answer, u"top") : field(answer, u"y");
    const Value w = field(answer, u"width");
    const Value h = field(answer, u"height");
    const auto shown = [](const Value& value) {
        return value.isNull() ? u"0"_qs : valueToText(value);
    };
    QStringList parts;
    if (!x.isNull() || !y.isNull())
        parts.append(shown(x) + u',' + shown(y));
    if (!w.isNull() || !h.isNull())
        parts.append(shown(w) + u"×" + shown(h));
    return parts.join(u' ');
}

} // namespace

// Each part after the name appears only if the answer has it, so the text may be a single line.
// Anything that is not a map, null included, counts as no selection, which lets
// inspectStateMarkdown pass the field on unchecked.
QString selectionMarkdown(const Value& selection)
{
    if (!selection.isMap())
        return u"**Selection:** none"_qs;
    QString first = u"**Selection:** " + fieldText(selection, u"name", u"element"_qs);
    if (!field(selection, u"id").isNull())
        first += u" (id " + fieldText(selection, u"id") + u')';
    const Value source = field(selection, u"source");
    // Both numbers are required; a source with only a file or a line is not shown.
    if (!field(source, u"line").isNull() && !field(source, u"column").isNull())
        first += u" — source " + selectionLocation(source);
    QStringList bounds;
    for (const QString& key : {u"left"_qs, u"top"_qs, u"width"_qs, u"height"_qs}) {
        if (!field(selection, key).isNull())
            bounds.append(key + u' ' + fieldText(selection, key));
    }
    if (!bounds.isEmpty())
        first += u" — " + bounds.join(u", ");
    QStringList lines{first};
    const ValueList ancestry = fieldList(selection, u"ancestry");
    if (!ancestry.empty()) {
        QStringList names;
        for (const Value& name : ancestry)
            names.append(valueToText(name));
        lines.append(u"Ancestry: " + names.join(u" › "));
    }
    const Value text = field(selection, u"text");
    if (!text.isNull() && !valueToText(text).trimmed().isEmpty())
        lines.append(u"Text: \"" + valueToText(text).trimmed() + u'"');
    const ValueList chain = fieldList(selection, u"chain");
    if (chain.size() > 1) {
        QStringList inside;
        // Starts at 1, so the chain's first entry is not printed and a chain of one entry gives no
        // line. Entries that are not maps are skipped.
        for (std::size_t i = 1; i < chain.size(); ++i) {
            if (chain[i].isMap())
                inside.append(chainEntry(chain[i]));
        }
        lines.append(u"Inside: " + inside.join(u" ← "));
    }
    return lines.join(u'\n');
}

// The variables and selection sections are always there, saying none when empty, so the agent sees
// that they were looked at. Storage and document appear only when the answer has something for
// them. Values missing from an entry are shown as null.
QString inspectStateMarkdown(const Value& answer)
{
    QStringList sections;
    const ValueList variables = fieldList(answer, u"variables");
    QString variablesSection = mdH(u"Variables (" + QString::number(variables.size()) + u')');
    if (variables.empty()) {
        variablesSection += u"\n_None._";
    } else {
        QStringList bullets;
        for (const Value& variable : variables) {
            bullets.append(mdCodeSpan(fieldText(variable, u"name")) + u" (id " +
                           mdCodeSpan(fieldText(variable, u"id")) + u") = " +
                           mdCodeSpan(fieldText(variable, u"value", u"null"_qs)));
        }
        variablesSection += u'\n' + mdBullets(bullets);
    }
    sections.append(variablesSection);
    const ValueList storage = fieldList(answer, u"storage");
    if (!storage.empty()) {
        QStringList bullets;
        for (const Value& entry : storage) {
            bullets.append(mdCodeSpan(fieldText(entry, u"key")) + u" = " +
                           mdCodeSpan(fieldText(entry, u"value", u"null"_qs)));
        }
        sections.append(mdH(u"Storage (" + QString::number(storage.size()) + u')') + u'\n' +
                        mdBullets(bullets));
    }
    if (hasField(answer, u"document"))
        sections.append(u"**Document:** " + mdCodeSpan(fieldText(answer, u"document", u"null"_qs)));
    sections.append(selectionMarkdown(field(answer, u"selection")));
    return mdSections(sections);
}

// With no arguments to check, the only failures are an empty handler and a missing answer. The
// handler is held by value, since the coroutine may be suspended after its caller has moved on.
Task<Value> callInspectStateTool(ToolQueryHandler handler)
{
    if (!handler)
        co_return mdErrorResult(kInspectorMissing);
    auto asking = handler();
    const std::optional<Value> answer = co_await std::move(asking);
    if (!answer)
        co_return mdErrorResult(kTimedOut);
    co_return mdResult(inspectStateMarkdown(*answer));
}

// A missing or blank action means `list`, the one action that needs no collection. `fill` also
// needs at least one record, so an empty array is refused here and never reaches the handler.
Task<Value> callRecordsTool(ToolArgsHandler handler, Value args)
{
    if (!handler)
        co_return mdErrorResult(u"Record store not available (no editor preview connected)."_qs);
    const auto givenAction = text(args, u"action");
    const QString action =
        givenAction && !givenAction->trimmed().isEmpty() ? *givenAction : u"list"_qs;
    const QString collection = text(args, u"collection").value_or(QString()).trimmed();
    const std::optional<ValueList> records = list(args, u"records");
    if (action != u"list" && collection.isEmpty())
        co_return mdErrorResult(mdCodeSpan(action) + u" needs a `collection`.");
    if (action == u"fill" && (!records || records->empty()))
        co_return mdErrorResult(u"`fill` needs a non-empty `records` array."_qs);
    // All three keys are always sent, with null for a collection or records not given, so the
    // handler gets one shape for every action.
    const Value request =
        namedArguments({{u"action"_qs, Value(action)},
                        {u"collection"_qs, collection.isEmpty() ? Value() : Value(collection)},
                        {u"records"_qs, records ? Value::list(*records) : Value()}});
    auto asking = handler(request);
    const std::optional<Value> answer = co_await std::move(asking);
    if (!answer)
        co_return mdErrorResult(kTimedOut);
    if (const auto error = answerError(*answer))
        co_return mdErrorResult(*error);
    co_return mdResult(recordsMarkdown(action, collection, *answer));
}

// Path and key are trimmed and must not be blank, but the value is passed on as it came. Arguments
// are checked before the handler, so a wrong call gets the usage examples even without an editor.
Task<Value> callSetDataTool(ToolArgsHandler handler, Value args)
{
    const QString path = text(args, u"path").value_or(QString()).trimmed();
    const QString key = text(args, u"key").value_or(QString()).trimmed();
    if (path.isEmpty() || key.isEmpty())
        co_return mdResult(mdSections({u"**Error:** path and key are required"_qs, setDataUsage()}),
                           true);
    // Tests for presence and not for content, since the value may be of any type, false or 0
    // included.
    if (!has(args, u"value"))
        co_return mdResult(mdSections({u"**Error:** value is required"_qs, setDataUsage()}), true);
    if (!handler)
        co_return mdErrorResult(u"No editor connected — data editing is unavailable."_qs);
    const Value request = namedArguments(
        {{u"path"_qs, Value(path)}, {u"key"_qs, Value(key)}, {u"value"_qs, arg(args, u"value")}});
    auto asking = handler(request);
    const std::optional<Value> answer = co_await std::move(asking);
    if (!answer)
        co_return mdErrorResult(kTimedOut);
    if (const auto error = answerError(*answer))
        co_return mdResult(mdSections({mdError(*error), setDataUsage()}), true);
    co_return mdResult(u"✓ Set " + mdCodeSpan(key) + u" in " + mdCodeSpan(path));
}

Task<Value> callSetStateTool(ToolArgsHandler handler, Value args)
{
    const auto kind = text(args, u"kind");
    const auto target = text(args, u"target");
    if (!kind || !target) {
        co_return mdResult(
            mdSections({u"**Error:** kind and target are required"_qs, setStateUsage()}), true);
    }
    if (!handler)
        co_return mdErrorResult(kInspectorMissing);
    Value request = namedArguments({{u"kind"_qs, Value(*kind)}, {u"target"_qs, Value(*target)}});
    // Unlike the records request, a value that was not given stays out of the map, so the handler
    // can tell "no value" from a value sent to it.
    if (has(args, u"value"))
        request.toMap()->insert(Value(u"value"), arg(args, u"value"));
    auto asking = handler(request);
    const std::optional<Value> answer = co_await std::move(asking);
    if (!answer)
        co_return mdErrorResult(kTimedOut);
    if (const auto error = answerError(*answer))
        co_return mdResult(mdSections({mdError(*error), setStateUsage()}), true);
    // The value in the answer is preferred to the one requested: if 3 was asked for and the
    // handler reports 5, the reply shows 5. Without a reported value the argument is repeated, or
    // null if there was none.
    const QString shown = hasField(*answer, u"value") ? fieldText(*answer, u"value", u"null"_qs)
                                                      : fieldText(args, u"value", u"null"_qs);
    co_return mdResult(u"✓ State " + mdCodeSpan(*target) + u" = " + mdCodeSpan(shown));
}

// A missing answer is reported here as a preview that is not up, not as a timeout. The reply names
// the element by the answer's `name`, or by the requested id when there is none.
Task<Value> callHighlightElementTool(ToolArgsHandler handler, Value args)
{
    const auto id = text(args, u"id");
    if (!id)
        co_return mdErrorResult(u"id is required"_qs);
    if (!handler)
        co_return mdErrorResult(kLiveMissing);
    auto asking = handler(namedArguments({{u"id"_qs, Value(*id)}}));
    const std::optional<Value> answer = co_await std::move(asking);
    if (!answer)
        co_return mdErrorResult(u"No live preview (not running or not yet rendered)."_qs);
    if (const auto error = answerError(*answer))
        co_return mdErrorResult(*error);
    const QString label = field(*answer, u"name").isNull() ? *id : fieldText(*answer, u"name");
    // Collects what the answer offers, so the brackets vanish when it has neither an id nor
    // bounds. Name Title, id t1, left 10, width 200 and height 50 give both the id and "10,0
    // 200×50" in the brackets.
    QStringList details;
    if (!field(*answer, u"id").isNull())
        details.append(u"id " + mdCodeSpan(fieldText(*answer, u"id")));
    const QString bounds = boundsText(*answer);
    if (!bounds.isEmpty())
        details.append(bounds);
    QString line = u"✓ Highlighted " + mdCodeSpan(label);
    if (!details.isEmpty())
        line += u" (" + details.join(u", ") + u')';
    co_return mdResult(line);
}

// Only the presence of an answer matters; its content is not looked at.
Task<Value> callClearHighlightTool(ToolQueryHandler handler)
{
    if (!handler)
        co_return mdErrorResult(kLiveMissing);
    auto asking = handler();
    const std::optional<Value> answer = co_await std::move(asking);
    if (!answer)
        co_return mdErrorResult(u"No live preview."_qs);
    co_return mdResult(u"✓ Highlight cleared"_qs);
}

// Runs to its end without suspending, so references are enough for its parameters here. A call
// without `enabled` switches the mode on, and the handler returns nothing that could change the
// reply.
Value callEnterSelectModeTool(const SelectModeHandler& handler, const Value& args)
{
    const bool enabled = flag(args, u"enabled").value_or(true);
    if (!handler)
        return mdErrorResult(kLiveMissing);
    handler(enabled);
    return mdResult(enabled
                        ? u"✓ Select mode on — ask the user to click the element in the preview."_qs
                        : u"✓ Select mode off"_qs);
}

// Hands the answer on as JSON text instead of Markdown, so the agent gets its full structure.
Task<Value> callRuntimeLensTool(ToolQueryHandler handler)
{
    if (!handler)
        co_return mdErrorResult(kLiveMissing);
    auto asking = handler();
    const std::optional<Value> answer = co_await std::move(asking);
    if (!answer)
        co_return mdErrorResult(u"No live preview (preview not running or not yet rendered)."_qs);
    if (const auto error = answerError(*answer))
        co_return mdErrorResult(*error);
    auto encoded = encodeJson(*answer);
    // An answer that cannot be encoded is thrown as ToolError, unlike the other failures of this
    // tool, which are returned as error results.
    if (!encoded)
        throw ToolError(encoded.error().message.toStdString());
    co_return mdResult(*encoded);
}

Value callSelectElementTool(const Value& args)
{
    if (!number(args, u"line"))
        return mdErrorResult(u"line is required"_qs);
    (void)number(args, u"column");
    return mdErrorResult(kInspectorMissing);
}

Value callGetPanelsTool()
{
    return mdErrorResult(u"Editor not available."_qs);
}

Value callSetPanelTool(const Value& args)
{
    if (!text(args, u"id") || !text(args, u"action"))
        return mdErrorResult(u"id and action are required"_qs);
    return mdErrorResult(u"Editor not available."_qs);
}

} // namespace quorl
