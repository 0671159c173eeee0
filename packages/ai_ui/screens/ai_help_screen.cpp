/*
 * Draws the help screen and runs the support actions its document sends. Data flows to the
 * document through a host variable: the state listens to the support controller and sets the
 * variable anew when the controller changes. Actions flow back through onAction to
 * handleSupportAction, which matches prefixes and calls the controller; a sent request yields a
 * ticket, which is shown in a toast. When the document cannot be shown, nativeBody builds a page
 * from the constant tables here, with ContactSection at its end.
 */
#include "ai_ui/screens/ai_help_screen.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/screens/screen_button.h"
#include "ai_ui/screens/screen_parts.h"
#include "ai_ui/support/support_controller.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_kit.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "render/components/toast.h"

#include "base/json.h"
#include "base/value_text.h"

#include "async/subscription.h"

#include "toolkit/material/input_decoration.h"
#include "toolkit/material/text_field.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/wrap_view.h"

#include <array>

namespace quorl {

namespace {

// Gives null as an empty text and a string as it is; other values go through valueToText. Fields
// of a decoded message can thus have any type without failing the send.
QString textOf(const Value& value)
{
    if (value.isNull())
        return {};
    return value.isString() ? value.toString() : valueToText(value);
}

// One card of the native category grid. The texts are kept in both languages and chosen by
// studioText while building, so a language change needs no new table.
struct Category {
    char32_t icon;
    const char16_t* en;
    const char16_t* ru;
    const char16_t* aboutEn;
    const char16_t* aboutRu;
    // A fixed number written on the card; it is not counted from kArticles.
    int count;
};

// The grid shows the cards in this order. The icons are code points of the Lucide icon font, which
// helpIcon draws.
constexpr std::array<Category, 6> kCategories = {{
    {0xE412, u"Generation", u"Генерация", u"Prompts, models, iterations and export.",
     u"Промпты, модели, итерации и экспорт.", 18},
    {0xE1DD, u"Brand Kit", u"Brand Kit", u"Colors, fonts, logos and kit setup.",
     u"Цвета, шрифты, логотипы и настройка кита.", 11},
    {0xE207, u"Templates", u"Шаблоны", u"Starting points for any project type.",
     u"Начальные точки для любого типа проекта.", 7},
    {0xE1A4, u"Workspace", u"Воркспейс", u"Teams, members and plan management.",
     u"Команды, участники и управление планом.", 9},
    {0xE0AA, u"Billing", u"Оплата", u"Plans, invoices and payment methods.",
     u"Планы, счета и методы оплаты.", 6},
    {0xE093, u"API & Integrations", u"API и интеграции", u"API keys, webhooks and integrations.",
     u"API-ключи, вебхуки и интеграции.", 5},
}};

// One row of the native article list: a title and a smaller line below it, each in both languages.
struct Article {
    const char16_t* en;
    const char16_t* ru;
    const char16_t* metaEn;
    const char16_t* metaRu;
};

constexpr std::array<Article, 5> kArticles = {{
    {u"Getting started with AI generation", u"Начало работы с AI-генерацией",
     u"Generation · 5 min read", u"Генерация · 5 мин"},
    {u"Setting up your first Brand Kit", u"Настройка первого Brand Kit", u"Brand Kit · 8 min read",
     u"Brand Kit · 8 мин"},
    {u"Inviting team members to your workspace", u"Приглашение участников в воркспейс",
     u"Workspace · 3 min read", u"Воркспейс · 3 мин"},
    {u"Managing your subscription and billing", u"Управление подпиской и оплатой",
     u"Billing · 4 min read", u"Оплата · 4 мин"},
    {u"Connecting your own API key", u"Подключение собственного API-ключа", u"API · 6 min read",
     u"API · 6 мин"},
}};

// ContactSectionState remembers the chosen topic as an index into this table, and builds one chip
// per entry in this order.
constexpr std::array<std::pair<const char16_t*, const char16_t*>, 4> kTopics = {{
    {u"Generation", u"Генерация"},
    {u"Billing", u"Оплата"},
    {u"Account", u"Аккаунт"},
    {u"Other", u"Другое"},
}};

// The address the native contact note names until sending from the form is possible.
constexpr char16_t kSupportAddress[] = u"support@quorl.app";

// The framed surface shared by the categories, the articles and the contact form. The default
// padding of 20 is what the contact form uses; category cards pass 16 and article rows 14.
tk::ViewPtr helpCard(const QuorlColors& colors, tk::ViewPtr child, double padding = 20)
{
    return tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::all(padding),
         .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = colors.backgroundSurface,
             .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
             .borderRadius = tk::BorderRadius::circular(12)}),
         .child = std::move(child)});
}

