/*
 * Builds the map of unsaved texts that goes to the guest with a render, and decides whether
 * another render could show anything different. The map holds only what should replace the disk's
 * text; a path left out is read from disk, and the comparison follows the same rule. The two
 * asynchronous checks stop at the first difference or newer file they meet.
 */
#include "preview/preview_overrides.h"

#include "preview/pending_render.h"

#include <vector>

namespace quorl {

PreviewOverrides
previewOverrides(const std::optional<QString>& entryPath, const QString& panelText,
                 const std::function<std::optional<QString>(const QString&)>& textOfOpenFile,
                 DiskNewerBuffers& diskNewer, const QStringList& openFiles,
                 const std::optional<QString>& transientContent)
{
    PreviewOverrides overrides;
    if (textOfOpenFile)
        for (const QString& path : openFiles)
            if (std::optional<QString> text = textOfOpenFile(path))
                overrides[path] = std::move(*text);
    if (!entryPath || entryPath->isEmpty())
        return overrides;
    QString entryText;
    if (transientContent) {
        entryText = *transientContent;
    } else if (diskNewer.isBehind(*entryPath, panelText)) {
        // The guest reads the newer disk copy itself.
        overrides.erase(*entryPath);
        return overrides;
    } else {
        entryText = panelText;
    }
    // Written last, so this text wins over the one the loop may have stored for the same path.
    overrides[*entryPath] = std::move(entryText);
    return overrides;
}

Task<bool> overridesEffectivelyEqual(PreviewOverrides next,
                                     std::optional<PreviewOverrides> previous, FileReader readFile)
{
    if (!previous)
        co_return false;
    // The union of both maps without repeats: {a, b} before and {b, c} now give a, b, c.
    std::vector<QString> keys;
    for (const auto& [path, text] : *previous)
        keys.push_back(path);
    for (const auto& [path, text] : next)
        if (!previous->contains(path))
            keys.push_back(path);
    for (const QString& path : keys) {
        auto nextText = next.find(path);
        auto previousText = previous->find(path);
        const bool inNext = nextText != next.end();
        const bool inPrevious = previousText != previous->end();
        if (inNext && inPrevious && nextText->second == previousText->second)
            continue;
        auto reading = readFile(path);
        const Result<QString> disk = co_await std::move(reading);
        if (!disk)
            co_return false;
        // A file saved and closed drops out of the new map; its old override "x" then equals the
        // "x" on disk, and no render is needed.
        const QString& now = inNext ? nextText->second : *disk;
        const QString& before = inPrevious ? previousText->second : *disk;
        if (now != before)
            co_return false;
    }
    co_return true;
}

Task<bool> writtenAfter(QStringList files, std::optional<QDateTime> time,
                        std::function<Task<std::optional<QDateTime>>(QString path)> modifiedAt)
{
    if (!time)
        co_return false;
    for (const QString& file : files) {
        auto reading = modifiedAt(file);
        const std::optional<QDateTime> modified = co_await std::move(reading);
        // A file without a time is passed over, and an equal time does not count as later.
        if (modified && *modified > *time)
            co_return true;
    }
    co_return false;
}

} // namespace quorl
