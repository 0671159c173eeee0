/*
 * Seals three small revisions once for the whole suite, then checks that the ciphers open the
 * project key for its build and restore the files from their blobs. The sealing requests are built
 * as JSON, and the fixtures that come back hold the manifest text, the blobs keyed by hash and the
 * keys to expect. The tests parse the manifest afresh, look up a file record and its blob, and
 * compare either the restored bytes or the text of the failure. The tests only read the shared
 * fixtures and make their changes on copies.
 */
#include "shell/content_ciphers.h"
#include "shell/content_crypto.h"
#include "shell/tests/sealed_content_fixture.h"

#include "base/json.h"
#include "base/value_map.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using shell_testing::SealedRevisionFixture;
using shell_testing::sealRequest;

class ContentCiphersTest : public ::testing::Test {
protected:
    // These values index both the requests and s_fixtures, so revisionCount has to stay last: it
    // sizes the request vector.
    enum Revision { files, oneByteKey, otherBuild, revisionCount };

    // Runs once before the first test, so that all revisions are sealed in a single call.
    static void SetUpTestSuite()
    {
        const QString head = QStringLiteral(
            R"({"projectId": "editor", "revisionId": "r1", "revision": 1, "issuedAt": "2026-03-01T10:00:00Z"})");
        std::vector<Value> requests(revisionCount);
        // Most entries take a different way through restoreFile. "broken.quorl" is stored
        // uncompressed under a codec that inflates, so it decrypts and then fails in the inflate
        // step.
        requests[files] = sealRequest(head, QStringLiteral(R"([
            {"path": "quorl/main.quorl", "text": "Column\n  Text \"hello\"\n", "codec": "none"},
            {"path": "data/big.json", "text": "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]", "codec": "deflate"},
            {"path": "quorl/packed.quorl", "text": "packed text", "codec": "packed+deflate"},
            {"path": "empty.txt", "text": "", "codec": "none"},
            {"path": "plain.png", "text": "png bytes", "codec": "deflate", "encrypted": false},
            {"path": "broken.quorl", "text": "not a zlib stream", "codec": "packed+deflate", "compress": false},
            {"path": "what.bin", "text": "x", "codec": "brotli"}])"));
        requests[oneByteKey] = sealRequest(head, QStringLiteral("[]"));
        // "2a" is one byte in hexadecimal, which gives the shortest sealed key there is: 48 bytes
        // of overhead plus 1.
        requests[oneByteKey].toMap()->insert(QStringLiteral("projectKey"), QStringLiteral("2a"));
        requests[otherBuild] = sealRequest(head, QStringLiteral("[]"));
        // 64 hexadecimal digits make a 32-byte private key, so this project key is sealed for
        // another build than the one buildKeys() describes.
        requests[otherBuild].toMap()->insert(QStringLiteral("buildPrivateKey"), QString(64, u'7'));
        s_fixtures = shell_testing::sealRevisions(requests);
        ASSERT_EQ(s_fixtures.size(), std::size_t(revisionCount));
    }

    // Both results are dereferenced unchecked, so this suits only manifest text that is known to
    // parse.
    static SignedRevisionManifest manifestOf(Revision revision)
    {
        return *SignedRevisionManifest::fromJson(*decodeJson(s_fixtures.at(revision).manifestText));
    }

    static BuildKeyPair buildKeys()
    {
        return *BuildKeyPair::fromPrivateKey(shell_testing::sealTestBuildPrivateKey());
    }

    // The reference points into `manifest`, which must outlive it; passing the temporary that
    // manifestOf() returns would leave it dangling.
    static const ManifestFile& fileOf(const SignedRevisionManifest& manifest, QStringView path)
    {
        for (const ManifestFile& file : manifest.payload.files) {
            if (file.path == path)
                return file;
        }
        throw std::logic_error("no such file");
    }

    // A success becomes "(opened)", so an input that should have been refused shows up as a text
    // mismatch instead of an error being read from a good result.
    static QString failureText(const Result<QByteArray>& result)
    {
        return result ? QStringLiteral("(opened)") : contentCryptoText(result.error());
    }

    static inline std::vector<SealedRevisionFixture> s_fixtures;
};

