/*
 * Carries out what the film export window asks for, with the controller's phase acting as the
 * lock: while it is `running`, settings changes and a second start are refused. handleExportAction
 * passes the action text to applyExportAction, which performs the immediate actions through
 * ExportOperations and hands back the ones that must wait for an answer. Those end in
 * finishExport, saveInto or switchTo, coroutines that own a share of the controller and a copy of
 * the services, write the answer into the controller and notify its listeners. Saving and
 * switching check the phase again after waiting, because an export can start in between.
 */
#include "editor_core/export_actions.h"

#include "project/motion_formats.h"

#include "base/value_fields.h"

#include <cmath>

namespace quorl {

using namespace value_fields;

namespace {

const QString kExportPrefix = QStringLiteral("export:");
// The largest side a draft may have: beyond every delivery format and what an encoder takes.
constexpr double kLargestSide = 16384;
constexpr double kDefaultFps = 30;

// Expects the phase to be `running` already, as start sets it. Without an exportFilm service the
// answer stays empty and the export ends as failed, so the phase does not remain stuck.
Task<> finishExport(std::shared_ptr<ExportController> controller, ExportServices services,
                    FilmExportRequest request)
{
    std::optional<Value> answer;
    if (services.exportFilm) {
        // The progress callback holds its own share of the controller, so a report finds it alive
        // whenever it comes.
        auto running = services.exportFilm(
            std::move(request), [controller](std::int64_t done, std::int64_t total) {
                controller->done = done;
                controller->total = total;
                controller->notifyListeners();
            });
        answer = co_await std::move(running);
    }
    // An answer that is not an object leaves both values null and so ends below as failed with
    // kPreviewWroteNoFile.
    const ValueMap* fields = answer ? mapOf(*answer) : nullptr;
    const Value error = fields ? field(*fields, u"error") : Value();
    const Value file = fields ? field(*fields, u"file") : Value();
    if (!answer) {
        controller->phase = ExportPhase::failed;
        controller->error = kNoPreviewAnswer;
    } else if (!error.isNull()) {
        // An error that is not a text is reported by the name of its type.
        const QString text = textOr(error, typeDisplayName(error));
        // Cancelling is recognised only by this word in the error text, in lower case; any other
        // error counts as a failure. `error` stays unset here, since start cleared it.
        if (text.contains(u"cancelled")) {
            controller->phase = ExportPhase::cancelled;
        } else {
            controller->phase = ExportPhase::failed;
            controller->error = text;
        }
    } else if (!file.isString() || file.toString().isEmpty()) {
        controller->phase = ExportPhase::failed;
        controller->error = kPreviewWroteNoFile;
    } else {
        controller->phase = ExportPhase::done;
        controller->file = file.toString();
    }
    // The single notification for every outcome, sent once the phase and its file or error are
    // both in place.
    controller->notifyListeners();
}

Task<> saveInto(std::shared_ptr<ExportController> controller, ExportServices services,
                ExportSettings settings)
{
    auto saving = services.saveSettings(settings);
    const bool saved = co_await std::move(saving);
    // An export may have started during the wait; the settings it shows are then left alone.
    if (!saved || controller->phase == ExportPhase::running)
        co_return;
    // Taken from the settings that were sent, not from the controller's present fields: if the
    // codec was changed during the wait, savedCodec still names the one written.
    controller->filmFrame = MotionFrame{double(settings.width), double(settings.height)};
    controller->filmFps = settings.fps;
    controller->savedCodec = settings.codec;
    controller->savedQuality = settings.quality;
    controller->draftWidth.reset();
    controller->draftHeight.reset();
    controller->draftFps.reset();
    controller->notifyListeners();
}

Task<> switchTo(std::shared_ptr<ExportController> controller, ExportServices services,
                QString name)
{
    auto switching = services.switchVariant(name);
    const std::optional<ExportVariant> variant = co_await std::move(switching);
    if (!variant || controller->phase == ExportPhase::running)
        co_return;
    controller->selectedVariant = variant->name;
    controller->filmName = variant->name.isEmpty() ? u"film"_qs : variant->name;
    // A variant that gives no frame, rate or positive duration keeps the previous value; codec and
    // quality are always replaced.
    if (variant->frame)
        controller->filmFrame = variant->frame;
    if (variant->fps)
        controller->filmFps = variant->fps;
    // Current and saved values are set together, so the new variant starts without a difference
    // between them.
    controller->codec = controller->savedCodec = variant->codec;
    controller->quality = controller->savedQuality = variant->quality;
    if (variant->duration > 0)
        controller->duration = variant->duration;
    controller->draftWidth.reset();
    controller->draftHeight.reset();
    controller->draftFps.reset();
    controller->selectedFormat = u"project"_qs;
    // Refreshes the list entry of the same name with what the studio just read; without a match
    // the list stays as it is.
    for (ExportVariant& known : controller->variants)
        if (known.name == variant->name)
            known = *variant;
    controller->notifyListeners();
}

std::optional<double> parsedNumber(const QString& text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// A whole number, else 0.
double parsedSide(const QString& text)
{
    // Zero doubles as "no side": setDraftSize clears a draft below 1, so "1920" sets 1920 while an
    // empty field or "12.5" clears the draft.
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok);
    return ok ? double(number) : 0;
}

} // namespace

ExportOperations::ExportOperations(std::shared_ptr<ExportController> controller,
                                   ExportServices services)
    : m_controller(std::move(controller))
    , m_services(std::move(services))
{}

Task<> ExportOperations::start(QString path)
{
    ExportController& c = *m_controller;
    // Gives back a finished task, so callers can await the result without checking first. The
    // lambda captures nothing, so its coroutine does not depend on the temporary lambda object.
    if (c.phase == ExportPhase::running)
        return []() -> Task<> { co_return; }();
    // Set before finishExport is called, so a second start sees `running` at once. The old file
    // and error go too, or an earlier result would show beside the new progress.
    c.phase = ExportPhase::running;
    c.done = 0;
    c.total = 0;
    c.file.reset();
    c.error.reset();
    c.notifyListeners();
    // The request is a snapshot of the settings at this moment. The draft rate goes before the
    // film's own, and 30 is the last resort: draft 24 over film 60 exports at 24.
    FilmExportRequest request{
        .codec = c.outputCodec(),
        .bitrate = c.bitRate(),
        .fps = c.draftFps.value_or(c.filmFps.value_or(kDefaultFps)),
        .frame = c.outputFrame().value_or(MotionFrame{}),
        .duration = c.duration,
        .path = std::move(path),
    };
    return finishExport(m_controller, m_services, std::move(request));
}

// Only passes the wish on. The phase stays `running` until finishExport receives the preview's
// answer.
void ExportOperations::cancel()
{
    if (m_controller->phase == ExportPhase::running && m_services.cancelExport)
        m_services.cancelExport();
}

void ExportOperations::toggleWindow()
{
    m_controller->maximized = !m_controller->maximized;
    m_controller->notifyListeners();
}

void ExportOperations::resetWindowSize()
{
    m_controller->maximized = false;
}

// Unknown modes and the current one are ignored, which also spares the listeners a needless
// notification.
void ExportOperations::selectMode(const QString& mode)
{
    if (!editable() || (mode != u"presets" && mode != u"custom") || mode == m_controller->mode)
        return;
    m_controller->mode = mode;
    m_controller->notifyListeners();
}

void ExportOperations::setCodec(const QString& codec)
{
    if (!editable() || codec == m_controller->codec)
        return;
    m_controller->codec = codec;
    m_controller->notifyListeners();
}

void ExportOperations::setQuality(ExportQuality quality)
{
    if (!editable() || quality == m_controller->quality)
        return;
    m_controller->quality = quality;
    m_controller->notifyListeners();
}

void ExportOperations::applySizeShortcut(qsizetype index)
{
    if (!editable())
        return;
    const auto sizes = m_controller->sizeShortcuts();
    // The index is tested while still signed; a negative one cast to size_t would become a huge
    // position.
    if (!sizes || index < 0 || index >= qsizetype(sizes->size()))
        return;
    m_controller->draftWidth = double((*sizes)[size_t(index)].width);
    m_controller->draftHeight = double((*sizes)[size_t(index)].height);
    m_controller->notifyListeners();
}

void ExportOperations::setDraftFps(double rate)
{
    // Accepts rates above 0 up to and including 1000.
    if (!editable() || !std::isfinite(rate) || !(rate > 0) || rate > 1000)
        return;
    m_controller->draftFps = rate;
    m_controller->notifyListeners();
}

void ExportOperations::setDraftSize(std::optional<double> width, std::optional<double> height)
{
    if (!editable())
        return;
    // A missing or too large side leaves its draft untouched, one below 1 clears it, and others
    // are rounded: 1080.4 becomes 1080.
    const auto apply = [](std::optional<double>& draft, std::optional<double> value) {
        if (!value || *value > kLargestSide)
            return;
        if (*value < 1)
            draft.reset();
        else
            draft = std::round(*value);
    };
    apply(m_controller->draftWidth, width);
    apply(m_controller->draftHeight, height);
    m_controller->notifyListeners();
}

Task<> ExportOperations::saveSettings()
{
    const ExportController& c = *m_controller;
    const std::optional<MotionFrame> frame = c.draftFrame();
    const std::optional<double> fps = c.draftFps ? c.draftFps : c.filmFps;
    // Saving needs a real difference, a complete size and a rate; otherwise the returned task is
    // already finished and nothing is written.
    if (!editable() || !c.settingsDiffer() || !frame || !fps || !m_services.saveSettings)
        return []() -> Task<> { co_return; }();
    return saveInto(m_controller, m_services,
                    ExportSettings{.width = std::llround(frame->width),
                                   .height = std::llround(frame->height),
                                   .fps = *fps,
                                   .codec = c.codec,
                                   .quality = c.quality});
}

Task<> ExportOperations::selectVariant(QString name)
{
    if (!editable() || name == m_controller->selectedVariant || !m_services.switchVariant)
        return []() -> Task<> { co_return; }();
    return switchTo(m_controller, m_services, std::move(name));
}

void ExportOperations::selectFormat(const QString& id)
{
    if (!editable() || id == m_controller->selectedFormat)
        return;
    // "project" and "custom" are choices of the window itself, so they are accepted without a
    // lookup in the motion formats.
    if (id != u"project" && id != u"custom" && !motionFormatById(id))
        return;
    m_controller->selectedFormat = id;
    m_controller->notifyListeners();
}

QString suggestedExportFileName(const ExportController& controller)
{
    const QString name = controller.filmName.isEmpty() ? u"film"_qs : controller.filmName;
    return name + u".mp4"_qs;
}

namespace {

// The work an action leaves for the coroutine: the studio's answers and the save dialog.
struct PendingExportWork {
    // `variant` carries a name only for Kind::variant.
    enum class Kind { none, save, variant, start } kind = Kind::none;
    QString variant;
};

PendingExportWork applyExportAction(ExportOperations& operations, const QString& action,
                                    const std::function<void()>& close)
{
    using Kind = PendingExportWork::Kind;
    if (!action.startsWith(kExportPrefix))
        return {};
    const QString rest = action.sliced(kExportPrefix.size());
    // Finds the text after "verb:". "mode:custom" gives "custom", "mode:" gives an empty text and
    // "mode" gives nothing. The size test comes first, as it keeps the look at the colon's
    // position in range.
    const auto argumentOf = [&rest](QStringView verb) -> std::optional<QString> {
        if (rest.size() > verb.size() && rest.startsWith(verb) && rest[verb.size()] == u':')
            return rest.sliced(verb.size() + 1);
        return std::nullopt;
    };
    const ExportController& c = operations.controller();
    if (rest == u"close") {
        if (close)
            close();
    } else if (rest == u"cancel") {
        operations.cancel();
    } else if (rest == u"reveal") {
        if (c.file && !c.file->isEmpty() && operations.services().revealInFileManager)
            operations.services().revealInFileManager(*c.file);
    } else if (rest == u"window") {
        operations.toggleWindow();
    } else if (const auto mode = argumentOf(u"mode")) {
        operations.selectMode(*mode);
    } else if (const auto codec = argumentOf(u"codec")) {
        operations.setCodec(*codec);
    } else if (const auto quality = argumentOf(u"quality")) {
        if (const std::optional<ExportQuality> named = exportQualityNamed(*quality))
            operations.setQuality(*named);
    } else if (const auto size = argumentOf(u"size")) {
        bool ok = false;
        const qlonglong index = size->trimmed().toLongLong(&ok);
        if (ok)
            operations.applySizeShortcut(qsizetype(index));
    } else if (const auto fps = argumentOf(u"fps")) {
        if (const std::optional<double> rate = parsedNumber(*fps))
            operations.setDraftFps(*rate);
    } else if (rest == u"save") {
        return {.kind = Kind::save, .variant = {}};
    } else if (const auto variant = argumentOf(u"variant")) {
        return {.kind = Kind::variant, .variant = *variant};
    } else if (const auto format = argumentOf(u"format")) {
        operations.selectFormat(*format);
    } else if (const auto width = argumentOf(u"width")) {
        // The other side is passed as none, so typing a width leaves the height draft alone.
        operations.setDraftSize(parsedSide(*width), std::nullopt);
    } else if (const auto height = argumentOf(u"height")) {
        operations.setDraftSize(std::nullopt, parsedSide(*height));
    } else if (rest == u"start") {
        // While an export runs the controller would refuse the start: no save dialog for it.
        if (c.phase != ExportPhase::running && operations.services().chooseSaveLocation)
            return {.kind = Kind::start, .variant = {}};
    }
    // Reached by actions already carried out and by unknown ones; neither leaves work to wait for.
    return {};
}

} // namespace

Task<> handleExportAction(ExportOperations operations, QString action,
                          std::function<void()> close)
{
    using Kind = PendingExportWork::Kind;
    // Immediate actions, closing the window included, are complete when this returns, and none of
    // the branches below then runs.
    const PendingExportWork pending = applyExportAction(operations, action, close);
    if (pending.kind == Kind::save) {
        auto saving = operations.saveSettings();
        co_await std::move(saving);
    } else if (pending.kind == Kind::variant) {
        auto switching = operations.selectVariant(pending.variant);
        co_await std::move(switching);
    } else if (pending.kind == Kind::start) {
        // This coroutine's own copy of the operations keeps the controller alive while the save
        // dialog is up, even when the window closes meanwhile.
        const QString suggested = suggestedExportFileName(operations.controller());
        auto choosing = operations.services().chooseSaveLocation(suggested);
        const std::optional<QString> path = co_await std::move(choosing);
        // A dismissed dialog ends here, before start has touched the controller, so an earlier
        // result stays visible.
        if (!path || path->isEmpty())
            co_return;
        // start checks the phase again, which covers an export begun elsewhere while the dialog
        // was open.
        auto running = operations.start(*path);
        co_await std::move(running);
    }
}

} // namespace quorl
