/*
 * Builds four settings panels out of the shared card, row and toggle helpers. Models and
 * notifications are stateful: the view carries Props, and its State keeps the edited values and
 * draws from them. Brand kits and the API are plain functions that return a head over a
 * placeholder card. A toggle redraws itself and hands its new value to the panel, which keeps it
 * in a member and then calls `markDirty` if one was given. A filter tab goes through setState()
 * instead, because the panel's own list changes with it.
 */
#include "ai_ui/settings/settings_sample_panels.h"

#include "ai_ui/screens/screen_button.h"
#include "ai_ui/screens/screen_parts.h"
#include "ai_ui/settings/settings_views.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"

#include <array>
#include <map>

namespace quorl {

namespace {

tk::IconData lucide(char32_t codePoint)
{
    return tk::IconData::lucide(codePoint);
}

// Pointers to literals let the table be constexpr; the QString for the map lookup is made from
// `key` at each build. The key must match a key of m_assignments letter for letter, otherwise the
// row falls back to m_default.
struct Task_ {
    const char16_t* key;
    const char16_t* en;
    const char16_t* ru;
};

// The order here is the order of the rows. The outer braces belong to std::array and the next pair
// to the C array inside it; with a single pair the first entry would be taken for the whole array.
// A fourth task needs the size raised to 4 as well.
constexpr std::array<Task_, 3> kTasks = {{
    {u"ui", u"UI generation", u"Генерация UI"},
    {u"carousel", u"Carousel", u"Карусель"},
    {u"chat", u"Chat / edit", u"Чат / правки"},
}};

// `provider` is optional so that "All" can be told from a real provider: nullopt means no filter,
// and m_filter starts out with that same value.
struct FilterTab {
    std::optional<AiProvider> provider;
    const char16_t* en;
    const char16_t* ru;
};

// Each AiProvider value has its tab here, after "All". A new provider without a tab would still be
// listed under "All" but could not be filtered for.
constexpr std::array<FilterTab, 5> kFilterTabs = {{
    {std::nullopt, u"All", u"Все"},
    {AiProvider::anthropic, u"Anthropic", u"Anthropic"},
    {AiProvider::openai, u"OpenAI", u"OpenAI"},
    {AiProvider::google, u"Google", u"Google"},
    {AiProvider::local, u"Local", u"Локальные"},
}};

struct EventLabel {
    const char16_t* key;
    const char16_t* en;
    const char16_t* ru;
    const char16_t* aboutEn;
    const char16_t* aboutRu;
};

// Supplies wording only: which events are listed, and in what order, comes from the preferences
// handed in. An entry without a matching preference draws nothing, and the 80% in the quota text
// is fixed wording that no code here computes.
constexpr std::array<EventLabel, 4> kEvents = {{
    {u"generation_done", u"Generation complete", u"Генерация завершена",
     u"When QUORL AI finishes building", u"Когда QUORL AI закончил сборку"},
    {u"comments", u"Comments & mentions", u"Комментарии и упоминания",
     u"When you are tagged in a project", u"Когда вас отметили в проекте"},
    {u"quota", u"Generation quota", u"Квота генераций", u"When 80% of the limit is used",
     u"Когда использовано 80% лимита"},
    {u"product_news", u"Product news & updates", u"Новости и обновления продукта",
     u"Monthly digest", u"Дайджест раз в месяц"},
}};

// Reads `models` and `spend` from the view's props on each build, so new lists show at the next
// one. The default model, the assignments, the router switch and the filter live in the State and
// start from the initial values at its end.
class ModelsPanelState final : public tk::State<SettingsModelsPanel> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        return settingsColumn({
            settingsPanelHead(context, studioText(context, u"Models", u"Модели"),
                              studioText(context,
                                         u"Enable models, set defaults, configure auto-routing "
                                         u"and limits.",
                                         u"Включите модели, выберите дефолт, настройте "
                                         u"авто-роутинг и лимиты.")),
            settingsGap(24), tasksCard(context), settingsGap(16), modelsCard(context), settingsGap(16),
            autoRouterCard(context), settingsGap(16), limitsCard(context), settingsGap(16),
            callToAction(context),
        });
    }

private:
    tk::ViewPtr tasksCard(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        std::vector<tk::ViewPtr> rows{settingsBlockTitle(
            context, std::nullopt,
            studioText(context, u"Different models for different tasks",
                       u"Разные модели для разных задач")),
                                      settingsGap(8)};
        // No task is skipped here, so i == 0 is enough to mark the row that goes without a border;
        // modelsCard, which filters, needs a flag instead.
        for (std::size_t i = 0; i < kTasks.size(); ++i) {
            // find() rather than operator[], which would insert an empty name for an unknown key.
            // With the starting values "ui" and "carousel" give "claude-sonnet" and "chat" gives
            // "gpt-4o"; a key missing from the map would show m_default. The tag prints this
            // string as stored and looks up no AiModel::name.
            const auto assigned = m_assignments.find(QString::fromUtf16(kTasks[i].key));
            const QString model = assigned != m_assignments.end() ? assigned->second : m_default;
            tk::ViewPtr tag = tk::make<tk::Container>(
                {.padding = tk::EdgeInsets::symmetric(10, 5),
                 .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                     .color = colors.backgroundPage,
                     .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                     .borderRadius = tk::BorderRadius::circular(14)}),
                 .child = tk::make<tk::Row>(
                     {.mainAxisSize = tk::MainAxisSize::min,
                      .children = {screenLabel(model, 12, colors.textPrimary, 600),
                                   tk::make<tk::SizedBox>({.width = 4}),
                                   tk::make<tk::Icon>({.icon = lucide(0xE06D),
                                                       .size = 12,
                                                       .color = colors.textMuted})}})});
            rows.push_back(settingsRow(context, studioText(context, kTasks[i].en, kTasks[i].ru),
                                       {}, tag, i == 0));
        }
        return settingsCard(context, settingsColumn(std::move(rows)));
    }

    // Two parts in one card: the provider tabs, and below them the models that pass m_filter. With
    // no models, or none of the chosen provider, the card keeps its title and tabs and simply has
    // no rows.
    tk::ViewPtr modelsCard(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        std::vector<tk::ViewPtr> tabs;
        for (const FilterTab& tab : kFilterTabs) {
            // Compares two optionals: two empty ones are equal, so "All" is highlighted at the
            // start, and an empty one never equals a provider. With m_filter at openai only the
            // OpenAI tab is current.
            const bool current = tab.provider == m_filter;
            tabs.push_back(tk::make<tk::Padding>(
                {.padding = tk::EdgeInsets::only(0, 0, 8, 0),
                 .child = screenButton(
                     tk::make<tk::Container>(
                         {.padding = tk::EdgeInsets::symmetric(12, 6),
                          .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                              .color = current ? colors.primarySoft : colors.backgroundPage,
                              .border = tk::Border::all(tk::BorderSide{
                                  .color = current ? colors.primary : colors.border}),
                              .borderRadius = tk::BorderRadius::circular(14)}),
                          .child = screenLabel(studioText(context, tab.en, tab.ru), 12,
                                               current ? colors.primary : colors.textSecondary,
                                               current ? 600 : 400)}),
                     [this, provider = tab.provider] {
                         // The lambda holds its own copy of this tab's provider. setState() must
                         // follow, since both the highlighted tab and the list below depend on
                         // m_filter. `markDirty` is left out: the filter changes what is listed,
                         // not a setting to be saved.
                         m_filter = provider;
                         setState();
                     },
                     14)}));
        }
        // The tabs sit in a horizontal scroll view, so labels wider than the card can be scrolled
        // to instead of being squeezed.
        std::vector<tk::ViewPtr> rows{
            settingsBlockTitle(context, std::nullopt,
                               studioText(context, u"Available models", u"Доступные модели"),
                               studioText(context,
                                          u"Enable or disable models for your workspace. The "
                                          u"radio button sets the default.",
                                          u"Включайте и выключайте модели для воркспейса. "
                                          u"Радио-кнопка задаёт модель по умолчанию.")),
            settingsGap(14),
            tk::make<tk::SingleChildScrollView>(
                {.options = {.scrollDirection = tk::Axis::horizontal},
                 .child = tk::make<tk::Row>({.children = std::move(tabs)})}),
        };
        // Follows the rows actually drawn, not the position in the list. With an anthropic model
        // before an openai one and the filter at openai, the first is skipped, and the second must
        // still count as first and go without the border.
        bool first = true;
        for (const AiModel& model : view().props().models) {
            // The filter is tested before it is dereferenced; an empty one lets each model
            // through.
            if (m_filter && model.provider != *m_filter)
                continue;
            rows.push_back(settingsRow(context, model.name, model.id, nullptr, first));
            first = false;
        }
        return settingsCard(context, settingsColumn(std::move(rows)));
    }

    // The text column is Expanded, so it takes the width left between the 40-wide icon box with
    // its gap of 14 and the toggle with its gap of 16.
    tk::ViewPtr autoRouterCard(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return settingsCard(
            context,
            tk::make<tk::Row>(
                {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                 .children = {
                     tk::make<tk::Container>(
                         {.decoration = std::make_shared<tk::BoxDecoration>(
                              tk::BoxDecoration::Props{
                                  .color = colors.primarySoft,
                                  .borderRadius = tk::BorderRadius::circular(10)}),
                          .width = 40,
                          .height = 40,
                          .child = tk::make<tk::Center>({.child = tk::make<tk::Icon>(
                                                             {.icon = lucide(0xE53E),
                                                              .size = 18,
                                                              .color = colors.primary})})}),
                     tk::make<tk::SizedBox>({.width = 14}),
                     tk::make<tk::Expanded>({.child = settingsColumn({
                         screenLabel(studioText(context, u"Auto-router", u"Авто-роутинг"), 15,
                                     colors.textPrimary, 600),
                         settingsGap(4),
                         screenLabel(
                             studioText(context,
                                        u"QUORL automatically picks the optimal model for the "
                                        u"task type — fast for iterations, powerful for complex "
                                        u"layouts. Balances speed, quality and cost.",
                                        u"QUORL автоматически подбирает оптимальную модель под "
                                        u"тип задачи — быстрая для итераций, мощная для сложных "
                                        u"layouts. Учитывает скорость, качество и стоимость."),
                             12, colors.textMuted, 400, 4),
                     })}),
                     tk::make<tk::SizedBox>({.width = 16}),
                     tk::make<SettingsToggle>({.initial = m_autoRouter,
                                               .onChanged =
                                                   [this](bool on) {
                                                       // No setState() here: the toggle redraws itself. The
                                                       // value is kept so that a toggle created later
                                                       // starts from it through `initial`. `markDirty` is
                                                       // empty by default, and calling an empty
                                                       // std::function throws, hence the test.
                                                       m_autoRouter = on;
                                                       if (view().props().markDirty)
                                                           view().props().markDirty();
                                                   }}),
                 }}));
    }

    // Lists `spend.entries` in the given order, one row each, without summing them; the $50 is
    // part of the text and is not compared with the amounts. An empty list leaves just the title.
    tk::ViewPtr limitsCard(tk::BuildContext& context)
    {
        std::vector<tk::ViewPtr> rows{settingsBlockTitle(
            context, lucide(0xE2A3), studioText(context, u"Model limits", u"Лимиты по моделям"),
            studioText(context, u"Spend this month per model. Total budget: $50.",
                       u"Расход за текущий месяц по каждой модели. Общий бюджет — $50."))};
        bool first = true;
        for (const SpendEntry& entry : view().props().spend.entries) {
            // 'f' with 2 gives fixed notation with two decimals: 3.5 becomes "$3.50" and 0 becomes
            // "$0.00". The label is the model's id; no name is looked up in `models`.
            rows.push_back(settingsRow(context, entry.modelId,
                                       u"$"_qs + QString::number(entry.spent, 'f', 2), nullptr,
                                       first));
            first = false;
        }
        return settingsCard(context, settingsColumn(std::move(rows)));
    }

    static tk::ViewPtr callToAction(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return screenButton(
            tk::make<tk::Container>(
                {.padding = tk::EdgeInsets::all(18),
                 .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                     .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                     .borderRadius = tk::BorderRadius::circular(12)}),
                 .child = tk::make<tk::Row>(
                     {.children = {
                          tk::make<tk::Icon>(
                              {.icon = lucide(0xE4A3), .size = 18, .color = colors.primary}),
                          tk::make<tk::SizedBox>({.width = 14}),
                          tk::make<tk::Expanded>({.child = settingsColumn({
                              screenLabel(studioText(context, u"Connect your own API key",
                                                     u"Подключить свой API-ключ"),
                                          14, colors.textPrimary, 600),
                              settingsGap(3),
                              screenLabel(studioText(context,
                                                     u"Use your own provider keys to reduce costs",
                                                     u"Используйте собственные ключи провайдеров "
                                                     u"для снижения затрат"),
                                          12, colors.textMuted),
                          })}),
                          tk::make<tk::Icon>(
                              {.icon = lucide(0xE049), .size = 16, .color = colors.textMuted}),
                      }})}),
            [] {}, 12);
    }

    QString m_default = u"claude-sonnet"_qs;
    // Keyed by Task_::key. The map's own order does not matter, since the rows follow kTasks.
    std::map<QString, QString> m_assignments = {{u"ui"_qs, u"claude-sonnet"_qs},
                                                {u"carousel"_qs, u"claude-sonnet"_qs},
                                                {u"chat"_qs, u"gpt-4o"_qs}};
    bool m_autoRouter = true;
    // Empty means "All".
    std::optional<AiProvider> m_filter;
};

