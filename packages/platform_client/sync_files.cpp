/*
 * Finds the files of a folder that may be synced and computes the digests that describe them.
 * collectSyncFiles makes listed paths relative, drops those isSyncablePath refuses and pairs the
 * rest with a deferred read. manifestEntries later runs those reads and records path, digest and
 * size, and contentHashOf folds such entries into one digest. hashFile gives the same kind of
 * entry for a file on disk without loading it whole.
 */
#include "platform_client/sync_files.h"


#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace quorl {

namespace {

// True for "C:" and "c:/x", false for "1:/x". The bound of 128 keeps isLetter to ASCII letters.
bool startsWithDrivePrefix(const QString& path)
{
    return path.size() >= 2 && path[1] == u':' && path[0].unicode() < 128 && path[0].isLetter();
}

// SHA-256 through OpenSSL, which uses the processor's hashing instructions where it has them.
class Sha256 {
public:
    Sha256()
        : m_context(EVP_MD_CTX_new(), &EVP_MD_CTX_free)
    {
        EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr);
    }
    void add(QByteArrayView bytes)
    {
        EVP_DigestUpdate(m_context.get(), bytes.data(), std::size_t(bytes.size()));
    }
    // Finishes the digest, so it may be called once and nothing can be added afterwards. The 32
    // bytes become 64 lowercase hex digits.
    QString hex()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(m_context.get(), digest, &length);
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_context;
};

} // namespace

// Takes relative paths with "/" only. "src/a.cpp" and ".well-known/x" pass; "a//b", "a/../b" and
// "a/.git/x" do not, as an empty, ".." or other dot segment anywhere refuses the whole path.
bool isSyncablePath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u'\\') ||
        startsWithDrivePrefix(path))
        return false;
    for (QStringView segment : QStringView(path).split(u'/')) {
        if (segment.isEmpty() || segment == u"..")
            return false;
        if (segment.startsWith(u'.') && segment != u".well-known")
            return false;
    }
    return true;
}

// Root "C:\proj\" and path "C:\proj\src\a.cpp" give "src/a.cpp". The prefix ends in "/", so
// "/proj2/a" is not taken to be below "/proj". A path outside the root comes back unconverted.
QString relativeSyncPath(const QString& root, const QString& path)
{
    QString base = root;
    base.replace(u'\\', u'/');
    while (base.endsWith(u'/'))
        base.chop(1);
    QString converted = path;
    converted.replace(u'\\', u'/');
    const QString prefix = base + u'/';
    if (converted.startsWith(prefix))
        return converted.mid(prefix.size());
    return path;
}

std::vector<SyncFile> collectSyncFiles(const QString& root, const ListFiles& listFiles,
                                       const ReadBytes& readBytes)
{
    std::vector<SyncFile> files;
    for (const QString& fullPath : listFiles(root)) {
        QString relative = relativeSyncPath(root, fullPath);
        if (!isSyncablePath(relative))
            continue;
        // Nothing is read yet; the closure holds its own copies because it outlives this call.
        files.push_back({std::move(relative), [readBytes, fullPath] { return readBytes(fullPath); }});
    }
    // Makes the result independent of the order in which listFiles gives the paths.
    std::sort(files.begin(), files.end(),
              [](const SyncFile& a, const SyncFile& b) { return a.path < b.path; });
    return files;
}

std::vector<QString> listRegularFilesBelow(const QString& folder)
{
    std::vector<QString> paths;
    // Without FollowSymlinks the iterator does not enter linked folders; linked files are
    // skipped below.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || !info.isFile())
            continue;
        paths.push_back(info.filePath());
    }
    return paths;
}

// Gives one entry per file in the given order, which push relies on to match digests with readers.
// Each body is released before the next is read.
Result<std::vector<SnapshotFile>> manifestEntries(const std::vector<SyncFile>& files)
{
    std::vector<SnapshotFile> entries;
    entries.reserve(files.size());
    for (const SyncFile& file : files) {
        const Result<QByteArray> bytes = file.read();
        if (!bytes)
            return tl::unexpected<Error>(bytes.error());
        entries.push_back({file.path, sha256Hex(*bytes), std::int64_t(bytes->size())});
    }
    return entries;
}

QString contentHashOf(const std::vector<SnapshotFile>& entries)
{
    QStringList lines;
    lines.reserve(qsizetype(entries.size()));
    for (const SnapshotFile& entry : entries)
        lines.append(entry.path + u':' + entry.sha256);
    // Sorting makes the digest independent of entry order. Whole lines are sorted, not paths:
    // "a-b:" comes before "a:", although path "a" sorts before "a-b".
    std::sort(lines.begin(), lines.end());
    return sha256Hex(lines.join(u'\n').toUtf8());
}

QString sha256Hex(QByteArrayView bytes)
{
    Sha256 hash;
    hash.add(bytes);
    return hash.hex();
}

// Reads in pieces of 1 MiB, so memory use does not grow with the file: 2.5 MiB takes three pieces
// and a last read of 0. The size is the count of bytes hashed, not the one the file system
// reports.
Result<SnapshotFile> hashFile(const QString& fullPath, const QString& relativePath)
{
    QFile file(fullPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("fs.read"),
                    QStringLiteral("Cannot read %1: %2").arg(fullPath, file.errorString()));
    Sha256 hash;
    std::int64_t size = 0;
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            return fail(QStringLiteral("fs.read"),
                        QStringLiteral("Cannot read %1: %2").arg(fullPath, file.errorString()));
        if (got == 0)
            break;
        hash.add(QByteArrayView(piece.constData(), got));
        size += got;
    }
    return SnapshotFile{relativePath, hash.hex(), size};
}

} // namespace quorl
