/*
 * Checks which signed manifests are accepted and which verdict the others get. One run seals a
 * revision for each case, varying the issue date, the certificate chain or the files; the tests
 * then parse these manifests, alter copies of the JSON or of the certificates, and verify them
 * against the trusted roots of the first fixture. Manifest verdicts cover the signature and the
 * chain together, chain verdicts the certificates alone. The last test needs no sealed data and
 * covers how records are read from incomplete or mistyped JSON.
 */
#include "shell/content_crypto.h"
#include "shell/content_signatures.h"
#include "shell/tests/sealed_content_fixture.h"

#include "base/json.h"
#include "base/value_map.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using shell_testing::SealedRevisionFixture;
using shell_testing::sealRequest;
using shell_testing::sealRevisions;

// One revision per case, sealed in one run of the script.
class ContentSignaturesTest : public ::testing::Test {
protected:
    // The values index the requests and, as the fixtures come back in the same order, s_fixtures
    // too. revisionCount has to stay last because it sizes the vector.
    enum Revision {
        plain,
        issuedWithOffset,
        issuedAtExpiry,
        issuedAfterExpiry,
        issuedBeforeStart,
        twoLinkChain,
        unknownCodec,
        unencrypted,
        revisionCount
    };

    static void SetUpTestSuite()
    {
        const QString files =
            QStringLiteral(R"([{"path": "quorl/main.quorl", "text": "Text\n", "codec": "none"}])");
        // Only the issue date varies between the heads; project, revision id and number 3 are the
        // same throughout.
        const auto head = [](const char* issuedAt) {
            return QStringLiteral(R"({"projectId": "editor", "revisionId": "r1", "revision": 3,
                                      "issuedAt": "%1"})")
                .arg(QLatin1String(issuedAt));
        };
        std::vector<Value> requests(revisionCount);
        requests[plain] = sealRequest(head("2026-03-01T10:00:00.000Z"), files);
        requests[issuedWithOffset] = sealRequest(head("2026-03-01T13:00:00+03:00"), files);
        // The issue dates probe both ends of the certificate's validity: 2040-01-01T00:00:00Z
        // exactly still passes, one millisecond later is expired, and the last second of 2019 is
        // too early.
        requests[issuedAtExpiry] = sealRequest(head("2040-01-01T00:00:00Z"), files);
        requests[issuedAfterExpiry] = sealRequest(head("2040-01-01T00:00:00.001Z"), files);
        requests[issuedBeforeStart] = sealRequest(head("2019-12-31T23:59:59Z"), files);
        requests[twoLinkChain] = sealRequest(head("2026-03-01T10:00:00Z"), files);
        // sealRequest has already put one certificate in the chain. The pointer leads into the
        // request itself, so the second one is added in place, before sealing. Certificates run
        // from the signer upwards, which makes "intermediate-1" the issuer of the first.
        auto chain = requests[twoLinkChain].toMap()->find(QStringLiteral("chain"));
        chain->toList()->push_back(
            *decodeJson(QStringLiteral(R"({"keyId": "intermediate-1", "seed": "%1",
                "notBefore": "2020-01-01T00:00:00Z", "notAfter": "2040-01-01T00:00:00Z"})")
                            .arg(shell_testing::sealTestSeed(3))));
        requests[unknownCodec] =
            sealRequest(head("2026-03-01T10:00:00Z"),
                        QStringLiteral(R"([{"path": "a.bin", "text": "x", "codec": "brotli"}])"));
        // One file of each kind, to show that the flag is read per file and that both can stand in
        // one signed manifest.
        requests[unencrypted] = sealRequest(
            head("2026-03-01T10:00:00Z"),
            QStringLiteral(R"([{"path": "a.png", "text": "x", "codec": "none", "encrypted": false},
                              {"path": "b.txt", "text": "y", "codec": "none", "encrypted": true}])"));
        s_fixtures = sealRevisions(requests);
    }

    // Neither result is checked before it is dereferenced, so a fixture that does not parse must
    // not be asked for here.
    static SignedRevisionManifest manifestOf(Revision revision)
    {
        return *SignedRevisionManifest::fromJson(*decodeJson(s_fixtures.at(revision).manifestText));
    }

    // Decoding anew gives each caller a tree of its own, which a test may edit in place without
    // affecting the fixtures.
    static Value jsonOf(Revision revision)
    {
        return *decodeJson(s_fixtures.at(revision).manifestText);
    }

    // EXPECT_TRUE records a parse failure but lets the function go on, so the failed case returns
    // `malformed` instead of dereferencing an empty result. A test that expects `malformed` would
    // therefore still fail if the JSON did not parse.
    static ManifestVerdict verdictOf(const Value& json, const TrustedRoots& roots)
    {
        auto manifest = SignedRevisionManifest::fromJson(json);
        EXPECT_TRUE(manifest);
        return manifest ? verifyManifest(*manifest, roots).verdict : ManifestVerdict::malformed;
    }

    // The first fixture's roots serve for every revision, which works because the other chains
    // verify against the same root. s_fixtures must not be empty here.
    static const TrustedRoots& roots() { return s_fixtures.front().trustedRoots; }

    static inline std::vector<SealedRevisionFixture> s_fixtures;
};

