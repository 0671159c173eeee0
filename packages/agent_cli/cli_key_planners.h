#pragma once

// Key strokes for the model switch and the permission modes: pure functions of the state and the
// screen text.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace quorl {

namespace cli_keys {
inline const QByteArray enter("\r");
inline const QByteArray interrupt("\x03");
inline const QByteArray up("\x1b[A");
inline const QByteArray down("\x1b[B");
inline const QByteArray right("\x1b[C");
inline const QByteArray shiftTab("\x1b[Z");
} // namespace cli_keys

enum class ModelSwitchPlan { nothing, atNextSpawn, applyNow, whenIdle };

[[nodiscard]] ModelSwitchPlan planModelSwitch(bool sessionRuns,
                                              const std::optional<QString>& sessionModel,
                                              bool turnRunning, const QString& wantedModel);

// Whether the CLI's pointer stands on its "Yes, switch to" option; absent when the option is
// not on the screen. Takes the lower-cased screen text.
[[nodiscard]] std::optional<bool> cursorIsOnModelSwitchAccept(QStringView screenText);

// The keys that confirm the model switch: none when unknown, Enter on the accept option, else up
// and Enter.
[[nodiscard]] QByteArray modelSwitchConfirmKeys(QStringView screenText);

// Shift+Tab presses from one permission mode to another in the CLI's cycle, 0 to 3; absent when
// either is not in the cycle.
[[nodiscard]] std::optional<int> shiftTabStepsTo(const QString& from, const QString& to);

} // namespace quorl
