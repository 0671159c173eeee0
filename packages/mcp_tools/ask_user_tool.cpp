/*
 * Parses the questions, passes them to the handler that shows them, and returns at once with text
 * that tells the agent either to end its turn or to carry on without asking.
 */
#include "mcp_tools/ask_user_tool.h"

#include "mcp_tools/md.h"
#include "mcp_tools/tool_set.h"

namespace quorl {

Value callAskUserTool(const AskUserHandler& handler, const Value& args)
{
    auto parsed = AskQuestion::parseAll(args);
    if (!parsed)
        throw ToolError(parsed.error().message.toStdString());
    const std::vector<AskQuestion>& questions = *parsed;
    // Tested before the handler, so a call without questions gets this answer even when no chat is
    // attached.
    if (questions.empty())
        return mdErrorResult(u"At least one non-empty `question` is required."_qs);
    if (!handler) {
        return mdErrorResult(u"No chat is attached — there is nobody to ask. Decide without "
                             u"asking, or say what you need."_qs);
    }
    // When nothing was shown no reply can come, so the agent must not be told to end its turn and
    // wait.
    if (!handler(questions)) {
        return mdErrorResult(u"The question could not be shown. Decide without asking, or say "
                             u"what you need."_qs);
    }
    const QString what = questions.size() == 1 ? u"the question"_qs
                                               : QString::number(questions.size()) + u" questions";
    return mdResult(u"On screen: " + what +
                    u". Say ONE short line — that you are waiting for them there — and END YOUR "
                    u"TURN. Not zero lines: an empty reply is sent back to you to be filled in, "
                    u"and costs a turn. Not more than one, and no work or tool call that depends "
                    u"on the answer. The person's reply will arrive as their next message, and "
                    u"you continue from there.");
}

} // namespace quorl
