/*
 * Checks how editor content is found, cached and confined to its folder. The loader tests run on
 * an in-memory bundle that counts its calls, so a cache hit shows as a count that stays put; a
 * change notifier stands for new content, and a development folder can be switched on in the
 * middle of a test. The last tests read real temporary folders, including ones with links, through
 * FolderContentBundle and DevContentFolder.
 */
#include "editor_core/chrome_asset_loader.h"

#include "editor_core/content_bundle.h"
#include "editor_core_test_support.h"
#include "fs/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quorl {
namespace {

using editor_core_test::EngineTest;
using editor_core_test::finish;

// A bundle in memory that counts what it is asked.
class CountingBundle final : public ContentBundle {
public:
    explicit CountingBundle(QList<std::pair<QString, QByteArray>> assets)
        : m_assets(std::move(assets))
    {}

    // Keys come back in the order they were given, which lets a test put a misleading key first.
    QStringList assetKeys() const override
    {
        ++keyListings;
        QStringList keys;
        for (const auto& [key, bytes] : m_assets)
            keys << key;
        return keys;
    }
    // The key is taken by value, so the coroutine keeps its own copy while it is suspended. Failed
    // lookups count as loads too.
    Task<Result<QByteArray>> load(QString key) const override
    {
        ++loads;
        for (const auto& [k, bytes] : m_assets) {
            if (k == key)
                co_return bytes;
        }
        co_return fail(QStringLiteral("content.missing"), key);
    }
    // Goes through load(), so reading one string adds exactly one to `loads`.
    Task<Result<QString>> loadString(QString key) const override
    {
        auto loading = load(key);
        const Result<QByteArray> bytes = co_await std::move(loading);
        if (!bytes)
            co_return tl::unexpected<Error>(bytes.error());
        co_return QString::fromUtf8(*bytes);
    }

    // Mutable because the overridden methods that count are const.
    mutable int keyListings = 0;
    mutable int loads = 0;

private:
    QList<std::pair<QString, QByteArray>> m_assets;
};

// The members are initialised in declaration order: the bundle and the notifier come before the
// source that points to them, and the source before the loader.
class ChromeAssetLoaderTest : public EngineTest {
protected:
    // Leaves the development folder unset, so content comes from the bundle unless a test sets
    // one.
    FixedChromeContentSource editorSource()
    {
        FixedChromeContentSource made;
        made.bundle = bundle;
        made.root = QStringLiteral("assets/sealed/editor_ui");
        made.generation = &generation;
        return made;
    }

    std::optional<QString> markup(const char* fragment)
    {
        return finish(*clock, loader.loadMarkup(QString::fromUtf8(fragment)));
    }

