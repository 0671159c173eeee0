/*
 * Decides which views a path offers and which opens first, and converts views to names and back.
 * The decision is a chain of early returns, so the order of the tests matters. Only a .jsonl file
 * also depends on its base name, its content and the project's kinds.
 */
#include "code_editor/file_views.h"

#include "assets/asset_mime.h"

#include <QRegularExpression>

namespace quorl {

namespace {

bool hasSubtitleName(const QString& path)
{
    static const QRegularExpression pattern(QStringLiteral("subtitle|caption|субтитр"));
    // Without a slash lastIndexOf gives -1, so the slice starts at 0 and takes the whole path.
    // Lower-casing lets "Captions.jsonl" match the lower-case pattern.
    const QString baseName = path.sliced(path.lastIndexOf(u'/') + 1).toLower();
    return pattern.match(baseName).hasMatch();
}

} // namespace

QString fileViewName(FileView view)
{
    switch (view) {
    case FileView::source:
        return QStringLiteral("source");
    case FileView::subtitles:
        return QStringLiteral("subtitles");
    case FileView::image:
        return QStringLiteral("image");
    case FileView::video:
        return QStringLiteral("video");
    case FileView::audio:
        return QStringLiteral("audio");
    case FileView::binary:
        return QStringLiteral("binary");
    }
    // Reached only by a value outside the enumerators, which then reads as source.
    return QStringLiteral("source");
}

std::optional<FileView> fileViewFromName(const QString& name)
{
    // Inverts fileViewName by trying the views in turn, so the names are spelled in one place. A
    // new view must join this list to be found by name.
    for (FileView view : {FileView::source, FileView::subtitles, FileView::image, FileView::video,
                          FileView::audio, FileView::binary})
        if (fileViewName(view) == name)
            return view;
    return std::nullopt;
}

FileViews fileViewsFor(const QString& path, bool parsesAsSubtitles,
                       const QSet<QString>& projectKinds)
{
    const QString extension = quorlAssetExtension(path);
    // Tested before the general image check, whose result has no source view.
    if (extension == u".svg")
        return {{FileView::image, FileView::source}, FileView::image};
    if (isQuorlRenderableImage(path))
        return {{FileView::image}, FileView::image};
    if (isQuorlVideo(path))
        return {{FileView::video}, FileView::video};
    if (isQuorlAudio(path))
        return {{FileView::audio}, FileView::audio};
    if (extension == u".jsonl") {
        const bool subtitleName = hasSubtitleName(path);
        // A motion project opens "captions.jsonl" on its cues; other projects open it as source
        // with the cues second. A name without such a word needs parsed cues, and then starts as
        // source in any project.
        if (subtitleName && projectKinds.contains(QStringLiteral("motion")))
            return {{FileView::subtitles, FileView::source}, FileView::subtitles};
        if (subtitleName || parsesAsSubtitles)
            return {{FileView::source, FileView::subtitles}, FileView::source};
    }
    return {{FileView::source}, FileView::source};
}

} // namespace quorl
