/*
 * Looks values up in a request's ordered pair lists and builds the query list from its raw text.
 * Both lookups walk their whole list and overwrite the match, so a repeated name gives its last
 * value and an absent one gives nullopt.
 */
#include "http/http_request.h"

namespace quorl {

namespace {

QString decodeFormComponent(QByteArray component)
{
    // Blanks are put in before the percent escapes are decoded; in the other order an escaped plus
    // (%2B) would become a blank too.
    component.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(component));
}

} // namespace

std::optional<QByteArray> HttpRequest::header(QByteArrayView name) const
{
    std::optional<QByteArray> found;
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            found = value;
    }
    return found;
}

std::optional<QString> HttpRequest::queryValue(const QString& key) const
{
    std::optional<QString> found;
    for (const auto& [name, value] : query) {
        if (name == key)
            found = value;
    }
    return found;
}

QList<std::pair<QString, QString>> decodeFormQuery(QByteArrayView rawQuery)
{
    QList<std::pair<QString, QString>> pairs;
    for (const QByteArray& part : rawQuery.toByteArray().split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype equals = part.indexOf('=');
        // Only the first '=' separates: "a=b=c" gives "a" and "b=c", "flag" an empty value, "=v"
        // an empty name.
        const QByteArray name = equals < 0 ? part : part.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : part.mid(equals + 1);
        pairs.append({decodeFormComponent(name), decodeFormComponent(value)});
    }
    return pairs;
}

} // namespace quorl
