#pragma once

// The texts of a commit message draft: the prompt a model gets from the change facts, the
// cleaning of its reply into a proper message, and the message made by rule when no model
// answers.
//
// Pure functions; thread-safe.

#include "change_summary/change_facts.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace quorl {

struct CommitPrompt {
    QString system;
    QString user;
};

// `locale` is the editor's language code ("en", "ru-RU"); `note` what the author typed so far.
[[nodiscard]] CommitPrompt buildCommitPrompt(const std::vector<ChangeFacts>& facts,
                                             QStringView locale, QStringView note,
                                             QStringView projectName);

// The message in a model's reply: fences, quotes, "Subject:" and list marks removed, the subject
// cut to 72 characters, the body after one empty line; empty when the reply holds no message.
[[nodiscard]] QString parseCommitReply(QStringView reply);

// A message made from the facts alone, in Russian for "ru" locales and in English otherwise.
[[nodiscard]] QString fallbackCommitMessage(const std::vector<ChangeFacts>& facts,
                                            QStringView locale);

} // namespace quorl
