/*
 * Translates between the program's values and what goes over the wire. Outgoing, it builds the
 * request body and the headers that identify the project; incoming, it decodes each event payload
 * into typed stream events and turns error answers into an ApiError. Two decisions rest on the
 * same data: planRetry says whether a failed request is tried again, and chooseCancelBase says
 * which host receives a cancel. The functions share no changing state, and only
 * ProjectIdentity::read touches the disk.
 */
#include "agent_api/api_wire.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "fs/files.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace quorl {

using namespace value_fields;

namespace {

// 4 << 20 is 4,194,304 bytes, the bound given to the manifest read. When that read fails, the
// identity falls back to the folder's name.
constexpr qint64 kMaxProjectFileBytes = 4 << 20;

Value entry(std::initializer_list<std::pair<QString, Value>> members)
{
    auto map = std::make_shared<ValueMap>();
    for (const auto& [key, value] : members)
        map->insert(Value(key), value);
    return Value(map);
}

// Blank text counts as absent, so callers need to test for one case only: "  Shop " gives "Shop",
// while "   " gives none.
std::optional<QString> trimmedText(const ValueMap& map, QStringView key)
{
    const std::optional<QString> text = textOf(field(map, key));
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString baseNameOf(const QString& folder)
{
    // Both kinds of slash separate, and empty parts are skipped so that a trailing slash does no
    // harm: "work\shop/" gives "shop". A bare "/" has no parts and gives an empty name.
    const QStringList parts =
        folder.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.constLast();
}

} // namespace

// Reasoning is requested in one of two ways, chosen by config.reasoningTransport: through a
// `thinking` parameter with the chat model kept, or by switching to the reasoner model with no
// extra parameter.
Value buildApiBody(const ApiConfig& config, const ValueList& messages, bool reasoning,
                   const ValueList& tools)
{
    auto body = std::make_shared<ValueMap>();
    const bool thinkingParam = config.reasoningTransport == ReasoningTransport::thinkingParam;
    const QString model = !thinkingParam && reasoning ? config.reasonerModel : config.chatModel;
    body->insert(Value(u"model"_qs), Value(model));
    body->insert(Value(u"messages"_qs), Value::list(messages));
    body->insert(Value(u"max_tokens"_qs), Value(config.maxTokens));
    body->insert(Value(u"stream"_qs), Value(true));
    // Asks the server to report token counts within the stream; decodeApiPayloadUtf8 turns them
    // into a UsageEvent.
    body->insert(Value(u"stream_options"_qs), entry({{u"include_usage"_qs, Value(true)}}));
    if (config.temperature)
        body->insert(Value(u"temperature"_qs), Value(*config.temperature));
    // With no tools the key is left out altogether instead of being sent as an empty list.
    if (!tools.empty())
        body->insert(Value(u"tools"_qs), Value::list(tools));
    if (thinkingParam) {
        // Sent for "disabled" too, so that switching reasoning off does not depend on the server's
        // default. The effort is added only when reasoning is on.
        body->insert(Value(u"thinking"_qs),
                     entry({{u"type"_qs, Value(reasoning ? u"enabled"_qs : u"disabled"_qs)}}));
        if (reasoning)
            body->insert(Value(u"reasoning_effort"_qs), Value(config.reasoningEffort));
    }
    return Value(body);
}

namespace {

// Keys made once: a payload is decoded per streamed delta.
enum PayloadKey { kQuorl, kChoices, kDelta, kReasoning, kContent, kToolCalls, kFinish, kUsage };

Value payloadMember(const ValueMap& map, PayloadKey which)
{
    // Indexed by PayloadKey, so the order must match the enum: kFinish is 6 and must meet
    // "finish_reason". A new key has to take the same place in both.
    static const Value keys[] = {Value(u"quorl"_qs),         Value(u"choices"_qs),
                                 Value(u"delta"_qs),         Value(u"reasoning_content"_qs),
                                 Value(u"content"_qs),       Value(u"tool_calls"_qs),
                                 Value(u"finish_reason"_qs), Value(u"usage"_qs)};
    const Value* found = map.find(keys[which]);
    return found ? *found : Value();
}

} // namespace

std::vector<ApiStreamEvent> decodeApiPayload(QStringView payload)
{
    return decodeApiPayloadUtf8(payload.toUtf8());
}

std::vector<ApiStreamEvent> decodeApiPayloadUtf8(QByteArrayView payload)
{
    // Text that is not JSON, or JSON that is not an object, yields no events and no error. This is
    // how the usual closing "[DONE]" passes without effect.
    std::vector<ApiStreamEvent> events;
    const Result<Value> decoded = decodeJsonUtf8(payload);
    if (!decoded)
        return events;
    const ValueMap* root = mapOf(*decoded);
    if (!root)
        return events;
    // A payload with a `quorl` map is a cost report and nothing else in it is read. An amount that
    // is missing counts as 0.
    if (const ValueMap* credits = mapOf(payloadMember(*root, kQuorl))) {
        events.push_back(CreditsEvent{numberOf(field(*credits, u"creditsSpent")).value_or(0),
                                      numberOf(field(*credits, u"creditsBalance")).value_or(0)});
        return events;
    }
    const Value choicesValue = payloadMember(*root, kChoices);
    const ValueList* choices = listOf(choicesValue);
    // Only the first choice is read. An empty list is normal for a payload that carries just
    // usage, which is why usage is read outside this block.
    if (choices && !choices->empty()) {
        if (const ValueMap* choice = mapOf(choices->front())) {
            const Value deltaValue = payloadMember(*choice, kDelta);
            if (const ValueMap* delta = mapOf(deltaValue)) {
                const Value reasoning = payloadMember(*delta, kReasoning);
                if (reasoning.isString())
                    events.push_back(ReasoningDelta{reasoning.toString()});
                const Value content = payloadMember(*delta, kContent);
                // Empty content adds nothing to the reply and is dropped. The type test also skips
                // null, often sent beside reasoning or tool calls.
                if (content.isString() && !content.toString().isEmpty())
                    events.push_back(ContentDelta{content.toString()});
                const Value toolCalls = payloadMember(*delta, kToolCalls);
                if (toolCalls.isList())
                    events.push_back(ToolCallDelta{toolCalls});
            }
            const Value finish = payloadMember(*choice, kFinish);
            if (finish.isString())
                events.push_back(FinishEvent{finish.toString()});
        }
    }
    const Value usage = payloadMember(*root, kUsage);
    if (usage.isMap())
        events.push_back(UsageEvent{ApiUsage::fromWire(usage)});
    return events;
}

// There are three outcomes. Without a project.json the identity stays empty and headers() sends
// nothing. With one that is unreadable or has no `remote` map, name and dir are the folder's name.
// With a `remote` map, the id and slug come from it as well.
ProjectIdentity ProjectIdentity::read(const std::optional<QString>& folder)
{
    ProjectIdentity identity;
    if (!folder || folder->isEmpty())
        return identity;
    const QString manifest = *folder + QStringLiteral("/project.json");
    if (!QFileInfo(manifest).isFile())
        return identity;
    const QString base = baseNameOf(*folder);
    const std::optional<QString> baseName =
        base.isEmpty() ? std::nullopt : std::optional<QString>(base);
    const Result<QByteArray> bytes = readFileBytes(manifest, kMaxProjectFileBytes);
    const Result<Value> decoded =
        bytes ? decodeJsonUtf8(*bytes) : Result<Value>(tl::unexpected(bytes.error()));
    const ValueMap* root = decoded ? mapOf(*decoded) : nullptr;
    const ValueMap* remote = root ? mapOf(field(*root, u"remote")) : nullptr;
    if (remote) {
        identity.id = trimmedText(*remote, u"projectId");
        identity.name = trimmedText(*remote, u"name");
        // A project linked to a remote but lacking a usable name there still goes by its folder's
        // name.
        if (!identity.name)
            identity.name = baseName;
        identity.slug = trimmedText(*remote, u"slug");
        identity.dir = baseName;
    } else {
        identity.name = baseName;
        identity.dir = baseName;
    }
    return identity;
}

QList<QPair<QByteArray, QByteArray>> ProjectIdentity::headers() const
{
    QList<QPair<QByteArray, QByteArray>> result;
    // Header values cannot carry arbitrary Unicode, so each is percent-encoded as UTF-8: "My shop"
    // is sent as "My%20shop". Fields without a value produce no header.
    const auto add = [&result](const char* name, const std::optional<QString>& value) {
        if (value)
            result.push_back({QByteArray(name), QUrl::toPercentEncoding(*value)});
    };
    add("x-quorl-project-id", id);
    add("x-quorl-project-name", name);
    add("x-quorl-project-slug", slug);
    add("x-quorl-project-dir", dir);
    return result;
}

ApiErrorKind classifyApiError(int status, const std::optional<QString>& code)
{
    // The code is tested before the status because it is more exact: a 503 with this code is
    // billingUnavailable, not upstream. An absent code never compares equal.
    if (code == u"billing_unavailable")
        return ApiErrorKind::billingUnavailable;
    if (status == 401)
        return ApiErrorKind::unauthorized;
    if (status == 402)
        return ApiErrorKind::outOfBalance;
    if (status == 429)
        return ApiErrorKind::rateLimited;
    if (status >= 500 && status <= 599)
        return ApiErrorKind::upstream;
    return ApiErrorKind::other;
}

ApiError apiErrorOf(int status, QString body, std::optional<std::int64_t> retryAfterSeconds)
{
    ApiError error;
    error.status = status;
    // A body that is not a JSON object is no failure here: code and balance stay empty and the
    // status alone decides the kind.
    if (const Result<Value> decoded = decodeJson(body); decoded && decoded->isMap()) {
        const ValueMap& map = *decoded->toMap();
        error.code = textOf(field(map, u"code"));
        error.balance = numberOf(field(map, u"balance"));
    }
    // The body is moved only after it has been parsed; moving it earlier would leave nothing to
    // decode.
    error.body = std::move(body);
    error.kind = classifyApiError(status, error.code);
    error.retryAfterSeconds = retryAfterSeconds;
    return error;
}

std::optional<std::int64_t> parseRetryAfter(const QByteArray& header)
{
    const QByteArray trimmed = header.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Checked by hand because toLongLong would accept a sign. The date form of the header also
    // ends here and gives none, so planRetry uses its own delays.
    for (char c : trimmed) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong seconds = trimmed.toLongLong(&ok);
    // Beyond the 64-bit range it is still far over any wait the plan accepts.
    return ok ? std::optional<std::int64_t>(seconds) : std::optional<std::int64_t>(INT64_MAX);
}

// `attempt` counts from 0 and must not be negative, as it is used as a shift. The caller keeps the
// count and the `refreshed` flag; the function itself remembers nothing.
RetryPlan planRetry(int attempt, bool canRefresh, const std::optional<QString>& code,
                    bool refreshed, std::optional<std::int64_t> retryAfterSeconds, int status)
{
    constexpr std::int64_t kMaxWaitSeconds = 30;
    if (code == u"billing_unavailable")
        return SurfaceError{};
    // One refresh is allowed. A second 401 with `refreshed` set is surfaced, which keeps a
    // rejected token from causing an endless loop.
    if (status == 401)
        return canRefresh && !refreshed ? RetryPlan(RefreshTokenThenRetry{})
                                        : RetryPlan(SurfaceError{});
    if (status == 429 || (status >= 500 && status <= 599)) {
        // Attempts 0, 1 and 2 may be followed by another try; attempt 3 surfaces the error.
        if (attempt + 1 > 3)
            return SurfaceError{};
        if (retryAfterSeconds) {
            // A wait of 30 seconds is accepted and becomes 30000 ms, while 31 is surfaced. Testing
            // before the multiplication also keeps the INT64_MAX from parseRetryAfter from
            // overflowing.
            if (*retryAfterSeconds > kMaxWaitSeconds)
                return SurfaceError{};
            return WaitThenRetry{*retryAfterSeconds * 1000};
        }
        // The wait doubles with each attempt: 400, 800, then 1600 ms.
        return WaitThenRetry{400LL << attempt};
    }
    return SurfaceError{};
}

// Prefers the host that reported the running request, but only if it belongs to the configured
// one; otherwise the cancel goes to the configured base.
ApiCancelTarget chooseCancelBase(const ApiConfig& config, const std::optional<QString>& proxyHost)
{
    ApiCancelTarget target{config.baseUrl, std::nullopt};
    if (!proxyHost || proxyHost->isEmpty())
        return target;
    const QUrl configured(config.baseUrl);
    const QString trusted = configured.host().toLower();
    const QString reported = proxyHost->trimmed().toLower();
    const QUrl candidate(QStringLiteral("https://") + reported);
    // The text must be a host with at most a port. "n2.proxy:8443" passes, since the part before
    // the colon equals the parsed host; "n2.proxy/x" fails through its path.
    const bool plainHost = candidate.isValid() &&
                           candidate.host() == reported.section(u':', 0, 0) &&
                           candidate.path().isEmpty() && candidate.userInfo().isEmpty();
    // The added dot makes the match end at a label border: for the configured host "proxy",
    // "n2.proxy" matches and "myproxy" does not.
    const bool underTrusted = !trusted.isEmpty() && (candidate.host() == trusted ||
                                                     candidate.host().endsWith(u'.' + trusted));
    if (configured.scheme() == u"https" && plainHost && underTrusted) {
        target.base = QStringLiteral("https://") + reported;
        return target;
    }
    // The base stays the configured one, and the refused text is returned as it was received, so
    // the caller can tell a refusal from a host that was never reported.
    target.refusedHost = *proxyHost;
    return target;
}

} // namespace quorl
