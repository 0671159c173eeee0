#include "fake_model_api.h"

#include "base/json.h"
#include "base/value_map.h"

namespace quorl::testing_support {

namespace {

QByteArray event(const char* name, const QString& json)
{
    return QByteArray("event: ") + name + "\ndata: " + json.toUtf8() + "\n\n";
}

QString quoted(const QString& text)
{
    return encodeJson(Value(text)).value_or(QStringLiteral("\"\""));
}

QByteArray streamOf(const FakeModelApi::Reply& reply, const QString& model)
{
    QByteArray body;
    body += event("message_start",
                  QStringLiteral("{\"type\":\"message_start\",\"message\":{\"id\":\"msg_fake\","
                                 "\"type\":\"message\",\"role\":\"assistant\",\"model\":") +
                      quoted(model) +
                      QStringLiteral(",\"content\":[],\"stop_reason\":null,\"stop_sequence\":null,"
                                     "\"usage\":{\"input_tokens\":12,\"output_tokens\":1}}}"));
    if (reply.toolName.isEmpty()) {
        body += event("content_block_start", QStringLiteral("{\"type\":\"content_block_start\","
                                                            "\"index\":0,\"content_block\":{"
                                                            "\"type\":\"text\",\"text\":\"\"}}"));
        body += event("content_block_delta",
                      QStringLiteral("{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{"
                                     "\"type\":\"text_delta\",\"text\":") +
                          quoted(reply.text) + QStringLiteral("}}"));
    } else {
        body +=
            event("content_block_start",
                  QStringLiteral("{\"type\":\"content_block_start\",\"index\":0,"
                                 "\"content_block\":{\"type\":\"tool_use\",\"id\":\"toolu_fake\","
                                 "\"name\":") +
                      quoted(reply.toolName) + QStringLiteral(",\"input\":{}}}"));
        for (qsizetype at = 0; at < reply.toolInputJson.size(); at += 7)
            body += event("content_block_delta",
                          QStringLiteral("{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{"
                                         "\"type\":\"input_json_delta\",\"partial_json\":") +
                              quoted(QString::fromUtf8(reply.toolInputJson.mid(at, 7))) +
                              QStringLiteral("}}"));
    }
    body += event("content_block_stop",
                  QStringLiteral("{\"type\":\"content_block_stop\",\"index\":0}"));
    body += event("message_delta", QStringLiteral("{\"type\":\"message_delta\",\"delta\":{"
                                                  "\"stop_reason\":") +
                                       quoted(reply.stopReason) +
                                       QStringLiteral(",\"stop_sequence\":null},\"usage\":{"
                                                      "\"output_tokens\":7}}"));
    body += event("message_stop", QStringLiteral("{\"type\":\"message_stop\"}"));
    return body;
}

} // namespace

FakeModelApi::FakeModelApi()
{
    HttpServer::Options options;
    options.maxBodyBytes = 64 << 20;
    options.requestTimeout = Duration::fromSeconds(60);
    m_server = std::make_unique<HttpServer>(
        [this](const HttpRequest& request, const HttpResponder& responder) {
            serve(request, responder);
        },
        options);
}

FakeModelApi::~FakeModelApi() = default;

quint16 FakeModelApi::listen()
{
    return m_server->listen(0).value_or(0);
}

QString FakeModelApi::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_server->port());
}

void FakeModelApi::serve(const HttpRequest& request, const HttpResponder& responder)
{
    ++m_requests;
    if (request.method != "POST" || !request.path.startsWith(QLatin1String("/v1/messages"))) {
        responder.send(404, "{}", "application/json");
        return;
    }
    Result<Value> decoded = decodeJsonUtf8(request.body);
    const MapRef body =
        decoded && decoded->isMap() ? decoded->toMap() : std::make_shared<ValueMap>();
    const Value tools = body->value(QStringLiteral("tools"));
    const bool offersTools = tools.isList() && !tools.toList()->empty();
    const bool stream = body->value(QStringLiteral("stream")).isBool() &&
                        body->value(QStringLiteral("stream")).toBool();
    const Value modelValue = body->value(QStringLiteral("model"));
    const QString model = modelValue.isString() ? modelValue.toString() : QStringLiteral("fake");
    Reply reply = Reply::saying(QStringLiteral("Word"));
    if (offersTools) {
        m_toolRequests.push_back(request.body);
        if (!m_replies.empty()) {
            reply = m_replies.front();
            m_replies.pop_front();
        }
    }
    if (!stream) {
        responder.send(
            200,
            QString(QStringLiteral("{\"id\":\"msg_fake\",\"type\":\"message\",\"role\":"
                                   "\"assistant\",\"model\":") +
                    quoted(model) + QStringLiteral(",\"content\":[{\"type\":\"text\",\"text\":") +
                    quoted(reply.text) +
                    QStringLiteral("}],\"stop_reason\":\"end_turn\",\"stop_sequence\":"
                                   "null,\"usage\":{\"input_tokens\":3,\"output_tokens\":"
                                   "1}}"))
                .toUtf8(),
            "application/json");
        return;
    }
    if (responder.startStream(200, "text/event-stream")) {
        responder.writeChunk(streamOf(reply, model));
        responder.finish();
    }
}

} // namespace quorl::testing_support
