#pragma once

// The guest's project environment: the folders that follow the open document, the key-value
// storage, the data loader and the routed-screen views, import resolution and the refresh of the
// project's ambient sources (theme and string tables, records, fonts).
//
// Folders of a document P/quorl/main.quorl: the document folder P/quorl; the project root (the
// nearest folder with a "project.json", at most five above the document folder, else the
// document folder itself); the ambient root P (the document folder's parent), under which the
// storage file, the records and the recorded HTTP responses live in ".quorl/".
//
// Paths that come from the document (data, imports, routed screens) are resolved, links first,
// and must stay inside the project root; anything else counts as missing.
//
// Engine thread only. The folders are per engine (GuestFolders::current()).

#include "render/host_interfaces.h"

#include "async/notifier.h"
#include "project/named_entries.h"

#include "toolkit/widgets/component.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class EditorLocalizations;
class QuorlRootElement;

// Unsaved editor texts by absolute path.
using PreviewOverrides = QHash<QString, QString>;

// The largest markup document or data file the guest reads.
inline constexpr qint64 kMaxPreviewReadBytes = qint64(64) << 20;
// The largest storage file; a larger one is left alone (the storage then lives in memory).
inline constexpr qint64 kMaxStorageFileBytes = qint64(8) << 20;

struct GuestFolders {
    // Empty until the first ambient refresh.
    QString ambientRoot;
    // Empty until a document is opened.
    QString projectRoot;

    [[nodiscard]] static GuestFolders& current();
};

// The nearest of `start` and its five ancestors that holds a "project.json", else `start`.
[[nodiscard]] QString findPreviewProjectRoot(const QString& start);
// The design width the project's "project.json" declares; none without one, or when the
// manifest cannot be read (logged).
[[nodiscard]] std::optional<double> projectDesignWidth(const QString& projectRoot);
// The parent folder; empty for a path without one.
[[nodiscard]] QString parentFolderOf(const QString& path);

// Without an ambient root these live in a private (0700) folder of this user's runtime folder.
[[nodiscard]] QString previewStoragePath();
[[nodiscard]] QString previewRecordsDir();
// The preview's HTTP cache; the same for every project.
[[nodiscard]] QString previewCacheDir();
// The private folder the fallbacks above live in.
[[nodiscard]] QString previewPrivateFolder();

// ---- Storage

// The renderer's storage as one JSON object in the storage file, read on first use and again
// whenever the path changes (another project); changes of one synchronous run reach the file in
// one atomic write, queued as a microtask.
class ProjectFileStorage final : public QuorlStorageInterface {
public:
    using PathProvider = std::function<QString()>;
    explicit ProjectFileStorage(PathProvider pathProvider);
    ~ProjectFileStorage() override;

    [[nodiscard]] Value getValue(const QString& key) override;
    void setValue(const QString& key, const Value& value) override;
    [[nodiscard]] ValueMap entries();
    // Forgets what was read; the next access reads the file again.
    void reset();

private:
    ValueMap& loaded();
    void scheduleFlush();
    void flush();

    PathProvider m_pathProvider;
    std::optional<ValueMap> m_loaded;
    std::optional<QString> m_loadedPath;
    // The project folder the file must stay inside; none for the private fallback file.
    std::optional<QString> m_containingFolder;
    // The file was too large or not ours to replace: changes stay in memory.
    bool m_readOnly = false;
    bool m_flushPending = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// ---- Data and views

// Where a project path is looked for, in order, without repeats: under the project root, the
// document folder's parent and the document folder.
[[nodiscard]] QStringList previewDataCandidates(const QString& path, const QString& documentFolder,
                                                const std::optional<QString>& projectRoot);

// The routed screens of a markup app: "/screens/home" shows <document folder>/screens/home.quorl,
// loaded again after each render of the main document.
class FileViewFactory final : public QuorlViewFactory {
public:
    [[nodiscard]] tk::ViewPtr buildView(const QString& viewPath) override;
    void reload() { m_reloads->setValue(m_reloads->value() + 1); }

