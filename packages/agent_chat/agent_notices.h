#pragma once

// The one notice above the composer when the agent cannot take a prompt (no back-end, failed or
// starting, signed out, out of credits, unavailable), with the one way out that fits: a top-up,
// a sign-in or the back-end's setup page; the notice of an image generation in progress; and the
// credits top-up dialog. The account and its billing live above this package: the panel is given
// them as the CreditsBilling interface. Engine thread only.

#include "agent_model/agent_snapshots.h"
#include "agent_model/agent_types.h"
#include "toolkit/widgets/component.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace quorl {

class AgentInterface;
class EditorLocalizations;

// "agentMissing", "agentError", "agentStarting", "outOfCredits", "limitReached", "signedOut",
// "unavailable", or none; the first that holds, in that order.
[[nodiscard]] std::optional<QString> agentNoticeReason(std::optional<AgentBillingIssue> issue,
                                                       bool offersBilling, bool hasAgent,
                                                       AgentModelStatus modelStatus);

// The agent's setup documentation, only as an http or https address.
[[nodiscard]] std::optional<QUrl> agentSetupUrl(const AgentInterface* agent);

struct AgentNoticeTitle {
    QString english;
    QString russian;
    // Drawn in the warning colours.
    bool warning = false;
};
[[nodiscard]] AgentNoticeTitle agentNoticeTitle(const QString& reason);

inline constexpr char16_t kAgentNoticeScreenPath[] =
    u"chrome/components/agent_credits_notice.quorl";

// The notice drawn by its markup screen (kAgentNoticeScreenPath) when `markup` holds its text,
// with the variables "reason", "topUpAction", "signInAction", "setupAction" (the action, or the
// empty text when its callback is missing) and "language"; natively when the text is empty or
// the screen cannot be drawn. The screen's three actions run their callbacks and count as
// handled; any other goes up the view tree.
class AgentCreditsNotice final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString reason{};
        QString markup{};
        std::function<void()> onTopUp{};
        std::function<void()> onSignIn{};
        std::function<void()> onSetup{};
    };
    TK_VIEW_CLASS(AgentCreditsNotice)
    TK_VIEW_FACTORY(AgentCreditsNotice)
    explicit AgentCreditsNotice(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;
    // The screen's action: runs its callback; false for an action that is not the notice's.
    bool handleAction(const QString& action) const;

private:
    tk::ViewPtr buildNative(tk::BuildContext& context) const;

    Props m_props;
};

struct ImageGenerationProgress {
    // Some generation is drawing now.
    bool busy = false;
    // Attempts over all open generation sessions.
    int attempts = 0;
    double creditsSpent = 0;
};

[[nodiscard]] QString imageGenerationLine(const ImageGenerationProgress& progress,
                                          const EditorLocalizations& texts);
// The credits spent rounded up to a whole number; none when nothing was spent.
[[nodiscard]] std::optional<qint64> imageGenerationCredits(const ImageGenerationProgress& progress);

class ImageGenerationNotice final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        ImageGenerationProgress progress{};
    };
    TK_VIEW_CLASS(ImageGenerationNotice)
    TK_VIEW_FACTORY(ImageGenerationNotice)
    explicit ImageGenerationNotice(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

// A pack of credits the platform sells; its name, price and amount come from the platform.
struct CreditPack {
    QString code;
    QString name;
    qint64 priceKopecks = 0;
    QString currency;
    qint64 credits = 0;
    QString description;
};

// The platform account's billing, implemented above this package.
class CreditsBilling {
public:
    virtual ~CreditsBilling();
    // Whether the account offers billing at all (an account without says so).
    [[nodiscard]] virtual bool offersBilling() const = 0;
    [[nodiscard]] virtual std::vector<CreditPack> packs() const = 0;
    // "billing:credits:" + a pack's code starts its checkout; answers whether it was handled.
    virtual bool handleAction(const QString& action) = 0;
};

// The notice for why the agent cannot take a prompt, with the way out that fits the reason: the
// top-up (`topUp`) when billing is offered, the sign-in when signed out, the back-end's setup
// page after an error; none while the agent can take a prompt. `markup`: the notice's screen text
// (empty: native).
[[nodiscard]] tk::ViewPtr agentNoticeView(std::optional<AgentBillingIssue> issue,
                                          AgentModelStatus modelStatus,
                                          const std::shared_ptr<AgentInterface>& agent,
                                          const CreditsBilling* billing,
                                          const std::function<void()>& signIn,
                                          std::function<void()> topUp, QString markup = {});

// The notice's sign-in for a view: `signIn` over the view's screen while the view is on screen;
// none without one.
[[nodiscard]] std::function<void()>
signInFrom(const tk::StateBase& view, const std::function<void(tk::BuildContext&)>& signIn);

// The top-up dialog: one button per pack the billing holds now ("name · credits"), and Close.
void showCreditsTopUpDialog(tk::BuildContext& context, std::shared_ptr<CreditsBilling> billing);

} // namespace quorl
