/*
 * Keeps the state of the design system screen and carries out edits of its tokens. An edit goes
 * through write: the typed text is checked against the token's base value, stored through
 * writeLayer, and the outcome lands in error before listeners are told. The constructor fills in
 * simple defaults for the readers, but baseValueOf and writeLayer start empty, so they are tested
 * before use.
 */
#include "editor_core/design_system_controller.h"

#include "base/number_text.h"

#include <QRegularExpression>

#include <cmath>

namespace quorl {

namespace {

// Needs "#" and exactly six or eight hex digits; the short form "#FFF" is refused.
bool isDesignColour(const QString& text)
{
    static const QRegularExpression colour(QStringLiteral("^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    return colour.match(text).hasMatch();
}

std::optional<double> designNumber(const QString& text)
{
    const std::optional<double> number = parseDouble(text.trimmed());
    // Infinity and NaN are refused even where the parser accepts them.
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

} // namespace

Result<Value> checkDesignTokenValue(const QString& path, const std::optional<QString>& baseValue,
                                    const QString& text)
{
    const QString trimmed = text.trimmed();
    // The path alone is enough, so a token under "colors." is checked as a colour even when it has
    // no base value.
    const bool takesColour =
        path.startsWith(QStringLiteral("colors.")) || (baseValue && isDesignColour(*baseValue));
    if (takesColour) {
        // "ff8800" becomes "#FF8800" and passes; "abc" becomes "#ABC" and fails for its length.
        const QString colour = (trimmed.startsWith(u'#') ? trimmed : u'#' + trimmed).toUpper();
        if (!isDesignColour(colour))
            return fail(QStringLiteral("design.value"), QStringLiteral("Не цвет: ") + text);
        return Value(colour);
    }
    // With a base of "16", the text " 20 " is stored as the number 20, and an empty text fails.
    if (baseValue && designNumber(*baseValue)) {
        const std::optional<double> number = designNumber(trimmed);
        if (!number)
            return fail(QStringLiteral("design.value"), QStringLiteral("Не число: ") + text);
        return Value(*number);
    }
    return Value(trimmed);
}

DesignSystemController::DesignSystemController()
    : modes([] { return QStringList{QStringLiteral("light"), QStringLiteral("dark")}; })
    , currentMode([] { return QStringLiteral("light"); })
    , readTokens([]() -> Task<DesignTokenCatalogues> { co_return DesignTokenCatalogues{}; })
    , readKits([]() -> Task<BrandKitState> { co_return BrandKitState{}; })
{}

void DesignSystemController::toggleGroup(const QString& name)
{
    // QSet::remove tells whether the name was there, so one call both expands a collapsed group
    // and detects an open one.
    if (!collapsed.remove(name))
        collapsed.insert(name);
    notifyListeners();
}

Task<> DesignSystemController::write(QString mode, QString path, std::optional<QString> value)
{
    // An empty value means "remove the path" to writeLayer, so a failed check is carried
    // separately in failure and must stop the write.
    std::optional<Value> checked;
    QString failure;
    if (!writeLayer) {
        failure = QStringLiteral("Проект не открыт");
    } else if (value) {
        // Without a base value only paths under "colors." are validated; other texts are stored
        // trimmed.
        const std::optional<QString> base = baseValueOf ? baseValueOf(mode, path) : std::nullopt;
        Result<Value> valid = checkDesignTokenValue(path, base, *value);
        if (valid)
            checked = *valid;
        else
            failure = valid.error().message;
    }
    if (failure.isEmpty()) {
        // The watch must be taken before the await: the controller may end during the write, and
        // then neither error nor the listeners may be touched.
        const LifetimeWatch alive = m_lifetime.watch();
        auto writing = writeLayer(mode, path, checked);
        const Result<void> written = co_await std::move(writing);
        if (!alive.alive())
            co_return;
        if (!written)
            failure = written.error().message;
    }
    // On success failure is empty, so this also clears the error of an earlier edit.
    error = failure;
    notifyListeners();
}

void DesignSystemController::clearError()
{
    if (error.isEmpty())
        return;
    error.clear();
    notifyListeners();
}

} // namespace quorl