tk::ViewPtr helpGap(double height)
{
    return tk::make<tk::SizedBox>({.height = height});
}

tk::ViewPtr helpIcon(char32_t codePoint, double size, tk::Color color)
{
    return tk::make<tk::Icon>(
        {.icon = tk::IconData::lucide(codePoint), .size = size, .color = color});
}

// The contact card: topic chips and the message; its send button stays disabled.
class ContactSection final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
    };
    TK_VIEW_CLASS(ContactSection)
    explicit ContactSection(Props props)
        : tk::StatefulView(props.key)
    {}
    std::unique_ptr<tk::StateBase> createState() const override;
};

// Keeps the chosen topic and the typed message in the state rather than in the view, so both
// survive when the parent builds a new ContactSection.
class ContactSectionState final : public tk::State<ContactSection> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        std::vector<tk::ViewPtr> chips;
        for (int i = 0; i < int(kTopics.size()); ++i) {
            const bool selected = m_topic == i;
            // The chip's colours depend on the selection, and AnimatedContainer blends from the
            // old ones to the new ones over 150 ms when another chip is tapped.
            chips.push_back(screenButton(
                tk::make<tk::AnimatedContainer>(
                    {.padding = tk::EdgeInsets::symmetric(12, 6),
                     .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                         .color = selected ? colors.primarySoft : colors.backgroundPage,
                         .border = tk::Border::all(tk::BorderSide{
                             .color = selected ? colors.primary : colors.border}),
                         .borderRadius = tk::BorderRadius::circular(16)}),
                     .child = screenLabel(studioText(context, kTopics[i].first, kTopics[i].second),
                                          12, selected ? colors.primary : colors.textPrimary,
                                          selected ? 600 : 400),
                     .animation = {.duration = Duration::fromMilliseconds(150)}}),
                [this, i] {
                    // The index is captured by value, so each chip keeps its own number after the
                    // loop ends. The field is set before setState, as the rebuild that follows
                    // reads it to colour the chips.
                    m_topic = i;
                    setState();
                },
                16));
        }
        tk::EditableText::Props message;
        // The field gets a pointer to the member, so the state must outlive it; a controller made
        // here instead would lose the typed text at each rebuild.
        message.controller = &m_message;
        message.style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 13};
        message.cursorColor = colors.primary;
        // Equal minimum and maximum keep the field four lines high whatever its content, so the
        // card does not grow while someone types.
        message.maxLines = 4;
        message.minLines = 4;
        // The English and Russian sentences both end in a space, as the address and the full stop
        // are appended directly after them.
        const QString note =
            studioText(context,
                       u"Sending requests from this form is coming soon; meanwhile write to ",
                       u"Отправка обращений из этой формы скоро появится; пока пишите на ") +
            QString::fromUtf16(kSupportAddress) + u"."_qs;
        return helpCard(
            colors,
            tk::make<tk::Column>(
                {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                 .children = {
                     tk::make<tk::Row>(
                         {.children =
                              {helpIcon(0xE10F, 18, colors.primary), tk::make<tk::SizedBox>({.width = 8}),
                               screenLabel(studioText(context, u"Contact Support",
                                                      u"Написать в поддержку"),
                                           17, colors.textPrimary, 600)}}),
                     helpGap(4),
                     screenLabel(studioText(context,
                                            u"Our team usually responds within one business day.",
                                            u"Наша команда обычно отвечает в течение одного "
                                            u"рабочего дня."),
                                 12, colors.textMuted, 400, 2),
                     helpGap(16),
                     screenLabel(studioText(context, u"Topic", u"Тема"), 12, colors.textMuted,
                                 600),
                     helpGap(8),
                     tk::make<tk::Wrap>({.spacing = 8, .runSpacing = 8, .children = chips}),
                     helpGap(16),
                     screenLabel(studioText(context, u"Message", u"Сообщение"), 12,
                                 colors.textMuted, 600),
                     helpGap(8),
                     tk::make<tk::Container>(
                         {.padding = tk::EdgeInsets::all(10),
                          .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                              .color = colors.backgroundPage,
                              .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                              .borderRadius = tk::BorderRadius::circular(8)}),
                          .child = tk::make<tk::TextField>(
                              {.editable = std::move(message),
                               .decoration = tk::InputDecoration{
                                   .collapsed = true,
                                   .hintText = studioText(context,
                                                          u"Describe your issue or question…",
                                                          u"Опишите вашу проблему или вопрос…")}})}),
                     helpGap(10),
                     tk::make<tk::Text>(
                         {.data = note,
                          .style = tk::TextStyle{.color = colors.textMuted,
                                                 .fontSize = 11,
                                                 .fontStyle = tk::FontStyle::italic}}),
                     helpGap(14),
                     tk::make<tk::Align>(
                         {.alignment = tk::Alignment::centerRight(),
                          .child = tk::make<QuorlButton>(
                              {.label = studioText(context, u"Send message", u"Отправить"),
                               .onPressed = {},
                               .variant = QuorlButtonVariant::primary})}),
                 }}));
    }

