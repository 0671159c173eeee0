#pragma once

// Answers one documentation question with the API back-end's model: a fresh question (operations,
// ledger and the knowledge toolset), the agent loop over the five knowledge tools with the mode's
// system prompt and reasoning off, stopped as soon as the model finishes through answer or
// not_found, or when the rounds or the token budget run out. The outcome carries the grounded
// answer (or what is kept of it), or why there is none, and every source served.
//
// The API back-end's knowledge driver; holds no state between questions. Engine thread; a failure
// of the model service reaches the caller of ask() as an exception after the turn is cancelled.

#include "agent_api/api_agent_loop.h"
#include "agent_api/api_chat_client.h"
#include "agent_api/api_config_store.h"
#include "mcp_tools/knowledge_service.h"

#include <cstdint>

namespace quorl {

class KnowledgeTraversal : public KnowledgeDriver {
public:
    static constexpr int kRoundLimit = 20;
    static constexpr std::int64_t kTokenCeiling = 200'000;

    // `streamer` sends one request to the model.
    explicit KnowledgeTraversal(ApiCompletion streamer, int roundLimit = kRoundLimit,
                                std::int64_t tokenCeiling = kTokenCeiling);

    [[nodiscard]] Task<KnowledgeOutcome> ask(QString question, DocCorpusRef corpus,
                                             KnowledgeMode mode) override;

    // The five knowledge tools in the chat-completions form, sorted.
    [[nodiscard]] static ValueList toolDefinitions();
    // Blank, not JSON or not an object: an empty object.
    [[nodiscard]] static Value decodeArguments(const QString& text);
    [[nodiscard]] static QString systemPrompt(KnowledgeMode mode);

private:
    ApiCompletion m_streamer;
    int m_roundLimit;
    std::int64_t m_tokenCeiling;
};

// The API back-end's driver over its configuration with the default model: none when the back-end
// is not configured. In proxy mode the client takes the platform account's token.
[[nodiscard]] KnowledgeDriverRef buildApiKnowledgeDriver(const ApiConfigStore& store,
                                                         ApiTokenProvider tokenProvider,
                                                         ApiChatClient::Options clientOptions = {});

} // namespace quorl
