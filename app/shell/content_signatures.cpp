/*
 * Reads build certificates, signing certificates and revision manifests from JSON, and checks
 * manifests against a set of root keys. Reading and checking are separate steps: a parsed object
 * has the right JSON types but proves nothing until verifyManifest accepts it. Signatures are
 * checked over canonical JSON rebuilt from the parsed fields, not over the received text, so the
 * readers and the canonical forms must change together. verifyManifest first has verifyChain judge
 * the certificates, then checks the manifest's own signature with the first certificate's key.
 */
#include "shell/content_signatures.h"

#include "shell/canonical_json.h"
#include "shell/content_crypto.h"

#include "base/value_fields.h"
#include "base/value_map.h"

namespace quorl {

namespace {

using value_fields::mapOf;

Error wrongType(QStringView key)
{
    return Error(QStringLiteral("content.manifest"),
                 QStringLiteral("\"%1\" has the wrong JSON type").arg(key));
}

// Value holds maps and lists through shared pointers, so the map is moved into a new shared
// object.
Value mapValue(ValueMap map)
{
    return Value(std::make_shared<ValueMap>(std::move(map)));
}

Value listValue(ValueList list)
{
    return Value(std::make_shared<ValueList>(std::move(list)));
}

// Readers of one key: absent or null gives the default, the wrong type an error.
Result<QString> readText(const ValueMap& map, QStringView key)
{
    const Value value = value_fields::field(map, key);
    if (value.isNull())
        return QString();
    if (!value.isString())
        return tl::unexpected(wrongType(key));
    return value.toString();
}

// Only a value that is not a string is an error. Text that is not valid hexadecimal, such as "abc"
// with its odd length, gives empty bytes just like an absent key, and the checks on keys and
// signatures later turn those away.
Result<QByteArray> readHex(const ValueMap& map, QStringView key)
{
    TRY_ASSIGN(text, readText(map, key));
    return unhex(text).value_or(QByteArray());
}

// Absence stays distinct from 0: minRuntime keeps it, while size and revision replace it with 0.
Result<std::optional<std::int64_t>> readInteger(const ValueMap& map, QStringView key)
{
    const Value value = value_fields::field(map, key);
    if (value.isNull())
        return std::optional<std::int64_t>();
    const auto integer = value_fields::truncatedInteger(value);
    if (!integer)
        return tl::unexpected(wrongType(key));
    return integer;
}

// Absent or unreadable text becomes ContentTime::yearZero() instead of an error. A certificate
// whose notAfter was unreadable therefore counts as expired at any later time.
Result<ContentTime> readTime(const ValueMap& map, QStringView key)
{
    TRY_ASSIGN(text, readText(map, key));
    return parseContentTime(text).value_or(ContentTime::yearZero());
}

// The pointer refers into the JSON value and owns nothing, so it may be used only while that value
// lives.
Result<const ValueMap*> objectOf(const Value& json, QStringView what)
{
    const ValueMap* map = mapOf(json);
    if (!map)
        return tl::unexpected(wrongType(what));
    return map;
}

Result<const ValueList*> readList(const ValueMap& map, QStringView key)
{
    // An absent list shares this one empty list, which is static so that the returned pointer
    // stays valid. Callers need no null check and treat absent and empty alike.
    static const ValueList kEmpty;
    const Value value = value_fields::field(map, key);
    if (value.isNull())
        return &kEmpty;
    const ValueList* list = value_fields::listOf(value);
    if (!list)
        return tl::unexpected(wrongType(key));
    return list;
}

Result<ManifestFile> readFile(const Value& json)
{
    TRY_ASSIGN(map, objectOf(json, u"files"));
    ManifestFile file;
    TRY_ASSIGN(path, readText(*map, u"path"));
    file.path = path;
    TRY_ASSIGN(blob, readHex(*map, u"blobSha256"));
    file.blobSha256 = blob;
    TRY_ASSIGN(pack, readHex(*map, u"packSha256"));
    file.packSha256 = pack;
    TRY_ASSIGN(size, readInteger(*map, u"size"));
    file.size = size.value_or(0);
    // An unrecognised codec name is not an error here: it leaves the codec without a value, so one
    // such file does not stop the manifest from being read. An absent key leaves the field's
    // default in place.
    const Value codec = value_fields::field(*map, u"codec");
    if (!codec.isNull()) {
        if (!codec.isString())
            return tl::unexpected(wrongType(u"codec"));
        file.codec = contentCodecFromWire(codec.toString());
    }
    const Value encrypted = value_fields::field(*map, u"encrypted");
    if (!encrypted.isNull()) {
        if (!encrypted.isBool())
            return tl::unexpected(wrongType(u"encrypted"));
        file.encrypted = encrypted.toBool();
    }
    return file;
}

Result<std::vector<std::pair<QString, QStringList>>> readSlices(const ValueMap& manifest)
{
    std::vector<std::pair<QString, QStringList>> slices;
    const Value value = value_fields::field(manifest, u"slices");
    if (value.isNull())
        return slices;
    TRY_ASSIGN(map, objectOf(value, u"slices"));
    // One path or name of the wrong type fails the whole read, so a slice is never returned with
    // entries left out.
    for (const auto& [name, paths] : *map) {
        const ValueList* list = value_fields::listOf(paths);
        if (!name.isString() || !list)
            return tl::unexpected(wrongType(u"slices"));
        QStringList texts;
        for (const Value& path : *list) {
            if (!path.isString())
                return tl::unexpected(wrongType(u"slices"));
            texts << path.toString();
        }
        slices.emplace_back(name.toString(), texts);
    }
    return slices;
}

// These keys and texts are part of the signed bytes. Renaming one, adding one or writing a value
// differently would make existing signatures fail.
Value fileCanonicalForm(const ManifestFile& file)
{
    ValueMap map;
    map.insert(QStringLiteral("path"), file.path);
    map.insert(QStringLiteral("blobSha256"), hex(file.blobSha256));
    map.insert(QStringLiteral("packSha256"), hex(file.packSha256));
    map.insert(QStringLiteral("size"), file.size);
    // A codec without a value is written as "unknown", whatever name was received, so a signature
    // made over another name does not hold.
    map.insert(QStringLiteral("codec"),
               file.codec ? wireText(*file.codec) : QStringLiteral("unknown"));
    // The key is written only when it is false. Writing it for enciphered files as well would
    // change their signed bytes.
    if (!file.encrypted)
        map.insert(QStringLiteral("encrypted"), false);
    return mapValue(std::move(map));
}

// A payload that has no canonical bytes counts as not signed. Keys that the readers ignore are not
// part of the payload, so they are not in the bytes checked here.
bool signatureHolds(const Value& signedPayload, const QByteArray& publicKey,
                    const QByteArray& signature)
{
    const auto bytes = canonicalJsonBytes(signedPayload);
    return bytes && ed25519Verify(publicKey, *bytes, signature);
}

} // namespace

// ---- Build certificate

Result<BuildCertificate> BuildCertificate::fromJson(const Value& json)
{
    TRY_ASSIGN(map, objectOf(json, u"buildCertificate"));
    BuildCertificate certificate;
    TRY_ASSIGN(buildId, readText(*map, u"buildId"));
    certificate.buildId = buildId;
    TRY_ASSIGN(publicKey, readHex(*map, u"buildPublicKey"));
    certificate.buildPublicKey = publicKey;
    TRY_ASSIGN(issuer, readText(*map, u"issuerKeyId"));
    certificate.issuerKeyId = issuer;
    TRY_ASSIGN(signature, readHex(*map, u"signature"));
    certificate.signature = signature;
    return certificate;
}

// The signature itself is left out, since it cannot cover itself. The key is written back in
// lower-case hexadecimal, so the letter case of the received text makes no difference.
Value BuildCertificate::signedPayload() const
{
    ValueMap map;
    map.insert(QStringLiteral("buildId"), buildId);
    map.insert(QStringLiteral("buildPublicKey"), hex(buildPublicKey));
    map.insert(QStringLiteral("issuerKeyId"), issuerKeyId);
    return mapValue(std::move(map));
}

Value BuildCertificate::toJson() const
{
    // signedPayload builds a new map on each call, so adding the signature here does not alter the
    // payload used for checking.
    Value json = signedPayload();
    json.toMap()->insert(QStringLiteral("signature"), hex(signature));
    return json;
}

// ---- Signing certificate

Result<SigningCertificate> SigningCertificate::fromJson(const Value& json)
{
    TRY_ASSIGN(map, objectOf(json, u"chain"));
    SigningCertificate certificate;
    TRY_ASSIGN(subject, readText(*map, u"subjectKeyId"));
    certificate.subjectKeyId = subject;
    TRY_ASSIGN(publicKey, readHex(*map, u"subjectPublicKey"));
    certificate.subjectPublicKey = publicKey;
    TRY_ASSIGN(issuer, readText(*map, u"issuerKeyId"));
    certificate.issuerKeyId = issuer;
    TRY_ASSIGN(notBefore, readTime(*map, u"notBefore"));
    certificate.notBefore = notBefore;
    TRY_ASSIGN(notAfter, readTime(*map, u"notAfter"));
    certificate.notAfter = notAfter;
    TRY_ASSIGN(signature, readHex(*map, u"signature"));
    certificate.signature = signature;
    return certificate;
}

// Both times go through canonicalTime, so the signed text depends on the parsed time and not on
// how the received JSON spelled it.
Value SigningCertificate::signedPayload() const
{
    ValueMap map;
    map.insert(QStringLiteral("subjectKeyId"), subjectKeyId);
    map.insert(QStringLiteral("subjectPublicKey"), hex(subjectPublicKey));
    map.insert(QStringLiteral("issuerKeyId"), issuerKeyId);
    map.insert(QStringLiteral("notBefore"), canonicalTime(notBefore));
    map.insert(QStringLiteral("notAfter"), canonicalTime(notAfter));
    return mapValue(std::move(map));
}

Value SigningCertificate::toJson() const
{
    Value json = signedPayload();
    json.toMap()->insert(QStringLiteral("signature"), hex(signature));
    return json;
}

// ---- Codecs

std::optional<ContentCodec> contentCodecFromWire(QStringView text)
{
    // The comparison is exact, so "Deflate" is not recognised. No value means an unknown name and
    // must not be confused with ContentCodec::none, which is the known codec "none".
    if (text == u"none")
        return ContentCodec::none;
    if (text == u"deflate")
        return ContentCodec::deflate;
    if (text == u"packed")
        return ContentCodec::packed;
    if (text == u"packed+deflate")
        return ContentCodec::packedDeflate;
    return std::nullopt;
}

QString wireText(ContentCodec codec)
{
    switch (codec) {
    case ContentCodec::none:
        return QStringLiteral("none");
    case ContentCodec::deflate:
        return QStringLiteral("deflate");
    case ContentCodec::packed:
        return QStringLiteral("packed");
    case ContentCodec::packedDeflate:
        return QStringLiteral("packed+deflate");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new codec lacks a case.
    return QStringLiteral("unknown");
}

// ---- Manifest

Value RevisionManifestPayload::canonicalForm() const
{
    // The chain and the signature stay out of the signed form; each certificate in the chain
    // carries a signature of its own.
    ValueMap map;
    map.insert(QStringLiteral("projectId"), projectId);
    map.insert(QStringLiteral("revisionId"), revisionId);
    map.insert(QStringLiteral("revision"), revision);
    map.insert(QStringLiteral("issuedAt"), canonicalTime(issuedAt));
    // An absent minRuntime and an explicit null both leave the key out and so give the same signed
    // bytes. Writing a null instead would change them.
    if (minRuntime)
        map.insert(QStringLiteral("minRuntime"), *minRuntime);
    ValueList fileList;
    fileList.reserve(files.size());
    // The files keep their manifest order, and list order is part of the JSON, so sorting or
    // regrouping them would break the signature.
    for (const ManifestFile& file : files)
        fileList.push_back(fileCanonicalForm(file));
    map.insert(QStringLiteral("files"), listValue(std::move(fileList)));
    ValueMap sliceMap;
    for (const auto& [name, paths] : slices) {
        ValueList list;
        for (const QString& path : paths)
            list.emplace_back(path);
        sliceMap.insert(name, listValue(std::move(list)));
    }
    map.insert(QStringLiteral("slices"), mapValue(std::move(sliceMap)));
    map.insert(QStringLiteral("sealedProjectKey"), hex(sealedProjectKey));
    return mapValue(std::move(map));
}

// Fails on the first field of the wrong type and never returns part of a manifest. Missing fields
// are filled with empty or default values, so success here says nothing about completeness or
// signatures.
Result<SignedRevisionManifest> SignedRevisionManifest::fromJson(const Value& json)
{
    TRY_ASSIGN(map, objectOf(json, u"manifest"));
    SignedRevisionManifest manifest;
    RevisionManifestPayload& payload = manifest.payload;
    TRY_ASSIGN(projectId, readText(*map, u"projectId"));
    payload.projectId = projectId;
    TRY_ASSIGN(revisionId, readText(*map, u"revisionId"));
    payload.revisionId = revisionId;
    TRY_ASSIGN(revision, readInteger(*map, u"revision"));
    payload.revision = revision.value_or(0);
    TRY_ASSIGN(issuedAt, readTime(*map, u"issuedAt"));
    payload.issuedAt = issuedAt;
    TRY_ASSIGN(minRuntime, readInteger(*map, u"minRuntime"));
    payload.minRuntime = minRuntime;
    TRY_ASSIGN(files, readList(*map, u"files"));
    payload.files.reserve(files->size());
    // One entry of the wrong type fails the whole manifest; skipping it would change the canonical
    // form and with it the signed bytes.
    for (const Value& item : *files) {
        TRY_ASSIGN(file, readFile(item));
        payload.files.push_back(std::move(file));
    }
    TRY_ASSIGN(slices, readSlices(*map));
    payload.slices = std::move(slices);
    TRY_ASSIGN(sealed, readHex(*map, u"sealedProjectKey"));
    payload.sealedProjectKey = sealed;
    TRY_ASSIGN(chain, readList(*map, u"chain"));
    for (const Value& item : *chain) {
        TRY_ASSIGN(certificate, SigningCertificate::fromJson(item));
        manifest.chain.push_back(std::move(certificate));
    }
    TRY_ASSIGN(signature, readHex(*map, u"signature"));
    manifest.signature = signature;
    return manifest;
}

// ---- Checks

QString verdictName(ChainVerdict verdict)
{
    switch (verdict) {
    case ChainVerdict::valid:
        return QStringLiteral("valid");
    case ChainVerdict::expired:
        return QStringLiteral("expired");
    case ChainVerdict::notYetValid:
        return QStringLiteral("notYetValid");
    case ChainVerdict::untrustedRoot:
        return QStringLiteral("untrustedRoot");
    case ChainVerdict::badSignature:
        return QStringLiteral("badSignature");
    case ChainVerdict::malformed:
        return QStringLiteral("malformed");
    }
    return {};
}

QString verdictName(ManifestVerdict verdict)
{
    switch (verdict) {
    case ManifestVerdict::valid:
        return QStringLiteral("valid");
    case ManifestVerdict::badSignature:
        return QStringLiteral("badSignature");
    case ManifestVerdict::badChain:
        return QStringLiteral("badChain");
    case ManifestVerdict::malformed:
        return QStringLiteral("malformed");
    }
    return {};
}

// The chain runs from the certificate that signed the manifest towards the root, and each
// certificate is checked with the key of the one after it. In a chain of three, certificate 0 is
// checked with the key of 1, 1 with the key of 2, and 2 with the root key found under its
// issuerKeyId. Thus the root itself is not part of the chain, and reordering the entries makes the
// signatures fail.
ChainCheck verifyChain(ContentTime at, const std::vector<SigningCertificate>& chain,
                       const TrustedRoots& trustedRoots)
{
    ChainCheck check;
    if (chain.empty())
        return check;
    // Set before any check, so the caller can see the first certificate even when the verdict is a
    // refusal.
    check.first = chain.front();
    const auto verdict = [&check](ChainVerdict v) {
        check.verdict = v;
        return check;
    };
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const SigningCertificate& certificate = chain[i];
        // This also catches keys and signatures that readHex turned into empty bytes, and it must
        // precede the use of this key for an earlier link's issuer only in the sense that
        // ed25519Verify refuses wrong lengths by itself.
        if (certificate.subjectPublicKey.size() != 32 || certificate.signature.isEmpty() ||
            certificate.subjectKeyId.isEmpty())
            return verdict(ChainVerdict::malformed);
        QByteArray issuerKey;
        if (i + 1 < chain.size()) {
            issuerKey = chain[i + 1].subjectPublicKey;
        } else {
            const auto root = trustedRoots.constFind(certificate.issuerKeyId);
            if (root == trustedRoots.constEnd())
                return verdict(ChainVerdict::untrustedRoot);
            issuerKey = *root;
        }
        if (!signatureHolds(certificate.signedPayload(), issuerKey, certificate.signature))
            return verdict(ChainVerdict::badSignature);
    }
    // Times are compared only after every signature has held, so a bad signature is reported ahead
    // of an expired date. Both ends are inclusive: a time equal to notBefore or notAfter passes.
    // The first certificate outside its period decides the verdict.
    for (const SigningCertificate& certificate : chain) {
        if (at < certificate.notBefore)
            return verdict(ChainVerdict::notYetValid);
        if (at > certificate.notAfter)
            return verdict(ChainVerdict::expired);
    }
    return verdict(ChainVerdict::valid);
}

ManifestCheck verifyManifest(const SignedRevisionManifest& manifest,
                             const TrustedRoots& trustedRoots,
                             std::optional<ChainFreshness> freshness)
{
    ManifestCheck check;
    if (manifest.signature.isEmpty() || manifest.payload.projectId.isEmpty())
        return check;
    // The chain is judged at the manifest's issue time, not at the present, so a manifest stays
    // acceptable after its certificates end unless the caller asks for freshness. The issue time
    // is itself covered by the signature checked below.
    check.chain = verifyChain(manifest.payload.issuedAt, manifest.chain, trustedRoots);
    if (check.chain->verdict != ChainVerdict::valid) {
        check.verdict = ManifestVerdict::badChain;
        return check;
    }
    if (freshness) {
        // The grace period is in seconds and the clock in microseconds, hence the factor. With a
        // grace of 86400 seconds, 86400000000 microseconds are taken off: a certificate that ended
        // 23 hours ago still passes, one that ended 25 hours ago does not.
        const ContentTime oldestAccepted{freshness->now.microsSinceEpoch -
                                         freshness->graceSeconds * 1000000};
        for (const SigningCertificate& certificate : manifest.chain) {
            if (oldestAccepted > certificate.notAfter) {
                // The chain was valid at the issue time, so its verdict is overwritten to tell the
                // caller why it is refused now.
                check.chain->verdict = ChainVerdict::expired;
                check.verdict = ManifestVerdict::badChain;
                return check;
            }
        }
    }
    // The first certificate's key may be used only now that its link to a root has been checked;
    // front() also needs a chain that is not empty.
    if (!signatureHolds(manifest.payload.canonicalForm(), manifest.chain.front().subjectPublicKey,
                        manifest.signature)) {
        check.verdict = ManifestVerdict::badSignature;
        return check;
    }
    check.verdict = ManifestVerdict::valid;
    // The payload is handed out only on this path, so a caller that reads it from the check gets
    // content whose signature held.
    check.payload = manifest.payload;
    return check;
}

} // namespace quorl
