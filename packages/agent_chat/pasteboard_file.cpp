/*
 * Turns clipboard content into the path of a file that can be attached. One function inspects the
 * clipboard data directly and prefers an existing file to a picture; the other asks for that path
 * over a method channel and turns each kind of unusable answer into none.
 */
#include "agent_chat/pasteboard_file.h"

#include "editor_core/project_window_manager.h"
#include "engine_host/method_channel.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <cstdlib>

namespace quorl {

namespace {

// A folder only this user may read, under the system's temporary folder.
std::optional<QString> makePrivateFolder()
{
    // mkdtemp replaces the X's in this buffer with a unique suffix and creates the folder with
    // access for its owner only, so the buffer afterwards holds the real name.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + u"/quorl-paste-XXXXXX"_qs);
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    return QFile::decodeName(pattern);
}

} // namespace

std::optional<QString> pasteboardFileFrom(const QMimeData* data)
{
    if (!data)
        return std::nullopt;
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (!url.isLocalFile())
                continue;
            const QString path = url.toLocalFile();
            // Folders, devices, pipes and dead paths are no file to attach.
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    // Reached also when there were URLs but none named a regular local file.
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (image.isNull())
            return std::nullopt;
        const std::optional<QString> folder = makePrivateFolder();
        if (!folder)
            return std::nullopt;
        const QString path = *folder + u"/pasted.png"_qs;
        if (image.save(path, "PNG"))
            return path;
    }
    return std::nullopt;
}

Task<std::optional<QString>> fileFromClipboard()
{
    const MethodChannel channel(kEditorWindowChannel.toString());
    auto asking = channel.invokeMethod(u"pasteboardFile"_qs);
    const MethodResponse response = co_await std::move(asking);
    // The order matters: the value is looked at only once the response is known to be a real
    // answer. An empty string counts as no file.
    if (response.isNotImplemented() || response.isError() || !response.value().isString() ||
        response.value().toString().isEmpty())
        co_return std::nullopt;
    co_return response.value().toString();
}

} // namespace quorl