TEST_F(ContentSignaturesTest, VerdictsOfSealedManifests)
{
    // Stops the test early when sealing gave too few fixtures, since a lookup past the end would
    // throw.
    ASSERT_EQ(s_fixtures.size(), std::size_t(revisionCount));
    struct Case {
        Revision revision;
        ManifestVerdict verdict;
        ChainVerdict chain;
    };
    const Case cases[] = {
        {plain, ManifestVerdict::valid, ChainVerdict::valid},
        // An offset is signed in its canonical UTC form with milliseconds.
        {issuedWithOffset, ManifestVerdict::valid, ChainVerdict::valid},
        // Both bounds belong to the validity period.
        {issuedAtExpiry, ManifestVerdict::valid, ChainVerdict::valid},
        {issuedAfterExpiry, ManifestVerdict::badChain, ChainVerdict::expired},
        {issuedBeforeStart, ManifestVerdict::badChain, ChainVerdict::notYetValid},
        {twoLinkChain, ManifestVerdict::valid, ChainVerdict::valid},
        {unencrypted, ManifestVerdict::valid, ChainVerdict::valid},
    };
    for (const Case& c : cases) {
        const ManifestCheck check = verifyManifest(manifestOf(c.revision), roots());
        // Names are compared instead of enum values so that a mismatch prints readably.
        EXPECT_EQ(verdictName(check.verdict), verdictName(c.verdict)) << c.revision;
        // The chain result is there even when the chain is what failed, so callers can tell
        // expired from not yet valid.
        ASSERT_TRUE(check.chain);
        EXPECT_EQ(verdictName(check.chain->verdict), verdictName(c.chain)) << c.revision;
        // The payload is handed out with a valid verdict and withheld otherwise.
        EXPECT_EQ(check.payload.has_value(), c.verdict == ManifestVerdict::valid);
        // `first` is the signer's certificate, also in the two-link chain and when the dates are
        // wrong.
        EXPECT_EQ(check.chain->first->subjectKeyId, u"signer-1");
    }
    EXPECT_EQ(manifestOf(plain).payload.files.front().path, u"quorl/main.quorl");
    EXPECT_FALSE(manifestOf(unencrypted).payload.files[0].encrypted);
    EXPECT_TRUE(manifestOf(unencrypted).payload.files[1].encrypted);
}

