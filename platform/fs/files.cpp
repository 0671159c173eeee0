#include "fs/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quorl {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

Result<QByteArray> readFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("fs.read"), QStringLiteral("cannot read ") + path +
                                                   QStringLiteral(": ") + file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("fs.read"), QStringLiteral("cannot read ") + path +
                                                   QStringLiteral(": ") + file.errorString());
    return bytes;
}

std::optional<QString> decodeUtf8Strict(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

Result<QString> readTextFile(const QString& path)
{
    TRY_ASSIGN(bytes, readFileBytes(path));
    std::optional<QString> text = decodeUtf8Strict(bytes);
    if (!text)
        return fail(QStringLiteral("fs.encoding"),
                    path + QStringLiteral(" is not valid UTF-8 text"));
    return std::move(*text);
}

Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("fs.write"),
                    QStringLiteral("cannot create the folder ") + info.absolutePath());
    const QString tmpPath = path + QStringLiteral(".tmp");
    const QByteArray tmpName = QFile::encodeName(tmpPath);
    const int fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(QStringLiteral("fs.write"), QStringLiteral("cannot write ") + tmpPath +
                                                    QStringLiteral(": ") + systemError());
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, std::size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const QString reason = systemError();
            ::close(fd);
            ::unlink(tmpName.constData());
            return fail(QStringLiteral("fs.write"),
                        QStringLiteral("cannot write ") + tmpPath + QStringLiteral(": ") + reason);
        }
        written += n;
    }
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        const QString reason = systemError();
        ::unlink(tmpName.constData());
        return fail(QStringLiteral("fs.write"),
                    QStringLiteral("cannot write ") + tmpPath + QStringLiteral(": ") + reason);
    }
    if (::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = systemError();
        ::unlink(tmpName.constData());
        return fail(QStringLiteral("fs.write"),
                    QStringLiteral("cannot replace ") + path + QStringLiteral(": ") + reason);
    }
    return {};
}

Result<void> writeTextFileAtomically(const QString& path, const QString& text)
{
    return writeFileAtomically(path, text.toUtf8());
}

} // namespace quorl
