#pragma once

// The services a host gives the renderer, as interfaces the host implements: key-value storage,
// an HTTP client and its headers, project-file loading, a text cache, a record store and the
// factory of routed views. Hosts install them in the host hooks (host_hooks.h) at start-up;
// renderer code reads them when it needs the service.
//
// Implementations are owned by the host (shared with the hooks) and used on the engine's thread.

#include "async/notifier.h"
#include "editor_core/file_picker.h"
#include "async/task.h"
#include "base/value.h"
#include "base/value_map.h"

#include "toolkit/widgets/view.h"

#include <QByteArray>
#include <QIODevice>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class QuorlStorageInterface {
public:
    virtual ~QuorlStorageInterface();
    // The stored value, or null.
    [[nodiscard]] virtual Value getValue(const QString& key) = 0;
    // Stores a text, boolean, integer or floating-point value; null removes the key.
    virtual void setValue(const QString& key, const Value& value) = 0;
};

struct QuorlHttpResponse {
    int statusCode = 0;
    QString body;
    QHash<QString, QString> headers;
};

struct QuorlHttpRequestOptions {
    std::optional<QString> body;
    QHash<QString, QString> headers;
    QHash<QString, QString> queryParameters;
    // A body read from this device as it is sent (a file upload), in place of `body`; POST and
    // PUT only. Opened for reading.
    std::shared_ptr<QIODevice> bodyStream{};
};

class QuorlHttpClientInterface {
public:
    virtual ~QuorlHttpClientInterface();
    [[nodiscard]] virtual Task<QuorlHttpResponse> send(QString method, QString url,
                                                       QuorlHttpRequestOptions options) = 0;

    // send("GET", url, headers) and send("POST", url, body, headers), without query parameters.
    [[nodiscard]] Task<QuorlHttpResponse> get(QString url, QHash<QString, QString> headers = {});
    [[nodiscard]] Task<QuorlHttpResponse> post(QString url, QString body,
                                               QHash<QString, QString> headers = {});
};

class QuorlHttpHeadersInterface {
public:
    virtual ~QuorlHttpHeadersInterface();
    // A header the host's HTTP client sends with later requests.
    virtual void setHeader(const QString& name, const QString& value) = 0;
};

class QuorlDataLoaderInterface {
public:
    virtual ~QuorlDataLoaderInterface();
    // The text of a project-relative file, or nothing.
    [[nodiscard]] virtual Task<std::optional<QString>> loadString(QString path) = 0;
};

// Implemented by data loaders that can also serve binary files.
class QuorlBytesLoaderInterface {
public:
    virtual ~QuorlBytesLoaderInterface();
    [[nodiscard]] virtual Task<std::optional<QByteArray>> loadBytes(QString path) = 0;
};

// Secrets of the app's user (sign-in tokens), kept apart from ordinary storage: in the platform's
// credential store where one runs, else in memory for the engine's life. Never in a plain file,
// a log or an error text.
class QuorlSecretStoreInterface {
public:
    virtual ~QuorlSecretStoreInterface();
    [[nodiscard]] virtual std::optional<QString> readSecret(const QString& key) = 0;
    // None removes the secret.
    virtual void writeSecret(const QString& key, const std::optional<QString>& value) = 0;
};

// Implemented by data loaders that can also fetch a file the local content lacks from the
// content service (the application's content source).
class QuorlRemoteBytesLoaderInterface {
public:
    virtual ~QuorlRemoteBytesLoaderInterface();
    [[nodiscard]] virtual Task<std::optional<QByteArray>> fetchRemote(QString path) = 0;
};

// A file the app hands to the user: an address to open, or bytes to offer under a name.
struct QuorlFileRequest {
    std::optional<QByteArray> bytes{};
    std::optional<QString> url{};
    QString name = QStringLiteral("file");
    std::optional<QString> mimeType{};
};

// The platform's file picker; answers the picked files (none when the user cancels).
class QuorlFilePickerInterface {
public:
    virtual ~QuorlFilePickerInterface();
    [[nodiscard]] virtual Task<std::vector<QuorlPickedFile>> pickFiles(QuorlFilePickRequest request) = 0;
};

class QuorlCacheInterface {
public:
    virtual ~QuorlCacheInterface();
    [[nodiscard]] virtual Task<std::optional<QString>> get(QString key) = 0;
    [[nodiscard]] virtual Task<> set(QString key, QString text) = 0;
    [[nodiscard]] virtual Task<> clear() = 0;
};

class QuorlRecordStoreInterface {
public:
    virtual ~QuorlRecordStoreInterface();
    [[nodiscard]] virtual Task<std::vector<MapRef>> list(QString collection) = 0;
    [[nodiscard]] virtual Task<> put(QString collection, MapRef record) = 0;
    [[nodiscard]] virtual Task<> remove(QString collection, QString id) = 0;
    [[nodiscard]] virtual Task<> clear(QString collection) = 0;
    [[nodiscard]] virtual Task<QStringList> collections() = 0;
    [[nodiscard]] virtual Task<std::int64_t> schemaVersion(QString collection) = 0;
    [[nodiscard]] virtual Task<> setSchemaVersion(QString collection, std::int64_t version) = 0;
};

// What the content revisions of the running app are: the installed one, a pending one that waits
// to be applied, the outcome of the last check. Times are ISO 8601 texts in UTC.
struct QuorlAppUpdateStatus {
    std::optional<std::int64_t> revision{};
    std::optional<QString> revisionId{};
    std::optional<QString> installedAt{};
    std::optional<std::int64_t> pendingRevision{};
    std::optional<QString> pendingRevisionId{};
    std::optional<QString> state{};
    std::optional<QString> checkedAt{};

    friend bool operator==(const QuorlAppUpdateStatus&, const QuorlAppUpdateStatus&) = default;
};

// The application's source of content revisions, as the update element sees it. Listeners hear
// every change of the status.
class QuorlAppUpdateInterface : public ChangeNotifier {
public:
    [[nodiscard]] virtual const QuorlAppUpdateStatus& status() const = 0;
    // Whether a pending revision can be applied.
    [[nodiscard]] virtual bool canApply() const = 0;
    [[nodiscard]] virtual Task<> apply() = 0;
    [[nodiscard]] virtual Task<> check() = 0;
};

class QuorlViewFactory {
public:
    virtual ~QuorlViewFactory();
    // The view that renders the routed view at that path.
    [[nodiscard]] virtual tk::ViewPtr buildView(const QString& viewPath) = 0;
};

} // namespace quorl
