#pragma once

// Sealed revisions made by the reference sealing script (scripts/content/seal_content.py), which
// plays the content service in the tests. Keys are fixed seeds, so a test can name them.

#include "base/value.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

namespace quorl::shell_testing {

struct SealedRevisionFixture {
    QString manifestText;
    // Blob SHA-256 (hex) to blob bytes.
    QHash<QString, QByteArray> blobs;
    QHash<QString, QByteArray> trustedRoots;
    QByteArray buildPublicKey;
    QByteArray projectKey;
    Value buildCertificate;
};

// Fixed test keys.
QString sealTestSeed(int n);
QByteArray sealTestBuildPrivateKey();

// A request of one revision with a root "root-1", one signer "signer-1" valid through 2020-2040,
// the test build key and the given manifest head and files (JSON texts of the script's format).
Value sealRequest(const QString& manifestHeadJson, const QString& filesJson);

// Runs the script over a list of requests; fails the calling test (and returns nothing) when the
// script fails.
std::vector<SealedRevisionFixture> sealRevisions(const std::vector<Value>& requests);

} // namespace quorl::shell_testing