    // Two keys end in "quorl/chrome/home.quorl", and the wrong one stands first, so a search by
    // suffix alone would return "Other home". The sidebar exists only outside the root.
    std::shared_ptr<CountingBundle> bundle =
        std::make_shared<CountingBundle>(QList<std::pair<QString, QByteArray>>{
            {QStringLiteral("assets/other/quorl/chrome/home.quorl"), "Other home"},
            {QStringLiteral("assets/sealed/editor_ui/quorl/chrome/home.quorl"), "Home"},
            {QStringLiteral("assets/sealed/editor_ui/data/menu.json"), "{}"},
            {QStringLiteral("assets/sealed/editor_ui/images/logo.png"), "PNG"},
            {QStringLiteral("vendor/quorl/chrome/sidebar.quorl"), "Sidebar"}});
    // Notifying its listeners tells the loader that the content has changed.
    ChangeNotifier generation;
    FixedChromeContentSource source = editorSource();
    // Records the paths handed to the chat callback, in order and with repeats.
    QStringList chatRequests;
    ChromeAssetLoader loader{source, [this](QString path) -> Task<std::optional<QByteArray>> {
                                 chatRequests << path;
                                 co_return QByteArray("chat");
                             }};
};

TEST_F(ChromeAssetLoaderTest, FragmentSpellingsShareOneDocumentAndOneCacheEntry)
{
    EXPECT_EQ(markup("chrome/home"), QStringLiteral("Home")) << "the key under the root wins";
    EXPECT_EQ(markup("/chrome//home"), QStringLiteral("Home"));
    // "." is dropped and ".." takes back "x", which leaves "chrome/home" again.
    EXPECT_EQ(markup("chrome/./x/../home"), QStringLiteral("Home"));
    // Counted before the sidebar is read, which needs a load of its own.
    EXPECT_EQ(bundle->loads, 1);
    EXPECT_EQ(markup("chrome/sidebar"), QStringLiteral("Sidebar")) << "found by suffix elsewhere";
}

TEST_F(ChromeAssetLoaderTest, AMissingDocumentIsSearchedOncePerContentRevision)
{
    EXPECT_EQ(markup("chrome/nowhere"), std::nullopt);
    // The count is noted after the first miss, so an unchanged count shows that the second answer
    // came from memory.
    const int listings = bundle->keyListings;
    EXPECT_EQ(markup("chrome/nowhere"), std::nullopt);
    EXPECT_EQ(bundle->keyListings, listings);
    generation.notifyListeners();
    EXPECT_EQ(markup("chrome/nowhere"), std::nullopt);
    // Only growth is checked; how many listings one search takes is left open.
    EXPECT_GT(bundle->keyListings, listings);
}

TEST_F(ChromeAssetLoaderTest, StringsAndBytesAreCachedUnderThePathAsGiven)
{
    EXPECT_EQ(finish(*clock, loader.loadString(QStringLiteral("data/menu.json"))),
              QStringLiteral("{}"));
    EXPECT_EQ(finish(*clock, loader.loadString(QStringLiteral("data/menu.json"))),
              QStringLiteral("{}"));
    EXPECT_EQ(finish(*clock, loader.loadBytes(QStringLiteral("images/logo.png"))),
              QByteArray("PNG"));
    EXPECT_EQ(finish(*clock, loader.loadBytes(QStringLiteral("images/logo.png"))),
              QByteArray("PNG"));
    // Four reads of two paths made two loads, one for each path.
    EXPECT_EQ(bundle->loads, 2);
    // Dropping the cache forces the next read back to the bundle, the third load.
    loader.forget();
    EXPECT_EQ(finish(*clock, loader.loadBytes(QStringLiteral("images/logo.png"))),
              QByteArray("PNG"));
    EXPECT_EQ(bundle->loads, 3);
    EXPECT_EQ(finish(*clock, loader.loadBytes(QStringLiteral("images/none.png"))), std::nullopt);
}

TEST_F(ChromeAssetLoaderTest, ChatImagesNeverReachTheCachesOrTheBundle)
{
    // The same path is asked for twice, and both requests must reach the callback; a cached answer
    // would leave only one.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(finish(*clock, loader.loadBytes(QStringLiteral("chat-image/att-1"))),
                  QByteArray("chat"));
    EXPECT_EQ(chatRequests.size(), 2);
    EXPECT_EQ(bundle->loads, 0);
    EXPECT_EQ(bundle->keyListings, 0);
}

TEST_F(ChromeAssetLoaderTest, ADevelopmentFolderTakesPrecedenceAndIsNeverCached)
{
    QTemporaryDir dev;
    // The loader already exists at this point, so it has to consult the fixture's source on each
    // read rather than a copy.
    source.devFolder = dev.path();
    ASSERT_TRUE(writeTextFileAtomically(dev.filePath(QStringLiteral("quorl/chrome/home.quorl")),
                                        QStringLiteral("Dev home"))
                    .has_value());
    EXPECT_EQ(markup("/chrome/home"), QStringLiteral("Dev home"));
    // Nothing is forgotten or notified between the two reads, so the edit shows only if the file
    // is read again.
    ASSERT_TRUE(writeTextFileAtomically(dev.filePath(QStringLiteral("quorl/chrome/home.quorl")),
                                        QStringLiteral("Edited"))
                    .has_value());
    EXPECT_EQ(markup("chrome/home"), QStringLiteral("Edited"));
    EXPECT_EQ(markup("chrome/sidebar"), QStringLiteral("Sidebar")) << "markup falls through";

    // Strings never look further than the folder, even for a file it lacks.
    EXPECT_EQ(finish(*clock, loader.loadString(QStringLiteral("data/menu.json"))), std::nullopt);
    // A path that climbs out of the folder gives the same empty answer as a missing file.
    EXPECT_EQ(finish(*clock, loader.loadString(QStringLiteral("../escape.txt"))), std::nullopt);
    // Bytes fall through to the bundle.
    EXPECT_EQ(finish(*clock, loader.loadBytes(QStringLiteral("images/logo.png"))),
              QByteArray("PNG"));
    // The sidebar and the logo made the two loads. The home page never came from the bundle.
    EXPECT_EQ(bundle->loads, 2);
}

