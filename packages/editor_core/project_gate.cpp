/*
 * Decides whether this window may have a project folder by asking a shared claims object, and
 * turns a refusal into two callbacks: one for the holder's window, one for the person. admit()
 * takes a claim, mayOpenWindowFor() only looks, and projectChanged() and abandon() give claims
 * back. The first two act on the gate after an await, so they check the shared m_alive flag that
 * the destructor clears.
 */
#include "editor_core/project_gate.h"

#include <QStringList>

namespace quorl {

ProjectClaims::~ProjectClaims() = default;

ProjectGate::ProjectGate(Options options)
    : m_options(std::move(options))
{}

ProjectGate::~ProjectGate()
{
    *m_alive = false;
}

Task<bool> ProjectGate::admit(QString path)
{
    // Without a claims object there is nothing to compare with, and every folder is admitted.
    if (!m_options.claims)
        co_return true;
    // Both are copied into the coroutine frame: the claims object must survive the await even if
    // the gate is destroyed, and the flag must stay readable to tell whether it was.
    const std::shared_ptr<ProjectClaims> claims = m_options.claims;
    const std::shared_ptr<bool> alive = m_alive;
    auto claiming = claims->claim(path);
    const std::optional<ProjectHolder> holder = co_await std::move(claiming);
    if (!holder)
        co_return true;
    if (*alive)
        refuse(*holder, path);
    co_return false;
}

Task<bool> ProjectGate::mayOpenWindowFor(QString path)
{
    if (!m_options.claims)
        co_return true;
    const std::shared_ptr<ProjectClaims> claims = m_options.claims;
    const std::shared_ptr<bool> alive = m_alive;
    auto asking = claims->holder(path);
    const std::optional<ProjectHolder> holder = co_await std::move(asking);
    if (!holder)
        co_return true;
    if (*alive)
        refuse(*holder, path);
    co_return false;
}

Task<> ProjectGate::projectChanged(std::optional<QString> previous, std::optional<QString> current)
{
    // Goes on only from a non-empty project to none. A change from "/a" to "/b" returns here and
    // releases nothing.
    if (!m_options.claims || !previous || previous->isEmpty() || (current && !current->isEmpty()))
        co_return;
    const std::shared_ptr<ProjectClaims> claims = m_options.claims;
    auto releasing = claims->release(*previous);
    co_await std::move(releasing);
}

Task<> ProjectGate::abandon(QString path)
{
    if (!m_options.claims)
        co_return;
    const std::shared_ptr<ProjectClaims> claims = m_options.claims;
    auto releasing = claims->release(path);
    co_await std::move(releasing);
}

void ProjectGate::refuse(const ProjectHolder& holder, const QString& path) const
{
    if (m_options.letHolderForward)
        m_options.letHolderForward(holder);
    if (m_options.sayOpenElsewhere)
        m_options.sayOpenElsewhere(path);
}

} // namespace quorl

namespace quorl {

ProjectOpenElsewhereNotice projectOpenElsewhereNotice(const QString& projectPath, bool russian)
{
    const QStringList pieces = projectPath.split(u'/', Qt::SkipEmptyParts);
    // "/work/app/" gives "app"; "/" has no pieces and is shown whole.
    const QString name = pieces.isEmpty() ? projectPath : pieces.last();
    if (russian)
        return {u"Проект уже открыт"_qs,
                u"«"_qs + name +
                    u"» открыт в другой копии редактора. Проект открыт в одном окне за раз: "
                    u"перейдите в то окно или закройте проект там."_qs};
    return {u"The project is already open"_qs,
            u"«"_qs + name +
                u"» is open in another copy of the editor. A project is open in one window at a "
                u"time: switch to that window or close the project there."_qs};
}

} // namespace quorl