TEST_F(ContentCiphersTest, SealedKeysOpenOnlyForTheirBuild)
{
    EXPECT_EQ(buildKeys().publicKey, s_fixtures[files].buildPublicKey);
    EXPECT_EQ(*openProjectKey(buildKeys(), manifestOf(files).payload.sealedProjectKey),
              s_fixtures[files].projectKey);

    // 49 bytes: the smallest sealed key, a one-byte project key.
    const QByteArray smallest = manifestOf(oneByteKey).payload.sealedProjectKey;
    ASSERT_EQ(smallest.size(), 49);
    EXPECT_EQ(*openProjectKey(buildKeys(), smallest), QByteArray("\x2a"));
    // One byte less leaves 48, no room for any key, and the length check answers before decryption
    // is tried.
    EXPECT_EQ(failureText(openProjectKey(buildKeys(), smallest.first(48))),
              u"ContentCryptoException: sealed key is too short to be one");
    // This key has a proper length, so it gets past that check and fails in authentication.
    EXPECT_EQ(
        failureText(openProjectKey(buildKeys(), manifestOf(otherBuild).payload.sealedProjectKey)),
        u"ContentCryptoException: sealed key failed authentication");
}

TEST_F(ContentCiphersTest, FilesRestoreThroughTheirCodecs)
{
    const SignedRevisionManifest manifest = manifestOf(files);
    const QByteArray projectKey = s_fixtures[files].projectKey;
    // Blobs are filed under the hexadecimal form of their hash, so the manifest's binary hash is
    // converted for the lookup.
    const auto restore = [&](QStringView path) {
        const ManifestFile& file = fileOf(manifest, path);
        return restoreFile(s_fixtures[files].blobs.value(hex(file.blobSha256)), file, projectKey);
    };
    EXPECT_EQ(*restore(u"quorl/main.quorl"), QByteArray("Column\n  Text \"hello\"\n"));
    EXPECT_EQ(*restore(u"data/big.json"), QByteArray("[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]"));
    EXPECT_EQ(*restore(u"quorl/packed.quorl"), QByteArray("packed text"));
    // An unencrypted file is returned as it is, still compressed.
    EXPECT_EQ(*restore(u"plain.png"), qCompress(QByteArray("png bytes")).mid(4));
    // The message names decompression and not authentication: the blob itself was intact.
    EXPECT_EQ(failureText(restore(u"broken.quorl")),
              u"ContentCryptoException: file did not decompress");
    EXPECT_EQ(failureText(restore(u"what.bin")),
              u"ContentCryptoException: unknown codec: this build cannot read the file");

    // An empty file enciphers to the 16-byte tag alone.
    const ManifestFile& empty = fileOf(manifest, u"empty.txt");
    const QByteArray emptyBlob = s_fixtures[files].blobs.value(hex(empty.blobSha256));
    ASSERT_EQ(emptyBlob.size(), 16);
    EXPECT_EQ(*restoreFile(emptyBlob, empty, projectKey), QByteArray());
}

TEST_F(ContentCiphersTest, DamagedBlobsAndWrongHashesAreRefusedWithTheirMessages)
{
    const SignedRevisionManifest manifest = manifestOf(files);
    const QByteArray projectKey = s_fixtures[files].projectKey;
    // A copy, since the cases below need records that differ from the shared manifest in one
    // field.
    ManifestFile main = fileOf(manifest, u"quorl/main.quorl");
    const QByteArray blob = s_fixtures[files].blobs.value(hex(main.blobSha256));

    QByteArray flipped = blob;
    // Writing to `flipped` detaches it from `blob`, which the later cases still need undamaged.
    flipped[3] = char(flipped[3] ^ 0x01);
    EXPECT_EQ(failureText(restoreFile(flipped, main, projectKey)),
              u"ContentCryptoException: blob failed authentication");
    // 15 bytes is one short of the tag, while the 16 bytes of an empty file are enough.
    EXPECT_EQ(failureText(restoreFile(blob.first(15), main, projectKey)),
              u"ContentCryptoException: blob is shorter than its authentication tag");
    // The wrong pack hash derives the wrong key.
    ManifestFile wrongPack = main;
    wrongPack.packSha256 = sha256Of("something else");
    EXPECT_EQ(failureText(restoreFile(blob, wrongPack, projectKey)),
              u"ContentCryptoException: blob failed authentication");
    // An unencrypted file has no tag to check, so its bytes are held against the declared hash
    // instead.
    ManifestFile plain = fileOf(manifest, u"plain.png");
    EXPECT_EQ(
        failureText(restoreFile(QByteArray("other"), plain, projectKey)),
        u"ContentCryptoException: unencrypted asset does not match the hash the manifest declared");

    // A deflate file may not inflate beyond the size its manifest gives.
    ManifestFile understated = fileOf(manifest, u"data/big.json");
    const QByteArray bigBlob = s_fixtures[files].blobs.value(hex(understated.blobSha256));
    // The text is 39 bytes long, so a limit of 10 stops the inflate step although the blob still
    // decrypts.
    understated.size = 10;
    EXPECT_EQ(failureText(restoreFile(bigBlob, understated, projectKey)),
              u"ContentCryptoException: file did not decompress");
}

} // namespace
} // namespace quorl
