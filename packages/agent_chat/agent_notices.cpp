/*
 * Builds the small notice boxes shown in the chat when the agent cannot answer or pictures are
 * being made, and the dialog for buying credits. agentNoticeView() asks agentNoticeReason() for a
 * reason word, which then decides the view's key, its callbacks and its title. AgentCreditsNotice
 * draws itself from supplied markup or natively, and both ways end in the same three callbacks; an
 * empty callback means no native button and an empty action name for the markup.
 * ImageGenerationNotice shares the box and text helpers but takes its content from progress
 * counts.
 */
#include "agent_chat/agent_notices.h"

#include "agent_chat/chat_glyphs.h"
#include "agent_chat/chat_message_surface.h"
#include "agent_chat/chat_style.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "plugin_manager/agent_interface.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/dialog.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/wrap_view.h"

#include <cmath>

#include <QDesktopServices>

namespace quorl {

namespace {

// Names shared between the markup, which receives them as variables in build(), and
// handleAction(), which matches them when the surface reports an action.
constexpr char16_t kTopUpAction[] = u"chat:credits:topup";
constexpr char16_t kSignInAction[] = u"chat:auth:signin";
constexpr char16_t kSetupAction[] = u"chat:agent:setup";

bool inRussian(tk::BuildContext& context)
{
    return EditorLocalizations::of(context).isRussian();
}

tk::ViewPtr noticeBox(const QuorlColors& colors, const QString& keyText, bool warning,
                      std::vector<tk::ViewPtr> items)
{
    return tk::make<tk::Container>({
        .key = tk::valueKey(Value(keyText)),
        .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{12, 10, 12, 10}),
        .decoration = tk::BoxDecoration::make(
            {.color = warning ? colors.warningSoft : colors.backgroundElevated,
             .border =
                 tk::Border::all(tk::BorderSide{.color = warning ? colors.warning : colors.border}),
             .borderRadius = tk::BorderRadius::circular(10)}),
        .margin = tk::EdgeInsetsGeometry(tk::EdgeInsets{12, 0, 12, 8}),
        .child = tk::make<tk::Wrap>({.spacing = 10.0,
                                     .runSpacing = 6.0,
                                     .crossAxisAlignment = tk::WrapCrossAlignment::center,
                                     .children = std::move(items)}),
    });
}

tk::ViewPtr noticeText(const QString& text, tk::Color color)
{
    return tk::make<tk::Text>(
        {.data = text, .style = tk::TextStyle{.color = color, .fontSize = 12.0}});
}

} // namespace

CreditsBilling::~CreditsBilling() = default;

// The tests run from the agent to the account: a missing agent hides the model state, and a model
// that is not ready hides a billing issue. With no agent and outOfCredits the answer is
// "agentMissing". The words returned are compared as plain text in agentNoticeView() and
// agentNoticeTitle(), so a change here must be made there too.
std::optional<QString> agentNoticeReason(std::optional<AgentBillingIssue> issue, bool offersBilling,
                                         bool hasAgent, AgentModelStatus modelStatus)
{
    if (!hasAgent)
        return u"agentMissing"_qs;
    if (modelStatus == AgentModelStatus::error)
        return u"agentError"_qs;
    if (modelStatus == AgentModelStatus::loading || modelStatus == AgentModelStatus::notLoaded)
        return u"agentStarting"_qs;
    if (issue == AgentBillingIssue::outOfCredits)
        return offersBilling ? u"outOfCredits"_qs : u"limitReached"_qs;
    if (issue == AgentBillingIssue::signedOut)
        return u"signedOut"_qs;
    if (issue == AgentBillingIssue::unavailable)
        return u"unavailable"_qs;
    return std::nullopt;
}