private:
    // An index into kTopics; -1 matches no chip, so none is highlighted until the first tap.
    int m_topic = -1;
    tk::TextEditingController m_message;
};

std::unique_ptr<tk::StateBase> ContactSection::createState() const
{
    return std::make_unique<ContactSectionState>();
}

// Ties the screen to one support controller at a time. m_changes is the subscription to that
// controller and m_view the variable the document reads; both have to follow when the view arrives
// with another controller.
class AiHelpScreenState final : public tk::State<AiHelpScreen> {
public:
    void initState() override { listen(); }

    void didUpdateView(const tk::View& old) override
    {
        // The parent may rebuild the view often with the same controller; the subscription and the
        // variable are then left as they are.
        if (static_cast<const AiHelpScreen&>(old).props().support == view().props().support)
            return;
        // Dropped explicitly because listen() assigns nothing when the new view has no controller,
        // which would leave the old listener in place. The republish after it is needed as well: a
        // new controller need not notify just because it was attached.
        m_changes = {};
        listen();
        republish();
    }

    // The listener captures this state, so the subscription must end before the state goes away.
    void dispose() override { m_changes = {}; }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        const ChromeMarkupLoader loader = view().props().chromeLoader;
        // The support variable is handed over by reference, not as a snapshot of its value. Later
        // changes reach the document through setValue, without this method having to run again.
        return tk::make<ChromeSurface>(
            {.load = chromeDocumentOf(loader, u"chrome/help"_qs),
             .fallback = [this](tk::BuildContext& context) { return nativeBody(context); },
             .path = u"chrome/help.quorl"_qs,
             .importLoader = chromeImportsOf(loader),
             .variables = {{u"support"_qs, Value(HostRef(supportVariable()))}},
             .onAction = [this](const QString& action) { return mounted() && onAction(action); }});
    }

