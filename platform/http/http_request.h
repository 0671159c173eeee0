#pragma once

// One HTTP request as the loopback server received it: the method, the request target split
// into a decoded path and form-decoded query pairs, the headers (names in lower case) and the
// body. A plain value.

#include "base/value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quorl {

struct HttpRequest {
    QByteArray method;
    // The request target as sent ("/tap?x=1&y=2").
    QByteArray target;
    // The path of the target, percent escapes decoded as UTF-8.
    QString path;
    // The query's pairs in order, decoded as form values (percent escapes as UTF-8, "+" as a
    // blank).
    QList<std::pair<QString, QString>> query;
    // Header names in lower case, values as sent, in order.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The client asked to switch protocols (an Upgrade request).
    bool upgrade = false;
    // How long the handler has to start its answer; after that the server answers 503 in its
    // place. Waits of the handler stay within it.
    Duration answerTimeout;

    // The value of the header (compared without case); the last one when it repeats.
    [[nodiscard]] std::optional<QByteArray> header(QByteArrayView name) const;
    // The value of the query key; the last one when it repeats.
    [[nodiscard]] std::optional<QString> queryValue(const QString& key) const;
};

// The pairs of a raw query ("a=1&b=x+y"), decoded as form values.
[[nodiscard]] QList<std::pair<QString, QString>> decodeFormQuery(QByteArrayView rawQuery);

} // namespace quorl
