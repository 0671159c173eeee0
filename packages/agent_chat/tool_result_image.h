#pragma once

// The picture a tool returned in its result: Base64 checked strictly and bounded before it is
// decoded, shown either fitted (at most `extent` high) or as an `extent` square thumbnail. A
// picture that is not valid Base64, too large or not decodable shows "[unrenderable image]".

#include "agent_model/agent_chat_message.h"
#include "toolkit/widgets/component.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace quorl {

// Tool results carry screenshots, never more than this.
inline constexpr qsizetype kToolImageMaxBytes = 32 * 1024 * 1024;
inline constexpr double kToolImageThumbnail = 140.0;
inline constexpr double kToolImageInDialog = 400.0;
inline constexpr double kToolImageInBlock = 320.0;
inline constexpr char16_t kUnrenderableImage[] = u"[unrenderable image]";

// Standard Base64 without white space or stray characters, padding as the alphabet needs, at
// most kToolImageMaxBytes once decoded; none otherwise.
[[nodiscard]] std::optional<QByteArray> decodeToolImageBase64(const QString& text);

class ToolResultImage final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString base64{};
        double extent = kToolImageInBlock;
        bool square = false;
    };
    TK_VIEW_CLASS(ToolResultImage)
    TK_VIEW_FACTORY(ToolResultImage)
    explicit ToolResultImage(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

[[nodiscard]] tk::ViewPtr toolResultImageView(const AgentToolResultBlock& result, double extent,
                                              bool square = false);

} // namespace quorl