// Works on copies of the preferences: initState() takes them, the toggles write to the two channel
// flags, and build() draws from the copies. The e-mail address is the exception, read from the
// props on each build.
class NotificationsPanelState final : public tk::State<SettingsNotificationsPanel> {
public:
    // The copy is made here and not in build(), which would overwrite a switched value with the
    // old one at the next redraw. The price is that preferences changed in the props later do not
    // reach this State.
    void initState() override
    {
        m_emailOn = view().props().prefs.emailOn;
        m_pushOn = view().props().prefs.pushOn;
        m_events = view().props().prefs.events;
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // The toggle callbacks take `dirty` by value. It is a local of build(), and they run after
        // build() has returned, so a captured reference would dangle.
        const auto dirty = [this] {
            if (view().props().markDirty)
                view().props().markDirty();
        };
        // The e-mail row is passed as the first and the push row is not, so the border separates
        // the two.
        tk::ViewPtr channels = settingsCard(
            context,
            settingsColumn({
                settingsBlockTitle(context, std::nullopt, studioText(context, u"Channels", u"Каналы"),
                                   studioText(context, u"Global delivery toggles.",
                                              u"Глобальные переключатели доставки.")),
                settingsGap(8),
                settingsRow(context,
                            studioText(context, u"Email notifications", u"Email-уведомления"),
                            studioText(context, u"To ", u"На ") + view().props().email,
                            tk::make<SettingsToggle>({.initial = m_emailOn,
                                                      .onChanged =
                                                          [this, dirty](bool on) {
                                                              // Stored before dirty() runs, so a rebuild set off
                                                              // by `markDirty` already starts from the new value.
                                                              m_emailOn = on;
                                                              dirty();
                                                          }}),
                            true),
                settingsRow(context, studioText(context, u"Browser push", u"Push в браузере"),
                            studioText(context, u"When the QUORL tab is open",
                                       u"Когда вкладка QUORL открыта"),
                            tk::make<SettingsToggle>({.initial = m_pushOn,
                                                      .onChanged =
                                                          [this, dirty](bool on) {
                                                              m_pushOn = on;
                                                              dirty();
                                                          }}),
                            false),
            }));
        // The heading row shares the card with the event rows. Its two captions have fixed widths,
        // 56 and 48, and the Expanded title takes the rest.
        std::vector<tk::ViewPtr> events{tk::make<tk::Row>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::start,
             .children = {
                 tk::make<tk::Expanded>({.child = settingsBlockTitle(
                                             context, std::nullopt,
                                             studioText(context, u"Events", u"События"),
                                             studioText(context,
                                                        u"Choose which events to receive "
                                                        u"notifications for.",
                                                        u"Отметьте, о каких событиях получать "
                                                        u"уведомления."))}),
                 tk::make<tk::SizedBox>(
                     {.width = 56, .child = screenLabel(u"Email"_qs, 11, colors.textMuted, 600)}),
                 tk::make<tk::SizedBox>(
                     {.width = 48, .child = screenLabel(u"Push"_qs, 11, colors.textMuted, 600)}),
             }})};
        bool first = true;
        for (const NotificationEventPref& pref : m_events) {
            // The raw key is the fallback title, so an event without an entry in kEvents still
            // gets a row: "quota" becomes "Generation quota" with its description, while an
            // unknown "foo" is shown as "foo" with an empty one.
            QString title = pref.key;
            QString about;
            // The loop needs no break: the keys in kEvents are distinct, so at most one entry
            // matches.
            for (const EventLabel& label : kEvents) {
                if (pref.key == QStringView(label.key)) {
                    title = studioText(context, label.en, label.ru);
                    about = studioText(context, label.aboutEn, label.aboutRu);
                }
            }
            events.push_back(settingsRow(context, title, about, nullptr, first));
            first = false;
        }
        return settingsColumn({
            settingsPanelHead(context, studioText(context, u"Notifications", u"Уведомления"),
                              studioText(context, u"Choose what to be notified about and where.",
                                         u"Выберите, о чём и куда вам сообщать.")),
            settingsGap(24), channels, settingsGap(16), settingsCard(context, settingsColumn(std::move(events))),
        });
    }

