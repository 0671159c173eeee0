/*
 * Opens the studio's project dialogs and translates between the manifest's build configurations
 * and the data of the film export. openProjectWindow picks the dialog by action. For an export,
 * exportControllerFor turns the motion configurations into variants, and exportServices gives the
 * dialog callbacks that render through the tool service, switch the selected configuration and
 * save through manifestWithExportSettings. The callbacks hold a plain pointer to the plug-in, so
 * it has to outlive the dialog's use of them.
 */
#include "editor/project_windows.h"

#include "editor/embedded_mcp_service.h"
#include "editor/export_dialog.h"
#include "editor/quorl_editor_plugin.h"
#include "editor/skills_plugins_dialog.h"
#include "editor/version_history_dialog.h"

#include "editor_core/editor_project_state.h"
#include "editor_core/platform_sync_service.h"
#include "editor_core/project_service.h"
#include "editor_core/screenshot_saver.h"
#include "project/project_manifest.h"
#include "render/components/toast.h"
#include "timeline/scene_timeline_session.h"

#include "base/value_fields.h"

#include <QFileInfo>

namespace quorl {

namespace {

// Carries over what the configuration states and leaves the variant's own default where there is
// nothing usable. A codec other than "h264" or "hevc" is ignored. Quality has two fallbacks: a
// missing entry keeps the variant's default, while a name that exportQualityNamed does not know
// becomes normal. The duration comes from the caller, as it belongs to the film and not to the
// configuration.
ExportVariant variantOf(const BuildConfiguration& configuration, double duration)
{
    ExportVariant variant;
    variant.name = configuration.name;
    variant.duration = duration;
    if (const std::optional<FrameSize> size = configuration.frameSize())
        variant.frame = MotionFrame{size->width, size->height};
    variant.fps = configuration.fps();
    const ValueMap& settings = configuration.settings;
    if (const std::optional<QString> codec = value_fields::textOf(value_fields::field(settings, u"codec"));
        codec && (*codec == u"h264" || *codec == u"hevc"))
        variant.codec = *codec;
    if (const std::optional<QString> quality =
            value_fields::textOf(value_fields::field(settings, u"quality")))
        variant.quality = exportQualityNamed(*quality).value_or(ExportQuality::normal);
    return variant;
}

// The pairs are copied into the map, because an initializer_list gives only const access to its
// elements.
Value jsonMap(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), value);
    return map;
}

// Asking for the duration can do more than read: sceneTimeline() makes the timeline session and
// its media guard when this is the first use.
double filmDuration(QuorlEditorPlugin& plugin)
{
    return plugin.sceneTimeline().clock().duration();
}

// Runs the export in the preview that the tool service follows, over the whole film from second 0
// to the request's duration. A missing service or preview is answered as a map with an "error"
// text, not as an empty optional, so the caller has a message to show.
Task<std::optional<Value>> exportThroughPreview(QuorlEditorPlugin* plugin, FilmExportRequest request,
                                                std::function<void(std::int64_t, std::int64_t)> progress)
{
    // The coroutine keeps its own shared pointer, so the service lives through the await even if
    // the plug-in lets go of it.
    const std::shared_ptr<EmbeddedMcpService> service = plugin->mcpService;
    if (!service || !service->followedExport())
        co_return std::optional<Value>(jsonMap({{u"error"_qs, Value(u"no preview can export this film — show the scene in the studio's preview"_qs)}}));
    Value args = jsonMap({{u"path"_qs, Value(request.path)},
                        {u"fromSeconds"_qs, Value(0.0)},
                        {u"toSeconds"_qs, Value(request.duration)},
                        {u"fps"_qs, Value(request.fps)},
                        {u"codec"_qs, Value(request.codec)},
                        {u"bitrate"_qs, Value(request.bitrate)},
                        {u"outputSize"_qs, Value::list({Value(request.frame.width),
                                                        Value(request.frame.height)})}});
    // The callable stays in a local across the await: if it is a lambda coroutine, its captures
    // live in the closure and not in the coroutine's frame.
    const EmbeddedMcpService::FollowedExport exporting = service->followedExport();
    auto running = exporting(std::move(args), std::move(progress));
    co_return co_await std::move(running);
}

