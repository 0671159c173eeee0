#pragma once

// The state behind the editor's design system screen: the project's theme tokens of every mode
// with where each value comes from, the groups the person collapsed, and the last edit's error.
// The editor plug-in gives it the project's theme modes, the current mode and the readers of the
// token catalogues and the brand kit state; the screen's data element reads it and the design
// system's action handler changes it. A change notifier.
//
// Engine thread only.

#include "async/notifier.h"
#include "async/task.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace quorl {

struct DesignToken {
    QString value;
    // "builtin", "project", "kit" or "base".
    QString source;
    friend bool operator==(const DesignToken&, const DesignToken&) = default;
};

// Token path ("colors.primary") to its entry, in path order.
using DesignTokenCatalogue = QMap<QString, DesignToken>;
// Theme mode to its catalogue; empty without an open project.
using DesignTokenCatalogues = std::map<QString, DesignTokenCatalogue>;

struct BrandKitState {
    QString appliedKit;
    QStringList kits;
    bool stale = false;
};

class DesignSystemController : public ChangeNotifier {
public:
    DesignSystemController();

    // The last edit's error; empty when none.
    QString error;
    QSet<QString> collapsed;

    // ---- Given by the editor plug-in
    // The project's theme modes ("light" and "dark" without a theme controller).
    std::function<QStringList()> modes;
    // The theme's effective mode ("light" without a theme controller).
    std::function<QString()> currentMode;
    // The token catalogue of every mode (empty without a project).
    std::function<Task<DesignTokenCatalogues>()> readTokens;
    // No brand kit source is wired in: an empty kit state by default.
    std::function<Task<BrandKitState>()> readKits;

    // Adds or removes a collapsed group and notifies.
    void toggleGroup(const QString& name);
    // Clears the error; notifies only when there was one.
    void clearError();
};

} // namespace quorl
