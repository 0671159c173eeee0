/*
 * Asks for a save location and settles the final file name. The picture path also writes the bytes
 * and reports errors, while the general export path only returns a location. Both take the dialog
 * as a function, and the short forms pass in the real picker.
 */
#include "editor_core/screenshot_saver.h"

#include "editor_core/file_picker.h"
#include "fs/files.h"

namespace quorl {

QString pngSavePath(const QString& chosen)
{
    // "shot.PNG" stays as it is, while "shot.jpg" becomes "shot.jpg.png".
    return chosen.toLower().endsWith(u".png") ? chosen : chosen + u".png"_qs;
}

QString withExtensionOf(const QString& suggested, const QString& chosen)
{
    const qsizetype dot = suggested.lastIndexOf(u'.');
    // A dot at position 0, as in ".env", starts a hidden name and is no extension.
    if (dot <= 0)
        return chosen;
    const QString extension = suggested.mid(dot);
    // The last segment on either separator: a chosen path may come from any platform's dialog.
    const qsizetype slash = std::max(chosen.lastIndexOf(u'/'), chosen.lastIndexOf(u'\\'));
    // Without a separator slash is -1, so the whole text is the name.
    const QString name = chosen.mid(slash + 1);
    if (name.endsWith(extension, Qt::CaseInsensitive))
        return chosen;
    // The suggested stem may itself contain a dot: for "v1.2.zip", a chosen "v1.2" still gets
    // ".zip", while "notes.txt" is left alone.
    if (name != suggested.left(dot) && name.contains(u'.'))
        return chosen;
    return chosen + extension;
}

Task<Result<std::optional<QString>>> savePngWith(SaveDialog dialog, QByteArray bytes,
                                                 QString suggestedName)
{
    auto picking = dialog(std::move(suggestedName), u"PNG image"_qs, u"png"_qs);
    const Result<std::optional<QString>> chosen = co_await std::move(picking);
    if (!chosen)
        co_return tl::unexpected(chosen.error());
    if (!*chosen || (*chosen)->isEmpty())
        co_return std::optional<QString>();
    const QString path = pngSavePath(**chosen);
    if (const Result<void> written = writeFileAtomically(path, bytes); !written)
        co_return tl::unexpected(written.error());
    co_return std::optional<QString>(path);
}

Task<Result<std::optional<QString>>> savePngToDisk(QByteArray bytes, QString suggestedName)
{
    return savePngWith(pickSaveFile, std::move(bytes), std::move(suggestedName));
}

Task<std::optional<QString>> chooseSaveLocationWith(SaveDialog dialog, QString suggestedName)
{
    // Passes a copy of the name, which is needed again after the dialog closes.
    auto picking = dialog(suggestedName, QString(), QString());
    const Result<std::optional<QString>> chosen = co_await std::move(picking);
    // A failed dialog looks the same as a cancelled one to the caller.
    if (!chosen || !*chosen || (*chosen)->isEmpty())
        co_return std::nullopt;
    co_return withExtensionOf(suggestedName, **chosen);
}

Task<std::optional<QString>> chooseSaveLocation(QString suggestedName)
{
    return chooseSaveLocationWith(pickSaveFile, std::move(suggestedName));
}

} // namespace quorl
