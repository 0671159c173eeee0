/*
 * Turns the text of "runtime_content.json" and two build settings into a RuntimeContentConfig.
 * fromFileText decodes the JSON and hands it to fromJson, which reads field by field and stops at
 * the first one it rejects. A successful read does not mean that the configuration can be used:
 * keys that cannot be decoded are dropped or left empty, and isComplete decides afterwards whether
 * enough is there.
 */
#include "shell/runtime_content_config.h"

#include "shell/build_settings.h"
#include "shell/content_crypto.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"

#include <algorithm>

namespace quorl {

namespace {

using value_fields::field;

// The message names the key but not its value, so a rejected private key does not end up in an
// error text.
Error configError(QStringView key)
{
    return Error(QStringLiteral("content.config"),
                 QStringLiteral("runtime_content.json: \"%1\" has the wrong type").arg(key));
}

// An empty build setting counts as not set, so it does not hide the file's field.
std::optional<QString> present(const std::optional<QString>& setting)
{
    if (setting && !setting->isEmpty())
        return setting;
    return std::nullopt;
}

// A listed text: absent gives nothing, a text gives it, anything else fails.
Result<std::optional<QString>> optionalTextField(const ValueMap& map, QStringView key)
{
    return value_fields::optionalText(map, key).map_error(
        [key](const value_fields::FieldMismatch&) { return configError(key); });
}

Result<std::optional<double>> optionalNumberField(const ValueMap& map, QStringView key)
{
    return value_fields::optionalNumber(map, key).map_error(
        [key](const value_fields::FieldMismatch&) { return configError(key); });
}

// A number truncated to a whole number, kept inside the range a count of milliseconds can hold.
std::int64_t truncated(double number)
{
    // Only NaN differs from itself. std::clamp would let it through, and converting it to an
    // integer is undefined.
    if (!(number == number))
        return 0;
    // Clamping comes before the cast, because casting a double outside the integer's range is
    // undefined. The fraction is cut towards zero: 2.9 gives 2.
    return std::int64_t(std::clamp(number, -1e15, 1e15));
}

} // namespace

// The match is exact, including case; null lets a caller tell an unknown word from a real
// onNextLaunch.
std::optional<UpdatePolicy> tryParseUpdatePolicy(QStringView text)
{
    if (text == u"onNextLaunch")
        return UpdatePolicy::onNextLaunch;
    if (text == u"immediate")
        return UpdatePolicy::immediate;
    if (text == u"prompt")
        return UpdatePolicy::prompt;
    if (text == u"manual")
        return UpdatePolicy::manual;
    return std::nullopt;
}

UpdatePolicy updatePolicyFromText(QStringView text)
{
    return tryParseUpdatePolicy(text).value_or(UpdatePolicy::onNextLaunch);
}

Result<UpdateSettings> UpdateSettings::fromJson(const Value& value)
{
    UpdateSettings settings;
    // An absent "update" field arrives here as a non-object too and so gives the defaults.
    const ValueMap* map = value_fields::mapOf(value);
    if (!map)
        return settings;
    TRY_ASSIGN(applyWindow, optionalNumberField(*map, u"applyWindowMs"));
    if (applyWindow)
        settings.applyWindow = Duration::fromMilliseconds(truncated(*applyWindow));
    TRY_ASSIGN(interval, optionalNumberField(*map, u"intervalMinutes"));
    // Truncation comes before the test, so 0.5 minutes counts as 0 and leaves periodic checks off.
    // The cap bounds the result at 60000000000 seconds.
    if (interval && truncated(*interval) > 0)
        settings.interval =
            Duration::fromSeconds(std::min<std::int64_t>(truncated(*interval), 1000000000) * 60);
    TRY_ASSIGN(policy, optionalTextField(*map, u"policy"));
    if (policy)
        settings.policy = updatePolicyFromText(*policy);
    return settings;
}

Result<RuntimeContentConfig>
RuntimeContentConfig::fromJson(const Value& json, const std::optional<QString>& contentBaseUrl,
                               const std::optional<QString>& buildPrivateKey)
{
    const ValueMap* map = value_fields::mapOf(json);
    if (!map)
        return tl::unexpected(configError(u"(file)"));
    RuntimeContentConfig config;
    // Missing, empty and non-text ids all end in the same error.
    const auto projectId = value_fields::nonEmptyTextOf(field(*map, u"projectId"));
    if (!projectId)
        return tl::unexpected(configError(u"projectId"));
    config.projectId = *projectId;

    if (const ValueMap* roots = value_fields::mapOf(field(*map, u"trustedRoots"))) {
        for (const auto& [id, key] : *roots) {
            // A key that is not text fails the whole file, while text that does not decode to 32
            // bytes (64 hex digits) drops just that root.
            if (!key.isString())
                return tl::unexpected(configError(u"trustedRoots"));
            const auto bytes = unhex(key.toString());
            if (id.isString() && bytes && bytes->size() == 32)
                config.trustedRoots.insert(id.toString(), *bytes);
        }
    }
    TRY_ASSIGN(buildId, optionalTextField(*map, u"buildId"));
    (void)buildId; // read and type-checked only
    const Value certificate = field(*map, u"buildCertificate");
    if (certificate.isMap()) {
        TRY_ASSIGN(read, BuildCertificate::fromJson(certificate).map_error([](const Error&) {
            return configError(u"buildCertificate");
        }));
        config.buildCertificate = read;
    }
    const Value chain = field(*map, u"buildCertificateChain");
    // Null or absent means no chain. Anything else must be a list, and one unreadable link fails
    // the whole file; the links keep the file's order.
    if (!chain.isNull()) {
        const ValueList* list = value_fields::listOf(chain);
        if (!list)
            return tl::unexpected(configError(u"buildCertificateChain"));
        for (const Value& item : *list) {
            TRY_ASSIGN(link, SigningCertificate::fromJson(item).map_error([](const Error&) {
                return configError(u"buildCertificateChain");
            }));
            config.buildCertificateChain.push_back(std::move(link));
        }
    }
    // The file's field is type-checked even when the build setting replaces it.
    TRY_ASSIGN(fileKey, optionalTextField(*map, u"buildPrivateKey"));
    const std::optional<QString> key =
        present(buildPrivateKey) ? present(buildPrivateKey) : fileKey;
    // Text that is not hex gives an empty key instead of an error; isComplete then turns the
    // configuration down.
    config.buildPrivateKey = key ? unhex(*key).value_or(QByteArray()) : QByteArray();
    TRY_ASSIGN(fileUrl, optionalTextField(*map, u"contentBaseUrl"));
    config.contentBaseUrl = present(contentBaseUrl).value_or(fileUrl.value_or(QString()));
    TRY_ASSIGN(update, UpdateSettings::fromJson(field(*map, u"update")));
    config.update = update;
    TRY_ASSIGN(graceDays, optionalNumberField(*map, u"chainGraceDays"));
    // A negative number keeps the default, and 0 means no grace at all. 1.9 days count as 1, thus
    // 86400 seconds; the cap of 100000 days gives 8640000000.
    if (graceDays && *graceDays >= 0)
        config.chainGraceSeconds = std::min<std::int64_t>(truncated(*graceDays), 100000) * 86400;
    return config;
}

std::optional<RuntimeContentConfig>
RuntimeContentConfig::fromFileText(const QByteArray& text, const BuildSettings& settings)
{
    const auto json = decodeJsonUtf8(text);
    if (!json)
        return std::nullopt;
    auto config = fromJson(*json, settings.value(kSettingContentBaseUrl),
                           settings.value(kSettingBuildPrivateKey));
    // The reason is dropped here; a caller who needs it must use fromJson.
    if (!config)
        return std::nullopt;
    return *config;
}

bool RuntimeContentConfig::isComplete() const
{
    // Tests presence and key lengths, not signatures. The certificate chain may be empty.
    return !projectId.isEmpty() && buildPrivateKey.size() == 32 && !trustedRoots.isEmpty() &&
           !contentBaseUrl.isEmpty() && buildCertificate.buildPublicKey.size() == 32;
}

QString runtimeContentConfigKey(const QString& projectRoot)
{
    // An empty root gives the bare file name, without a leading slash.
    return projectRoot.isEmpty() ? QStringLiteral("runtime_content.json")
                                 : projectRoot + QStringLiteral("/runtime_content.json");
}

} // namespace quorl