TEST_F(ContentSignaturesTest, TamperingBreaksTheSignatureOrTheChain)
{
    // Applies one edit to a fresh copy of the manifest. The signature is left as sealed, so the
    // verdict shows whether the edited value is part of the signed text.
    const auto changed = [](Revision revision, const std::function<void(ValueMap&)>& change) {
        Value json = jsonOf(revision);
        change(*json.toMap());
        return json;
    };
    // A field of the payload changed after signing.
    EXPECT_EQ(
        verdictOf(changed(plain, [](ValueMap& m) { m.insert(QStringLiteral("revision"), 4); }),
                  roots()),
        ManifestVerdict::badSignature);
    // The manifest names a codec this build does not know: it was signed as "unknown", so the
    // real name fails, and the other way round.
    EXPECT_EQ(verdictOf(jsonOf(unknownCodec), roots()), ManifestVerdict::valid);
    // This manifest was signed with codec "none"; "brotli" turns into "unknown" in the signed
    // text, which no longer matches.
    EXPECT_EQ(verdictOf(changed(plain,
                                [](ValueMap& m) {
                                    m.find(QStringLiteral("files"))
                                        ->toList()
                                        ->front()
                                        .toMap()
                                        ->insert(QStringLiteral("codec"), QStringLiteral("brotli"));
                                }),
                        roots()),
              ManifestVerdict::badSignature);
    // "encrypted": true is not signed; false is.
    EXPECT_EQ(verdictOf(changed(plain,
                                [](ValueMap& m) {
                                    // A missing flag reads as true, so writing true out changes
                                    // nothing in the signed text.
                                    m.find(QStringLiteral("files"))
                                        ->toList()
                                        ->front()
                                        .toMap()
                                        ->insert(QStringLiteral("encrypted"), true);
                                }),
                        roots()),
              ManifestVerdict::valid);
    EXPECT_EQ(verdictOf(changed(plain,
                                [](ValueMap& m) {
                                    // Setting false adds the flag to the signed text, so a file
                                    // cannot be switched to unencrypted after sealing.
                                    m.find(QStringLiteral("files"))
                                        ->toList()
                                        ->front()
                                        .toMap()
                                        ->insert(QStringLiteral("encrypted"), false);
                                }),
                        roots()),
              ManifestVerdict::badSignature);
    // Keys the format does not list are neither read nor signed.
    EXPECT_EQ(verdictOf(changed(plain, [](ValueMap& m) { m.insert(QStringLiteral("extra"), 1); }),
                        roots()),
              ManifestVerdict::valid);
    // Upper-case hexadecimal reads as the same bytes; the signed text uses lower case.
    EXPECT_EQ(verdictOf(changed(plain,
                                [](ValueMap& m) {
                                    // The pointer refers to the value inside the map, so the
                                    // assignment replaces it in place.
                                    auto* key = m.find(QStringLiteral("sealedProjectKey"));
                                    *key = key->toString().toUpper();
                                }),
                        roots()),
              ManifestVerdict::valid);
    // Without a signature the manifest is malformed before any chain check.
    const Value unsigned_ =
        changed(plain, [](ValueMap& m) { m.remove(QStringLiteral("signature")); });
    // Parsing accepts the missing signature; it is verifyManifest that reports it, and the absent
    // chain result shows that it stopped before looking at the certificates.
    const ManifestCheck check =
        verifyManifest(*SignedRevisionManifest::fromJson(unsigned_), roots());
    EXPECT_EQ(check.verdict, ManifestVerdict::malformed);
    EXPECT_FALSE(check.chain);
}

TEST_F(ContentSignaturesTest, ChainVerdicts)
{
    // An issue date in 2026 lies within the validity of both certificates, so dates play no part
    // in the failures below.
    const auto at = manifestOf(plain).payload.issuedAt;
    std::vector<SigningCertificate> chain = manifestOf(twoLinkChain).chain;
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(verifyChain(at, chain, roots()).verdict, ChainVerdict::valid);
    // An empty chain is malformed, whereas a sound chain without any roots to match is untrusted.
    EXPECT_EQ(verifyChain(at, {}, roots()).verdict, ChainVerdict::malformed);
    EXPECT_EQ(verifyChain(at, chain, {}).verdict, ChainVerdict::untrustedRoot);

    // The second certificate's key did not sign the first.
    std::vector<SigningCertificate> foreign = chain;
    // The borrowed signature comes from the one-link chain, where the root and not
    // "intermediate-1" signed the certificate.
    foreign[0].signature = manifestOf(plain).chain[0].signature;
    EXPECT_EQ(verifyChain(at, foreign, roots()).verdict, ChainVerdict::badSignature);
    // The issuer key id of a middle certificate is not compared.
    std::vector<SigningCertificate> renamed = chain;
    // The verdict is still a failure because the id belongs to the text the certificate's
    // signature covers; nothing else differs from the chain that passed.
    renamed[0].issuerKeyId = QStringLiteral("someone-else");
    EXPECT_EQ(verifyChain(at, renamed, roots()).verdict, ChainVerdict::badSignature);

    std::vector<SigningCertificate> shortKey = chain;
    // Shortening the first certificate's key to 31 bytes is caught by the format check before any
    // signature is tried.
    shortKey[0].subjectPublicKey.chop(1);
    EXPECT_EQ(verifyChain(at, shortKey, roots()).verdict, ChainVerdict::malformed);
    // Certificates are checked in order: a short key further up fails the link below it first.
    std::vector<SigningCertificate> shortIssuer = chain;
    shortIssuer[1].subjectPublicKey.chop(1);
    EXPECT_EQ(verifyChain(at, shortIssuer, roots()).verdict, ChainVerdict::badSignature);
    std::vector<SigningCertificate> noSubject = chain;
    // A certificate without a subject key id is malformed too, although its key and signature are
    // untouched.
    noSubject[0].subjectKeyId.clear();
    EXPECT_EQ(verifyChain(at, noSubject, roots()).verdict, ChainVerdict::malformed);
}

