#pragma once

// AiShellController: the studio's theme mode, its key map and the project lists the shell and
// the palette show. The mode is one of "light", "dark" and "system", kept in the window's
// key-value storage under "editorThemeMode" (a stored value that is not exactly one of the three
// reads as "dark", as does none); with "system" the studio follows the desktop's brightness.
// The project lists are read through their sources on every call.
//
// One per editor window, made by the studio's element registration; engine thread only.
// Notifies its listeners synchronously when the mode changes, when the desktop's brightness
// changes while the mode is "system", and on refreshRecents().

#include "ai_ui/shell/recent_project_info.h"

#include "async/notifier.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class KeymapController;
class QuorlStorageInterface;

inline constexpr char16_t kThemeModeStorageKey[] = u"editorThemeMode";

class AiShellController final : public ChangeNotifier {
public:
    using ProjectsSource = std::function<std::vector<RecentProjectInfo>()>;

    struct Sources {
        ProjectsSource recentProjects{};
        ProjectsSource knownProjects{};
        // Whether the desktop prefers dark now.
        std::function<bool()> systemIsDark{};
    };

    // Without a storage the mode lives in memory (it is then not kept across starts).
    AiShellController(std::shared_ptr<KeymapController> keymap,
                      std::shared_ptr<QuorlStorageInterface> storage, Sources sources);
    ~AiShellController() override;

    [[nodiscard]] KeymapController& keymap() const { return *m_keymap; }
    [[nodiscard]] const std::shared_ptr<KeymapController>& sharedKeymap() const { return m_keymap; }

    // ---- Theme
    [[nodiscard]] QString themeMode();
    [[nodiscard]] bool isDarkTheme();
    // Another text than the three modes is ignored; the same mode writes nothing.
    void setThemeMode(const QString& mode);
    // Fixes the opposite of what is shown now.
    void toggleTheme();
    // The desktop's brightness changed.
    void systemBrightnessChanged();
    // Sets the theme controller that the chrome documents read (the runtime ambient's, else
    // the engine's default scope's) to "dark" or "light"; nothing without one.
    void applyToChromeAmbient();

    // ---- Projects
    [[nodiscard]] std::vector<RecentProjectInfo> recentProjects() const;
    [[nodiscard]] int recentProjectCount() const;
    [[nodiscard]] std::vector<RecentProjectInfo> knownProjects() const;
    // Tells the listeners that the recent projects changed.
    void refreshRecents() { notifyListeners(); }

    [[nodiscard]] static bool isThemeMode(const QString& mode);

private:
    std::shared_ptr<KeymapController> m_keymap;
    std::shared_ptr<QuorlStorageInterface> m_storage;
    Sources m_sources;
    std::optional<QString> m_mode;
};

} // namespace quorl
