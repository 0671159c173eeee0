#pragma once

// The state behind the editor's design system screen: the project's theme tokens of every mode
// with where each value comes from, the groups the person collapsed, and the last edit's error.
// The editor plug-in gives it the project's theme modes, the current mode and the readers of the
// token catalogues and the brand kit state; the screen's data element reads it and the design
// system's action handler changes it. A change notifier.
//
// Engine thread only.

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/task.h"
#include "base/result.h"
#include "base/value.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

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
    // The token's value in the base theme of the mode, or none.
    std::function<std::optional<QString>(const QString& mode, const QString& path)> baseValueOf;
    // Writes the checked value (none removes the path) into the project's theme layer of the mode
    // and refreshes the project's theme sources; none while no project is open.
    std::function<Task<Result<void>>(QString mode, QString path, std::optional<Value> value)>
        writeLayer;

    // Adds or removes a collapsed group and notifies.
    void toggleGroup(const QString& name);
    // Clears the error; notifies only when there was one.
    void clearError();

    // Checks the value (colour or number where the token takes one, else the trimmed text) and
    // writes it into the project's layer of the mode; none removes the path. Success clears the
    // error, a failure sets it ("Проект не открыт" without a project); both notify.
    [[nodiscard]] Task<> write(QString mode, QString path, std::optional<QString> value);

private:
    // Ends with the controller: a write that finishes later leaves it alone.
    LifetimeToken m_lifetime;
};

// The value a token takes from a typed text: under "colors." or where the base value is a colour,
// a colour ("#" added when missing, upper case; else "Не цвет: " and the text); where the base
// value is a number, a number (else "Не число: " and the text); otherwise the trimmed text.
[[nodiscard]] Result<Value> checkDesignTokenValue(const QString& path,
                                                  const std::optional<QString>& baseValue,
                                                  const QString& text);

} // namespace quorl
