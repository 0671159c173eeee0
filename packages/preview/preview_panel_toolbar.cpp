// The preview toolbar's state operations of PreviewPanelCore: the facts the toolbar shows and
// the actions it sends.

#include "preview/preview_panel_core.h"

#include "preview/device_size_selector.h"
#include "preview/live_preview_backend.h"

#include "editing/edit_selection_controller.h"
#include "editing/guest_inspector_bus.h"
#include "editor_builders/preview_toolbar_cycles.h"
#include "editor_core/project_service.h"
#include "editor_core/screenshot_saver.h"
#include "project/project_manifest.h"

#include "fs/files.h"

namespace quorl {

namespace {

// Stripped before matching, so "preview:size:X" is handled as "size:X"; an action without it is
// ignored.
constexpr QStringView kActionPrefix = u"preview:";

bool endsWith(QStringView text, QStringView suffix)
{
    return text.endsWith(suffix);
}

} // namespace

// Builds a fresh value from the current state on each call, so a caller has to ask again after a
// change. A source or locale that is not set goes out as an empty string, the same form the
// "source:" and "locale:" actions read back as "none".
PreviewToolbarFacts PreviewPanelCore::toolbarFacts() const
{
    const bool attached = activeBackend() != nullptr;
    const BuildConfiguration* configuration = effectiveConfig();
    std::vector<std::pair<QString, QString>> configurationRows;
    for (const BuildConfiguration& known : configurations())
        configurationRows.emplace_back(known.name, known.target);
    return PreviewToolbarFacts{
        .activeSource = m_settings.source.value_or(QString()),
        .sizePresetName = presetByName(m_settings.preset).name,
        .landscape = m_settings.landscape,
        .editMode = m_editMode,
        .webSite = configuration && configuration->kind == u"website",
        .modeToggleOffered = m_inputs.editingEnabled && attached,
        // Every back-end here sizes its device: resizing needs none.
        .resizeOffered = true,
        .screenshotsPossible = attached,
        .pickingPossible = attached,
        .screenshotRunning = m_capturing,
        .restartRunning = m_restarting,
        .pickerActive = pickerActive(),
        .brightness = m_settings.brightness,
        .activeLocale = effectiveLocale().value_or(QString()),
        .locales = m_availableLocales,
        .brightnessOffered = attached,
        .localesOffered = attached && !m_availableLocales.isEmpty(),
        .configurations = std::move(configurationRows),
    };
}

// Splits an action into a key and an optional value and passes it to the matching operation.
// Unknown keys fall through without effect, and so does anything sent after the core was disposed.
void PreviewPanelCore::onPreviewToolbarAction(const QString& action)
{
    if (m_disposed || !action.startsWith(kActionPrefix))
        return;
    const QString rest = action.mid(kActionPrefix.size());
    // Returns the text after "key:", and nullopt when the key or its colon is not there. For
    // "source:web" and the key "source", the character at index 6 is the colon and the value
    // starts at 7, giving "web". A bare "source:" gives an empty string rather than nullopt, which
    // is how a choice is cleared.
    const auto valueOf = [&rest](QStringView key) -> std::optional<QString> {
        if (rest.size() > key.size() && rest.startsWith(key) && rest[key.size()] == u':')
            return rest.mid(key.size() + 1);
        return std::nullopt;
    };
    if (const auto name = valueOf(u"source")) {
        selectPreviewConfig(name->isEmpty() ? std::nullopt : std::optional<QString>(*name));
    } else if (const auto preset = valueOf(u"size")) {
        choosePreset(*preset);
    } else if (valueOf(u"orientation")) {
        // Only the ending is compared: any value that does not end in "landscape" means portrait.
        // Mode and brightness below follow the same pattern, falling back to edit mode off and to
        // "light".
        setLandscape(endsWith(rest, u"landscape"));
    } else if (valueOf(u"mode")) {
        setEditMode(endsWith(rest, u"edit"));
    } else if (valueOf(u"brightness")) {
        const QString brightness = endsWith(rest, u"dark") ? u"dark"_qs : u"light"_qs;
        changeSettings([&brightness](PreviewSettings& settings) {
            settings.brightness = brightness;
        });
    } else if (const auto code = valueOf(u"locale")) {
        setPreviewLocale(code->isEmpty() ? std::nullopt : std::optional<QString>(*code));
    } else if (rest == u"screenshot") {
        if (!m_capturing)
            (void)captureAndSave();
    } else if (rest == u"select") {
        toggleSelectMode();
    } else if (rest == u"restart") {
        if (!m_restarting)
            (void)hotRestartPreview();
    } else if (rest == u"issues") {
        if (m_services.showProblems)
            m_services.showProblems();
    } else if (rest == u"window") {
        (void)openWebWindow();
    } else if (rest == u"browser") {
        openWebInBrowser();
    }
}

// The served site in a browser window of its own (one at a time, its profile removed when it
// ends), opened at a one-time address of the page shown.
Task<> PreviewPanelCore::openWebWindow()
{
    const std::optional<QString> address = webOpenAddress();
    if (!address)
        co_return;
    // Taken before the wait, because the panel may be gone when the launch finishes. The language
    // is copied for the same reason.
    const LifetimeWatch alive = m_lifetime.watch();
    const bool russian = m_services.russian;
    auto launching = m_webLauncher.launch(*address);
    const WebPreviewLaunchResult result = co_await std::move(launching);
    // The liveness test has to come first: with the panel gone, reading m_services would touch
    // freed memory.
    if (!alive.alive() || !m_services.showMessage)
        co_return;
    if (result == WebPreviewLaunchResult::chromeNotFound)
        m_services.showMessage(russian ? u"Не найден Chrome, Chromium или Edge (укажите CHROME_EXECUTABLE)."_qs
                                       : u"No Chrome, Chromium or Edge was found (set CHROME_EXECUTABLE)."_qs);
    else if (result == WebPreviewLaunchResult::failed)
        m_services.showMessage(russian ? u"Не удалось открыть окно сайта."_qs
                                       : u"The site's window could not be opened."_qs);
}

// The served site in the person's own browser, at a one-time address of the page shown.
void PreviewPanelCore::openWebInBrowser()
{
    // Without a handler there is nobody to give the address to, so none is asked for.
    if (!m_services.openUrl)
        return;
    if (const std::optional<QString> address = webOpenAddress())
        m_services.openUrl(*address);
}

// Picking counts as active in two states: while select mode waits for a click, and afterwards for
// as long as an element stays selected.
bool PreviewPanelCore::pickerActive() const
{
    return m_selectMode || (m_services.inspectorBus && m_services.inspectorBus->selectedId());
}

// Turns picking on when neither state of pickerActive() holds; otherwise one press ends both,
// clearing the highlight and the selection along with the mode.
void PreviewPanelCore::toggleSelectMode()
{
    if (!m_backend)
        return;
    if (!pickerActive()) {
        setSelectMode(true);
        return;
    }
    // Select mode may already be off here with just a selection left; the guest is then not told a
    // second time.
    if (m_selectMode) {
        m_selectMode = false;
        (void)m_backend->setSelectMode(false);
    }
    (void)m_backend->clearHighlight();
    if (m_services.inspectorBus)
        m_services.inspectorBus->setSelectedId(std::nullopt);
    changed();
}

// Takes the picture, asks for a path and writes the file, suspending between the steps. Each exit
// with the panel still alive resets m_capturing and reports the change; the exits taken because
// the panel is gone touch no member.
Task<> PreviewPanelCore::captureAndSave()
{
    if (m_capturing)
        co_return;
    // Set before the first suspension, so a second request during the wait is turned away by the
    // check above.
    m_capturing = true;
    changed();
    const LifetimeWatch alive = m_lifetime.watch();
    const bool russian = m_services.russian;
    // Reads members through this, so it may be called only where the panel is known to be alive.
    const auto say = [this](const QString& message) {
        if (m_services.showMessage)
            m_services.showMessage(message);
    };
    const auto failed = [&](const QString& error) {
        say((russian ? u"Ошибка скриншота: "_qs : u"Screenshot error: "_qs) + error);
    };
    std::optional<QByteArray> png;
    {
        auto catchingUp = previewCaughtUp();
        co_await std::move(catchingUp);
        if (!alive.alive())
            co_return;
        if (m_backend) {
            auto capturing = m_lifetime.guard(m_backend->screenshot(2));
            // Two layers come back: an empty outer value means the panel is gone, and the inner
            // result holds either the error or the bytes.
            auto shot = co_await std::move(capturing);
            if (!shot)
                co_return;
            if (!*shot) {
                failed(shot->error().message);
                m_capturing = false;
                changed();
                co_return;
            }
            png = **shot;
        }
    }
    // Reached with no bytes when there was no back-end to ask, or when it answered with an empty
    // picture.
    if (!png || png->isEmpty()) {
        say(russian ? u"Не удалось снять скриншот (превью не готово?)"_qs
                    : u"Couldn't capture screenshot (preview not ready?)"_qs);
    } else if (m_services.choosePngPath) {
        auto choosing = m_lifetime.guard(m_services.choosePngPath(u"quorl-preview.png"_qs));
        auto chosen = co_await std::move(choosing);
        if (!chosen)
            co_return;
        // The inner result is an error, a chosen path, or no path; the last ends the capture
        // without a message.
        if (!*chosen) {
            failed(chosen->error().message);
        } else if (**chosen) {
            const QString path = pngSavePath(***chosen);
            if (Result<void> written = writeFileAtomically(path, *png); !written)
                failed(written.error().message);
            else
                say((russian ? u"Скриншот сохранён: "_qs : u"Screenshot saved: "_qs) + path);
        }
    }
    m_capturing = false;
    changed();
}

void PreviewPanelCore::setEditMode(bool on)
{
    // Setting the mode it already has does nothing, so the render and the callback below run once
    // per real change.
    if (m_editMode == on)
        return;
    m_editMode = on;
    if (on) {
        // A website is edited on the guest: it shows the source as it is now.
        if (m_webBackend)
            renderPreview(true);
        startInspectPolling();
    } else {
        // The selection belongs to edit mode and is dropped before the preview is rendered again
        // without it.
        if (m_services.selection)
            m_services.selection->reset();
        renderPreview(true);
        // With inspectAlways the element tree is still wanted outside edit mode, so polling goes
        // on.
        if (!m_inputs.inspectAlways)
            stopInspectPolling();
    }
    if (m_services.onEditModeChanged)
        m_services.onEditModeChanged(on);
    changed();
}

void PreviewPanelCore::choosePreset(const QString& name)
{
    const DeviceSizePreset* chosen = nullptr;
    for (const DeviceSizePreset& preset : deviceSizePresets())
        if (preset.name == name)
            chosen = &preset;
    // An unknown name leaves the settings as they are.
    if (!chosen)
        return;
    // A preset with no width that is not the custom one has no device to turn, so choosing it also
    // drops landscape; other presets keep the orientation.
    const bool responsive = !chosen->width && !chosen->custom;
    changeSettings([&](PreviewSettings& settings) {
        settings.preset = chosen->name;
        if (responsive)
            settings.landscape = false;
    });
}

void PreviewPanelCore::setLandscape(bool landscape)
{
    changeSettings([landscape](PreviewSettings& settings) { settings.landscape = landscape; });
}

void PreviewPanelCore::toggleBrightness()
{
    changeSettings([](PreviewSettings& settings) {
        // Any value other than "dark" becomes "dark", so the first toggle from an unset brightness
        // gives dark.
        settings.brightness = settings.brightness == u"dark" ? u"light"_qs : u"dark"_qs;
    });
}

void PreviewPanelCore::setPreviewLocale(std::optional<QString> code)
{
    // Moves the code out of the parameter, so this change function is good for a single call.
    changeSettings([&code](PreviewSettings& settings) { settings.locale = std::move(code); });
}

// The locale to show as current: the effective one, else the first available. With none effective
// and "en", "ru" available it gives "en", where toolbarFacts() reports an empty string.
std::optional<QString> PreviewPanelCore::selectorLocale() const
{
    if (std::optional<QString> locale = effectiveLocale())
        return locale;
    if (!m_availableLocales.isEmpty())
        return m_availableLocales.first();
    return std::nullopt;
}

void PreviewPanelCore::cyclePreviewLocale()
{
    // Steps on from the locale the selector shows, so the first press moves past the fallback
    // instead of landing on it.
    if (std::optional<QString> next = nextLocale(m_availableLocales, selectorLocale()))
        setPreviewLocale(std::move(next));
}

void PreviewPanelCore::cyclePreviewSource()
{
    QStringList names;
    if (m_services.project)
        if (const auto& manifest = m_services.project->manifest().value())
            for (const BuildConfiguration& configuration : manifest->configurations)
                names << configuration.name;
    // The outer optional says whether there is a next source at all; the inner one may be empty,
    // which selects no named configuration.
    if (std::optional<std::optional<QString>> next = nextPreviewSource(names, m_settings.source))
        selectPreviewConfig(std::move(*next));
}

} // namespace quorl
