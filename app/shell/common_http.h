#pragma once

// The HTTP stack of an engine for the requests of markup screens and the content updater:
// CommonHttpClient (a base address, logging, over the retrying client), CommonHttpHeaders (the
// default headers every request carries) and AdapterQuorlHttpClient, which offers the renderer's
// HTTP host interface on top of the two.
//
// Logs carry the method, the scheme, host and path of the address (never its query, which often
// holds keys) and the status. The adapter speaks GET, POST, PUT and DELETE; any other method is
// answered locally with 501 and an empty body, nothing is sent, and the log line says the answer
// was made here. The device id header goes only to the hosts the app names as its own.
//
// Used on one engine's thread.

#include "shell/http_transport.h"

#include "common/app_logger.h"
#include "render/host_interfaces.h"

#include <QSet>

#include <memory>
#include <optional>

namespace quorl {

class CommonHttpClient : private LoggerMixin {
public:
    using Headers = QList<QPair<QString, QString>>;

    explicit CommonHttpClient(std::shared_ptr<PlatformHttpClient> client,
                              std::optional<QString> baseUrl = std::nullopt);

    [[nodiscard]] const std::optional<QString>& baseUrl() const { return m_baseUrl; }
    // The address of a path: the base address joined with one "/", or the path alone.
    [[nodiscard]] QUrl urlOf(const QString& path) const;

    [[nodiscard]] Task<Result<PlatformHttpResponse>>
    get(QString path, Headers headers = {}, QList<QPair<QString, QString>> queryParameters = {},
        qint64 maxBodyBytes = 0);
    [[nodiscard]] Task<Result<PlatformHttpResponse>> post(QString path, QByteArray body,
                                                          Headers headers);
    [[nodiscard]] Task<Result<PlatformHttpResponse>> put(QString path, QByteArray body,
                                                         Headers headers);
    [[nodiscard]] Task<Result<PlatformHttpResponse>> del(QString path, Headers headers);
    // A POST or PUT whose body is read from the device as it is sent (a file upload).
    [[nodiscard]] Task<Result<PlatformHttpResponse>>
    sendStream(QString method, QString path, std::shared_ptr<QIODevice> body, Headers headers);

private:
    [[nodiscard]] Task<Result<PlatformHttpResponse>> send(PlatformHttpRequest request);

    std::shared_ptr<PlatformHttpClient> m_client;
    std::optional<QString> m_baseUrl;
};

class CommonHttpHeaders : private LoggerMixin {
public:
    CommonHttpHeaders(QString deviceUid, QString userAgent, QString acceptLanguage);

    // Later entries win: device id and class, user agent, language, JSON content type, the custom
    // headers, then `extra`. Names compare without case.
    [[nodiscard]] CommonHttpClient::Headers
    getHeaders(const CommonHttpClient::Headers& extra = {}) const;
    // A non-empty value sets a custom header; an empty one removes it.
    void setHeader(const QString& name, const QString& value);
    void setLanguage(const QString& value);

    [[nodiscard]] const QString& acceptLanguage() const { return m_acceptLanguage; }
    [[nodiscard]] const QString& deviceUid() const { return m_deviceUid; }

private:
    QString m_deviceUid;
    QString m_userAgent;
    QString m_acceptLanguage;
    CommonHttpClient::Headers m_custom;
};

class AdapterQuorlHttpClient final : public QuorlHttpClientInterface, private LoggerMixin {
public:
    // `ownHosts`: the hosts that may learn the device id.
    AdapterQuorlHttpClient(std::shared_ptr<CommonHttpHeaders> headers,
                           std::shared_ptr<CommonHttpClient> client, QSet<QString> ownHosts);

    // A request that gets no response answers with status 0 and an empty body (logged).
    [[nodiscard]] Task<QuorlHttpResponse> send(QString method, QString url,
                                               QuorlHttpRequestOptions options) override;

private:
    std::shared_ptr<CommonHttpHeaders> m_headers;
    std::shared_ptr<CommonHttpClient> m_client;
    QSet<QString> m_ownHosts;
};

class AdapterQuorlHttpHeaders final : public QuorlHttpHeadersInterface {
public:
    explicit AdapterQuorlHttpHeaders(std::shared_ptr<CommonHttpHeaders> headers)
        : m_headers(std::move(headers))
    {}
    void setHeader(const QString& name, const QString& value) override
    {
        m_headers->setHeader(name, value);
    }

private:
    std::shared_ptr<CommonHttpHeaders> m_headers;
};

// The device id the app sends: a salted SHA-256 of the machine id, never the id itself.
[[nodiscard]] QString deviceUidFrom(const QByteArray& machineId);
// "Quorl-Client/<version> DESKTOP <system> <version> <product name> <vendor>" of the running
// system.
[[nodiscard]] QString generateUserAgent(const QString& version);

} // namespace quorl
