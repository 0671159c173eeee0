/*
 * Asks for a save path, completes its extension and writes the bytes there, passing on the error
 * of whichever step failed.
 */
#include "agent_chat/screenshot_saver.h"

#include "editor_core/file_picker.h"
#include "fs/files.h"

namespace quorl {

QString pngSavePath(const QString& chosen)
{
    // "Shot.PNG" stays as it is; "shot.jpg" becomes "shot.jpg.png".
    return chosen.toLower().endsWith(u".png") ? chosen : chosen + u".png"_qs;
}

Task<Result<std::optional<QString>>> savePngToDisk(QByteArray bytes, QString suggestedName)
{
    auto picking = pickSaveFile(std::move(suggestedName), u"PNG image"_qs, u"png"_qs);
    const Result<std::optional<QString>> chosen = co_await std::move(picking);
    if (!chosen)
        co_return tl::unexpected(chosen.error());
    // An empty path counts as cancelled; otherwise it would turn into a file named just ".png".
    if (!*chosen || (*chosen)->isEmpty())
        co_return std::optional<QString>();
    const QString path = pngSavePath(**chosen);
    if (const Result<void> written = writeFileAtomically(path, bytes); !written)
        co_return tl::unexpected(written.error());
    co_return std::optional<QString>(path);
}

} // namespace quorl
