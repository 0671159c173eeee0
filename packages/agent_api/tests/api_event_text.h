/*
 * Turns a list of decoded stream events into one string, so a test can check their types, values
 * and order with a single comparison. Each event becomes a labelled part, and the parts are joined
 * in list order.
 */
#pragma once

// Stream events as one line of text, for comparing in tests.

#include "agent_api/api_stream_events.h"

#include "base/json.h"

#include <QStringList>

#include <vector>

namespace quorl {

inline QString compactJson(const Value& value)
{
    // A value that cannot be encoded becomes an empty string, so a comparison fails instead of the
    // test crashing.
    return encodeJson(value).value_or(QString());
}

inline QString describe(const std::vector<ApiStreamEvent>& events)
{
    QStringList parts;
    // Usage prints as prompt/cache hit/cache miss/completion/reasoning, for example
    // usage:10/4/6/3/2. A handle without a proxy host prints "-" after the @.
    for (const ApiStreamEvent& event : events) {
        if (const auto* content = std::get_if<ContentDelta>(&event))
            parts << u"content:" + content->text;
        else if (const auto* reasoning = std::get_if<ReasoningDelta>(&event))
            parts << u"reasoning:" + reasoning->text;
        else if (const auto* tools = std::get_if<ToolCallDelta>(&event))
            parts << u"tools:" + compactJson(tools->fragments);
        else if (const auto* finish = std::get_if<FinishEvent>(&event))
            parts << u"finish:" + finish->reason;
        else if (const auto* usage = std::get_if<UsageEvent>(&event))
            parts << QStringLiteral("usage:%1/%2/%3/%4/%5")
                         .arg(usage->usage.promptTokens)
                         .arg(usage->usage.promptCacheHitTokens)
                         .arg(usage->usage.promptCacheMissTokens)
                         .arg(usage->usage.completionTokens)
                         .arg(usage->usage.reasoningTokens);
        else if (const auto* credits = std::get_if<CreditsEvent>(&event))
            parts << QStringLiteral("credits:%1/%2").arg(credits->spent).arg(credits->balance);
        else if (const auto* handle = std::get_if<ProxyHandleEvent>(&event))
            parts << u"handle:" + handle->requestId + u'@' + handle->proxyHost.value_or(u"-"_qs);
    }
    // An empty list gives an empty string, which is how tests express that a payload yields no
    // events.
    return parts.join(u" | ");
}

} // namespace quorl