private:
    SupportController* support() const { return view().props().support.get(); }

    // Does nothing without a controller. Callers release an earlier subscription first; on the
    // first call there is none.
    void listen()
    {
        if (SupportController* s = support())
            m_changes = s->addListener([this] { republish(); });
    }

    // Creates the variable on first use, with the controller's current markup or null when there
    // is no controller. Later calls return the same object, so the document stays bound to one
    // variable even when the controller is exchanged.
    const std::shared_ptr<QuorlSubscribeVariable>& supportVariable()
    {
        if (!m_view)
            m_view = QuorlSubscribeVariable::create(support() ? support()->toMarkup() : Value());
        return m_view;
    }

    // Replaces the whole value with fresh markup instead of patching parts of it. Without a
    // controller the variable keeps the value it had.
    void republish()
    {
        if (SupportController* s = support())
            supportVariable()->setValue(s->toMarkup());
    }

    bool onAction(const QString& action)
    {
        SupportController* s = support();
        // Without a controller the action is reported as not handled, whatever its text.
        if (!s)
            return false;
        // Read once when the action arrives: the locale sent with the request and the language of
        // the toast then agree, even if the studio's language changes while the request is under
        // way.
        const bool russian = studioRussian(context());
        return handleSupportAction(*s, action, russian ? u"ru"_qs : u"en"_qs,
                                   [this, alive = anchor(), russian](const QString& ticket) {
                                       // The ticket arrives after a wait, in which the screen may
                                       // have been closed. The anchor is asked first, because
                                       // context() is needed for the toast and belongs to a
                                       // mounted state.
                                       if (!alive.mounted())
                                           return;
                                       QuorlToast::show(context(), supportSentMessage(ticket, russian),
                                                        {.duration = Duration::fromSeconds(3),
                                                         .icon = u"circle_check"_qs});
                                   });
    }

    // The page in place of the document: a scrolling column at most 880 wide, centred once there
    // is more room, with 32 of padding around it. The column stretches its children, so the cards
    // and the contact form share the full column width.
    tk::ViewPtr nativeBody(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return tk::make<tk::Container>(
            {.color = colors.backgroundPage,
             .child = tk::make<tk::SingleChildScrollView>(
                 {.padding = tk::EdgeInsets::all(32),
                  .child = tk::make<tk::Center>(
                      {.child = tk::make<tk::ConstrainedBox>(
                           {.constraints = tk::BoxConstraints{0, 880, 0, tk::kInfinity},
                            .child = tk::make<tk::Column>(
                                {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                 .children = {hero(context), helpGap(32),
                                              sectionLabel(context, u"Browse by Category",
                                                           u"Разделы"),
                                              helpGap(12), categories(context), helpGap(32),
                                              sectionLabel(context, u"Popular Articles",
                                                           u"Популярные статьи"),
                                              helpGap(12), articles(context), helpGap(32),
                                              tk::make<ContactSection>({})}})})})})});
    }

    tk::ViewPtr hero(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        tk::EditableText::Props search;
        // The search text lives in the state for the same reason as the contact message:
        // rebuilding the page must not clear it.
        search.controller = &m_search;
        search.style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 13};
        search.cursorColor = colors.primary;
        tk::ViewPtr field = tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(12, 10),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .color = colors.backgroundSurface,
                 .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                 .borderRadius = tk::BorderRadius::circular(10)}),
             .child = tk::make<tk::Row>(
                 {.children = {helpIcon(0xE151, 15, colors.textMuted),
                               tk::make<tk::SizedBox>({.width = 8}),
                               tk::make<tk::Expanded>(
                                   {.child = tk::make<tk::TextField>(
                                        {.editable = std::move(search),
                                         .decoration = tk::InputDecoration{
                                             .collapsed = true,
                                             .hintText = studioText(context,
                                                                    u"Search for articles…",
                                                                    u"Поиск по статьям…")}})}),
                               tk::make<tk::Container>(
                                   {.padding = tk::EdgeInsets::symmetric(6, 2),
                                    .decoration = std::make_shared<tk::BoxDecoration>(
                                        tk::BoxDecoration::Props{
                                            .color = colors.backgroundPage,
                                            .border = tk::Border::all(
                                                tk::BorderSide{.color = colors.border}),
                                            .borderRadius = tk::BorderRadius::circular(6)}),
                                    .child = screenLabel(u"⌘K"_qs, 11, colors.textMuted)})}})});
        return tk::make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::start,
             .children = {
                 tk::make<tk::Row>(
                     {.children = {helpIcon(0xE101, 14, colors.primary),
                                   tk::make<tk::SizedBox>({.width = 6}),
                                   screenLabel(studioText(context, u"Support Center",
                                                          u"Центр поддержки"),
                                               12, colors.primary, 600)}}),
                 helpGap(10),
                 screenLabel(studioText(context, u"How can we help?", u"Чем можем помочь?"), 30,
                             colors.textPrimary, 700),
                 helpGap(8),
                 screenLabel(studioText(context,
                                        u"Knowledge base, generation guides, Brand Kit setup and "
                                        u"answers to common questions.",
                                        u"База знаний, гайды по генерации, настройке Brand Kit и "
                                        u"ответы на популярные вопросы."),
                             14, colors.textMuted, 400, 2),
                 helpGap(18),
                 tk::make<tk::ConstrainedBox>(
                     {.constraints = tk::BoxConstraints{0, 560, 0, tk::kInfinity},
                      .child = field}),
             }});
    }

    // Upper-cases after the language is chosen, so callers pass both texts in ordinary case.
    static tk::ViewPtr sectionLabel(tk::BuildContext& context, const char16_t* en,
                                    const char16_t* ru)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return screenLabel(studioText(context, en, ru).toUpper(), 11, colors.textMuted, 700);
    }

    // Builds the cards first, without a width, and leaves sizing to the layout builder, which
    // learns the available width during layout.
    static tk::ViewPtr categories(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        std::vector<tk::ViewPtr> cards;
        for (const Category& c : kCategories) {
            // The translated word carries its own leading space, so 18 becomes "18 articles".
            const QString count = QString::number(c.count) +
                                  studioText(context, u" articles", u" статей");
            cards.push_back(screenButton(
                helpCard(colors,
                     tk::make<tk::Column>(
                         {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                          .children = {helpIcon(c.icon, 20, colors.primary), helpGap(10),
                                       screenLabel(studioText(context, c.en, c.ru), 14,
                                                   colors.textPrimary, 600),
                                       helpGap(4),
                                       screenLabel(studioText(context, c.aboutEn, c.aboutRu), 12,
                                                   colors.textMuted, 400, 2),
                                       helpGap(10), screenLabel(count, 11, colors.textMuted)}}),
                     16),
                [] {}, 12));
        }
        // The builder runs after this method has returned, so it captures the list of cards by
        // value.
        return tk::make<tk::LayoutBuilder>(
            {.builder = [cards](tk::BuildContext&, const tk::BoxConstraints& constraints) {
                const double width = constraints.maxWidth;
                // Three columns need more than 600; exactly 600 still gives two. Inside
                // nativeBody, with its padding of 32 on both sides, that means more than 664 for
                // the whole page.
                const int columns = width > 600 ? 3 : 2;
                // Takes the gaps off, divides the rest, and gives up 0.01 per card so that
                // rounding cannot push the last card onto the next line. For 880 and three
                // columns: (880 - 32) / 3 - 0.01 is about 282.66, and three cards with two gaps
                // take about 879.97. The 16 here must equal the spacing given to Wrap below.
                const double cardWidth = (width - 16 * (columns - 1)) / columns - 0.01;
                std::vector<tk::ViewPtr> sized;
                for (const tk::ViewPtr& c : cards)
                    sized.push_back(tk::make<tk::SizedBox>({.width = cardWidth, .child = c}));
                return tk::make<tk::Wrap>(
                    {.spacing = 16, .runSpacing = 16, .children = std::move(sized)});
            }});
    }

    // Stacks the articles as full-width rows. The middle column is expanded, so it takes the space
    // between the two icons and keeps the right-hand one at the edge.
    static tk::ViewPtr articles(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        std::vector<tk::ViewPtr> rows;
        for (const Article& a : kArticles) {
            // Puts a gap before each row except the first, so the list neither starts nor ends
            // with one: five articles give nine children.
            if (!rows.empty())
                rows.push_back(helpGap(8));
            rows.push_back(screenButton(
                helpCard(colors,
                     tk::make<tk::Row>(
                         {.children = {helpIcon(0xE0CC, 16, colors.textMuted),
                                       tk::make<tk::SizedBox>({.width = 12}),
                                       tk::make<tk::Expanded>({.child = tk::make<tk::Column>(
                                           {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                            .children = {screenLabel(studioText(context, a.en, a.ru),
                                                                     13, colors.textPrimary, 600),
                                                         helpGap(2),
                                                         screenLabel(studioText(context, a.metaEn,
                                                                                a.metaRu),
                                                                     11, colors.textMuted)}})}),
                                       helpIcon(0xE06F, 16, colors.textMuted)}}),
                     14),
                [] {}, 12));
        }
        return tk::make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .children = std::move(rows)});
    }

    // Empty until supportVariable() is first called, so code here goes through that method rather
    // than reading the field.
    std::shared_ptr<QuorlSubscribeVariable> m_view;
    // Holds the listener on the current controller; assigning an empty subscription is how
    // didUpdateView and dispose let go of it.
    Subscription m_changes;
    tk::TextEditingController m_search;
};

} // namespace