TEST(ChromeFragmentPath, NeverClimbsAboveItsStart)
{
    EXPECT_EQ(ChromeAssetLoader::normalisedFragmentPath(u"chrome/./x/../home"),
              QStringLiteral("chrome/home"));
    EXPECT_EQ(ChromeAssetLoader::normalisedFragmentPath(u"/chrome//home/"),
              QStringLiteral("chrome/home"));
    // A ".." with nothing left to take back is dropped, so the result stays relative and below the
    // start.
    EXPECT_EQ(ChromeAssetLoader::normalisedFragmentPath(u"../../etc/passwd"),
              QStringLiteral("etc/passwd"));
    EXPECT_EQ(ChromeAssetLoader::normalisedFragmentPath(u""), QString());
}

TEST_F(EngineTest, FolderBundleServesOnlyTheFilesBelowItsFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeTextFileAtomically(dir.filePath(QStringLiteral("b/quorl/x.quorl")),
                                        QStringLiteral("X"))
                    .has_value());
    ASSERT_TRUE(
        writeTextFileAtomically(dir.filePath(QStringLiteral("a.json")), QStringLiteral("{}"))
            .has_value());
    const FolderContentBundle bundle(dir.path());
    // Keys are relative to the folder, use forward slashes and reach into subfolders. "a.json" was
    // written last but is listed first.
    EXPECT_EQ(bundle.assetKeys(),
              (QStringList{QStringLiteral("a.json"), QStringLiteral("b/quorl/x.quorl")}));
    EXPECT_EQ(
        finish(*clock, bundle.loadString(QStringLiteral("b/quorl/x.quorl"))).value_or(QString()),
        QStringLiteral("X"));
    // A climbing key gets the same error kind as an unknown key.
    const Result<QByteArray> outside = finish(*clock, bundle.load(QStringLiteral("../secret")));
    ASSERT_FALSE(outside.has_value());
    EXPECT_EQ(outside.error().kind, QStringLiteral("content.missing"));
}

// A content folder may hold links (a developer's working copy, an unpacked bundle): what they
// reach outside the folder is never read, under a listed key or a development path.
TEST_F(EngineTest, ContentReadsNeverFollowLinksOutOfTheirFolder)
{
    // The content folder sits one level down, so the private file can lie beside it within the
    // same temporary directory.
    QTemporaryDir base;
    const QString folder = base.filePath(QStringLiteral("content"));
    const QString secret = base.filePath(QStringLiteral("secret.txt"));
    ASSERT_TRUE(writeTextFileAtomically(secret, QStringLiteral("private")).has_value());
    ASSERT_TRUE(writeTextFileAtomically(folder + QStringLiteral("/quorl/chrome/home.quorl"),
                                        QStringLiteral("Home"))
                    .has_value());
    ASSERT_TRUE(QFile::link(secret, folder + QStringLiteral("/quorl/chrome/leak.quorl")));
    // This link has its target inside the folder and serves as the counterpart that must stay
    // readable.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/quorl/chrome/home.quorl"),
                            folder + QStringLiteral("/alias.quorl")));

    const FolderContentBundle bundle(folder);
    // The leaking link is still listed, so the refusal has to happen when it is read.
    ASSERT_TRUE(bundle.assetKeys().contains(QStringLiteral("quorl/chrome/leak.quorl")));
    const Result<QByteArray> leaked =
        finish(*clock, bundle.load(QStringLiteral("quorl/chrome/leak.quorl")));
    ASSERT_FALSE(leaked.has_value());
    EXPECT_EQ(leaked.error().kind, QStringLiteral("fs.outside"));
    EXPECT_EQ(finish(*clock, bundle.load(QStringLiteral("alias.quorl"))).value_or(QByteArray()),
              QByteArray("Home"))
        << "a link that stays inside is read";

    const DevContentFolder dev(folder);
    // The development folder reports the refusal as an empty optional, not as an error. loadView
    // takes a fragment and loadBytes a file path, so both ways to the link are tried.
    EXPECT_EQ(finish(*clock, dev.loadView(QStringLiteral("chrome/leak"))), std::nullopt);
    EXPECT_EQ(finish(*clock, dev.loadBytes(QStringLiteral("quorl/chrome/leak.quorl"))),
              std::nullopt);
    // Shows that the empty answers above come from the link and not from a folder that cannot be
    // read at all.
    EXPECT_EQ(finish(*clock, dev.loadView(QStringLiteral("/chrome/home"))),
              std::optional<QString>(QStringLiteral("Home")));
}

} // namespace
} // namespace quorl