tk::ViewPtr agentNoticeView(std::optional<AgentBillingIssue> issue, AgentModelStatus modelStatus,
                            const std::shared_ptr<AgentInterface>& agent,
                            const CreditsBilling* billing, const std::function<void()>& signIn,
                            std::function<void()> topUp, QString markup)
{
    // A missing billing object counts as offering billing here, so outOfCredits keeps its own
    // title; the button below still needs the object, so that notice comes without one.
    const std::optional<QString> reason =
        agentNoticeReason(issue, !billing || billing->offersBilling(), bool(agent), modelStatus);
    if (!reason)
        return nullptr;
    AgentCreditsNotice::Props notice{.key = tk::valueKey(Value(u"notice-"_qs + *reason)),
                                     .reason = *reason,
                                     .markup = std::move(markup)};
    // Each callback is set just for its own reason, so at most one button appears. An empty topUp
    // passes through and gives no button.
    if (*reason == u"outOfCredits" && billing)
        notice.onTopUp = std::move(topUp);
    if (*reason == u"signedOut" && signIn)
        notice.onSignIn = signIn;
    if (*reason == u"agentError")
        if (const std::optional<QUrl> url = agentSetupUrl(agent.get()))
            notice.onSetup = [url = *url] { QDesktopServices::openUrl(url); };
    return tk::make<AgentCreditsNotice>(std::move(notice));
}