TEST_F(ContentSignaturesTest, ExpiredChainsStopWorkingAfterTheGracePeriod)
{
    // The manifest was issued in 2026, well within the validity period, so what can fail here is
    // the current time and not the issue date.
    const SignedRevisionManifest manifest = manifestOf(plain);
    const ContentTime expiry = *parseContentTime(u"2040-01-01T00:00:00Z");
    const std::int64_t day = 86400;
    // Builds the current time and the grace period. Times count microseconds, hence the factor
    // 1000000, while the grace period is given in seconds: 30 days are 2592000.
    const auto at = [&](std::int64_t secondsAfterExpiry) {
        return ChainFreshness{ContentTime{expiry.microsSinceEpoch + secondsAfterExpiry * 1000000},
                              30 * day};
    };
    EXPECT_EQ(verifyManifest(manifest, roots(), at(29 * day)).verdict, ManifestVerdict::valid);
    // The last second of the grace period still counts: 2592000 seconds after expiry pass and
    // 2592001 do not.
    EXPECT_EQ(verifyManifest(manifest, roots(), at(30 * day)).verdict, ManifestVerdict::valid);
    EXPECT_EQ(verifyManifest(manifest, roots(), at(30 * day + 1)).verdict,
              ManifestVerdict::badChain);
}

TEST(ContentRecordsTest, MissingKeysTakeDefaultsAndWrongTypesFail)
{
    // An empty object parses, so a successful parse says nothing about whether the manifest can be
    // verified.
    auto empty = SignedRevisionManifest::fromJson(*decodeJson(u"{}"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->payload.issuedAt, ContentTime::yearZero());
    EXPECT_FALSE(empty->payload.minRuntime);
    EXPECT_TRUE(empty->payload.files.empty());

    // Values of the right type but with odd content are tolerated: "abc" is not whole digit pairs
    // and reads as an empty key, and 7.9 is cut to 7. The absent flag becomes true, while the
    // absent codec stays unset instead of turning into "none".
    auto oddKey = SignedRevisionManifest::fromJson(*decodeJson(uR"({"sealedProjectKey": "abc",
        "revision": 7.9, "files": [{"path": "a"}], "chain": [{"subjectKeyId": "k"}]})"));
    ASSERT_TRUE(oddKey);
    EXPECT_TRUE(oddKey->payload.sealedProjectKey.isEmpty());
    EXPECT_EQ(oddKey->payload.revision, 7);
    EXPECT_TRUE(oddKey->payload.files.front().encrypted);
    EXPECT_FALSE(oddKey->payload.files.front().codec);
    EXPECT_EQ(oddKey->chain.front().notAfter, ContentTime::yearZero());

    // Each text has one value of the wrong JSON type, and a single one, however deeply nested,
    // fails the whole manifest. The string "3" is not converted to a number, and the last case has
    // a list where the manifest object belongs.
    for (const char16_t* wrong :
         {uR"({"revision": "3"})", uR"({"files": {}})", uR"({"files": [1]})",
          uR"({"files": [{"encrypted": "no"}]})", uR"({"chain": [[]]})", uR"({"issuedAt": 5})",
          uR"({"slices": {"full": [1]}})", uR"({"signature": true})", uR"([])"}) {
        EXPECT_FALSE(SignedRevisionManifest::fromJson(*decodeJson(QStringView(wrong))))
            << QString::fromUtf16(wrong).toStdString();
    }
}

} // namespace
} // namespace quorl
