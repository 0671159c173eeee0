// Verifying and opening a stored, sealed content revision of 300 files: the signature chain and
// manifest check, opening the sealed project key, and restoring every file (deciphered, checked
// and inflated), as the interface reads them at start.
//
// The revision is sealed once by scripts/content/seal_content.py (python3 with cryptography).

#include "shell/content_ciphers.h"
#include "shell/content_crypto.h"
#include "shell/revision_content_reader.h"
#include "shell/revision_source.h"
#include "shell/revision_store.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine/engine_context.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// Seals a generated revision through an external script, puts it into a store in a temporary
// folder, then times reading it back. The request, the script's answer and the staged commit are
// handled once, before the timed loop. Each iteration builds a new reader over the same store and
// asks it for the files one after another, counting those that come back with content. The build
// key given to the script and the one used for reading must be the same, and the file names are
// formed alike on both sides.
constexpr int kRevisionFiles = 300;

// What the script's answer is unpacked into. Blobs are keyed by their hash in hex, the form in
// which the manifest's files are later looked up. It stays default-constructed when the script
// gives no usable answer.
struct SealedBenchRevision {
    QByteArray manifestText;
    QHash<QString, QByteArray> blobs;
    TrustedRoots roots;
};

QString benchSeed(int n)
{
    // Pads the number to two hex digits and repeats them 32 times, giving 64 digits or 32 bytes: 1
    // becomes "0101...01". A number above 255 would need more than two digits and make the seed
    // too long.
    return QString::number(n, 16).rightJustified(2, u'0').repeated(32);
}

SealedBenchRevision sealBenchRevision()
{
    QString files;
    for (int i = 0; i < kRevisionFiles; ++i) {
        // The doubled escapes leave backslash sequences in the string, because it is pasted into
        // JSON as it stands and only decoding turns them into line breaks and quotes. Two lines
        // repeated 40 times make a file of 80 lines.
        const QString text =
            QStringLiteral("Column\\n  Text \\\"line %1\\\"\\n").arg(i).repeated(40);
        // The comma goes before each entry but the first, which keeps the JSON list valid. Odd
        // files are deflated and even ones stored plain, so 150 of each kind are restored.
        files += QStringLiteral(R"(%1{"path": "quorl/view_%2.quorl", "text": "%3", "codec": "%4"})")
                     .arg(i == 0 ? QString() : QStringLiteral(","))
                     .arg(i)
                     .arg(text, i % 2 ? QStringLiteral("deflate") : QStringLiteral("none"));
    }
    // All four values are filled in by one call, so a percent sign inside an inserted value cannot
    // be taken for a placeholder.
    const QString request = QStringLiteral(R"([{"root": {"keyId": "root-1", "seed": "%1"},
            "chain": [{"keyId": "signer-1", "seed": "%2", "notBefore": "2020-01-01T00:00:00Z",
                       "notAfter": "2040-01-01T00:00:00Z"}],
            "buildPrivateKey": "%3",
            "manifest": {"projectId": "bench", "revisionId": "r1", "revision": 1,
                         "issuedAt": "2026-01-01T00:00:00Z"},
            "files": [%4]}])")
                                .arg(benchSeed(1), benchSeed(2), benchSeed(0x42), files);
    QProcess process;
    process.start(QStringLiteral("python3"), {QStringLiteral(SEAL_CONTENT_SCRIPT)});
    process.write(request.toUtf8());
    // Closing the channel signals the end of the input; a script that reads its input to the end
    // would otherwise wait until the timeout of two minutes.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    SealedBenchRevision revision;
    const auto answer = decodeJsonUtf8(process.readAllStandardOutput());
    // No output, broken JSON or an empty list all end here, with an empty revision as the answer.
    if (!answer || !answer->isList() || answer->toList()->empty())
        return revision;
    const ValueMap& sealed = *answer->toList()->front().toMap();
    revision.manifestText = value_fields::field(sealed, u"manifestText").toString().toUtf8();
    for (const auto& [sha, blob] : *value_fields::field(sealed, u"blobs").toMap())
        revision.blobs.insert(sha.toString(), QByteArray::fromBase64(blob.toString().toLatin1()));
    for (const auto& [id, key] : *value_fields::field(sealed, u"trustedRoots").toMap())
        revision.roots.insert(id.toString(), *unhex(key.toString()));
    return revision;
}

// Reads every file through a fresh reader; the tasks finish without waiting (the store reads
// synchronously).
Task<int> readAll(RevisionContentReader& reader)
{
    // The reader is held by reference across the suspensions, so it has to outlive the task.
    int read = 0;
    for (int i = 0; i < kRevisionFiles; ++i) {
        auto reading = reader.read(QStringLiteral("quorl/view_%1.quorl").arg(i));
        const Result<std::optional<QByteArray>> bytes = co_await std::move(reading);
        // A file counts only if the read succeeded and also found something; a failed read and an
        // absent file both add 0.
        read += bytes && *bytes ? 1 : 0;
    }
    co_return read;
}

void BM_OpenAndRestoreStoredRevision(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    const SealedBenchRevision revision = sealBenchRevision();
    QTemporaryDir support;
    auto store = std::make_shared<RevisionStore>(
        *RevisionStore::open(QStringLiteral("bench"), support.path()));
    auto staging = store->begin(QStringLiteral("r1"));
    const auto manifest = SignedRevisionManifest::fromJson(*decodeJsonUtf8(revision.manifestText));
    if (!staging || !manifest) {
        state.SkipWithError("the sealing script did not run");
        return;
    }
    // The manifest leads the way: each path it lists is paired with the blob of its hash. A hash
    // without a blob would yield empty bytes.
    for (const ManifestFile& file : manifest->payload.files)
        (void)staging->write(file.path, revision.blobs.value(hex(file.blobSha256)));
    (void)staging->writeManifest(revision.manifestText);
    (void)staging->commit(1, {QStringLiteral("full")});
    // The byte 0x42 repeated 32 times is the same key that benchSeed(0x42) spells in hex for the
    // script; changing one without the other leaves the project key unopenable.
    const BuildKeyPair keys = *BuildKeyPair::fromPrivateKey(QByteArray(32, '\x42'));
    for (auto _ : state) {
        // A new reader each time, so nothing an earlier reader worked out is carried over and the
        // verification is part of every measurement.
        RevisionContentReader reader(std::make_shared<StoredRevisionSource>(store), keys,
                                     revision.roots);
        int read = 0;
        auto done = readAll(reader).then([&read](int count) { read = count; });
        // The count can be checked at once because the task completes inside the call. Had it been
        // left waiting, read would still be 0 and the run would be reported as an error.
        if (read != kRevisionFiles) {
            state.SkipWithError("not every file restored");
            return;
        }
    }
    // Makes the report show files per second: 10 iterations count as 3,000 items.
    state.SetItemsProcessed(state.iterations() * kRevisionFiles);
}
BENCHMARK(BM_OpenAndRestoreStoredRevision)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