std::unique_ptr<tk::StateBase> AiHelpScreen::createState() const
{
    return std::make_unique<AiHelpScreenState>();
}

// The ticket is inserted as it was received; ticket "A1" gives "Request A1 sent to support" in
// English.
QString supportSentMessage(const QString& ticket, bool russian)
{
    return russian ? u"Заявка "_qs + ticket + u" отправлена в службу поддержки"_qs
                   : u"Request "_qs + ticket + u" sent to support"_qs;
}

namespace {

// The lists, the locale and the callback are taken by value, since the coroutine can still be
// waiting when the handler that started it has returned.
Task<> sendSupportRequest(SupportController& support, QStringList fields, QStringList marks,
                          QString locale, std::function<void(const QString&)> onSent)
{
    // The order is turned round here: the second field of the message is passed before the first.
    // value() gives an empty text for a missing index instead of failing.
    auto sending = support.send(std::move(locale), std::move(marks), fields.value(1),
                                fields.value(0));
    const std::optional<QString> ticket = co_await std::move(sending);
    // Without a ticket the callback is not called, so the caller hears of success alone.
    if (ticket && onSent)
        onSent(*ticket);
}

} // namespace

// Returns whether the action belongs to support, not whether it achieved anything: a malformed or
// refused request still counts as handled, while an unknown name after "support." does not. onSent
// is called later, if a ticket arrives.
bool handleSupportAction(SupportController& support, const QString& action, const QString& locale,
                         std::function<void(const QString& ticket)> onSent)
{
    if (!action.startsWith(u"support."))
        return false;
    // Cuts off the eight characters of "support.", so the comparisons below see just the command
    // and its argument.
    const QString rest = action.mid(8);
    if (rest == u"attach") {
        (void)support.attach();
        return true;
    }
    if (rest == u"new") {
        support.startOver();
        return true;
    }
    if (rest.startsWith(u"remove:")) {
        bool ok = false;
        const int index = rest.mid(7).toInt(&ok);
        // An argument that is not a whole number is ignored. Negative or too large indexes are
        // passed on, so the range is left to the controller.
        if (ok)
            support.remove(index);
        return true;
    }
    // The last known command; anything else is given back to the caller as not handled.
    if (!rest.startsWith(u"send:"))
        return false;
    const Result<Value> decoded = decodeJson(rest.mid(5));
    // Expects a JSON list with at least two entries. Text that does not decode, another type or a
    // shorter list, such as ["one"], ends here with nothing sent.
    if (!decoded || !decoded->isList() || decoded->toList()->size() < 2)
        return true;
    // Checked before the request is started, so someone who is not signed in causes no call to
    // send.
    if (!support.identity().signedIn)
        return true;
    const ValueList& list = *decoded->toList();
    QStringList marks;
    // The third entry is optional; when absent or not a list, the request goes out with no marks.
    // For ["one","two",["x"]] the marks are "x", and send receives "two" before "one".
    if (list.size() > 2 && list[2].isList()) {
        for (const Value& mark : *list[2].toList())
            marks << textOf(mark);
    }
    (void)sendSupportRequest(support, {textOf(list[0]), textOf(list[1])}, marks, locale,
                             std::move(onSent));
    // Returns without waiting for the answer; the outcome reaches the caller through onSent.
    return true;
}

} // namespace quorl

// Stands outside the namespace, hence the qualified name.
TK_DEFINE_VIEW_FACTORY(quorl::AiHelpScreen)
