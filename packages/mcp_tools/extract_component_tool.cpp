/*
 * Checks an agent's arguments, passes them unchanged to the handler and turns its answer into a
 * Markdown reply. The checks run before the handler is looked at, so a malformed call learns what
 * is wrong with it even when no editor is attached. No answer, or an answer with a `refused`
 * field, becomes an error result; other answers are reported as done, with pathList quoting the
 * created and changed files.
 */
#include "mcp_tools/extract_component_tool.h"

#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

namespace quorl {

// Named rather than anonymous: the unity build compiles the tools together.
namespace extract_reply {

// A value that is not a string still yields an empty pair of backticks, so the list keeps one
// entry per path.
QString pathList(const ValueList& paths)
{
    QStringList quoted;
    for (const Value& path : paths)
        quoted << u'`' + (path.isString() ? path.toString() : QString()) + u'`';
    return quoted.join(u", ");
}

} // namespace extract_reply

using namespace extract_reply;

// Handler and arguments come by value: the coroutine keeps its own copies across the co_await,
// where a reference could dangle.
Task<Value> callExtractComponentTool(ToolArgsHandler handler, Value args)
{
    using namespace tool_args;
    const std::optional<QString> file = text(args, u"file");
    if (!file || file->trimmed().isEmpty())
        co_return mdErrorResult(u"`file` is required."_qs);
    // A line with a fraction, or a line written as text, is no line.
    const Value line = arg(args, u"line");
    if (!line.isInt() || line.toInt() < 1)
        co_return mdErrorResult(u"`line` is required: the 1-based line of the element."_qs);
    // A null `comments` passes; the handler then sees the arguments without a choice filled in
    // here.
    if (const Value comments = arg(args, u"comments"); !comments.isNull()) {
        const bool known = comments.isString() &&
                           (comments.toString() == u"move" || comments.toString() == u"keep" ||
                            comments.toString() == u"copy");
        if (!known)
            co_return mdErrorResult(u"`comments` is one of move, keep, copy."_qs);
    }
    (void)text(args, u"name");
    if (!handler)
        co_return mdErrorResult(
            u"No editor is attached — extraction writes files and needs one."_qs);
    auto extracting = handler(args);
    const std::optional<Value> answer = co_await std::move(extracting);
    if (!answer)
        co_return mdErrorResult(u"The editor has no QUORL project open."_qs);
    // Must come before the success text, which opens with a tick whatever else the answer holds.
    if (hasField(*answer, u"refused"))
        co_return mdErrorResult(u"Not extracted: "_qs + fieldText(*answer, u"refused"));
    QStringList lines{u"✓ "_qs + fieldText(*answer, u"summary")};
    if (const ValueList created = fieldList(*answer, u"created"); !created.empty())
        lines << u"Created: "_qs + pathList(created) + u'.';
    if (const ValueList changed = fieldList(*answer, u"changed"); !changed.empty())
        lines << u"Changed on disk: "_qs + pathList(changed) +
                     u". Read them again before your next Edit/Write.";
    co_return mdResult(lines.join(u'\n'));
}

} // namespace quorl
