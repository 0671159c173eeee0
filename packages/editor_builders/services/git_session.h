#pragma once

// What the git data element reads of the window's git session: the branch, the working-tree
// changes, the commit history with its graph lanes, and whether an operation runs. The git
// window's session implements it; tests use a fake. A change notifier: it notifies after every
// change of what it answers.
//
// Engine thread only.

#include "async/notifier.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

// One changed path of the working tree.
struct GitChange {
    QString path{};
    // The short status letter ("M", "A", "D", "R", "?").
    QString status{};
    bool staged = false;
};

// One commit of the history, with its place in the commit graph.
struct GitHistoryCommit {
    QString id{};
    QString summary{};
    QString author{};
    // An ISO date and time, or empty.
    QString committedAt{};
    // The lane the commit sits on and the lanes its parents continue on.
    int lane = 0;
    std::vector<int> parentLanes{};
    // How many lanes pass through this row of the graph.
    int laneCount = 1;
};

class GitSessionView : public ChangeNotifier {
public:
    ~GitSessionView() override;

    // False when the project folder is no repository.
    [[nodiscard]] virtual bool isRepository() const = 0;
    // The checked-out branch; none when detached or not a repository.
    [[nodiscard]] virtual std::optional<QString> branch() const = 0;
    [[nodiscard]] virtual QStringList branches() const = 0;
    [[nodiscard]] virtual const std::vector<GitChange>& changes() const = 0;
    [[nodiscard]] virtual const std::vector<GitHistoryCommit>& commits() const = 0;
    // Commits ahead of and behind the upstream branch.
    [[nodiscard]] virtual int ahead() const = 0;
    [[nodiscard]] virtual int behind() const = 0;
    // True while the status or the history loads for the first time.
    [[nodiscard]] virtual bool loading() const = 0;
    // True while an operation (commit, pull, push, checkout) runs.
    [[nodiscard]] virtual bool busy() const = 0;
    // The last operation's failure; empty after a success.
    [[nodiscard]] virtual QString error() const = 0;
    // The session's state by name: "noRepo", "needsConnect", "ready", "busy", "error" or
    // "conflicts". The studio offers the git window when it reads "needsConnect".
    [[nodiscard]] virtual QString stateName() const
    {
        return isRepository() ? QStringLiteral("ready") : QStringLiteral("noRepo");
    }
};

} // namespace quorl