std::optional<QUrl> agentSetupUrl(const AgentInterface* agent)
{
    if (!agent)
        return std::nullopt;
    const std::optional<QString> address = agent->setupDocsUrl();
    if (!address)
        return std::nullopt;
    // Only a web page: an agent's setting must not make the button open a file or a program.
    const QUrl url(*address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // The host test refuses an address that has a web scheme but names no site; a bare file path
    // has neither a web scheme nor a host and is refused too.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    return url;
}

// The third field chooses the warning look: icon, colours and border. The words without a case of
// their own, "limitReached" and "unavailable", take the last title, as would a new reason until it
// gets a case.
AgentNoticeTitle agentNoticeTitle(const QString& reason)
{
    if (reason == u"outOfCredits")
        return {u"Out of credits"_qs, u"Кредиты закончились"_qs, true};
    if (reason == u"agentError" || reason == u"agentMissing")
        return {u"AI agent unavailable"_qs, u"AI-агент недоступен"_qs, true};
    if (reason == u"agentStarting")
        return {u"Loading model…"_qs, u"Загрузка модели…"_qs, false};
    if (reason == u"signedOut")
        return {u"Sign in to continue"_qs, u"Нужно войти в аккаунт"_qs, false};
    return {u"Generation is unavailable"_qs, u"Генерация недоступна"_qs, false};
}

tk::ViewPtr AgentCreditsNotice::build(tk::BuildContext& context) const
{
    if (m_props.markup.isEmpty())
        return buildNative(context);
    // The markup gets an empty action name when there is no callback, which lets it tell which
    // buttons would do something.
    const auto actionOf = [](const std::function<void()>& callback, const char16_t* action) {
        return Value(callback ? QString::fromUtf16(action) : QString());
    };
    auto variables = std::make_shared<std::vector<std::pair<QString, Value>>>(
        std::vector<std::pair<QString, Value>>{
            {u"reason"_qs, Value(m_props.reason)},
            {u"topUpAction"_qs, actionOf(m_props.onTopUp, kTopUpAction)},
            {u"signInAction"_qs, actionOf(m_props.onSignIn, kSignInAction)},
            {u"setupAction"_qs, actionOf(m_props.onSetup, kSetupAction)},
            {u"language"_qs, Value(inRussian(context) ? u"ru"_qs : u"en"_qs)}});
    // The props are copied: the surface's callbacks outlive this build.
    return tk::make<ChatMessageSurface>(
        {.markup = m_props.markup,
         .variables = std::move(variables),
         .fallback =
             [props = m_props](tk::BuildContext& inner) {
                 // A fresh notice made from the copied props draws the native form; calling
                 // buildNative() rather than build() matters, as build() would see the markup and
                 // make the surface again.
                 return AgentCreditsNotice(props).buildNative(inner);
             },
         .onAction =
             [props = m_props](const QString& action) {
                 return AgentCreditsNotice(props).handleAction(action);
             },
         .path = QString::fromUtf16(kAgentNoticeScreenPath)});
}

// True means the name is one of the three known here, even if its callback is empty and nothing
// ran; false tells the caller that the action was not handled.
bool AgentCreditsNotice::handleAction(const QString& action) const
{
    const auto run = [](const std::function<void()>& callback) {
        if (callback)
            callback();
        return true;
    };
    if (action == kTopUpAction)
        return run(m_props.onTopUp);
    if (action == kSignInAction)
        return run(m_props.onSignIn);
    if (action == kSetupAction)
        return run(m_props.onSetup);
    return false;
}

tk::ViewPtr AgentCreditsNotice::buildNative(tk::BuildContext& context) const
{
    const bool ru = inRussian(context);
    const QuorlColors& colors = chatColors(context);
    const AgentNoticeTitle title = agentNoticeTitle(m_props.reason);
    std::vector<tk::ViewPtr> items{
        tk::make<tk::Icon>({.icon = title.warning ? chat_glyphs::warning() : chat_glyphs::info(),
                            .size = 14.0,
                            .color = title.warning ? colors.warning : colors.textSecondary}),
        noticeText(ru ? title.russian : title.english, colors.textPrimary)};
    // Adds to items by reference, so the three calls below must come before items is moved into
    // the box; their order is the order on screen. An empty action adds nothing.
    const auto button = [&](const char16_t* key, const QString& label,
                            const std::function<void()>& action) {
        if (action)
            items.push_back(
                tk::make<tk::OutlinedButton>({.key = tk::valueKey(Value(QString::fromUtf16(key))),
                                              .onPressed = action,
                                              .child = tk::make<tk::Text>({.data = label})}));
    };
    button(u"notice-topup", ru ? u"Пополнить"_qs : u"Top up"_qs, m_props.onTopUp);
    button(u"notice-setup", ru ? u"Как настроить →"_qs : u"How to set up →"_qs, m_props.onSetup);
    button(u"notice-signin", ru ? u"Войти"_qs : u"Sign in"_qs, m_props.onSignIn);
    return noticeBox(colors, u"agent-notice"_qs, title.warning, std::move(items));
}

// The busy cases are tried first, so the later ones apply when nothing is being drawn. While busy,
// attempts counts those already made, so 2 shows as "attempt 3"; with 0 the number is left out.
QString imageGenerationLine(const ImageGenerationProgress& progress,
                            const EditorLocalizations& texts)
{
    const bool ru = texts.isRussian();
    if (progress.busy && progress.attempts > 0)
        return (ru ? u"Рисуем, попытка "_qs : u"Drawing, attempt "_qs) +
               QString::number(progress.attempts + 1) + u"…";
    if (progress.busy)
        return ru ? u"Рисуем…"_qs : u"Drawing…"_qs;
    if (progress.attempts <= 0)
        return ru ? u"Генерация изображения — ждём вас"_qs
                  : u"Image generation — waiting for you"_qs;
    // "One" is written out only for exactly one: 21 pictures are "21 картинка", not "Одна".
    if (progress.attempts == 1 && ru)
        return u"Одна картинка на просмотре"_qs;
    // Takes English at any count above zero and Russian from 2 up, leaving the word form to the
    // localization.
    return texts.plural(u"chatImagesToLookAt", progress.attempts);
}

// Rounds up so that a part of a credit is shown as a whole one: 0.2 gives 1 and 3.0 gives 3.
std::optional<qint64> imageGenerationCredits(const ImageGenerationProgress& progress)
{
    // Written as a negated comparison so that NaN, which is not greater than zero, also gives
    // nothing; it must not reach the integer conversion.
    if (!(progress.creditsSpent > 0))
        return std::nullopt;
    return qint64(std::ceil(progress.creditsSpent));
}

tk::ViewPtr ImageGenerationNotice::build(tk::BuildContext& context) const
{
    const QuorlColors& colors = chatColors(context);
    const ImageGenerationProgress& progress = m_props.progress;
    // The spinner is boxed at 14 by 14, the size of the icon it stands in for, so the text does
    // not shift when drawing ends.
    std::vector<tk::ViewPtr> items{
        progress.busy ? tk::make<tk::SizedBox>({.width = 14.0,
                                                .height = 14.0,
                                                .child = tk::make<tk::CircularProgressIndicator>(
                                                    {.color = colors.primary, .strokeWidth = 1.5})})
                      : tk::make<tk::Icon>({.icon = tk::IconData::material(u"image"_qs),
                                            .size = 14.0,
                                            .color = colors.textSecondary}),
        noticeText(imageGenerationLine(progress, EditorLocalizations::of(context)),
                   colors.textPrimary)};
    if (const std::optional<qint64> credits = imageGenerationCredits(progress))
        items.push_back(noticeText(QString::number(*credits), colors.textMuted));
    return noticeBox(colors, u"image-generation-notice"_qs, false, std::move(items));
}

// An empty signIn gives an empty function, which agentNoticeView() takes as no sign-in button;
// wrapping it regardless would show a button with nothing to call.
std::function<void()> signInFrom(const tk::StateBase& view,
                                 const std::function<void(tk::BuildContext&)>& signIn)
{
    if (!signIn)
        return {};
    // The view is held by reference, so it must outlive the returned function. The mounted test
    // covers a view that still exists but has left the tree, and the context is asked for at the
    // press rather than stored.
    return [&view, signIn] {
        if (view.mounted())
            signIn(view.context());
    };
}

void showCreditsTopUpDialog(tk::BuildContext& context, std::shared_ptr<CreditsBilling> billing)
{
    const bool ru = inRussian(context);
    // Read once at opening, so the list stays the same while the dialog is up; without billing it
    // is empty and the dialog shows just the title and the close button.
    const std::vector<CreditPack> packs = billing ? billing->packs() : std::vector<CreditPack>{};
    // The dialog sits in the overlay, above the chat's theme: it takes the opener's palette.
    const QuorlColors colors = chatColors(context);
    (void)tk::showDialog(context, [ru, packs, billing, colors](tk::BuildContext& inner) {
        tk::NavigatorState* navigator = tk::Navigator::maybeOf(inner, true);
        std::vector<tk::ViewPtr> rows{tk::make<tk::Text>(
            {.data = ru ? u"Пополнить"_qs : u"Top up"_qs,
             .style =
                 tk::TextStyle{.color = colors.textPrimary, .fontSize = 16.0, .fontWeight = 600}})};
        for (const CreditPack& pack : packs) {
            rows.push_back(tk::make<tk::SizedBox>({.height = 12.0}));
            // The pack's code is the link between button and purchase: code "small" gives the
            // action "billing:credits:small". The press passes this to billing and does not itself
            // close the dialog.
            const QString action = u"billing:credits:"_qs + pack.code;
            rows.push_back(tk::make<tk::OutlinedButton>(
                {.key = tk::valueKey(Value(u"topup-"_qs + pack.code)),
                 .onPressed =
                     [billing, action] {
                         if (billing)
                             billing->handleAction(action);
                     },
                 .child = tk::make<tk::Text>(
                     {.data = pack.name + u" · " + QString::number(pack.credits)})}));
        }
        rows.push_back(tk::make<tk::SizedBox>({.height = 12.0}));
        rows.push_back(tk::make<tk::Align>(
            {.alignment = tk::Alignment::centerRight(),
             .child = tk::make<tk::TextButton>(
                 {.key = tk::valueKey(Value(u"topup-close"_qs)),
                  .onPressed =
                      [navigator] {
                          if (navigator)
                              navigator->pop();
                      },
                  .autofocus = true,
                  .child = tk::make<tk::Text>({.data = ru ? u"Закрыть"_qs : u"Close"_qs})})}));
        return tk::make<tk::Dialog>({
            .key = tk::valueKey(Value(u"credits-topup"_qs)),
            .surface = {.backgroundColor = colors.backgroundSurface},
            .child = tk::make<tk::SizedBox>(
                {.width = 560.0,
                 .child = tk::make<tk::Padding>(
                     {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::all(20)),
                      .child = tk::make<tk::Column>(
                          {.mainAxisSize = tk::MainAxisSize::min,
                           .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                           .children = std::move(rows)})})}),
        });
    });
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::AgentCreditsNotice)
TK_DEFINE_VIEW_FACTORY(quorl::ImageGenerationNotice)
