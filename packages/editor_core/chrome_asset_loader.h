#pragma once

// The one reader of the editor's own screens: markup documents by fragment name ("chrome/home",
// "chrome/components/command_palette") and the text and byte assets they refer to.
//
// Every answer is cached, absent ones too, until new content is applied. A developer's working
// folder, when configured, takes precedence and bypasses the caches, so edits there show on the
// next load. Chat images ("chat-image/...") come from the chat's image store. Failures read as
// absent, never as errors.
//
// One per editor window, owned by the editor plug-in, which hands loadMarkup, loadString and
// loadBytes to the chrome surfaces and data views. Used on the window's engine thread.

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/task.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class ContentBundle;

// What the application shell gives the loader; read at each call (the generation notifier once,
// when the loader is made).
class ChromeContentSource {
public:
    virtual ~ChromeContentSource();

    // The bundle of the running content; null before the content source is resolved.
    [[nodiscard]] virtual std::shared_ptr<const ContentBundle> contentBundle() const = 0;
    // The content root, "assets/sealed/editor_ui" for the editor; may be empty.
    [[nodiscard]] virtual QString contentRoot() const = 0;
    // The development content folder, when one is configured.
    [[nodiscard]] virtual std::optional<QString> devContentFolder() const = 0;
    // Changes whenever new content is applied; null when there is none.
    [[nodiscard]] virtual ChangeNotifier* contentGeneration() const = 0;
};

// A content source with fixed values, until the application shell provides its own.
class FixedChromeContentSource final : public ChromeContentSource {
public:
    std::shared_ptr<const ContentBundle> bundle;
    QString root;
    std::optional<QString> devFolder;
    ChangeNotifier* generation = nullptr;

    std::shared_ptr<const ContentBundle> contentBundle() const override { return bundle; }
    QString contentRoot() const override { return root; }
    std::optional<QString> devContentFolder() const override { return devFolder; }
    ChangeNotifier* contentGeneration() const override { return generation; }
};

class ChromeAssetLoader {
public:
    using StringLoader = std::function<Task<std::optional<QString>>(QString path)>;
    using BytesLoader = std::function<Task<std::optional<QByteArray>>(QString path)>;

    // `chatImages` answers "chat-image/..." paths (the chat image store's bytesFor).
    ChromeAssetLoader(const ChromeContentSource& source, BytesLoader chatImages);
    ~ChromeAssetLoader();
    ChromeAssetLoader(const ChromeAssetLoader&) = delete;
    ChromeAssetLoader& operator=(const ChromeAssetLoader&) = delete;

    [[nodiscard]] Task<std::optional<QString>> loadMarkup(QString fragment);
    [[nodiscard]] Task<std::optional<QString>> loadString(QString path);
    [[nodiscard]] Task<std::optional<QByteArray>> loadBytes(QString path);
    // Empties the caches.
    void forget();

    // loadString and loadBytes as callbacks for views to hold; they must not outlive the loader.
    [[nodiscard]] StringLoader stringLoader();
    [[nodiscard]] BytesLoader bytesLoader();

    // The canonical form of a fragment path: empty segments and "." dropped, ".." removes the
    // segment before it (never climbing above the start), joined with "/".
    [[nodiscard]] static QString normalisedFragmentPath(QStringView fragment);

private:
    // The key under the content root that ends with `suffix`, else the first key in manifest
    // order that does.
    [[nodiscard]] std::optional<QString> keyEndingWith(const ContentBundle& bundle,
                                                       const QString& suffix) const;

    using TextCache = QHash<QString, std::optional<QString>>;
    // The text of the bundle's key that ends with `suffix`, kept in `cache` (one of the
    // loader's) under `cacheKey`; a missing key is kept too, as nothing.
    [[nodiscard]] Task<std::optional<QString>> loadBundleText(QString cacheKey, QString suffix,
                                                              TextCache& cache);

    const ChromeContentSource& m_source;
    BytesLoader m_chatImages;
    TextCache m_markupCache;
    TextCache m_stringCache;
    QHash<QString, std::optional<QByteArray>> m_bytesCache;
    Subscription m_generationSubscription;
    // Ends with the object: loads still running await through it, so a load that ends after
    // the loader answers nothing and fills no cache.
    LifetimeToken m_lifetime;
};

} // namespace quorl