// Writes the settings into the selected configuration and saves the whole manifest. False covers a
// missing manifest or selection, a name the manifest does not hold, and a failed save; only the
// failed save is logged.
Task<bool> saveExportSettings(QuorlEditorPlugin* plugin, ExportSettings settings)
{
    ProjectService& project = plugin->projectService();
    const ProjectService::ManifestRef manifest = project.manifest().value();
    const BuildConfiguration* selected = project.selectedConfiguration();
    if (!manifest || !selected)
        co_return false;
    // The selected configuration is read only before the await, since saving may change what the
    // pointer refers to.
    std::optional<ProjectManifest> changed =
        manifestWithExportSettings(*manifest, selected->name, settings);
    if (!changed)
        co_return false;
    auto saving = project.save(std::move(*changed));
    const Result<void> saved = co_await std::move(saving);
    if (!saved)
        qWarning("[export] the settings were not saved: %s", qPrintable(saved.error().message));
    co_return bool(saved);
}

// The callbacks capture the plug-in and not its services, so each looks up the tool service or the
// project service when it runs and sees the one in place then.
ExportServices exportServices(QuorlEditorPlugin& plugin)
{
    QuorlEditorPlugin* at = &plugin;
    return {
        .exportFilm = [at](FilmExportRequest request,
                           std::function<void(std::int64_t, std::int64_t)> progress) {
            return exportThroughPreview(at, std::move(request), std::move(progress));
        },
        .cancelExport = [at] {
            if (at->mcpService)
                at->mcpService->cancelExport();
        },
        .switchVariant = [at](QString name) -> Task<std::optional<ExportVariant>> {
            ProjectService& project = at->projectService();
            project.selectConfiguration(name);
            const BuildConfiguration* selected = project.selectedConfiguration();
            // The selection is read back because the request for it may not have taken effect. If
            // "teaser" is asked for and another configuration is still selected, the dialog gets
            // no variant, rather than one that saveSettings would not write to.
            if (!selected || selected->name != name)
                co_return std::nullopt;
            co_return variantOf(*selected, filmDuration(*at));
        },
        .saveSettings = [at](ExportSettings settings) {
            return saveExportSettings(at, std::move(settings));
        },
        .chooseSaveLocation = [](QString suggested) {
            return chooseSaveLocation(std::move(suggested));
        },
        .revealInFileManager = [at](const QString& file) {
            // The file can be moved or deleted between the export and the click, so its existence
            // is checked at the click.
            if (at->revealFile && QFileInfo::exists(file))
                at->revealFile(file);
        },
    };
}

void openFilmExport(QuorlEditorPlugin& plugin, tk::BuildContext& context, ChromeMarkupLoader loader)
{
    ProjectService& project = plugin.projectService();
    const ProjectService::ManifestRef manifest = project.manifest().value();
    const BuildConfiguration* selected = project.selectedConfiguration();
    std::shared_ptr<ExportController> controller =
        manifest && selected ? exportControllerFor(*manifest, selected->name, filmDuration(plugin))
                             : nullptr;
    // A missing manifest, no selection and a selection of another kind all arrive here as a null
    // controller and share one message.
    if (!controller) {
        QuorlToast::show(context, plugin.editorLanguage() == u"ru"
                                      ? u"Экспорт видео — только для конфигурации motion."_qs
                                      : u"Film export needs a motion configuration."_qs);
        return;
    }
    (void)showExportDialog(context, ExportOperations(std::move(controller), exportServices(plugin)),
                           std::move(loader), plugin.windowSessions);
}

} // namespace

