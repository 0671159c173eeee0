#pragma once

// Opening sealed content: the build's X25519 key pair, the project key sealed for it, the per-file
// keys derived from the project key and each file's content hash, the AES-256-GCM file cipher and
// the restore pipeline that turns a stored blob into the file's usable bytes. The app only opens;
// sealing is the content service's (scripts/content/seal_content.py is its reference).
//
// Layouts: a sealed project key is the sender's ephemeral X25519 public key (32 bytes), the
// AES-GCM ciphertext of the project key and the 16-byte tag; an enciphered file is its ciphertext
// and the tag. The nonce is twelve zero bytes: every key enciphers one message only. Keys come
// from HKDF-SHA256 without salt, with the sealing or the file label (13 ASCII bytes each) at the
// start of the info.
//
// Failures are content errors (content_crypto.h) with the format's fixed messages. The private key
// is never logged or written anywhere. Thread-safe: no shared state.

#include "shell/content_signatures.h"

#include "base/result.h"

#include <QByteArray>

namespace quorl {

inline constexpr char kSealingLabel[] = "quorl-seal-v1";
inline constexpr char kFileLabel[] = "quorl-file-v1";
static_assert(sizeof kSealingLabel - 1 == 13 && sizeof kFileLabel - 1 == 13);

// The most bytes one restored file may inflate to, whatever its manifest says.
inline constexpr qint64 kMaxRestoredFileBytes = qint64(256) << 20;

struct BuildKeyPair {
    QByteArray privateKey;
    QByteArray publicKey;

    // The pair of a 32-byte X25519 private key.
    [[nodiscard]] static Result<BuildKeyPair> fromPrivateKey(const QByteArray& privateKey);
};

[[nodiscard]] Result<QByteArray> openProjectKey(const BuildKeyPair& keys,
                                                const QByteArray& sealedProjectKey);
[[nodiscard]] Result<QByteArray> deriveFileKey(const QByteArray& projectKey,
                                               const QByteArray& packSha256);
[[nodiscard]] Result<QByteArray> decryptFileBytes(const QByteArray& blob,
                                                  const QByteArray& packSha256,
                                                  const QByteArray& projectKey);
// The usable bytes of a file: checked, deciphered and, for the deflate codecs, inflated (to at most
// the manifest's size when it gives one, and never beyond kMaxRestoredFileBytes).
[[nodiscard]] Result<QByteArray> restoreFile(const QByteArray& blob, const ManifestFile& file,
                                             const QByteArray& projectKey);

} // namespace quorl
