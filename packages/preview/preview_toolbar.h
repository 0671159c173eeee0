#pragma once

// The live preview's toolbar: one 44-pixel row over the preview. PreviewToolbar shows the editor's
// chrome document "chrome/preview_toolbar" when it loads, the native PreviewNativeToolbar (with
// one "[chrome]" line) when it does not; both send "preview:..." actions to the panel's handler.
//
// The native row, left to right: a scrollable group (the "Preview" label, the source selector,
// the device size selector, the appearance toggle, the locale selector), the issues badge, the
// Live/Edit toggle, for web sites the "Web" badge with its two open buttons, then the screenshot,
// picker and restart buttons. Every control takes keyboard focus.
//
// Engine thread only.

#include "editor_builders/services/editor_scopes.h"

#include "async/task.h"
#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class DiagnosticsHub;

struct PreviewToolbarHandlers {
    // Runs a "preview:..." action.
    std::function<void(const QString& action)> onAction{};
    std::function<void()> onCycleSource{};
    std::function<void()> onCycleLocale{};
    std::function<void()> onToggleBrightness{};
    // The problems list; the badge takes no clicks without it.
    std::function<void()> onShowProblems{};
};

struct PreviewToolbarInputs {
    PreviewToolbarFacts facts{};
    // The project's build configurations, name and target, in manifest order.
    std::vector<std::pair<QString, QString>> configurations{};
    // The locale the locale selector shows.
    QString selectorLocale{};
    bool backendAttached = false;
    bool editingEnabled = false;
    DiagnosticsHub* diagnostics = nullptr;
};

class PreviewNativeToolbar final : public tk::StatelessView {
public:
    static constexpr double kHeight = 44;

    struct Props {
        tk::KeyPtr key{};
        PreviewToolbarInputs inputs{};
        PreviewToolbarHandlers handlers{};
    };
    TK_VIEW_CLASS(PreviewNativeToolbar)
    TK_VIEW_FACTORY(PreviewNativeToolbar)
    explicit PreviewNativeToolbar(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

// The error and warning counts of every issue, shown in the error style when there is an error,
// else the warning style; nothing when both are zero. Follows the hub.
class PreviewIssuesBadge final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        DiagnosticsHub* diagnostics = nullptr;
        std::function<void()> onTap{};
    };
    TK_VIEW_CLASS(PreviewIssuesBadge)
    TK_VIEW_FACTORY(PreviewIssuesBadge)
    explicit PreviewIssuesBadge(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class PreviewToolbar final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        PreviewToolbarInputs inputs{};
        PreviewToolbarHandlers handlers{};
        // The chrome document's loader; without one the native toolbar shows.
        std::function<Task<std::optional<QString>>(QString key)> loadChromeMarkup{};
    };
    TK_VIEW_CLASS(PreviewToolbar)
    TK_VIEW_FACTORY(PreviewToolbar)
    explicit PreviewToolbar(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace quorl
