/*
 * Turns failures into Issue values and routes each one to a sink or to the log. guarded() runs a
 * function, catches what it throws, builds a text from `where` and exceptionMessage(), and passes
 * it to reportIssue(). That picks the current engine's sink, which counts the issue and hands it
 * to its hook, or logs directly when no engine is current.
 */
#include "toolkit/foundation/issues.h"

#include "base/log_sink.h"
#include "engine/engine_context.h"

namespace tk {

QString issueKindName(IssueKind kind)
{
    switch (kind) {
    case IssueKind::Layout:
        return QStringLiteral("layout");
    case IssueKind::Build:
        return QStringLiteral("build");
    case IssueKind::Lifecycle:
        return QStringLiteral("lifecycle");
    case IssueKind::Keys:
        return QStringLiteral("keys");
    case IssueKind::Paint:
        return QStringLiteral("paint");
    case IssueKind::Callback:
        return QStringLiteral("callback");
    case IssueKind::Image:
        return QStringLiteral("image");
    case IssueKind::Input:
        return QStringLiteral("input");
    }
    // Reached when `kind` holds no listed enumerator, such as a value cast from an integer.
    return QStringLiteral("unknown");
}

namespace {

void logIssue(const Issue& issue)
{
    quorl::logEvent(quorl::LogLevel::Warning, u"toolkit",
                    QString(issueKindName(issue.kind) + QStringLiteral(": ") + issue.message));
}

} // namespace

void IssueSink::report(const Issue& issue)
{
    // Counted before the hook runs, so a hook that reads reportedCount() finds this issue
    // included.
    ++m_count;
    if (m_hook)
        m_hook(issue);
    else
        logIssue(issue);
}

void reportIssue(const Issue& issue)
{
    if (quorl::EngineContext* engine = quorl::EngineContext::current())
        engine->slot<IssueSink>().report(issue);
    else
        logIssue(issue);
}

QString exceptionMessage(const std::exception_ptr& error)
{
    // std::rethrow_exception must not be given a null pointer.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("an exception of unknown type");
    }
}

std::exception_ptr guarded(const QString& where, const std::function<void()>& fn, IssueKind kind)
{
    // Capturing by reference is enough, as the lambda is called before this function returns.
    return guarded([&where] { return where; }, fn, kind);
}

std::exception_ptr guarded(const std::function<QString()>& where, const std::function<void()>& fn,
                           IssueKind kind)
{
    try {
        fn();
        return nullptr;
    } catch (...) {
        std::exception_ptr error = std::current_exception();
        // With `where` giving "build", a std::runtime_error("bad size") is reported as "build
        // threw: bad size".
        reportIssue(kind, where() + u" threw: " + exceptionMessage(error));
        return error;
    }
}

} // namespace tk
