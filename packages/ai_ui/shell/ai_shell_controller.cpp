/*
 * Settles whether the studio is dark or light and keeps the chrome's theme controller and the
 * listeners in step with it. Theme questions go through themeMode(), which fills a cache from the
 * storage on first use. A change reaches the chrome first and the listeners after, so a listener
 * that rebuilds finds the chrome already switched.
 */
#include "ai_ui/shell/ai_shell_controller.h"

#include "ai_ui/keymap/keymap_controller.h"
#include "ai_ui/shell/in_memory_storage.h"

#include "render/ambient_scope.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/theme_controller.h"

namespace quorl {

// m_keymap is declared before m_storage and so initialised first: a key map made here copies the
// storage pointer before the next line moves it away.
AiShellController::AiShellController(std::shared_ptr<KeymapController> keymap,
                                     std::shared_ptr<QuorlStorageInterface> storage,
                                     Sources sources)
    : m_keymap(keymap ? std::move(keymap) : std::make_shared<KeymapController>(storage))
    , m_storage(storage ? std::move(storage) : std::make_shared<InMemoryStorage>())
    , m_sources(std::move(sources))
{}

AiShellController::~AiShellController() = default;

bool AiShellController::isThemeMode(const QString& mode)
{
    return mode == u"light" || mode == u"dark" || mode == u"system";
}

QString AiShellController::themeMode()
{
    // Read from the storage once; a later write to the key from elsewhere is not seen.
    if (!m_mode) {
        const Value stored = m_storage->getValue(QString::fromUtf16(kThemeModeStorageKey));
        m_mode =
            stored.isString() && isThemeMode(stored.toString()) ? stored.toString() : u"dark"_qs;
    }
    return *m_mode;
}

bool AiShellController::isDarkTheme()
{
    const QString mode = themeMode();
    // Without a brightness source, "system" counts as light.
    if (mode == u"system")
        return m_sources.systemIsDark && m_sources.systemIsDark();
    return mode == u"dark";
}

void AiShellController::setThemeMode(const QString& mode)
{
    if (!isThemeMode(mode) || mode == themeMode())
        return;
    // Must come before applyToChromeAmbient(), which reads the mode back through isDarkTheme().
    m_mode = mode;
    m_storage->setValue(QString::fromUtf16(kThemeModeStorageKey), mode);
    applyToChromeAmbient();
    notifyListeners();
}

void AiShellController::toggleTheme()
{
    // From "system" on a dark desktop this stores "light", and the desktop is no longer followed.
    setThemeMode(isDarkTheme() ? u"light"_qs : u"dark"_qs);
}

void AiShellController::systemBrightnessChanged()
{
    if (themeMode() != u"system")
        return;
    applyToChromeAmbient();
    notifyListeners();
}

void AiShellController::applyToChromeAmbient()
{
    std::shared_ptr<QuorlThemeController> theme;
    if (const auto& runtime = QuorlRegister::hooks().runtimeAmbient)
        theme = runtime->themeController;
    // Also reached when a runtime ambient exists but has no theme controller.
    if (!theme)
        theme = QuorlAmbient::scope().themeController;
    if (theme)
        theme->setMode(isDarkTheme() ? u"dark"_qs : u"light"_qs);
}

std::vector<RecentProjectInfo> AiShellController::recentProjects() const
{
    return m_sources.recentProjects ? m_sources.recentProjects() : std::vector<RecentProjectInfo>{};
}

int AiShellController::recentProjectCount() const
{
    // Fetches the whole list from its source just to count it.
    return int(recentProjects().size());
}

std::vector<RecentProjectInfo> AiShellController::knownProjects() const
{
    return m_sources.knownProjects ? m_sources.knownProjects() : std::vector<RecentProjectInfo>{};
}

} // namespace quorl
