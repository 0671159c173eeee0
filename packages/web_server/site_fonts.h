#pragma once

// SiteFonts: the cut font files of one site, for pages whose CSS is written as files. Text fonts
// are cut into one file per Unicode chunk, each chunk the first time a page's rules name it (a
// site of Latin text cuts three files, not every chunk of every weight), and each page's chunk
// rules point at them; icon fonts are cut per page to the icons the page uses. A font that cannot
// be read as one, or that maps nothing of any chunk, is served whole: its rules keep their
// address; so does a single chunk whose cut fails. The preview, which writes CSS inline, uses
// none of this.
//
// Owned by its ProjectSite; used on the site's thread. The chunk cuts are shared with the other
// copies of the site that render its pages (adoptFontChunks): those are safe from any thread.

#include "web_render/icon_web_names.h"
#include "web_render/web_ambient.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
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

    // The text fonts (family to project path) whose chunk rules are cut; the first call counts,
    // later ones do nothing.
    void useFontsToCut(const std::vector<std::pair<QString, QString>>& fonts);
    [[nodiscard]] bool fontsListed() const;
    // Shares the chunk cuts of another copy of the same site: whatever either cuts, both use.
    void adoptFontChunks(const SiteFonts& cut);
    // Cuts the Latin chunk of each of these listed fonts now, each on a thread of its own: chunks
    // every page will name, cut while the pages are still being prepared.
    void cutLatinChunks(const QStringList& fontAddresses);

    // The chunk rules of the CSS pointed at the chunk files, with the ranges the font covers; a
    // chunk the font has no glyph of loses its rule. Fonts without chunk files keep their rules.
    [[nodiscard]] QString withCutTextFonts(const QString& css);
    // The icon font rules of the CSS pointed at fonts cut to the page's icons (set key to glyph
    // names); sets left out of `iconNames` keep the whole font.
    [[nodiscard]] QString withCutIconFonts(const QString& css,
                                           const QHash<QString, QSet<QString>>& iconNames,
                                           const std::vector<IconWebSet>& customSets);
    // Each font address replaced by its "latin" chunk file when it has one.
    [[nodiscard]] QStringList preloadWithChunks(const QStringList& addresses);

    // Every cut file by its site path (without the leading "/"), for whoever writes the site:
    // the chunks cut so far by any copy, and this copy's icon fonts.
    [[nodiscard]] QHash<QString, QByteArray> files() const;

private:
    struct ChunkTable;
    struct CutChunk {
        QString address;
        QString covered;
    };
    // The chunk `chunk` of the font at `address` ("/fonts/Inter.ttf"), cut on first use: none
    // when the font is not cut at all or this chunk's cut failed (its rule keeps the whole font),
    // an empty address when the font has no glyph of the chunk.
    [[nodiscard]] std::optional<CutChunk> chunkOf(const QString& address, std::size_t chunk);
    [[nodiscard]] std::optional<QString> cutIconFontOf(const IconWebSet& set,
                                                       const QStringList& names);

    ReadProjectFile m_read;
    std::shared_ptr<ChunkTable> m_chunks;
    // This copy's cut icon fonts by site path.
    QHash<QString, QByteArray> m_files;
    // Icon font path and its sorted names to the cut file's address, or none for a font that
    // cannot be cut to them.
    QHash<QString, std::optional<QString>> m_iconCuts;
};

} // namespace quorl
