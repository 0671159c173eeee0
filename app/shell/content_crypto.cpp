/*
 * Wraps OpenSSL and zlib calls in functions that take byte views and give back a new byte array, a
 * yes or no, or an error. Lengths of keys, nonces and tags are checked before OpenSSL gets the raw
 * pointers, because those calls read a fixed number of bytes. Both X25519 functions load the
 * private key through one helper, and OpenSSL objects sit in owning pointers so that an early
 * return frees them. The error kinds keep a primitive that could not run apart from data that
 * failed authentication or did not inflate.
 */
#include "shell/content_crypto.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <zlib.h>

#include <memory>

namespace quorl {

namespace {

// These deleters let unique_ptr call the matching OpenSSL free function when a scope ends, also on
// an early error return. Each OpenSSL type must be paired with its own free function.
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct KdfFree {
    void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
};
struct KdfCtxFree {
    void operator()(EVP_KDF_CTX* ctx) const { EVP_KDF_CTX_free(ctx); }
};

using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

const unsigned char* bytesOf(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char*>(view.data());
}

unsigned char* bytesOf(QByteArray& bytes)
{
    return reinterpret_cast<unsigned char*>(bytes.data());
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The raw-key call is told to read 32 bytes, so a view of any other length has to be turned away
// first. On success the caller owns the key.
Result<Pkey> x25519Private(QByteArrayView privateKey)
{
    if (privateKey.size() != 32)
        return fail(QStringLiteral("crypto"), QStringLiteral("an X25519 private key has 32 bytes"));
    Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, bytesOf(privateKey), 32));
    if (!key)
        return fail(QStringLiteral("crypto"),
                    QStringLiteral("the X25519 private key was not accepted"));
    return key;
}

} // namespace

Error contentCryptoError(QString message)
{
    return Error(kContentCryptoKind.toString(), std::move(message));
}

QString contentCryptoText(const Error& error)
{
    if (error.kind == kContentCryptoKind)
        return QStringLiteral("ContentCryptoException: ") + error.message;
    return error.message;
}

QString hex(QByteArrayView bytes)
{
    return QString::fromLatin1(QByteArray(bytes.data(), bytes.size()).toHex());
}

std::optional<QByteArray> unhex(QStringView text)
{
    // Refusing an odd length also keeps text[2 * i + 1] inside the text for the last byte.
    if (text.isEmpty() || text.size() % 2 != 0)
        return std::nullopt;
    QByteArray bytes(text.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // For "4f" the digits are 4 and 15, which gives 4 * 16 + 15 = 79. One bad digit drops the
        // whole result, so a caller never gets a partly decoded array.
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = char(high * 16 + low);
    }
    return bytes;
}

QByteArray sha256Of(QByteArrayView bytes)
{
    // OpenSSL writes the 32 digest bytes straight into this buffer, so it must have its full size
    // beforehand.
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    EVP_Digest(bytes.data(), size_t(bytes.size()), bytesOf(digest), &length, EVP_sha256(), nullptr);
    return digest;
}

bool ed25519Verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytesOf(publicKey), 32));
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 does its own hashing; naming a digest here
    // makes the call fail.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Ed25519 works only through this one-shot call, not through update and final. The result can
    // be 0 or negative for a refusal or an error, so only exactly 1 counts as valid.
    return EVP_DigestVerify(ctx.get(), bytesOf(signature), size_t(signature.size()),
                            bytesOf(message), size_t(message.size())) == 1;
}

Result<QByteArray> x25519PublicKey(QByteArrayView privateKey)
{
    TRY_ASSIGN(key, x25519Private(privateKey));
    QByteArray publicKey(32, Qt::Uninitialized);
    // The length goes in as the room in the buffer and comes back as the bytes written, so it must
    // be set before the call.
    size_t length = 32;
    if (EVP_PKEY_get_raw_public_key(key.get(), bytesOf(publicKey), &length) != 1 || length != 32)
        return fail(QStringLiteral("crypto"),
                    QStringLiteral("the X25519 public key could not be derived"));
    return publicKey;
}

Result<QByteArray> x25519SharedSecret(QByteArrayView privateKey, QByteArrayView peerPublicKey)
{
    TRY_ASSIGN(key, x25519Private(privateKey));
    if (peerPublicKey.size() != 32)
        return fail(QStringLiteral("crypto"), QStringLiteral("an X25519 public key has 32 bytes"));
    Pkey peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, bytesOf(peerPublicKey), 32));
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!peer || !ctx || EVP_PKEY_derive_init(ctx.get()) != 1 ||
        EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1)
        return fail(QStringLiteral("crypto"),
                    QStringLiteral("the X25519 agreement could not start"));
    QByteArray secret(32, Qt::Uninitialized);
    size_t length = 32;
    // A peer key of low order gives an all-zero secret, which OpenSSL refuses here.
    if (EVP_PKEY_derive(ctx.get(), bytesOf(secret), &length) != 1 || length != 32)
        return fail(QStringLiteral("crypto"), QStringLiteral("the X25519 agreement failed"));
    return secret;
}

