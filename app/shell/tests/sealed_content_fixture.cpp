/*
 * Builds sealing requests as JSON and runs a Python script over them, then decodes its answer into
 * fixtures of manifest text, blobs and keys. A test makes one request per revision with
 * sealRequest and passes them together to sealRevisions, which starts a single process for the
 * whole list. Errors are recorded as non-fatal test failures and give an empty result, so a caller
 * must check the size before it indexes.
 */
#include "shell/tests/sealed_content_fixture.h"

#include "shell/content_crypto.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace quorl::shell_testing {

QString sealTestSeed(int n)
{
    // For n = 1 this gives "01" repeated 32 times: 64 hex digits, or 32 bytes. Keep n within 0 to
    // 255, since padding does not shorten: 256 would give "100" and a longer seed.
    return QString::number(n, 16).rightJustified(2, u'0').repeated(32);
}

QByteArray sealTestBuildPrivateKey()
{
    return QByteArray(32, '\x42');
}

Value sealRequest(const QString& manifestHeadJson, const QString& filesJson)
{
    // The arg call with several strings fills all places in one pass, so a percent sign inside the
    // manifest or files is not taken for a marker. Those two go in unquoted because they are JSON
    // texts themselves.
    const QString text = QStringLiteral(R"({"root": {"keyId": "root-1", "seed": "%1"},
            "chain": [{"keyId": "signer-1", "seed": "%2", "notBefore": "2020-01-01T00:00:00Z",
                       "notAfter": "2040-01-01T00:00:00Z"}],
            "buildPrivateKey": "%3", "manifest": %4, "files": %5})")
                             .arg(sealTestSeed(1), sealTestSeed(2), hex(sealTestBuildPrivateKey()),
                                  manifestHeadJson, filesJson);
    auto value = decodeJson(text);
    EXPECT_TRUE(value) << text.toStdString();
    return value ? *value : Value();
}

std::vector<SealedRevisionFixture> sealRevisions(const std::vector<Value>& requests)
{
    auto list = std::make_shared<ValueList>(requests);
    const auto input = encodeJsonUtf8(Value(list));
    QProcess process;
    process.start(QStringLiteral(PYTHON3_PROGRAM), {QStringLiteral(SEAL_CONTENT_SCRIPT)});
    process.write(*input);
    // Closing the channel gives the script its end of input.
    process.closeWriteChannel();
    // No event loop is needed: the wait itself sends the queued input and collects the output.
    process.waitForFinished(60000);
    const QByteArray output = process.readAllStandardOutput();
    if (process.exitCode() != 0) {
        ADD_FAILURE() << "sealing script failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    // An exit code of 0 is not enough; the output must also parse as a JSON list.
    auto answer = decodeJsonUtf8(output);
    if (!answer || !answer->isList()) {
        ADD_FAILURE() << "sealing script answered no list";
        return {};
    }
    std::vector<SealedRevisionFixture> fixtures;
    for (const Value& item : *answer->toList()) {
        const ValueMap& map = *item.toMap();
        SealedRevisionFixture fixture;
        // Blobs arrive as base64 and keys as hex, hence the two decoders below. The certificate
        // stays a Value.
        fixture.manifestText = value_fields::field(map, u"manifestText").toString();
        for (const auto& [sha, blob] : *value_fields::field(map, u"blobs").toMap())
            fixture.blobs.insert(sha.toString(),
                                 QByteArray::fromBase64(blob.toString().toLatin1()));
        for (const auto& [id, key] : *value_fields::field(map, u"trustedRoots").toMap())
            fixture.trustedRoots.insert(id.toString(), *unhex(key.toString()));
        fixture.buildPublicKey = *unhex(value_fields::field(map, u"buildPublicKey").toString());
        fixture.projectKey = *unhex(value_fields::field(map, u"projectKey").toString());
        fixture.buildCertificate = value_fields::field(map, u"buildCertificate");
        fixtures.push_back(std::move(fixture));
    }
    return fixtures;
}

} // namespace quorl::shell_testing