private:
    bool m_emailOn = false;
    bool m_pushOn = false;
    std::vector<NotificationEventPref> m_events;
};

} // namespace

// Each call makes a State of its own, so two models panels would not share a filter or a switch.
std::unique_ptr<tk::StateBase> SettingsModelsPanel::createState() const
{
    return std::make_unique<ModelsPanelState>();
}

std::unique_ptr<tk::StateBase> SettingsNotificationsPanel::createState() const
{
    return std::make_unique<NotificationsPanelState>();
}

// A function rather than a view class: nothing in it changes, so there is no State to keep and no
// `markDirty` to call.
tk::ViewPtr settingsBrandKitsPanel(tk::BuildContext& context)
{
    return settingsColumn({
        settingsPanelHead(context, u"Brand Kits"_qs,
                          studioText(context, u"Palettes, fonts and logos for generations.",
                                     u"Палитры, шрифты и логотипы для генераций.")),
        settingsGap(24),
        settingsPlaceholderCard(
            context, lucide(0xE1DD),
            studioText(context, u"Section in development", u"Раздел в разработке"),
            studioText(context, u"Brand Kit management is in the Brand Kits section of the app.",
                       u"Управление Brand Kit'ами вынесено в отдельный раздел приложения."),
            studioText(context, u"Go to Brand Kits", u"Перейти в Brand Kits")),
    });
}

// The same shape as settingsBrandKitsPanel with its own texts and icon. A change meant for the
// look of both cards belongs in settingsPlaceholderCard.
tk::ViewPtr settingsApiPanel(tk::BuildContext& context)
{
    return settingsColumn({
        settingsPanelHead(context, u"API"_qs,
                          studioText(context, u"Access keys and webhooks for integrations.",
                                     u"Ключи доступа и вебхуки для интеграций.")),
        settingsGap(24),
        settingsPlaceholderCard(
            context, lucide(0xE4A3),
            studioText(context, u"Section in development", u"Раздел в разработке"),
            studioText(context, u"API key generation and webhook configuration will appear here.",
                       u"Генерация API-ключей и настройка вебхуков появится здесь."),
            studioText(context, u"Create API key", u"Создать API-ключ")),
    });
}

} // namespace quorl

// Placed after the namespace is closed, which is why the class names are qualified.
TK_DEFINE_VIEW_FACTORY(quorl::SettingsModelsPanel)
TK_DEFINE_VIEW_FACTORY(quorl::SettingsNotificationsPanel)
