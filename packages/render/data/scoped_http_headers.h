#pragma once

// The request headers that documents set with the HTTP headers element, kept per runtime scope:
// the requests a document of a scope causes (HTTP data, and the other network elements) carry
// its scope's headers and no other scope's, and the application's own requests (content
// updates, its servers) never carry any. A header name compares without case, as HTTP does.
//
// Per engine (an EngineContext slot); engine thread only.

#include <QHash>
#include <QString>

#include <optional>

namespace quorl {

class QuorlScopedHttpHeaders {
public:
    [[nodiscard]] static QuorlScopedHttpHeaders& current();

    // Sets the header of the scope; a null or empty value removes it. False when the value is
    // the one last sent for that scope and name (nothing changes then).
    bool send(const QString& scopeId, const QString& name, const std::optional<QString>& value);
    // The headers the requests of the scope carry.
    [[nodiscard]] QHash<QString, QString> headersFor(const QString& scopeId) const;

private:
    // Scoped header name (scope key of the lower-cased name) to the value last sent.
    QHash<QString, std::optional<QString>> m_lastSent;
    // Scope id to its headers, by the name as last written.
    QHash<QString, QHash<QString, QString>> m_byScope;
};

} // namespace quorl
