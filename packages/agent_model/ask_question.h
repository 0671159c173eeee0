#pragma once

// One question of an ask card: the agent stops and asks the person, offering options or taking a
// free answer. Built from the input of the ask tool by parseAll().

#include "base/result.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quorl {

struct AskQuestion {
    // Trimmed, never empty.
    QString question;
    // Trimmed, none empty; empty for a free answer.
    QStringList options;
    // Several options may be ticked.
    bool multiSelect = false;

    // "AskQuestion(" + question + ", options: [a, b], multiSelect: false)".
    [[nodiscard]] QString toText() const;

    // The questions of a tool input: the list under "questions" (elements without a question
    // text are left out), or else the input itself as one question. A value of the wrong kind
    // under "question", "options" or "multiSelect" is an error of kind "ask.input".
    [[nodiscard]] static Result<std::vector<AskQuestion>> parseAll(const Value& input);

    friend bool operator==(const AskQuestion&, const AskQuestion&) = default;
};

} // namespace quorl
