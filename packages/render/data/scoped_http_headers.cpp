/*
 * Remembers request headers per runtime scope and skips a send that repeats the last value for
 * that scope and name. send() checks m_lastSent first and only then rewrites the scope's set in
 * m_byScope, which headersFor() hands out by copy.
 */
#include "render/data/scoped_http_headers.h"

#include "render/runtime_scope.h"

#include "engine/engine_context.h"

namespace quorl {

QuorlScopedHttpHeaders& QuorlScopedHttpHeaders::current()
{
    return EngineContext::require().slot<QuorlScopedHttpHeaders>();
}

bool QuorlScopedHttpHeaders::send(const QString& scopeId, const QString& name,
                                  const std::optional<QString>& value)
{
    const QString scoped = quorlScopedKey(scopeId, name.toLower());
    if (auto found = m_lastSent.constFind(scoped); found != m_lastSent.constEnd() && *found == value)
        return false;
    m_lastSent.insert(scoped, value);
    QHash<QString, QString>& headers = m_byScope[scopeId];
    // Drops other spellings first: "X-Mode" followed by "x-mode" leaves only "x-mode".
    for (auto it = headers.begin(); it != headers.end();) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            it = headers.erase(it);
        else
            ++it;
    }
    if (value && !value->isEmpty())
        headers.insert(name, *value);
    return true;
}

QHash<QString, QString> QuorlScopedHttpHeaders::headersFor(const QString& scopeId) const
{
    return m_byScope.value(scopeId);
}

} // namespace quorl