// Binds a reference to the plug-in's own slot, so the new session is stored there and the next
// opening of the dialog gets the same one.
std::shared_ptr<VersionHistorySession> versionHistorySession(QuorlEditorPlugin& plugin)
{
    std::shared_ptr<VersionHistorySession>& session = plugin.windowSessions.versionHistory;
    if (!session)
        session = std::make_shared<VersionHistorySession>();
    return session;
}

// Builds a variant from each motion configuration in manifest order, and fills the film fields
// from the selected one. With "site" of another kind and "wide" and "tall" of kind motion,
// selecting "wide" gives the variants "wide" and "tall"; selecting "site" gives null, because the
// loop skips it before comparing names.
std::shared_ptr<ExportController> exportControllerFor(const ProjectManifest& manifest,
                                                      const QString& selected, double duration)
{
    auto controller = std::make_shared<ExportController>();
    bool found = false;
    for (const BuildConfiguration& configuration : manifest.configurations) {
        if (configuration.kind != u"motion")
            continue;
        ExportVariant variant = variantOf(configuration, duration);
        if (configuration.name == selected) {
            found = true;
            controller->filmName = variant.name;
            controller->filmFrame = variant.frame;
            controller->filmFps = variant.fps;
            controller->duration = variant.duration;
            // The current and the saved values start out equal, as nothing has been edited yet.
            controller->codec = controller->savedCodec = variant.codec;
            controller->quality = controller->savedQuality = variant.quality;
            controller->selectedVariant = variant.name;
        }
        // The move has to come last, since the branch above still reads the variant.
        controller->variants.push_back(std::move(variant));
    }
    return found ? controller : nullptr;
}

// Edits a copy, so the caller's manifest stays as it was until a save succeeds. Only the first
// configuration with the name is changed, and its other settings keys are kept.
std::optional<ProjectManifest> manifestWithExportSettings(const ProjectManifest& manifest,
                                                          const QString& name,
                                                          const ExportSettings& settings)
{
    ProjectManifest changed = manifest;
    for (BuildConfiguration& configuration : changed.configurations) {
        if (configuration.name != name)
            continue;
        ValueMap& values = configuration.settings;
        // "size" is the older spelling of the frame; one frame key stays.
        values.remove(Value(u"size"_qs));
        // Width comes first: 1920 by 1080 is stored as [1920, 1080].
        values.insert(u"frameSize"_qs,
                      Value::list({Value(settings.width), Value(settings.height)}));
        values.insert(u"fps"_qs, Value(settings.fps));
        values.insert(u"codec"_qs, Value(settings.codec));
        values.insert(u"quality"_qs, Value(exportQualityName(settings.quality)));
        return changed;
    }
    return std::nullopt;
}

// The answer says whether the action was recognised, not whether a dialog appeared. A new action
// needs its own branch here, as an unknown one falls through to false.
bool openProjectWindow(QuorlEditorPlugin& plugin, tk::BuildContext& context, const QString& action,
                       ChromeMarkupLoader loader)
{
    if (action == u"studio:history") {
        (void)showVersionHistoryDialog(context, VersionHistorySource::of(plugin.versionHistorySync()),
                                       std::move(loader), versionHistorySession(plugin));
        return true;
    }
    if (action == u"studio:export") {
        openFilmExport(plugin, context, std::move(loader));
        return true;
    }
    if (action == u"studio:skills") {
        SkillsAndPlugins content = registeredPlugins();
        // The skills are read from disk on the calling thread at each opening, so changes in the
        // folder show the next time. Without a project the dialog still gets the registered
        // plug-ins.
        if (const std::optional<QString> root = plugin.projectState().projectRoot()) {
            content.hasProject = true;
            content.skills = readProjectSkills(*root);
        }
        (void)showSkillsPluginsDialog(context, std::move(content));
        return true;
    }
    return false;
}

} // namespace quorl
