#pragma once

// SiteFonts: the cut font files of one site, for pages whose CSS is written as files. Text fonts
// are cut once per site into one file per Unicode chunk, and each page's chunk rules point at
// them; icon fonts are cut per page to the icons the page uses. A font that cannot be cut is
// served whole: its rules keep their address. The preview, which writes CSS inline, uses none of
// this.
//
// Owned by its ProjectSite; used on the site's thread.

#include "web_render/icon_web_names.h"
#include "web_render/web_ambient.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

// The product's default text font (Inter, in the weights pages draw with) as the site serves it,
// under "_quorl/fonts/"; only the files present on this machine.
[[nodiscard]] std::vector<QuorlWebFontFace> productTextFontFaces();
// The file on this machine behind one of those site paths, or none for any other path.
[[nodiscard]] std::optional<QString> productFontFile(const QString& sitePath);

class SiteFonts {
public:
    // The bytes of a project file (a project-relative path), or none when it cannot be read.
    using ReadProjectFile = std::function<std::optional<QByteArray>(const QString& path)>;

    explicit SiteFonts(ReadProjectFile read);

    // Cuts every project font (family to project path) into its chunk files; runs once, later
    // calls do nothing.
    void cutFontChunks(const std::vector<std::pair<QString, QString>>& fonts);
    [[nodiscard]] bool chunksCut() const { return m_chunksCut; }
    // Takes the chunk files another copy of the same site cut, in place of cutting them again.
    void adoptFontChunks(const SiteFonts& cut);

    // The chunk rules of the CSS pointed at the chunk files, with the ranges the font covers; a
    // chunk the font has no glyph of loses its rule. Fonts without chunk files keep their rules.
    [[nodiscard]] QString withCutTextFonts(const QString& css) const;
    // The icon font rules of the CSS pointed at fonts cut to the page's icons (set key to glyph
    // names); sets left out of `iconNames` keep the whole font.
    [[nodiscard]] QString withCutIconFonts(const QString& css,
                                           const QHash<QString, QSet<QString>>& iconNames,
                                           const std::vector<IconWebSet>& customSets);
    // Each font address replaced by its "latin" chunk file when it has one.
    [[nodiscard]] QStringList preloadWithChunks(const QStringList& addresses) const;

    // Font address ("/fonts/Inter.ttf") to chunk name to chunk file address.
    [[nodiscard]] const QHash<QString, QHash<QString, QString>>& fontChunks() const
    {
        return m_fontChunks;
    }
    // "<font path without leading slash> #<chunk>" to the unicode-range the chunk file covers.
    [[nodiscard]] const QHash<QString, QString>& fontChunkRanges() const
    {
        return m_fontChunkRanges;
    }
    // Every cut file by its site path (without the leading "/"), for whoever writes the site.
    [[nodiscard]] const QHash<QString, QByteArray>& files() const { return m_files; }

private:
    // The address of a cut file, stored under it.
    QString storeFile(const QString& fontPath, const QString& tag, const QByteArray& bytes);
    [[nodiscard]] std::optional<QString> cutIconFontOf(const IconWebSet& set,
                                                       const QStringList& names);

    ReadProjectFile m_read;
    bool m_chunksCut = false;
    QHash<QString, QHash<QString, QString>> m_fontChunks;
    QHash<QString, QString> m_fontChunkRanges;
    QHash<QString, QByteArray> m_files;
    // Icon font path and its sorted names to the cut file's address, or none for a font that
    // cannot be cut to them.
    QHash<QString, std::optional<QString>> m_iconCuts;
};

} // namespace quorl
