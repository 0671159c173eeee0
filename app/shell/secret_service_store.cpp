/*
 * Keeps texts by key in the desktop keyring through blocking libsecret calls. connect() hands out
 * a store once the session bus reports the keyring's name as owned. Reads, writes and removals
 * then find their item by the same schema and "key" attribute. Failures end in the log, not at the
 * caller.
 */
#include "shell/secret_service_store.h"

#include "common/app_logger.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <libsecret/secret.h>

namespace quorl {

namespace {

const SecretSchema* quorlSecretSchema()
{
    // The entry with a null name ends the attribute list. SECRET_SCHEMA_NONE makes lookups match
    // the schema's name too, so renaming it would hide items stored earlier.
    static const SecretSchema schema = {
        "org.quorl.Secret",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Logs the failure's kind only: a message of the service never carries the secret, but the
// key names the session, which the log does not need either.
void logFailure(const char* operation, GError* error)
{
    if (!error)
        return;
    LogFacade(QStringLiteral("SecretServiceStore"))
        .warning(QStringLiteral("%1 failed (%2)").arg(QLatin1String(operation)).arg(error->code));
    // Takes ownership of the error, so a caller must not touch it afterwards.
    g_error_free(error);
}

} // namespace

std::shared_ptr<SecretServiceStore> SecretServiceStore::connect()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return nullptr;
    if (!bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value())
        return nullptr;
    return std::shared_ptr<SecretServiceStore>(new SecretServiceStore());
}

std::optional<QString> SecretServiceStore::readSecret(const QString& key)
{
    GError* error = nullptr;
    const QByteArray name = key.toUtf8();
    gchar* secret = secret_password_lookup_sync(quorlSecretSchema(), nullptr, &error, "key",
                                                name.constData(), nullptr);
    logFailure("lookup", error);
    // Null means either no item or a failed lookup; only the failure was logged.
    if (!secret)
        return std::nullopt;
    const QString text = QString::fromUtf8(secret);
    // Must follow the copy into text, since this wipes the buffer before freeing it.
    secret_password_free(secret);
    return text;
}

void SecretServiceStore::writeSecret(const QString& key, const std::optional<QString>& value)
{
    GError* error = nullptr;
    const QByteArray name = key.toUtf8();
    if (!value) {
        secret_password_clear_sync(quorlSecretSchema(), nullptr, &error, "key", name.constData(),
                                   nullptr);
        logFailure("clear", error);
        return;
    }
    const QByteArray secret = value->toUtf8();
    const QByteArray label = "Quorl: " + name;
    // An item with the same key is replaced, not doubled.
    secret_password_store_sync(quorlSecretSchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                               secret.constData(), nullptr, &error, "key", name.constData(),
                               nullptr);
    logFailure("store", error);
}

} // namespace quorl