Result<QByteArray> hkdfSha256(QByteArrayView inputKey, QByteArrayView salt, QByteArrayView info,
                              int length)
{
    std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    // A failed fetch leaves the context null too, so the one check below covers both steps.
    std::unique_ptr<EVP_KDF_CTX, KdfCtxFree> ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    if (!ctx)
        return fail(QStringLiteral("crypto"), QStringLiteral("HKDF is not available"));
    char digest[] = "SHA256";
    // The five slots are digest, key, salt, info and the end marker. Without a salt the end marker
    // moves from index 4 to index 3; OpenSSL reads the array up to that marker, so it must come
    // last.
    OSSL_PARAM params[5];
    int n = 0;
    // Length 0 makes OpenSSL measure the string itself. The parameters only point at their
    // buffers, which must therefore live until the derivation is done.
    params[n++] = OSSL_PARAM_construct_utf8_string("digest", digest, 0);
    // OpenSSL takes the key and info as non-const buffers but does not change them.
    params[n++] = OSSL_PARAM_construct_octet_string("key", const_cast<char*>(inputKey.data()),
                                                    size_t(inputKey.size()));
    if (!salt.isEmpty())
        params[n++] = OSSL_PARAM_construct_octet_string("salt", const_cast<char*>(salt.data()),
                                                        size_t(salt.size()));
    params[n++] = OSSL_PARAM_construct_octet_string("info", const_cast<char*>(info.data()),
                                                    size_t(info.size()));
    params[n] = OSSL_PARAM_construct_end();
    QByteArray output(length, Qt::Uninitialized);
    // HKDF can give at most 255 blocks of 32 bytes, 8160 in all; a greater length fails here.
    if (EVP_KDF_derive(ctx.get(), bytesOf(output), size_t(length), params) != 1)
        return fail(QStringLiteral("crypto"), QStringLiteral("HKDF failed"));
    return output;
}

Result<QByteArray> aes256GcmOpen(QByteArrayView key, QByteArrayView nonce,
                                 QByteArrayView ciphertext, QByteArrayView tag)
{
    if (key.size() != 32 || nonce.size() != 12 || tag.size() != 16)
        return fail(
            QStringLiteral("crypto"),
            QStringLiteral("AES-256-GCM takes a 32-byte key, a 12-byte nonce and a 16-byte tag"));
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    // Twelve bytes is the nonce length OpenSSL assumes for GCM, so no extra call to set it is
    // needed.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytesOf(key),
                                   bytesOf(nonce)) != 1)
        return fail(QStringLiteral("crypto"), QStringLiteral("AES-256-GCM could not start"));
    // GCM does not pad, so the plain bytes need exactly as much room as the ciphertext.
    QByteArray plain(ciphertext.size(), Qt::Uninitialized);
    int written = 0;
    // With no ciphertext the update is skipped and written stays 0; the tag is still checked
    // below.
    if (!ciphertext.isEmpty() &&
        EVP_DecryptUpdate(ctx.get(), bytesOf(plain), &written, bytesOf(ciphertext),
                          int(ciphertext.size())) != 1)
        return fail(QStringLiteral("crypto.auth"), QStringLiteral("AES-GCM rejected the data"));
    // The control call takes a non-const pointer, hence the copy. The expected tag must be set
    // before the final step, which compares it.
    QByteArray tagCopy(tag.data(), tag.size());
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tagCopy.data()) != 1)
        return fail(QStringLiteral("crypto"), QStringLiteral("AES-256-GCM did not take the tag"));
    int last = 0;
    // Until this succeeds, plain holds deciphered but unauthenticated bytes. They must not leave
    // the function earlier.
    if (EVP_DecryptFinal_ex(ctx.get(), bytesOf(plain) + written, &last) != 1)
        return fail(QStringLiteral("crypto.auth"), QStringLiteral("AES-GCM rejected the data"));
    plain.truncate(written + last);
    return plain;
}

Result<QByteArray> inflateZlib(QByteArrayView stream, qint64 maxOutput)
{
    // Zeroed allocator fields make zlib use its default allocation functions. After a successful
    // start, each way out has to call inflateEnd to release its state.
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return fail(QStringLiteral("crypto.inflate"), QStringLiteral("zlib could not start"));
    z.next_in = const_cast<Bytef*>(bytesOf(stream));
    z.avail_in = uInt(stream.size());
    QByteArray output;
    int status = Z_OK;
    char chunk[64 * 1024];
    while (status != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        // Running out of input with no progress gives Z_BUF_ERROR, so an empty stream already
        // fails here on the first pass.
        if (status != Z_OK && status != Z_STREAM_END) {
            inflateEnd(&z);
            return fail(QStringLiteral("crypto.inflate"),
                        QStringLiteral("the zlib stream is damaged or cut off"));
        }
        const qint64 produced = qint64(sizeof chunk - z.avail_out);
        // The budget is checked before the chunk is appended, so the output never grows past it.
        // With a limit of 100000, a first chunk of 65536 fits; a second of 34464 reaches the limit
        // exactly and passes, while 34465 fails.
        if (output.size() + produced > maxOutput) {
            inflateEnd(&z);
            return fail(QStringLiteral("crypto.inflate"),
                        QStringLiteral("the zlib stream inflates beyond %1 bytes").arg(maxOutput));
        }
        output.append(chunk, produced);
        // Ends the loop when a pass neither produced output nor has input left, as no later pass
        // could get further.
        if (status == Z_OK && produced == 0 && z.avail_in == 0) {
            inflateEnd(&z);
            return fail(QStringLiteral("crypto.inflate"),
                        QStringLiteral("the zlib stream is damaged or cut off"));
        }
    }
    inflateEnd(&z);
    return output;
}

} // namespace quorl