    const std::optional<QString>& documentFolder() const { return m_documentFolder; }
    void setDocumentFolder(std::optional<QString> folder) { m_documentFolder = std::move(folder); }
    const PreviewOverrides& overrides() const { return *m_overrides; }
    void setOverrides(PreviewOverrides overrides) { *m_overrides = std::move(overrides); }
    // Called after a routed screen finished loading.
    void setLoadedCallback(std::function<void()> callback) { *m_loaded = std::move(callback); }

private:
    std::optional<QString> m_documentFolder;
    std::shared_ptr<PreviewOverrides> m_overrides = std::make_shared<PreviewOverrides>();
    std::shared_ptr<ValueNotifier<std::int64_t>> m_reloads =
        std::make_shared<ValueNotifier<std::int64_t>>(0);
    std::shared_ptr<std::function<void()>> m_loaded = std::make_shared<std::function<void()>>();
};

class FileDataLoader final : public QuorlDataLoaderInterface, public QuorlBytesLoaderInterface {
public:
    explicit FileDataLoader(std::shared_ptr<FileViewFactory> views)
        : m_views(std::move(views))
    {}
    [[nodiscard]] Task<std::optional<QString>> loadString(QString path) override;
    [[nodiscard]] Task<std::optional<QByteArray>> loadBytes(QString path) override;
    // The candidates inside the project root (links resolved), in order.
    [[nodiscard]] QStringList candidates(const QString& path) const;

private:
    std::shared_ptr<FileViewFactory> m_views;
};

// An import of the document in `folder`, as the parser names it (already joined with the
// importing document's folder): the name under the folder, with ".quorl", then the same under
// the folder's parent; an override (by absolute path) wins over the file. Nothing when no
// candidate exists inside the project root; an error when an existing one cannot be read.
// `importerFolder` is the folder the parser joined the name with (the importing file's), when it is
// not `folder`: a routed screen's imports resolve against the main document's folder.
[[nodiscard]] Result<std::optional<QString>>
resolvePreviewImport(const QString& folder, const QString& name, const PreviewOverrides& overrides,
                     const QString& importerFolder = {});

// ---- Ambient sources

// The files directly in root/sub named *.arb or *.json, by key ("app_en.arb" gives "en"); a later
// file of a key replaces the earlier. A folder that cannot be listed counts as empty (logged).
[[nodiscard]] NamedEntries<QString> scanPreviewDataDir(const QString& root, const QString& sub);
[[nodiscard]] bool previewHasBrandKit(const QString& folder);
// Points storage, records, theme, strings and fonts at the project of `documentFolder`.
void refreshAmbientSources(const QString& documentFolder);

// ---- Top-level views of a document

// The names of the top-level elements that render (not imports, not macro definitions).
[[nodiscard]] QStringList renderableRootNames(const QuorlRootElement& root);
// One view per renderable top-level element; an element whose build throws shows an error box,
// worded in the language of `texts`. Call inside a build.
[[nodiscard]] std::vector<tk::ViewPtr> buildRenderableViews(const QuorlRootElement& root,
                                                            const EditorLocalizations& texts);
// The comment lines above each top-level element line of `source`, by element number.
[[nodiscard]] std::vector<std::optional<QString>> exampleTitles(const QString& source,
                                                                std::size_t count);
// The views one under another in a scrolling column, each under its title.
[[nodiscard]] tk::ViewPtr buildExamplesView(std::vector<tk::ViewPtr> views,
                                            const std::optional<QString>& source);

// The refusal shown for a scene file with several roots, in the language of `texts`; none
// otherwise.
[[nodiscard]] std::optional<QString> sceneRootsProblem(const QStringList& names,
                                                       const EditorLocalizations& texts);

} // namespace quorl
