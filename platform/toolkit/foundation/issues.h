#pragma once

// Runtime issues: what the toolkit reports instead of asserting when a document asks for
// something impossible (an infinite size, NaN lengths, crossing bounds, a duplicate global key, a
// build that throws). Each report goes to the current engine's IssueSink, whose hook the host sets
// (the preview forwards issues to the editor; tests collect them); without a hook, issues are
// logged. Then the toolkit carries on with a sane value.
//
// Used on the engine's thread only.

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace tk {

enum class IssueKind {
    Layout,    // sizes and constraints that had to be corrected
    Build,     // a build or lifecycle callback threw
    Lifecycle, // setState at the wrong time or on a disposed state
    Keys,      // duplicate keys
    Paint,     // painting failed
    Callback,  // a user callback (listener, post-frame callback) threw
    Image,     // an image that could not be loaded or decoded
    Input,     // input that had to be cut or refused (an oversized paste)
};

[[nodiscard]] QString issueKindName(IssueKind kind);

struct Issue {
    IssueKind kind = IssueKind::Layout;
    QString message;
    // The owning views from the root down to the one concerned, when known.
    QStringList viewChain;
};

class IssueSink {
public:
    using Hook = std::function<void(const Issue&)>;

    // Replaces the hook; an empty hook restores logging.
    void setHook(Hook hook) { m_hook = std::move(hook); }
    void report(const Issue& issue);
    // How many issues were reported on this engine.
    int reportedCount() const { return m_count; }

private:
    Hook m_hook;
    int m_count = 0;
};

// The current engine's sink; outside any engine, reports are logged.
void reportIssue(const Issue& issue);
inline void reportIssue(IssueKind kind, QString message)
{
    reportIssue(Issue{kind, std::move(message), {}});
}

// Runs a user callback; an exception is reported as an issue of `kind` mentioning `where`, and
// does not escape. Returns the caught exception, or null when `fn` returned normally.
std::exception_ptr guarded(const QString& where, const std::function<void()>& fn,
                           IssueKind kind = IssueKind::Callback);
// The same, with `where` made only when `fn` throws: for places whose description costs more
// than the call (an element's, in every rebuild).
std::exception_ptr guarded(const std::function<QString()>& where, const std::function<void()>& fn,
                           IssueKind kind = IssueKind::Callback);

// The message of a caught exception: what() of a std::exception, else a generic text.
[[nodiscard]] QString exceptionMessage(const std::exception_ptr& error);

} // namespace tk
