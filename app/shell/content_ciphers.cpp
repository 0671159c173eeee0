/*
 * Recovers a project file's original bytes from its downloaded blob. The build's private key opens
 * the sealed project key, the project key and a file's pack hash give that file's own key, and
 * restoreFile() uses it to decrypt, check and, where the codec asks for it, inflate. Each step
 * returns its error at once, so no bytes come back from a blob that failed a check.
 */
#include "shell/content_ciphers.h"

#include "shell/content_crypto.h"

namespace quorl {

namespace {

const QByteArray& zeroNonce()
{
    // AES-GCM must not use one nonce twice with the same key for different messages. A constant
    // nonce relies on the keys differing: the sealing key depends on the ephemeral key, the file
    // key on the content's hash.
    static const QByteArray nonce(12, '\0');
    return nonce;
}

constexpr int kTagBytes = 16;

} // namespace

Result<BuildKeyPair> BuildKeyPair::fromPrivateKey(const QByteArray& privateKey)
{
    TRY_ASSIGN(publicKey, x25519PublicKey(privateKey));
    return BuildKeyPair{privateKey, publicKey};
}

Result<QByteArray> openProjectKey(const BuildKeyPair& keys, const QByteArray& sealedProjectKey)
{
    // Layout: 32 bytes of ephemeral public key, the ciphertext, then a 16-byte tag. The minimum is
    // thus 49 bytes, and an 80-byte input carries 32 bytes of ciphertext.
    if (sealedProjectKey.size() < 32 + 1 + kTagBytes)
        return tl::unexpected(
            contentCryptoError(QStringLiteral("sealed key is too short to be one")));
    const QByteArray ephemeral = sealedProjectKey.first(32);
    const QByteArray ciphertext =
        sealedProjectKey.sliced(32, sealedProjectKey.size() - 32 - kTagBytes);
    const QByteArray tag = sealedProjectKey.last(kTagBytes);
    TRY_ASSIGN(shared, x25519SharedSecret(keys.privateKey, ephemeral));
    // Both public keys enter the derivation, so label, contents and order must match the sealing
    // side exactly or authentication fails.
    const QByteArray info = QByteArray(kSealingLabel) + ephemeral + keys.publicKey;
    TRY_ASSIGN(sealingKey, hkdfSha256(shared, {}, info, 32));
    auto opened = aes256GcmOpen(sealingKey, zeroNonce(), ciphertext, tag);
    if (!opened && opened.error().kind == u"crypto.auth")
        return tl::unexpected(
            contentCryptoError(QStringLiteral("sealed key failed authentication")));
    return opened;
}

Result<QByteArray> deriveFileKey(const QByteArray& projectKey, const QByteArray& packSha256)
{
    const QByteArray info = QByteArray(kFileLabel) + packSha256;
    return hkdfSha256(projectKey, {}, info, 32);
}

Result<QByteArray> decryptFileBytes(const QByteArray& blob, const QByteArray& packSha256,
                                    const QByteArray& projectKey)
{
    if (blob.size() < kTagBytes)
        return tl::unexpected(
            contentCryptoError(QStringLiteral("blob is shorter than its authentication tag")));
    TRY_ASSIGN(fileKey, deriveFileKey(projectKey, packSha256));
    auto plain =
        aes256GcmOpen(fileKey, zeroNonce(), QByteArrayView(blob).first(blob.size() - kTagBytes),
                      QByteArrayView(blob).last(kTagBytes));
    if (!plain) {
        if (plain.error().kind == u"crypto.auth")
            return tl::unexpected(contentCryptoError(QStringLiteral("blob failed authentication")));
        return plain;
    }
    // The hash covers the decrypted but still packed bytes, so it is checked before any inflating.
    if (sha256Of(*plain) != packSha256)
        return tl::unexpected(contentCryptoError(
            QStringLiteral("decrypted content does not match the hash the manifest declared")));
    return plain;
}

Result<QByteArray> restoreFile(const QByteArray& blob, const ManifestFile& file,
                               const QByteArray& projectKey)
{
    if (!file.codec)
        return tl::unexpected(
            contentCryptoError(QStringLiteral("unknown codec: this build cannot read the file")));
    // Unencrypted files are checked against the blob's hash and returned as they are, without
    // inflating, whatever their codec.
    if (!file.encrypted) {
        if (sha256Of(blob) != file.blobSha256)
            return tl::unexpected(contentCryptoError(
                QStringLiteral("unencrypted asset does not match the hash the manifest declared")));
        return blob;
    }
    TRY_ASSIGN(packed, decryptFileBytes(blob, file.packSha256, projectKey));
    if (*file.codec == ContentCodec::none || *file.codec == ContentCodec::packed)
        return packed;
    // A declared size limits the output, up to the general cap; a size of zero or less leaves only
    // the cap. A file declared as 2000 bytes gets a budget of 2000.
    const qint64 budget =
        file.size > 0 ? std::min<qint64>(file.size, kMaxRestoredFileBytes) : kMaxRestoredFileBytes;
    auto inflated = inflateZlib(packed, budget);
    if (!inflated)
        return tl::unexpected(contentCryptoError(QStringLiteral("file did not decompress")));
    return inflated;
}

} // namespace quorl
