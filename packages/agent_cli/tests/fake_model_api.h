#pragma once

// A model service for the agent CLI's tests, on the project's loopback HTTP server: a streamed
// request that offers tools gets the next scripted reply (text, or a tool use whose JSON input
// arrives in 7-byte pieces, with its stop reason and usage); a request without tools (the CLI's
// titles and summaries) gets one word. Every request body is kept for the test to read.

#include "base/value.h"
#include "http/http_server.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

namespace quorl::testing_support {

class FakeModelApi {
public:
    struct Reply {
        static Reply saying(const QString& text)
        {
            Reply reply;
            reply.text = text;
            return reply;
        }
        QString text;
        // A tool use instead of text when the name is set.
        QString toolName;
        QByteArray toolInputJson;
        QString stopReason = QStringLiteral("end_turn");
    };

    FakeModelApi();
    ~FakeModelApi();

    // Listens on a free loopback port; 0 on failure.
    quint16 listen();
    QString baseUrl() const;
    void script(Reply reply) { m_replies.push_back(std::move(reply)); }
    // Bodies of the requests that offered tools, oldest first.
    const std::vector<QByteArray>& toolRequests() const { return m_toolRequests; }
    int requestCount() const { return m_requests; }

private:
    void serve(const HttpRequest& request, const HttpResponder& responder);

    std::unique_ptr<HttpServer> m_server;
    std::deque<Reply> m_replies;
    std::vector<QByteArray> m_toolRequests;
    int m_requests = 0;
};

} // namespace quorl::testing_support
