#pragma once

// The small views every panel of the native settings page is built from: the panel head, the
// card block, the block title, the setting row, the primary, secondary and ghost buttons, the
// toggle, the placeholder card and the missing-section notice. Buttons and the toggle are
// controls the keyboard reaches.
//
// Engine thread only, inside a build.

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/icon.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// A blank of that height; a column that stretches its children across.
[[nodiscard]] tk::ViewPtr settingsGap(double height);
[[nodiscard]] tk::ViewPtr settingsColumn(std::vector<tk::ViewPtr> children);

[[nodiscard]] tk::ViewPtr settingsPanelHead(tk::BuildContext& context, const QString& title,
                                            const QString& subtitle);
[[nodiscard]] tk::ViewPtr settingsCard(tk::BuildContext& context, tk::ViewPtr child,
                                       double padding = 24);
[[nodiscard]] tk::ViewPtr settingsBlockTitle(tk::BuildContext& context,
                                             std::optional<tk::IconData> icon, const QString& title,
                                             const QString& subtitle = {});
[[nodiscard]] tk::ViewPtr settingsRow(tk::BuildContext& context, const QString& label,
                                      const QString& description, tk::ViewPtr trailing,
                                      bool first);
[[nodiscard]] tk::ViewPtr settingsPrimaryButton(tk::BuildContext& context,
                                                std::optional<tk::IconData> icon,
                                                const QString& label, std::function<void()> onTap);
[[nodiscard]] tk::ViewPtr settingsSecondaryButton(tk::BuildContext& context, const QString& label,
                                                  std::function<void()> onTap);
[[nodiscard]] tk::ViewPtr settingsGhostButton(tk::BuildContext& context, const QString& label,
                                              std::function<void()> onTap);
[[nodiscard]] tk::ViewPtr settingsPlaceholderCard(tk::BuildContext& context,
                                                  const tk::IconData& icon, const QString& title,
                                                  const QString& description,
                                                  const QString& button);
// "The interface did not load — check assets/editor_ui", centred.
[[nodiscard]] tk::ViewPtr settingsMissingSection(tk::BuildContext& context);

// A 40 by 22 switch with an 18 px knob. It keeps its own copy of the value, taken from `initial`
// when first built; a tap flips it (the knob slides within 200 ms) and reports the new value.
class SettingsToggle final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        bool initial = false;
        std::function<void(bool)> onChanged{};
    };
    TK_VIEW_CLASS(SettingsToggle)
    TK_VIEW_FACTORY(SettingsToggle)
    explicit SettingsToggle(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
