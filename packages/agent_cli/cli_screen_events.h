#pragma once

// What the screen reader publishes about the agent CLI's screen: plain immutable values.

#include <QString>
#include <QStringList>

#include <variant>

namespace quorl {

// The screen turned busy.
struct CliWorkingEvent {
    friend bool operator==(const CliWorkingEvent&, const CliWorkingEvent&) = default;
};
// The screen stopped being busy.
struct CliIdleEvent {
    friend bool operator==(const CliIdleEvent&, const CliIdleEvent&) = default;
};
// The busy screen's status line changed.
struct CliStatusEvent {
    QString label;
    friend bool operator==(const CliStatusEvent&, const CliStatusEvent&) = default;
};
// The assistant text on screen grew or changed.
struct CliAnswerEvent {
    QString text;
    bool busy = false;
    friend bool operator==(const CliAnswerEvent&, const CliAnswerEvent&) = default;
};
// The footer shows another permission mode.
struct CliPermissionModeEvent {
    QString mode;
    friend bool operator==(const CliPermissionModeEvent&, const CliPermissionModeEvent&) = default;
};
// The review prompt after answered questions came up.
struct CliSubmitPromptEvent {
    friend bool operator==(const CliSubmitPromptEvent&, const CliSubmitPromptEvent&) = default;
};
// A menu or question stays on screen.
struct CliQuestionPendingEvent {
    QString question;
    QStringList options;
    QStringList realOptions;
    bool multiSelect = false;
    int cursor = 0;
    friend bool operator==(const CliQuestionPendingEvent&,
                           const CliQuestionPendingEvent&) = default;
};

using CliScreenEvent =
    std::variant<CliWorkingEvent, CliIdleEvent, CliStatusEvent, CliAnswerEvent,
                 CliPermissionModeEvent, CliSubmitPromptEvent, CliQuestionPendingEvent>;

} // namespace quorl
