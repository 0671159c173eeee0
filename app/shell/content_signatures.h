#pragma once

// The signed records of content revisions and their checks. A revision is described by a signed
// manifest: its files with their hashes and codecs, the project key sealed for the build, and an
// Ed25519 signature by a signing key whose certificate chain leads to a trust anchor of the app.
//
// Reading a record never fails on a missing key (each has a default) and fails with the kind
// "content.manifest" on a value of the wrong JSON type. Checks never fail: they give a verdict.
// The signed text is always made from the parsed record (canonical_json.h), never taken from the
// received text, so keys the format does not list are neither read nor signed.
//
// Thread-safe: plain values and free functions.

#include "shell/content_time.h"

#include "base/result.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

// Key id to 32-byte Ed25519 public key.
using TrustedRoots = QHash<QString, QByteArray>;

struct BuildCertificate {
    QString buildId;
    QByteArray buildPublicKey;
    QString issuerKeyId;
    QByteArray signature;

    [[nodiscard]] static Result<BuildCertificate> fromJson(const Value& json);
    // "buildId", "buildPublicKey", "issuerKeyId", in this order.
    [[nodiscard]] Value signedPayload() const;
    // The signed fields, then "signature".
    [[nodiscard]] Value toJson() const;
};

struct SigningCertificate {
    QString subjectKeyId;
    QByteArray subjectPublicKey;
    QString issuerKeyId;
    ContentTime notBefore = ContentTime::yearZero();
    ContentTime notAfter = ContentTime::yearZero();
    QByteArray signature;

    [[nodiscard]] static Result<SigningCertificate> fromJson(const Value& json);
    [[nodiscard]] Value signedPayload() const;
    [[nodiscard]] Value toJson() const;
};

enum class ContentCodec { none, deflate, packed, packedDeflate };

[[nodiscard]] std::optional<ContentCodec> contentCodecFromWire(QStringView text);
[[nodiscard]] QString wireText(ContentCodec codec);

struct ManifestFile {
    QString path;
    QByteArray blobSha256;
    QByteArray packSha256;
    std::int64_t size = 0;
    std::optional<ContentCodec> codec;
    bool encrypted = true;
};

struct RevisionManifestPayload {
    QString projectId;
    QString revisionId;
    std::int64_t revision = 0;
    ContentTime issuedAt = ContentTime::yearZero();
    std::optional<std::int64_t> minRuntime;
    std::vector<ManifestFile> files;
    std::vector<std::pair<QString, QStringList>> slices;
    QByteArray sealedProjectKey;

    // The object whose canonical JSON is the signed text.
    [[nodiscard]] Value canonicalForm() const;
};

struct SignedRevisionManifest {
    RevisionManifestPayload payload;
    // The signer's own certificate first, each issued by the next.
    std::vector<SigningCertificate> chain;
    QByteArray signature;

    [[nodiscard]] static Result<SignedRevisionManifest> fromJson(const Value& json);
};

enum class ChainVerdict { valid, expired, notYetValid, untrustedRoot, badSignature, malformed };
enum class ManifestVerdict { valid, badSignature, badChain, malformed };

[[nodiscard]] QString verdictName(ChainVerdict verdict);
[[nodiscard]] QString verdictName(ManifestVerdict verdict);

struct ChainCheck {
    ChainVerdict verdict = ChainVerdict::malformed;
    std::optional<SigningCertificate> first;
};

struct ManifestCheck {
    ManifestVerdict verdict = ManifestVerdict::malformed;
    std::optional<RevisionManifestPayload> payload;
    std::optional<ChainCheck> chain;
};

// Besides the check at the revision's issue time, a chain may also be required not to have expired
// longer than a grace period ago, so that a leaked signing key stops working once its certificate
// has run out.
struct ChainFreshness {
    ContentTime now;
    std::int64_t graceSeconds = 0;
};

[[nodiscard]] ChainCheck verifyChain(ContentTime at, const std::vector<SigningCertificate>& chain,
                                     const TrustedRoots& trustedRoots);
[[nodiscard]] ManifestCheck verifyManifest(const SignedRevisionManifest& manifest,
                                           const TrustedRoots& trustedRoots,
                                           std::optional<ChainFreshness> freshness = std::nullopt);

} // namespace quorl
