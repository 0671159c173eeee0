/*
 * Turns the state of an ExportController into the flat list of key and value pairs that the screen
 * binds to. Small row builders each make one list, marking the selected row by comparing it with
 * the controller, and exportDataOutputs joins them with the scalar values. Nothing is cached
 * between calls except the static key list, so each call reads the controller afresh. The key list
 * and the output list are written out separately and must keep the same keys in the same order.
 */
#include "editor_builders/export_data_outputs.h"

#include "editor_core/export_controller.h"

#include "base/number_text.h"

#include <array>
#include <cmath>

namespace quorl {

namespace {

// exportRateRows compares these for exact equality with the current rate, and "rateCount" takes
// its number from this array, so a rate added here reaches both.
constexpr std::array<double, 5> kExportRates{24, 25, 30, 50, 60};
// Largest difference between two width/height ratios that still counts as the same shape. A
// 1918x1080 film has 1.7759 against 1.7778 for 1920x1080, a gap of about 0.002, so it fits; 4:3
// (1.3333) does not.
constexpr double kFitTolerance = 0.01;

// Builds one row for each codec in the fixed list. The id doubles as the tail of the action and as
// the text compared with the controller's codec, so all three must use the same spelling.
// "codecCount" in exportDataOutputs is a literal that has to follow the length of this list.
Value exportCodecRows(const ExportController& controller)
{
    std::vector<Value> rows;
    for (const auto& [id, label] : {std::pair{u"h264", u"H.264"}, std::pair{u"hevc", u"HEVC"}}) {
        const QString codec = QString::fromUtf16(id);
        rows.push_back(editorRow({{u"id", Value(codec)},
                                {u"label", Value(QString::fromUtf16(label))},
                                {u"action", Value(u"export:codec:"_qs + codec)},
                                {u"selected", Value(controller.codec == codec)}}));
    }
    return editorList(std::move(rows));
}

Value exportVariantRows(const ExportController& controller)
{
    std::vector<Value> rows;
    for (const ExportVariant& variant : controller.variants) {
        // A variant may lack a frame or a rate. Its sides then go to roundedOrZero as nullopt and
        // its rate becomes 0, so the row keeps all its fields and bindings to them still resolve.
        rows.push_back(editorRow(
            {{u"name", Value(variant.name)},
             {u"width", Value(roundedOrZero(variant.frame ? std::optional(variant.frame->width)
                                                          : std::nullopt))},
             {u"height", Value(roundedOrZero(variant.frame ? std::optional(variant.frame->height)
                                                           : std::nullopt))},
             {u"fps", Value(variant.fps.value_or(0))},
             {u"action", Value(u"export:variant:"_qs + variant.name)},
             {u"selected", Value(controller.selectedVariant == variant.name)}}));
    }
    return editorList(std::move(rows));
}

Value exportQualityRows(const ExportController& controller)
{
    std::vector<Value> rows;
    // The order here is the order on screen. "qualityCount" is a literal 3 in exportDataOutputs,
    // so a quality added here needs that number changed too.
    for (const ExportQuality quality :
         {ExportQuality::small, ExportQuality::normal, ExportQuality::high}) {
        const QString id = exportQualityName(quality);
        rows.push_back(editorRow({{u"id", Value(id)},
                                {u"action", Value(u"export:quality:"_qs + id)},
                                {u"selected", Value(controller.quality == quality)}}));
    }
    return editorList(std::move(rows));
}

Value exportSizeRows(const ExportController& controller)
{
    std::vector<Value> rows;
    const std::optional<MotionFrame> draft = controller.draftFrame();
    const auto sizes = controller.sizeShortcuts();
    // Without size shortcuts the list is published empty rather than left out, which makes
    // "sizeCount" 0.
    if (!sizes)
        return editorList({});
    for (std::size_t index = 0; index < sizes->size(); ++index) {
        const MotionOutputSize& size = (*sizes)[index];
        // Draft sides are fractional while a shortcut has whole ones, so they are rounded before
        // comparing: a draft of 1919.6 x 1080.2 selects 1920 x 1080. Without a draft no row is
        // selected.
        const bool selected = draft && std::llround(draft->width) == size.width &&
                              std::llround(draft->height) == size.height;
        // The action names the shortcut by its position, 0 for the first, so whatever runs it must
        // index a list in the same order as sizeShortcuts() gives here.
        rows.push_back(editorRow({{u"label", Value(size.label)},
                                {u"width", Value(size.width)},
                                {u"height", Value(size.height)},
                                {u"action", Value(u"export:size:"_qs + QString::number(index))},
                                {u"selected", Value(selected)}}));
    }
    return editorList(std::move(rows));
}

Value exportRateRows(const ExportController& controller)
{
    // The draft rate wins over the film's, the same fallback that "draftFps" uses, so the selected
    // row and that output agree.
    const std::optional<double> rate =
        controller.draftFps ? controller.draftFps : controller.filmFps;
    std::vector<Value> rows;
    for (const double value : kExportRates) {
        // The comparison is exact and an empty optional equals no number: a film at 29.97 selects
        // no row, not the one for 30, and neither does a film of unknown rate.
        rows.push_back(editorRow({{u"value", Value(value)},
                                {u"action", Value(u"export:fps:"_qs + formatFixed(value, 1))},
                                {u"selected", Value(rate == value)}}));
    }
    return editorList(std::move(rows));
}

// Width over height, or nothing when there is no frame to measure. The test is written as a
// negated "greater than" so that a NaN height is refused along with zero and negative ones.
std::optional<double> ratioOf(const std::optional<MotionFrame>& frame)
{
    if (!frame || !(frame->height > 0))
        return std::nullopt;
    return frame->width / frame->height;
}

// Lists the film's own format first and then one row per preset of motionFormats(). Every row
// carries the same fields, so the screen can use one template for all of them; the project row
// leaves "platforms" and "limit" as empty text.
Value exportFormatRows(const ExportController& controller)
{
    const std::optional<MotionFrame>& film = controller.filmFrame;
    const double fps = controller.filmFps.value_or(0);
    std::vector<Value> rows;
    // The project row keeps the film's own frame, so it fits by definition, even while that frame
    // is unknown.
    rows.push_back(editorRow(
        {{u"id", Value(u"project"_qs)},
         {u"width", Value(roundedOrZero(film ? std::optional(film->width) : std::nullopt))},
         {u"height", Value(roundedOrZero(film ? std::optional(film->height) : std::nullopt))},
         {u"platforms", Value(QString())},
         {u"codec", Value(u"h264"_qs)},
         {u"fps", Value(fps)},
         {u"action", Value(u"export:format:project"_qs)},
         {u"selected", Value(controller.selectedFormat == u"project")},
         {u"fits", Value(true)},
         {u"shape", Value(frameShapeName(film ? std::optional(film->width) : std::nullopt,
                                         film ? std::optional(film->height) : std::nullopt))},
         {u"limit", Value(QString())}}));
    // Computed once, since the film's ratio is the same for each preset. It is empty when the film
    // has no usable frame, and then no preset is marked as fitting.
    const std::optional<double> filmRatio = ratioOf(film);
    for (const MotionFormat& format : motionFormats()) {
        QStringList platforms;
        for (const MotionPlatform& platform : format.platforms)
            platforms << platform.name;
        // Both sides become double before the division; with whole numbers 1080 / 1920 would give
        // 0 instead of 0.5625.
        const double presetRatio = double(format.width) / double(format.height);
        const bool fits = filmRatio && std::abs(*filmRatio - presetRatio) < kFitTolerance;
        // The rate comes from the film, not from the preset, so all rows show the same "fps", 0
        // when the film's rate is unknown.
        rows.push_back(editorRow({{u"id", Value(format.id)},
                                {u"width", Value(format.width)},
                                {u"height", Value(format.height)},
                                {u"platforms", Value(platforms.join(u", "_qs))},
                                {u"codec", Value(format.codec)},
                                {u"fps", Value(fps)},
                                {u"action", Value(u"export:format:"_qs + format.id)},
                                {u"selected", Value(controller.selectedFormat == format.id)},
                                {u"fits", Value(fits)},
                                {u"shape", Value(frameShapeName(double(format.width),
                                                                double(format.height)))},
                                {u"limit", Value(strictestLimitLabel(format))}}));
    }
    return editorList(std::move(rows));
}

QString deliveryKindName(DeliveryWarningKind kind)
{
    // There is no default branch, so compilers that check enum switches can point out a kind added
    // later without a name. The empty string after the switch answers a value outside the named
    // kinds.
    switch (kind) {
    case DeliveryWarningKind::tooLong:
        return u"tooLong"_qs;
    case DeliveryWarningKind::tooShort:
        return u"tooShort"_qs;
    case DeliveryWarningKind::beyondRecommendation:
        return u"beyondRecommendation"_qs;
    case DeliveryWarningKind::uncheckedLimit:
        return u"uncheckedLimit"_qs;
    }
    return {};
}

Value exportDeliveryRows(const ExportController& controller)
{
    std::vector<Value> rows;
    // May hold nothing at all, which gives the same empty list as having no notes.
    const auto notes = controller.deliveryNotes();
    if (notes) {
        for (const DeliveryWarning& note : *notes) {
            // Limits that could not be checked are left out of the rows, and so out of
            // "deliveryNoteCount", which is measured on the finished list.
            if (note.kind == DeliveryWarningKind::uncheckedLimit)
                continue;
            // A note without a bound gets empty text, so "bound" is present in each row.
            rows.push_back(editorRow(
                {{u"kind", Value(deliveryKindName(note.kind))},
                 {u"platform", Value(note.platform.name)},
                 {u"bound", Value(note.bound ? motionDurationLabel(*note.bound) : QString())}}));
        }
    }
    return editorList(std::move(rows));
}

Value exportModeRows(const ExportController& controller)
{
    std::vector<Value> rows;
    // The id is matched against the controller's mode as text; a mode other than these two leaves
    // both rows unselected.
    for (const QString& id : {u"presets"_qs, u"custom"_qs}) {
        rows.push_back(editorRow({{u"id", Value(id)},
                                {u"action", Value(u"export:mode:"_qs + id)},
                                {u"selected", Value(controller.mode == id)}}));
    }
    return editorList(std::move(rows));
}

// Expects a list value, such as editorList returns: the result of toList() is dereferenced without
// a test.
std::int64_t listSize(const Value& list)
{
    return std::int64_t(list.toList()->size());
}

} // namespace

double bitrateMegabits(std::int64_t bitsPerSecond)
{
    // Rounds to whole tenths of a megabit first and then divides by 10: 12,345,678 becomes 123.46
    // tenths, rounds to 123 and gives 12.3. Halves round away from zero, so 50,000 gives 0.1 while
    // 49,999 gives 0.
    return double(std::llround(double(bitsPerSecond) / 100'000)) / 10;
}

const QStringList& exportDataKeys()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList keys = {
        u"width"_qs,        u"height"_qs,       u"fps"_qs,           u"duration"_qs,
        u"codec"_qs,        u"bitrate"_qs,      u"bitrateMbits"_qs,  u"phase"_qs,
        u"running"_qs,      u"done"_qs,         u"total"_qs,         u"progress"_qs,
        u"file"_qs,         u"error"_qs,        u"codecs"_qs,        u"variants"_qs,
        u"variantCount"_qs, u"qualities"_qs,    u"qualityCount"_qs,  u"sizes"_qs,
        u"sizeCount"_qs,    u"draftWidth"_qs,   u"draftHeight"_qs,   u"draftFps"_qs,
        u"dirty"_qs,        u"saveAction"_qs,   u"rates"_qs,         u"rateCount"_qs,
        u"formats"_qs,      u"formatCount"_qs,  u"outputWidth"_qs,   u"outputHeight"_qs,
        u"letterboxed"_qs,  u"deliveryNotes"_qs, u"deliveryNoteCount"_qs, u"window"_qs,
        u"mode"_qs,         u"modes"_qs,        u"codecCount"_qs,    u"startAction"_qs,
        u"cancelAction"_qs, u"closeAction"_qs,  u"revealAction"_qs,
    };
    return keys;
}

DataOutputs exportDataOutputs(const ExportController& controller)
{
    // The film's frame is a member and is only referred to, while the draft and output frames are
    // computed by the controller and kept here, so that width and height of each come from one and
    // the same result.
    const std::optional<MotionFrame>& film = controller.filmFrame;
    const std::optional<MotionFrame> draft = controller.draftFrame();
    const std::optional<MotionFrame> output = controller.outputFrame();
    const std::int64_t bitRate = controller.bitRate();
    // Lists that are published with a measured count are built ahead of the return, so the count
    // is taken from the very list that goes out.
    const Value variants = exportVariantRows(controller);
    const Value sizes = exportSizeRows(controller);
    const Value formats = exportFormatRows(controller);
    const Value notes = exportDeliveryRows(controller);
    // Being done is not enough to offer "export:reveal": there must also be a file name to show.
    // Otherwise "revealAction" is empty text.
    const bool finished = controller.phase == ExportPhase::done && controller.file &&
                          !controller.file->isEmpty();
    // Takes the side as a pointer to member, so one lambda serves the widths and heights of all
    // three frames and treats a missing frame the same way.
    const auto side = [](const std::optional<MotionFrame>& frame, double MotionFrame::*field) {
        return Value(roundedOrZero(frame ? std::optional((*frame).*field) : std::nullopt));
    };
    // Keep this order in step with exportDataKeys(). "qualityCount" and "codecCount" are written
    // as numbers; the other counts follow their list or array. "draftFps" falls back to the film's
    // rate and then to 0.
    return {
        {u"width"_qs, side(film, &MotionFrame::width)},
        {u"height"_qs, side(film, &MotionFrame::height)},
        {u"fps"_qs, Value(controller.filmFps.value_or(0))},
        {u"duration"_qs, Value(controller.duration)},
        {u"codec"_qs, Value(controller.codec)},
        {u"bitrate"_qs, Value(bitRate)},
        {u"bitrateMbits"_qs, Value(bitrateMegabits(bitRate))},
        {u"phase"_qs, Value(exportPhaseName(controller.phase))},
        {u"running"_qs, Value(controller.phase == ExportPhase::running)},
        {u"done"_qs, Value(controller.done)},
        {u"total"_qs, Value(controller.total)},
        {u"progress"_qs, Value(controller.progress())},
        {u"file"_qs, textOrEmpty(controller.file)},
        {u"error"_qs, textOrEmpty(controller.error)},
        {u"codecs"_qs, exportCodecRows(controller)},
        {u"variants"_qs, variants},
        {u"variantCount"_qs, Value(listSize(variants))},
        {u"qualities"_qs, exportQualityRows(controller)},
        {u"qualityCount"_qs, Value(std::int64_t(3))},
        {u"sizes"_qs, sizes},
        {u"sizeCount"_qs, Value(listSize(sizes))},
        {u"draftWidth"_qs, side(draft, &MotionFrame::width)},
        {u"draftHeight"_qs, side(draft, &MotionFrame::height)},
        {u"draftFps"_qs, Value(controller.draftFps.value_or(controller.filmFps.value_or(0)))},
        {u"dirty"_qs, Value(controller.settingsDiffer())},
        {u"saveAction"_qs, Value(u"export:save"_qs)},
        {u"rates"_qs, exportRateRows(controller)},
        {u"rateCount"_qs, Value(std::int64_t(kExportRates.size()))},
        {u"formats"_qs, formats},
        {u"formatCount"_qs, Value(listSize(formats))},
        {u"outputWidth"_qs, side(output, &MotionFrame::width)},
        {u"outputHeight"_qs, side(output, &MotionFrame::height)},
        {u"letterboxed"_qs, Value(controller.letterboxed())},
        {u"deliveryNotes"_qs, notes},
        {u"deliveryNoteCount"_qs, Value(listSize(notes))},
        {u"window"_qs, editorRow({{u"maximized", Value(controller.maximized)},
                                {u"toggleAction", Value(u"export:window"_qs)},
                                {u"closeAction", Value(u"export:close"_qs)}})},
        {u"mode"_qs, Value(controller.mode)},
        {u"modes"_qs, exportModeRows(controller)},
        {u"codecCount"_qs, Value(std::int64_t(2))},
        {u"startAction"_qs, Value(u"export:start"_qs)},
        {u"cancelAction"_qs, Value(u"export:cancel"_qs)},
        {u"closeAction"_qs, Value(u"export:close"_qs)},
        {u"revealAction"_qs, Value(finished ? u"export:reveal"_qs : QString())},
    };
}

} // namespace quorl
