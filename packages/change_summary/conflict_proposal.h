#pragma once

// The automatic resolution offered for a conflicted JSON or translation file: the key-level merge
// of its three versions, written as merged files are written.
//
// Pure functions; thread-safe.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace quorl {

struct ConflictProposal {
    QString text;
    int oursChanged = 0;
    int theirsChanged = 0;
    QStringList conflicts;

    // Only a complete proposal may be applied as the resolution.
    bool isComplete() const { return conflicts.isEmpty(); }
};

// True for files merged by key: the lower-cased extension is ".arb" or ".json".
[[nodiscard]] bool isKeyMergeable(QStringView path);

// The proposal for a conflicted file; nothing when the path is not merged by key or one text is
// not a JSON object. For a rebase the caller passes the sides already swapped.
[[nodiscard]] std::optional<ConflictProposal> proposeMerge(const std::optional<QString>& baseText,
                                                           QStringView oursText, QStringView path,
                                                           QStringView theirsText);

} // namespace quorl
