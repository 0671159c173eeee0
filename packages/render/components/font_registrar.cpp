/*
 * Reads the project's two font manifests through its data loader and brings the listed files into
 * the toolkit's font registry. Both coroutines take the same path: check that the loader can give
 * bytes, read the manifest, reduce it to checked entries, then load and register one file at a
 * time. Text fonts are remembered by manifest name and refused silently; icon fonts are remembered
 * by the digest of their bytes, log most refusals and also bind a slug in the current engine's
 * IconFontRegistry. The process-wide tables have a mutex each, which is not held across a
 * co_await.
 */
#include "render/components/font_registrar.h"

#include "render/components/icon_font_registry.h"

#include "render/host_interfaces.h"

#include "base/json.h"
#include "base/value_map.h"

#include "toolkit/text/font_registry.h"

#include <QCryptographicHash>
#include <QFont>
#include <QHash>

#include <mutex>

namespace quorl {

namespace {

// Holds the names the manifests use, not the files' own family names. A name already here is
// skipped by later manifests, whatever file they give for it. Hold the mutex for each access to
// the list.
struct LoadedFamilies {
    std::mutex mutex;
    QStringList families;
};

LoadedFamilies& loadedFamilyTable()
{
    static LoadedFamilies table;
    return table;
}

bool isLoaded(const QString& family)
{
    LoadedFamilies& table = loadedFamilyTable();
    const std::lock_guard lock(table.mutex);
    return table.families.contains(family);
}

void noteLoaded(const QString& family)
{
    LoadedFamilies& table = loadedFamilyTable();
    const std::lock_guard lock(table.mutex);
    // Checked again here: the caller asked isLoaded before it awaited the file, and another run
    // may have noted the same family since.
    if (!table.families.contains(family))
        table.families << family;
}

// The manifest's entries in file order: family -> project-relative path.
std::vector<std::pair<QString, QString>> manifestEntries(const QString& text)
{
    std::vector<std::pair<QString, QString>> entries;
    const Result<Value> decoded = decodeJson(text);
    if (!decoded || !decoded->isMap())
        return entries;
    for (const auto& [key, value] : *decoded->toMap()) {
        if (!key.isString() || !value.isString())
            continue;
        const QString family = key.toString().trimmed();
        QString path = value.toString().trimmed();
        while (path.startsWith(u'/'))
            path.remove(0, 1);
        if (family.isEmpty() || path.isEmpty())
            continue;
        entries.emplace_back(family, path);
        // Counted after the insertion, so the last allowed entry is kept and the skipped ones use
        // up nothing. Families already loaded do count, since that check comes later.
        if (int(entries.size()) == QuorlFontRegistrar::kMaxFamilies)
            break;
    }
    return entries;
}

// One icon set of the manifest.
struct IconSetEntry {
    QString slug;
    QString path;
    QString family;
    bool styled = false;
};

std::vector<IconSetEntry> iconSetEntries(const QString& text)
{
    std::vector<IconSetEntry> entries;
    const Result<Value> decoded = decodeJson(text);
    if (!decoded || !decoded->isMap()) {
        qWarning("[icons] %s is not a JSON object; no icon sets are registered",
                 qPrintable(QuorlIconFontRegistrar::kManifestPath.toString()));
        return entries;
    }
    for (const auto& [key, value] : *decoded->toMap()) {
        const QString slug = key.isString() ? key.toString().trimmed() : QString();
        // For an entry that is no object the three pointers stay null, and the test for a path
        // below refuses it.
        const Value* path = value.isMap() ? value.toMap()->find(Value(u"path"_qs)) : nullptr;
        const Value* family = value.isMap() ? value.toMap()->find(Value(u"family"_qs)) : nullptr;
        const Value* styled = value.isMap() ? value.toMap()->find(Value(u"styled"_qs)) : nullptr;
        // Only the path is required. An absent family or flag is fine, but one of the wrong type
        // refuses the whole entry: a "styled" of "yes" is skipped, while no "styled" at all means
        // false.
        if (slug.isEmpty() || !path || !path->isString() || (family && !family->isString()) ||
            (styled && !styled->isBool())) {
            qWarning("[icons] the icon set \"%s\" needs a \"path\" text, a \"family\" text and a "
                     "\"styled\" flag; it is skipped",
                     qPrintable(slug));
            continue;
        }
        QString file = path->toString().trimmed();
        while (file.startsWith(u'/'))
            file.remove(0, 1);
        if (file.isEmpty())
            continue;
        entries.push_back({slug, file, family ? family->toString().trimmed() : QString(),
                           styled && styled->toBool()});
        if (int(entries.size()) == QuorlIconFontRegistrar::kMaxSets)
            break;
    }
    return entries;
}

// The families of the font files registered so far, by their bytes' digest: a file is given to
// the toolkit once per process.
struct RegisteredIconFiles {
    std::mutex mutex;
    QHash<QByteArray, QStringList> families;
};

RegisteredIconFiles& registeredIconFiles()
{
    static RegisteredIconFiles files;
    return files;
}

Result<QStringList> registerIconFontBytes(const QByteArray& bytes)
{
    // Keyed by content rather than path: a copy of a file under another name finds the families of
    // the first.
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    RegisteredIconFiles& files = registeredIconFiles();
    {
        // The inner block frees the mutex before registering; std::mutex cannot be locked twice by
        // one thread, and it is taken again below.
        const std::lock_guard lock(files.mutex);
        if (const auto found = files.families.constFind(digest); found != files.families.cend())
            return *found;
    }
    Result<QStringList> families = tk::FontRegistry::instance().registerFontData(bytes);
    if (!families || families->isEmpty())
        return families;
    const std::lock_guard lock(files.mutex);
    files.families.insert(digest, *families);
    return families;
}

} // namespace

Task<QStringList>
QuorlFontRegistrar::registerFromLoader(std::shared_ptr<QuorlDataLoaderInterface> loader)
{
    // A borrowed pointer into the loader. The shared_ptr parameter lives in the coroutine frame
    // and keeps it valid over the awaits.
    auto* bytesLoader = dynamic_cast<QuorlBytesLoaderInterface*>(loader.get());
    if (!bytesLoader)
        co_return QStringList();
    auto reading = loader->loadString(kManifestPath.toString());
    const std::optional<QString> manifest = co_await std::move(reading);
    if (!manifest || manifest->size() > kMaxManifestChars)
        co_return QStringList();

    QStringList registered;
    for (const auto& [family, path] : manifestEntries(*manifest)) {
        if (isLoaded(family))
            continue;
        auto loading = bytesLoader->loadBytes(path);
        const std::optional<QByteArray> bytes = co_await std::move(loading);
        if (!bytes || bytes->size() > kMaxFontBytes)
            continue;
        const Result<QStringList> families = tk::FontRegistry::instance().registerFontData(*bytes);
        if (!families || families->isEmpty())
            continue;
        // Text asks for the manifest's name; Qt finds the file's own family through it.
        if (!families->contains(family))
            QFont::insertSubstitution(family, families->front());
        // Noted only after success, so a family whose file failed is tried again by a later call.
        noteLoaded(family);
        registered << family;
    }
    co_return registered;
}

QStringList QuorlFontRegistrar::loadedFamilies()
{
    LoadedFamilies& table = loadedFamilyTable();
    const std::lock_guard lock(table.mutex);
    return table.families;
}

Task<QStringList>
QuorlIconFontRegistrar::registerFromLoader(std::shared_ptr<QuorlDataLoaderInterface> loader)
{
    auto* bytesLoader = dynamic_cast<QuorlBytesLoaderInterface*>(loader.get());
    if (!bytesLoader)
        co_return QStringList();
    auto reading = loader->loadString(kManifestPath.toString());
    const std::optional<QString> manifest = co_await std::move(reading);
    if (!manifest)
        co_return QStringList();
    if (manifest->size() > QuorlFontRegistrar::kMaxManifestChars) {
        qWarning("[icons] %s is too large to read", qPrintable(kManifestPath.toString()));
        co_return QStringList();
    }

    QStringList registered;
    for (const IconSetEntry& entry : iconSetEntries(*manifest)) {
        // The loader reads inside the project only: a path out of it gives nothing.
        auto loading = bytesLoader->loadBytes(entry.path);
        const std::optional<QByteArray> bytes = co_await std::move(loading);
        if (!bytes) {
            qWarning("[icons] %s of the icon set \"%s\" cannot be read in the project; skipped",
                     qPrintable(entry.path), qPrintable(entry.slug));
            continue;
        }
        if (bytes->size() > QuorlFontRegistrar::kMaxFontBytes) {
            // The 32 MiB is written out by hand and must follow kMaxFontBytes.
            qWarning("[icons] %s of the icon set \"%s\" is larger than 32 MiB; skipped",
                     qPrintable(entry.path), qPrintable(entry.slug));
            continue;
        }
        // A file known already does not end the turn: this engine may not have the slug yet.
        const Result<QStringList> families = registerIconFontBytes(*bytes);
        if (!families || families->isEmpty()) {
            qWarning("[icons] %s of the icon set \"%s\" is no font; skipped",
                     qPrintable(entry.path), qPrintable(entry.slug));
            continue;
        }
        // The icons are drawn in a family the file holds: the manifest's when it is one of
        // them, else the file's own (the toolkit's family chain does not go through Qt's
        // substitutions). Text that names the manifest's family still finds the file.
        const QString family = families->contains(entry.family) ? entry.family : families->front();
        // With "Shop Icons" in the manifest and a file that holds only "shopglyphs", the icons use
        // "shopglyphs", and text that asks for "Shop Icons" is led to it.
        if (!entry.family.isEmpty() && entry.family != family)
            QFont::insertSubstitution(entry.family, family);
        const IconFontSpec spec{
            .family = family, .styled = entry.styled, .defaultStyle = QStringLiteral("baseline")};
        IconFontRegistry& icons = IconFontRegistry::instance();
        // An unknown slug gives an empty optional, which equals no spec, so it goes on to be
        // registered. An equal spec changes nothing and stays out of the answer.
        if (icons.specFor(entry.slug) == spec)
            continue;
        icons.registerFont(entry.slug, spec);
        registered << entry.slug;
    }
    co_return registered;
}

// Binds no names: the IconFontRegistry constructor does that for "material" and "cupertino"; this
// call only sees to the font data.
void QuorlIconFontRegistrar::registerDefault()
{
    // The built-in icon fonts are among the toolkit's bundled fonts (registered once).
    (void)tk::FontRegistry::instance().ensureBundledFonts();
}

} // namespace quorl
