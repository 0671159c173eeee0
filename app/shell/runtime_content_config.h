#pragma once

// Whether an app keeps its content up to date with signed revisions, for which project, with
// which trust anchors and on which schedule: "runtime_content.json" beside the shipped project,
// completed by two build settings (the content service's address and the build's private key),
// which win over the file's fields of the same name. The trusted roots are data of the file, never
// built into the code.
//
// Reading is all or nothing: a missing "projectId" or a listed value of the wrong JSON type leaves
// the app without configuration (fromJson fails with "content.config"). Only a complete
// configuration turns content revisions on.
//
// Plain values; thread-safe.

#include "shell/content_signatures.h"

#include "base/result.h"

#include <optional>
#include <vector>

namespace quorl {

class BuildSettings;

enum class UpdatePolicy { onNextLaunch, immediate, prompt, manual };

// The policy named by a wire text; onNextLaunch for an unknown one.
[[nodiscard]] UpdatePolicy updatePolicyFromText(QStringView text);
[[nodiscard]] std::optional<UpdatePolicy> tryParseUpdatePolicy(QStringView text);

struct UpdateSettings {
    UpdatePolicy policy = UpdatePolicy::onNextLaunch;
    // How long the launch check may take and still switch the running app.
    Duration applyWindow = Duration::fromMilliseconds(2000);
    // The period of background checks; none means no periodic checks.
    std::optional<Duration> interval;

    // A value that is not an object reads as the defaults; a listed field of the wrong type fails.
    [[nodiscard]] static Result<UpdateSettings> fromJson(const Value& value);
};

struct RuntimeContentConfig {
    QString projectId;
    TrustedRoots trustedRoots;
    BuildCertificate buildCertificate;
    std::vector<SigningCertificate> buildCertificateChain;
    // The build's X25519 private key: a secret of the built app, never logged or written.
    QByteArray buildPrivateKey;
    QString contentBaseUrl;
    UpdateSettings update;
    // How long after its certificate ran out a signing chain is still accepted ("chainGraceDays",
    // 30 days by default), so that a leaked signing key stops working.
    std::int64_t chainGraceSeconds = std::int64_t(30) * 86400;

    [[nodiscard]] static Result<RuntimeContentConfig>
    fromJson(const Value& json, const std::optional<QString>& contentBaseUrl,
             const std::optional<QString>& buildPrivateKey);
    // The file's text with the build's settings; nothing on any failure.
    [[nodiscard]] static std::optional<RuntimeContentConfig>
    fromFileText(const QByteArray& text, const BuildSettings& settings);

    [[nodiscard]] bool isComplete() const;
};

// The asset key of the configuration file below a shipped project root.
[[nodiscard]] QString runtimeContentConfigKey(const QString& projectRoot);

} // namespace quorl
