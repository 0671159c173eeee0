#pragma once

// QuorlThemeController: the active theme of one ambient scope. A project declares theme modes
// ("light", "dark" and named ones), each a base theme document plus layer files; one mode is
// selected, or "system" to follow the desktop's brightness. The controller merges a mode's base
// document with its layers, resolves per-size-class tokens for the current view width, scales
// typography for small views and publishes the result as one map in a reactive variable that the
// scope registers under "theme". Expressions read it (theme.colors.primary, theme.sizeClass) and
// call theme.set("dark") and theme.toggle(); the ambient theme view and the Theme element turn it
// into toolkit theme data. The selected mode is remembered in the host's storage.
//
// Ownership: created by a host through create(); the scope holds it (themeController) until
// dispose(), the host may hold it too. Local themes (Theme elements pinned to a mode) and the
// engine's list of controllers hold it weakly. The scope must outlive the controller, or the
// controller must be disposed first.
//
// Engine thread only. Layer files load asynchronously; a load that completes after the layer
// list was replaced is dropped. Published variables notify synchronously, or at the end of the
// running notification batch.

#include "async/lifetime.h"
#include "base/value.h"
#include "base/value_map.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorofwd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class QuorlAmbientScope;
class QuorlDataLoaderInterface;
class QuorlStorageInterface;
class QuorlSubscribeVariable;

// Mode name to the ordered list of its layer files (project-relative paths).
using QuorlThemeLayers = std::vector<std::pair<QString, QStringList>>;

class QuorlThemeController : public std::enable_shared_from_this<QuorlThemeController> {
public:
    struct Options {
        // Null: the engine's default scope.
        QuorlAmbientScope* scope = nullptr;
        QuorlThemeLayers sourceLayers{};
        std::shared_ptr<QuorlStorageInterface> storage{};
        QString storageKey = QStringLiteral("themeMode");
        // The requested mode wins over the stored one at construction (it was asked for
        // explicitly); later choices are stored as always.
        bool requestedWins = false;
    };

    // A controller for the requested mode (hosts pass "system" or the mode they want) over the
    // documents (mode name to theme document, in declaration order), registered in the scope
    // under "theme". The mode stored under the storage key wins over the requested one.
    [[nodiscard]] static std::shared_ptr<QuorlThemeController>
    create(std::optional<QString> requestedMode, std::shared_ptr<QuorlDataLoaderInterface> loader,
           const ValueMap& documents, Options options);
    ~QuorlThemeController();
    QuorlThemeController(const QuorlThemeController&) = delete;
    QuorlThemeController& operator=(const QuorlThemeController&) = delete;

    // ---- Modes

    // The keys of the documents, then the layer modes not among them, in order.
    [[nodiscard]] QStringList modes() const;
    // "system" or a declared mode.
    const QString& mode() const { return m_mode; }
    // The mode composed for the main theme: the selected one, or for "system" the system
    // brightness when it is declared (or nothing is declared), else the first declared mode.
    [[nodiscard]] QString effectiveMode() const;
    // Selects "system" or a declared mode, republishes and stores it; anything else is ignored.
    void setMode(const QString& mode);
    // "light" or "dark"; anything else is ignored.
    void setSystemBrightness(const QString& brightness);
    const QString& systemBrightness() const { return m_systemBrightness; }
    // Replaces the layer files of every mode and reloads the effective mode's.
    void setSourceLayers(QuorlThemeLayers layers);

    // ---- Size classes

    // The size class of the width under the published breakpoints.
    void setViewWidth(double width);
    void setSizeClass(const QString& sizeClass);
    const QString& sizeClass() const { return m_sizeClass; }
    // The class with the largest threshold not above the width (of equal thresholds the later);
    // below every threshold, the first class. Empty breakpoints mean the defaults.
    [[nodiscard]] static QString sizeClassFor(const ValueMap& breakpoints, double width);
    [[nodiscard]] static const ValueMap& defaultBreakpoints();
    [[nodiscard]] static const ValueMap& defaultTypographyFactors();

    // ---- Publishing

    // The variable registered under "theme".
    const std::shared_ptr<QuorlSubscribeVariable>& variable() const { return m_variable; }
    // A variable with the composition of `mode` (the effective mode when it is not declared,
    // after a report), kept up to date while someone holds it.
    [[nodiscard]] std::shared_ptr<QuorlSubscribeVariable> localTheme(const QString& mode);
    // Pins the local theme to another mode; nothing when it is not one of this controller's.
    void retargetLocal(const std::shared_ptr<QuorlSubscribeVariable>& variable,
                       const QString& mode);
    // Whether the variable is one of this controller's local themes.
    [[nodiscard]] bool holdsLocal(const QuorlSubscribeVariable& variable) const;

    // The live controller whose published variable the value is, or null.
    [[nodiscard]] static std::shared_ptr<QuorlThemeController> publishing(const Value& value);
    // The live controllers of the engine, in construction order.
    [[nodiscard]] static std::vector<std::shared_ptr<QuorlThemeController>> all();
    // The controller created for the engine's default scope, or null.
    [[nodiscard]] static std::shared_ptr<QuorlThemeController> current();

    // Unregisters "theme" from the scope and leaves it; local themes keep their last value.
    void dispose();

private:
    struct LocalTheme {
        std::weak_ptr<QuorlSubscribeVariable> variable;
        QString mode;
    };

    QuorlThemeController() = default;
    void makeOperations();

    [[nodiscard]] Value compose(const std::optional<QString>& mode) const;
    [[nodiscard]] QString knownMode(const QString& mode);
    void republish();
    void ensureLoaded(const QString& mode);
    QCoro::Task<void> loadLayers(QString mode, std::uint64_t generation, QStringList paths);
    [[nodiscard]] const QStringList* layersOf(const QString& mode) const;
    [[nodiscard]] bool isDeclared(const QString& mode) const;
    // The theme operations of expressions.
    [[nodiscard]] Value invokeSet(const ValueList& positional, const ValueMap& named);
    [[nodiscard]] Value invokeToggle();

    QuorlAmbientScope* m_scope = nullptr;
    LifetimeWatch m_scopeLifetime;
    ValueMap m_documents;
    QuorlThemeLayers m_sourceLayers;
    ValueMap m_loadedLayers;
    // Moves on with every setSourceLayers: loads started for an older list are dropped.
    std::uint64_t m_layerGeneration = 0;
    std::shared_ptr<QuorlDataLoaderInterface> m_loader;
    std::shared_ptr<QuorlStorageInterface> m_storage;
    QString m_storageKey;
    QString m_mode;
    QString m_systemBrightness = QStringLiteral("dark");
    QString m_sizeClass = QStringLiteral("expanded");
    std::shared_ptr<QuorlSubscribeVariable> m_variable;
    Value m_setOperation;
    Value m_toggleOperation;
    std::vector<LocalTheme> m_localThemes;
    bool m_disposed = false;
    LifetimeToken m_lifetime;
};

} // namespace quorl
