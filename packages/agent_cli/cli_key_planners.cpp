/*
 * Decides which keys the CLI's menus need without sending any: each function computes its answer
 * from its arguments, so the caller does the typing. For the model confirmation, the screen text
 * is first searched for the accept option and the pointer, and that finding picks the keys. Mode
 * changes are counted as steps around the cycle the launch code also uses.
 */
#include "agent_cli/cli_key_planners.h"

#include "agent_cli/cli_pty_runner.h"

namespace quorl {

ModelSwitchPlan planModelSwitch(bool sessionRuns, const std::optional<QString>& sessionModel,
                                bool turnRunning, const QString& wantedModel)
{
    if (!sessionRuns)
        return ModelSwitchPlan::atNextSpawn;
    if (sessionModel == wantedModel)
        return ModelSwitchPlan::nothing;
    return turnRunning ? ModelSwitchPlan::whenIdle : ModelSwitchPlan::applyNow;
}

std::optional<bool> cursorIsOnModelSwitchAccept(QStringView screenText)
{
    QString text;
    text.reserve(screenText.size());
    for (QChar c : screenText) {
        if (!c.isSpace())
            text.append(c.toLower());
    }
    // Spaces and line breaks are gone by now, so an option that wraps across rows still matches.
    // The last match wins, because older output may stand above the menu.
    const qsizetype at = text.lastIndexOf(QLatin1String("yes,switchto"));
    if (at < 0)
        return std::nullopt;
    QStringView before = QStringView(text).left(at);
    // A trailing option number: digits and a point.
    if (before.endsWith(u'.')) {
        // "❯1.yes,switchto" leaves "❯1." before the match; cutting the point and digits exposes
        // the pointer. A point with no digit before it is left alone.
        qsizetype end = before.size() - 1;
        qsizetype start = end;
        while (start > 0 && before[start - 1].isDigit())
            --start;
        if (start < end)
            before = before.left(start);
    }
    return before.endsWith(u'\u276F');
}

QByteArray modelSwitchConfirmKeys(QStringView screenText)
{
    const std::optional<bool> onAccept = cursorIsOnModelSwitchAccept(screenText);
    if (!onAccept)
        return {};
    return *onAccept ? cli_keys::enter : cli_keys::up + cli_keys::enter;
}

std::optional<int> shiftTabStepsTo(const QString& from, const QString& to)
{
    const QStringList& cycle = cliPermissionModeCycle();
    const qsizetype fromAt = cycle.indexOf(from);
    const qsizetype toAt = cycle.indexOf(to);
    if (fromAt < 0 || toAt < 0)
        return std::nullopt;
    // The cycle only runs forward, so a target further back wraps around: plan (3) to manual (1)
    // gives -2, plus 4 is 2 presses. The inner sum is needed because % keeps the negative sign.
    return int(((toAt - fromAt) % cycle.size() + cycle.size()) % cycle.size());
}

} // namespace quorl
