/*
 * Fetches a site's description over HTTP and parses it into a set of domains. The coroutine starts
 * the request and waits on one shared outcome, which three callbacks race to set: the finished
 * reply, the progress check and the timer. The first to arrive decides, and siteFactsFromBody
 * parses the body of a successful reply.
 */
#include "web_preview/site_facts_probe.h"

#include "async/shared_outcome.h"
#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "http/engine_network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace quorl {
using namespace value_fields;

// Entries that are not non-empty text are skipped rather than failing the answer, so a list of
// numbers gives facts with no domains, not nullopt.
std::optional<SiteFacts> siteFactsFromBody(const QByteArray& body)
{
    const Result<Value> decoded = decodeJsonUtf8(body);
    if (!decoded || !decoded->isMap())
        return std::nullopt;
    const ValueList* domains = listOf(field(*decoded->toMap(), u"domains"));
    if (!domains)
        return std::nullopt;
    SiteFacts facts;
    for (const Value& entry : *domains)
        if (const std::optional<QString> name = nonEmptyTextOf(entry))
            facts.domains.insert(name->toLower());
    return facts;
}

Task<std::optional<SiteFacts>> probeSiteFacts(std::optional<QString> baseUrl)
{
    if (!baseUrl || baseUrl->isEmpty())
        co_return std::nullopt;
    const QUrl url(*baseUrl + QStringLiteral("/.well-known/quorl-site"));
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        co_return std::nullopt;
    const std::shared_ptr<QNetworkAccessManager> network = engineNetworkAccess();
    QNetworkRequest request(url);
    QNetworkReply* reply = network->get(request);
    SharedOutcome<std::optional<SiteFacts>> outcome;
    // The outcome is set before abort, which can emit finished at once. The guard also keeps a
    // late callback from touching the deleted reply.
    auto finish = [reply, outcome](std::optional<SiteFacts> facts) mutable {
        if (outcome.isSet())
            return;
        outcome.set(std::move(facts));
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->abort();
        reply->deleteLater();
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [finish](qint64 received, qint64) mutable {
                         // Exactly 65536 bytes still pass; one more ends the request.
                         if (received > kMaxSiteFactsBytes)
                             finish(std::nullopt);
                     });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, finish]() mutable {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            finish(std::nullopt);
            return;
        }
        finish(siteFactsFromBody(reply->read(kMaxSiteFactsBytes)));
    });
    // Bounds the wait below when the server stays silent.
    Timer limit = Timer::singleShot(kSiteFactsTimeout, [finish]() mutable { finish(std::nullopt); });
    auto answered = outcome.wait();
    std::optional<SiteFacts> facts = co_await std::move(answered);
    limit.cancel();
    co_return facts;
}

} // namespace quorl
