// The window's side of the studio's brand kit screens: the person's brand-kit library (read and
// written on one worker thread of its own, so that its writes never overlap), the font and icon
// libraries, the kit editor's chat panel and the description of the kit being edited that goes
// with the agent's prompts.

#include "editor/quorl_editor_plugin.h"

#include "editor/studio_chat_pane.h"

#include "ai_ui/brandkit/brand_kit_summary.h"
#include "editor_core/brand_kit_library.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/file_picker.h"
#include "editor_core/font_library.h"
#include "editor_core/icon_font_library.h"
#include "editor_core/project_history.h"
#include "icon_font/icon_font_glyphs.h"
#include "render/components/icon_font_registry.h"

#include "async/worker.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "toolkit/services/clipboard.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/binding.h"

#include <QIODevice>
#include <QThreadPool>

namespace quorl {

namespace {

// What the services' operations share: the library and the one thread its work runs on.
struct BrandKitLibraries {
    BrandKitRepository kits;
    FontLibraryService fonts;
    IconFontLibraryService icons;
    QThreadPool serial;

    BrandKitLibraries(FontLibraryService::Options fontOptions,
                      IconFontLibraryService::Options iconOptions)
        : fonts(std::move(fontOptions))
        , icons(std::move(iconOptions))
    {
        serial.setMaxThreadCount(1);
    }
};

bool registerForDisplay(const QString& path, const QString& family)
{
    const Result<QStringList> families = tk::FontRegistry::instance().registerFontFile(path);
    if (!families) {
        qWarning("[brandkit] the font %s was not registered: %s", qPrintable(path),
                 qPrintable(families.error().message));
        return false;
    }
    return families->contains(family, Qt::CaseInsensitive);
}

Result<void> outcomeOf(const Result<BrandKitRepository::Outcome>& outcome)
{
    if (!outcome)
        return tl::unexpected(outcome.error());
    return {};
}

} // namespace

std::shared_ptr<BrandKitServices> QuorlEditorPlugin::makeBrandKitServices()
{
    const QStringList shipped = tk::FontRegistry::bundledFontFiles();
    auto libraries = std::make_shared<BrandKitLibraries>(
        FontLibraryService::Options{
            .shippedFiles = shipped, .libraryFolder = {}, .registerForDisplay = registerForDisplay},
        IconFontLibraryService::Options{
            .shippedFiles = shipped,
            .registerForDisplay = registerForDisplay,
            .registerIconFont =
                [](const QString& name, const QString& family, bool styled) {
                    IconFontRegistry::instance().registerFont(
                        name, IconFontSpec{.family = family, .styled = styled});
                },
            .readGlyphNames =
                [](QByteArrayView bytes) { return IconFontGlyphs::ligatureNames(bytes); }});
    auto services = std::make_shared<BrandKitServices>();
    const std::weak_ptr<ValueNotifier<int>> revision = services->revision;
    const auto raiseRevision = [revision] {
        if (const auto counter = revision.lock())
            counter->setValue(counter->value() + 1);
    };
    // The screens' reload signal is the window's own counter of ambient changes.
    services->assetsRevision =
        std::shared_ptr<ValueNotifier<int>>(std::shared_ptr<void>(), &ambientRevision);
    const LifetimeWatch watch = m_lifetime.watch();

    services->catalog = [libraries]() -> Task<Result<std::vector<BrandKitSummary>>> {
        auto listing =
            runOnWorker(libraries->serial, [libraries] { return libraries->kits.list(); });
        const Result<std::vector<BrandKitRepository::Entry>> entries = co_await std::move(listing);
        if (!entries)
            co_return tl::unexpected(entries.error());
        std::vector<BrandKitSummary> kits;
        kits.reserve(entries->size());
        for (const BrandKitRepository::Entry& entry : *entries)
            kits.push_back(brandKitToViewModel(entry.kit, entry.uid));
        co_return kits;
    };
    services->create = [libraries, raiseRevision](QString name) -> Task<Result<void>> {
        auto creating = runOnWorker(libraries->serial,
                                    [libraries, name] { return libraries->kits.create(name); });
        const Result<QString> uid = co_await std::move(creating);
        if (!uid)
            co_return tl::unexpected(uid.error());
        qInfo("[brandkit] created %s", qPrintable(*uid));
        raiseRevision();
        co_return Result<void>{};
    };
    services->remove = [libraries, raiseRevision](QString uid) -> Task<Result<void>> {
        auto removing = runOnWorker(libraries->serial,
                                    [libraries, uid] { return libraries->kits.remove(uid); });
        const Result<BrandKitRepository::Outcome> removed = co_await std::move(removing);
        if (removed && *removed == BrandKitRepository::Outcome::done) {
            qInfo("[brandkit] deleted %s", qPrintable(uid));
            raiseRevision();
        }
        co_return outcomeOf(removed);
    };
    services->save = [libraries, raiseRevision](BrandKitSaveRequest request) -> Task<Result<void>> {
        auto saving = runOnWorker(libraries->serial,
                                  [libraries, request] { return libraries->kits.save(request); });
        const Result<BrandKitRepository::Outcome> saved = co_await std::move(saving);
        // A kit that is gone was not saved: the edits stay unsaved in the editor.
        if (saved && *saved == BrandKitRepository::Outcome::notFound) {
            co_return fail(u"brand_kit.not_found"_qs,
                           u"the kit is no longer in the brand kit library"_qs);
        }
        if (saved) {
            qInfo("[brandkit] saved %s", qPrintable(request.uid));
            raiseRevision();
        }
        co_return outcomeOf(saved);
    };
    services->loadView = [libraries](QString uid) -> Task<std::optional<BrandKitView>> {
        auto reading = runOnWorker(libraries->serial, [libraries, uid] {
            return std::pair{libraries->kits.view(uid), libraries->kits.folderOf(uid)};
        });
        auto [view, folder] = co_await std::move(reading);
        // The kit's own fonts draw its names and styles in the editor.
        if (view && folder) {
            for (const auto& [family, path] : view->fontAssets)
                (void)registerForDisplay(*folder + u'/' + path, family);
        }
        co_return view;
    };
    services->usage = [this, libraries, watch](QString uid) -> Task<std::optional<QStringList>> {
        if (!watch.alive())
            co_return std::nullopt;
        const QStringList projects = projectHistory().paths();
        auto finding = runOnWorker(libraries->serial, [libraries, uid, projects] {
            return libraries->kits.usage(uid, projects);
        });
        co_return co_await std::move(finding);
    };
    services->context = [this, libraries, watch](std::optional<Value> snapshot) {
        if (!watch.alive())
            return;
        if (!snapshot) {
            workspaceContext.setValue(std::nullopt);
            return;
        }
        workspaceContext.setValue(brandKitContextLines(*snapshot));
        const ValueMap* fields = value_fields::mapOf(*snapshot);
        const QString uid =
            fields ? value_fields::textOr(value_fields::field(*fields, u"uid"), QString())
                   : QString();
        if (uid.isEmpty())
            return;
        // The agent works on the kit's own folder while its editor is open.
        const std::optional<QString> folder = libraries->kits.folderOf(uid);
        if (folder && projectState().projectRoot() != *folder)
            (void)projectState().setProjectRoot(*folder, RememberProject::No);
    };

    services->fontCatalog = [libraries]() -> Task<Result<std::vector<AiFontEntry>>> {
        co_return libraries->fonts.catalog();
    };
    services->ensureFontPreview = [libraries](QString slug, QString family) -> Task<bool> {
        co_return libraries->fonts.ensurePreview(slug, family);
    };
    services->vendorFont = [libraries](QString uid, QString slug) -> Task<Result<KitLibraryFile>> {
        const std::optional<QString> folder = libraries->kits.folderOf(uid);
        if (!folder)
            co_return fail(u"brand_kit.not_found"_qs,
                           u"the kit is no longer in the brand kit library"_qs);
        co_return libraries->fonts.vendorInto(*folder, slug);
    };
    services->importLocalFont = [libraries]() -> Task<Result<std::optional<AiFontEntry>>> {
        auto picking = pickDesktopFiles({.accept = u".ttf,.otf"_qs});
        Result<std::vector<QuorlPickedFile>> picked = co_await std::move(picking);
        if (!picked)
            co_return tl::unexpected<Error>(std::move(picked).error());
        if (picked->empty())
            co_return std::optional<AiFontEntry>();
        // The dialog hands over the file's contents, not its place; one byte past the budget is
        // enough to refuse it.
        const QuorlPickedFile& file = picked->front();
        const std::unique_ptr<QIODevice> reader = file.openRead ? file.openRead() : nullptr;
        if (!reader || (!reader->isOpen() && !reader->open(QIODevice::ReadOnly)))
            co_return fail(u"fs.read"_qs, u"The font file cannot be read: "_qs + file.name);
        const QByteArray bytes = reader->read(FontLibraryService::kMaxImportBytes + 1);
        Result<AiFontEntry> imported = libraries->fonts.importFontBytes(bytes, file.name);
        if (!imported)
            co_return tl::unexpected<Error>(std::move(imported).error());
        co_return std::optional<AiFontEntry>(std::move(*imported));
    };
    services->iconCatalog = [libraries]() -> Task<Result<std::vector<AiIconFontEntry>>> {
        co_return libraries->icons.catalog();
    };
    services->ensureIconPreview = [libraries](QString slug,
                                              QString family) -> Task<std::optional<QStringList>> {
        co_return libraries->icons.previewNames(slug, family);
    };
    services->vendorIcon = [libraries](QString uid, QString slug) -> Task<Result<KitLibraryFile>> {
        const std::optional<QString> folder = libraries->kits.folderOf(uid);
        if (!folder)
            co_return fail(u"brand_kit.not_found"_qs,
                           u"the kit is no longer in the brand kit library"_qs);
        co_return libraries->icons.vendorInto(*folder, slug);
    };
    services->iconNames = [libraries](QString slug,
                                      QString family) -> Task<std::optional<QStringList>> {
        co_return libraries->icons.glyphNames(slug, family);
    };

    services->chatPanel = [](tk::BuildContext&) { return makeStudioChatPane(); };
    services->copyText = [](const QString& text) {
        if (tk::Clipboard* clipboard = tk::Binding::current().clipboard())
            clipboard->setText(text);
    };
    return services;
}

} // namespace quorl
