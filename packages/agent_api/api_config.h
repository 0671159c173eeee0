#pragma once

// The resolved settings of the API chat back-end: where requests go, which credentials and models
// they use, and the limits and prompt options of the agent loop. Immutable once built; a changed
// model is a new value made by copyWith. Made by ApiConfigStore.

#include "base/value.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace quorl {

enum class ApiBackendMode { proxy, direct };

// How a request asks for reasoning: by sending the reasoner model, or by the "thinking" field on
// the chat model.
enum class ReasoningTransport { model, thinkingParam };

// The one model the platform's proxy offers; also the default of every model setting.
inline constexpr char16_t kApiDefaultModel[] = u"deepseek-v4-flash";

struct ApiConfig {
    // Base address of requests, without a trailing path.
    QString baseUrl;
    // The API key in direct mode; empty in proxy mode (the proxy takes the platform token).
    QString token;
    ApiBackendMode mode = ApiBackendMode::proxy;
    QString chatPath;
    // Path of the cancel endpoint; none when the back-end has none.
    std::optional<QString> abortPath;
    QString chatModel = QString::fromUtf16(kApiDefaultModel);
    QString expertModel = QString::fromUtf16(kApiDefaultModel);
    QString reasonerModel = QString::fromUtf16(kApiDefaultModel);
    ReasoningTransport reasoningTransport = ReasoningTransport::thinkingParam;
    // "max_tokens" of every request and the output limit of the agent loop.
    int maxTokens = 32768;
    // The agent loop's round ceiling.
    int maxSteps = 50;
    bool reasoningDefault = false;
    bool autoEscalateReasoning = true;
    int contextWindow = 1048565;
    std::optional<double> temperature;
    std::optional<double> expertTemperature;
    QString reasoningEffort = QStringLiteral("high");
    bool tersePrompt = false;
    bool boundedPrompt = false;

    [[nodiscard]] ApiConfig copyWith(QString newChatModel,
                                     std::optional<double> newTemperature = std::nullopt) const
    {
        ApiConfig copy = *this;
        copy.chatModel = std::move(newChatModel);
        if (newTemperature)
            copy.temperature = newTemperature;
        return copy;
    }
    [[nodiscard]] ApiConfig forExpert() const
    {
        return copyWith(expertModel, expertTemperature ? expertTemperature : temperature);
    }
    [[nodiscard]] QUrl completionsUri() const { return QUrl(baseUrl + chatPath); }
    [[nodiscard]] bool isProxy() const { return mode == ApiBackendMode::proxy; }
};

} // namespace quorl
