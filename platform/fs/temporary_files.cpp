/*
 * Makes random names for temporary files, recognises such names again, and clears old ones out of
 * a folder. Naming and recognition share the digit count and the suffix, so a change to either
 * reaches both. The clearing filters by name first and asks the file system about type and age
 * just for names that match.
 */
#include "fs/temporary_files.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace quorl {

namespace {

constexpr qsizetype kRandomDigits = 12;
constexpr char kTemporarySuffix[] = ".tmp";

bool isLowerHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

struct CloseFolderStream {
    void operator()(DIR* stream) const { ::closedir(stream); }
};

bool isOlderThan(const struct stat& info, const timespec& now, std::chrono::seconds age)
{
    // Compares whole seconds: at an age limit of 60, a file 60 seconds old stays and one of 61
    // goes.
    return now.tv_sec - info.st_mtim.tv_sec > age.count();
}

} // namespace

QString temporaryNameFor(const QString& name)
{
    // The mask keeps 48 bits, which fit 12 hexadecimal digits; 0xffff is padded to "00000000ffff".
    const quint64 random = QRandomGenerator::system()->generate64() & 0xFFFF'FFFF'FFFFull;
    return name + QLatin1Char('.') +
           QString::number(random, 16).rightJustified(kRandomDigits, u'0') +
           QLatin1String(kTemporarySuffix);
}

bool isTemporaryNameOf(const QByteArray& candidate, const QByteArray& name)
{
    const QByteArrayView suffix(kTemporarySuffix);
    // The size is checked first, which keeps the index and the slice below in range.
    if (candidate.size() != name.size() + 1 + kRandomDigits + suffix.size() ||
        !candidate.startsWith(name) || candidate[name.size()] != '.' || !candidate.endsWith(suffix))
        return false;
    const QByteArrayView digits = QByteArrayView(candidate).sliced(name.size() + 1, kRandomDigits);
    return std::all_of(digits.begin(), digits.end(), isLowerHexDigit);
}

void removeStaleTemporaries(int folder, const QByteArray& name)
{
    // Opened anew because closedir will close this descriptor, while the caller's must stay open.
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    // fdopendir takes the descriptor over.
    const std::unique_ptr<DIR, CloseFolderStream> entries(::fdopendir(listed));
    if (!entries) {
        ::close(listed);
        return;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    while (const dirent* entry = ::readdir(entries.get())) {
        const QByteArray candidate =
            QByteArray::fromRawData(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        if (!isTemporaryNameOf(candidate, name))
            continue;
        struct stat info {};
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || !isOlderThan(info, now, kStaleTemporaryAge))
            continue;
        ::unlinkat(folder, entry->d_name, 0);
    }
}

} // namespace quorl
