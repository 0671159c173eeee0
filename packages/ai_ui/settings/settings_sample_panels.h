#pragma once

// The four panels of the native settings page that no service stands behind: models and
// notifications show sample settings and the (in this system always empty) lists handed to them
// and report every change with `markDirty`; nothing they change is stored. Brand kits and the
// API are "Section in development" placeholders.
//
// Engine thread only.

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

enum class AiProvider { anthropic, openai, google, local };

struct AiModel {
    QString id;
    QString name;
    AiProvider provider = AiProvider::anthropic;
};

struct SpendEntry {
    QString modelId;
    double spent = 0;
};

struct MonthlySpend {
    std::vector<SpendEntry> entries;
};

struct NotificationEventPref {
    // "generation_done", "comments", "quota", "product_news".
    QString key;
    bool email = false;
    bool push = false;
};

struct NotificationPrefs {
    bool emailOn = false;
    bool pushOn = false;
    std::vector<NotificationEventPref> events;
};

class SettingsModelsPanel final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::vector<AiModel> models{};
        MonthlySpend spend{};
        std::function<void()> markDirty{};
    };
    TK_VIEW_CLASS(SettingsModelsPanel)
    TK_VIEW_FACTORY(SettingsModelsPanel)
    explicit SettingsModelsPanel(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class SettingsNotificationsPanel final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        NotificationPrefs prefs{};
        // What follows "To " in the e-mail row.
        QString email{};
        std::function<void()> markDirty{};
    };
    TK_VIEW_CLASS(SettingsNotificationsPanel)
    TK_VIEW_FACTORY(SettingsNotificationsPanel)
    explicit SettingsNotificationsPanel(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

[[nodiscard]] tk::ViewPtr settingsBrandKitsPanel(tk::BuildContext& context);
[[nodiscard]] tk::ViewPtr settingsApiPanel(tk::BuildContext& context);

} // namespace quorl
