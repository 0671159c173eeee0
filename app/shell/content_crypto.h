#pragma once

// The cryptographic primitives of content revisions, over OpenSSL 3 and zlib: hexadecimal and
// SHA-256 helpers, Ed25519 verification, X25519 agreement, HKDF-SHA256, AES-256-GCM opening and
// zlib inflation with an output budget. Nothing here is hand-rolled.
//
// Failures of content checks are errors of the kind "ContentCryptoException" whose message is one
// of the fixed texts of the content format (see contentCryptoError); their text form is
// "ContentCryptoException: " + message. Other failures of a primitive have the kind "crypto".
//
// Thread-safe: the functions share no state.

#include "base/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace quorl {

inline constexpr QStringView kContentCryptoKind = u"ContentCryptoException";

// A content check that failed with one of the format's fixed messages.
[[nodiscard]] Error contentCryptoError(QString message);
// "ContentCryptoException: " + message for content errors; the message alone for any other error.
[[nodiscard]] QString contentCryptoText(const Error& error);

// Lower-case hexadecimal, two digits per byte.
[[nodiscard]] QString hex(QByteArrayView bytes);
// Pairs of hexadecimal digits (either case); nothing for an empty text, an odd length or any
// other character.
[[nodiscard]] std::optional<QByteArray> unhex(QStringView text);

[[nodiscard]] QByteArray sha256Of(QByteArrayView bytes);

// Whether `signature` (64 bytes) is an Ed25519 signature of `message` by `publicKey` (32 bytes).
// Keys and signatures of the wrong length are simply not valid.
[[nodiscard]] bool ed25519Verify(QByteArrayView publicKey, QByteArrayView message,
                                 QByteArrayView signature);

// The X25519 public key of a 32-byte private key.
[[nodiscard]] Result<QByteArray> x25519PublicKey(QByteArrayView privateKey);
// The X25519 shared secret of a private key and a peer's public key (32 bytes each).
[[nodiscard]] Result<QByteArray> x25519SharedSecret(QByteArrayView privateKey,
                                                    QByteArrayView peerPublicKey);

// HKDF with HMAC-SHA256; an empty salt means no salt (a block of zeros, as the standard says).
[[nodiscard]] Result<QByteArray> hkdfSha256(QByteArrayView inputKey, QByteArrayView salt,
                                            QByteArrayView info, int length);

// AES-256-GCM without associated data. A tag that does not check gives the kind "crypto.auth".
[[nodiscard]] Result<QByteArray> aes256GcmOpen(QByteArrayView key, QByteArrayView nonce,
                                               QByteArrayView ciphertext, QByteArrayView tag);

// A zlib stream (RFC 1950) inflated whole. Output beyond `maxOutput` bytes, a damaged stream or a
// stream cut off before its end fail with the kind "crypto.inflate".
[[nodiscard]] Result<QByteArray> inflateZlib(QByteArrayView stream, qint64 maxOutput);

} // namespace quorl
