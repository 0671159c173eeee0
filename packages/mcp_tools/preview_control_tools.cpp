/*
 * Passes one operation to the preview's handler and turns the answer into Markdown for the agent.
 * An answer carrying an error goes through refusal, which adds the accepted values and usage
 * examples; other answers go through render, which picks the wording by operation. The operation
 * and arguments are needed again after the handler has answered, since both paths fall back on
 * them.
 */
#include "mcp_tools/preview_control_tools.h"

#include "base/value_map.h"
#include "base/value_text.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

namespace quorl {

using namespace tool_args;

namespace {

QString joinedTexts(const ValueList& items, const QString& separator)
{
    QStringList texts;
    for (const Value& item : items)
        texts.append(valueToText(item));
    return texts.join(separator);
}

// Maps the internal operation name to the tool name an agent calls. Operations without examples
// here give a null string, which refusal hands to mdSections as it is.
QString usageLine(const QString& op)
{
    if (op == u"set_device") {
        return mdUsage(u"quorl_set_preview_device"_qs,
                       {u"{preset:\"Responsive\"}"_qs,
                        u"{preset:\"iPhone 15 Pro\", landscape:true}"_qs,
                        u"{preset:\"Custom\", width:390, height:844}"_qs});
    }
    if (op == u"set_source") {
        return mdUsage(u"quorl_set_preview_source"_qs,
                       {u"{source:\"Active tab\"}"_qs,
                        u"{source:\"<configuration name from quorl_get_project>\"}"_qs});
    }
    return {};
}

// Prefers the first field unless it reads as null, then takes the second, with the fallback handed
// on to fieldText.
QString firstPresent(const Value& answer, QStringView first, QStringView second,
                     const QString& fallback)
{
    if (!field(answer, first).isNull())
        return fieldText(answer, first);
    return fieldText(answer, second, fallback);
}

QString render(const QString& op, const Value& answer, const Value& args)
{
    if (op == u"restart") {
        // A busy preview is still rendered as a normal result, not an error, so the agent is told
        // to wait rather than that the call failed.
        if (field(answer, u"busy") == Value(true))
            return u"⏳ Preview is already (re)loading — wait for it to finish, then retry if needed."_qs;
        return u"✓ Preview engine restarted"_qs;
    }
    if (op == u"set_device") {
        // What the preview reports comes before what was requested: its device, then its preset,
        // and the preset from the arguments last.
        return u"✓ Preview device → " +
               firstPresent(answer, u"device", u"preset", fieldText(args, u"preset"));
    }
    if (op == u"set_source")
        return u"✓ Preview source → " + fieldText(answer, u"source", fieldText(args, u"source"));
    // Every operation not handled above ends here, "get" among them, so a new operation that
    // answers with something other than a state snapshot needs its own branch.
    return previewStateMarkdown(answer);
}

QString refusal(const QString& op, const Value& answer, const QString& error)
{
    QStringList valid;
    for (const Value& item : fieldList(answer, u"valid")) {
        // Entries that are not strings are skipped; if none remain, the line of valid values is
        // left out.
        if (item.isString())
            valid.append(mdCodeSpan(item.toString()));
    }
    return mdSections({mdError(error),
                       valid.isEmpty() ? QString() : u"Valid values: " + valid.join(u", "),
                       usageLine(op)});
}

} // namespace

// Each line depends on its own field, so a sparse answer gives fewer lines and an answer with none
// of them an empty string. Source and device come before the errors and warnings, whose headings
// carry the item count: two errors read "Render errors (2):" followed by both texts.
QString previewStateMarkdown(const Value& answer)
{
    QStringList lines;
    if (hasField(answer, u"source"))
        lines.append(u"Source: " + fieldText(answer, u"source"));
    if (hasField(answer, u"sourceWarning"))
        lines.append(u"**" + fieldText(answer, u"sourceWarning") + u"**");
    if (hasField(answer, u"nothingToRender"))
        lines.append(u"**" + fieldText(answer, u"nothingToRender") + u"**");
    if (hasField(answer, u"device"))
        lines.append(u"Device: " + fieldText(answer, u"device"));
    else if (hasField(answer, u"preset"))
        lines.append(u"Device: " + fieldText(answer, u"preset"));
    if (hasField(answer, u"coveredBySnapshot")) {
        lines.append(u"**The person sees a still snapshot over the live preview (" +
                     fieldText(answer, u"coveredBySnapshot") +
                     u"), not the preview itself.** If it does not clear in a few seconds, "
                     u"`quorl_restart_preview`.");
    }
    const ValueList errors = fieldList(answer, u"errors");
    if (!errors.empty()) {
        lines.append(u"**Render errors (" + QString::number(errors.size()) + u"):** " +
                     joinedTexts(errors, u" · "_qs));
    }
    const ValueList warnings = fieldList(answer, u"warnings");
    if (!warnings.empty()) {
        lines.append(u"**Warnings (" + QString::number(warnings.size()) + u"):** " +
                     joinedTexts(warnings, u" · "_qs));
    }
    return lines.join(u'\n');
}

// Takes its parameters by value because it is a coroutine: they must stay alive in its frame while
// it waits for the handler.
Task<Value> callPreviewControlTool(ToolOpHandler handler, QString op, Value args)
{
    if (!handler)
        co_return mdErrorResult(u"Preview not available."_qs);
    // Passed without moving, since op and args are read again below to word the reply.
    auto asking = handler(op, args);
    const std::optional<Value> answer = co_await std::move(asking);
    if (!answer)
        co_return mdErrorResult(u"No preview connected."_qs);
    if (const auto error = answerError(*answer))
        co_return mdResult(refusal(op, *answer, *error), true);
    co_return mdResult(render(op, *answer, args));
}

} // namespace quorl
