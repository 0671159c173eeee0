/*
 * Shows the film export dialog and keeps it in step with its ExportController. showExportDialog()
 * puts the controller into the window's sessions, opens the markup screen as a route and clears
 * the entry when the route closes. The markup screen hands over a native dialog as its fallback;
 * both work on copies of one ExportOperations and listen to the same controller. Starting an
 * export goes through handleExportAction() from either of them, while the native pickers call the
 * operations directly. A change then comes back through the listener, which rebuilds what depends
 * on it.
 */
#include "editor/export_dialog.h"

#include "editor/chrome_dialog_frame.h"
#include "editor/editor_window_sessions.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "mcp_tools/capture_tools.h"

#include "async/subscription.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/dialog.h"
#include "toolkit/material/dropdown_button.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include <cmath>

namespace quorl {

namespace {

// The size handed to the dialog frame along with the maximized flag; the native dialog has its own
// fixed content width below.
constexpr ChromeDialogSize kExportNormalSize{680, 560};
constexpr double kNativeWidth = 420;



// Rebuilds `State` on every change of the controller while it is mounted.
template <class State> Subscription followController(State* state, ExportController& controller)
{
    // The listener holds a bare pointer to the state, so it asks the anchor first and touches the
    // state only while that is mounted. The caller has to keep the subscription and cancel it in
    // dispose(); `State` must offer controllerChanged().
    return controller.addListener([state, alive = state->anchor()] {
        if (alive.mounted())
            state->controllerChanged();
    });
}

// ---- The markup screen

struct ExportSurfaceInputs {
    // Copied freely into views and callbacks. This relies on the copies reaching one controller,
    // as the dialog listens to that controller for the effect of its own calls.
    ExportOperations operations;
    ChromeMarkupLoader loader;
};

// The view only carries the inputs; what changes while the dialog is open lives in its state and
// in the controller.
class ExportSurface final : public tk::StatefulView {
public:
    TK_VIEW_CLASS(ExportSurface)
    explicit ExportSurface(ExportSurfaceInputs inputs)
        : tk::StatefulView(nullptr)
        , m_inputs(std::move(inputs))
    {}
    const ExportSurfaceInputs& inputs() const { return m_inputs; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    ExportSurfaceInputs m_inputs;
};

// Holds the dialog frame around the markup. It keeps its own copy of the maximized flag, the one
// controller value the frame depends on, to tell a change of it from other changes.
class ExportSurfaceState final : public tk::State<ExportSurface> {
public:
    void initState() override
    {
        ExportOperations operations = view().inputs().operations;
        // The reset comes before the flag is read and before listening starts. The state thus
        // begins with the value after the reset, and the reset cannot call controllerChanged()
        // while the state is still being set up.
        operations.resetWindowSize();
        m_maximized = operations.controller().maximized;
        m_listening = followController(this, operations.controller());
    }

    void dispose() override { m_listening.cancel(); }

    void controllerChanged()
    {
        // The controller also reports changes the frame does not show, such as the count of
        // finished frames. Comparing first means that a step from frame 10 to 11 rebuilds nothing
        // here, while a switch to maximized does.
        const bool maximized = view().inputs().operations.controller().maximized;
        if (maximized != m_maximized)
            setState([&] { m_maximized = maximized; });
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const ExportSurfaceInputs& in = view().inputs();
        // The callbacks run after build() has returned, so they keep this pointer and a copy of
        // the operations. The pointer may be used only while the state is mounted, hence the
        // anchor captured next to it.
        tk::BuildContext* at = &context;
        const ExportOperations operations = in.operations;
        // The frame gets the markup surface as its child. The surface is given a loader for the
        // document, one for its imports, and the native dialog to build as the fallback.
        return chromeDialogFrame(
            context, kExportNormalSize, m_maximized,
            tk::make<ChromeSurface>(
                {.load = chromeDocumentLoad(in.loader, u"chrome/export"_qs),
                 .fallback =
                     [operations](tk::BuildContext&) { return exportDialogFallback(operations); },
                 .path = u"chrome/export.quorl"_qs,
                 .importLoader = chromeImportLoad(in.loader),
                 .onAction = [operations, at, alive = anchor()](const QString& action) {
                     // False tells the surface that the action is not this dialog's.
                     // "export:start" goes on to the handler, while an action without the prefix,
                     // such as "start", is turned down.
                     if (!action.startsWith(u"export:"))
                         return false;
                     // Mounted is checked twice: here before the action begins, and again in the
                     // closing callback, as the dialog may be gone by the time the action asks to
                     // close it. An "export:" action arriving after unmounting is still reported
                     // as taken, but does nothing.
                     if (alive.mounted())
                         (void)handleExportAction(operations, action, [at, alive] {
                             if (alive.mounted())
                                 closeDialogAt(*at);
                         });
                     return true;
                 }}));
    }

private:
    bool m_maximized = false;
    Subscription m_listening;
};

std::unique_ptr<tk::StateBase> ExportSurface::createState() const
{
    return std::make_unique<ExportSurfaceState>();
}

// ---- The native dialog

class ExportNativeView final : public tk::StatefulView {
public:
    TK_VIEW_CLASS(ExportNativeView)
    explicit ExportNativeView(ExportOperations operations)
        : tk::StatefulView(nullptr)
        , m_operations(std::move(operations))
    {}
    const ExportOperations& operations() const { return m_operations; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    ExportOperations m_operations;
};

tk::ViewPtr label(const QString& data, const QuorlColors& colors)
{
    return tk::make<tk::Padding>(
        {.padding = tk::EdgeInsets::only(0, 10, 0, 2),
         .child = tk::make<tk::Text>(
             {.data = data, .style = tk::TextStyle{.color = colors.textSecondary, .fontSize = 12}})});
}

// A drop-down whose entries pair the value passed to `chosen` with the text on display. `value`
// should equal one of the entry values to have a matching row. When not enabled it passes no
// callback, so a choice cannot reach the operations; the dialog uses this to hold the settings
// still during an export.
tk::ViewPtr picker(const char16_t* key, std::vector<std::pair<Value, QString>> entries, Value value,
                   bool enabled, std::function<void(const Value&)> chosen)
{
    std::vector<tk::DropdownMenuItem> items;
    for (auto& [entryValue, entryLabel] : entries)
        items.push_back({.value = entryValue,
                         .child = tk::make<tk::Text>({.data = entryLabel})});
    // The key is fixed text for each picker, so a picker keeps its identity when optional ones
    // above it come or go between builds.
    return tk::make<tk::DropdownButton>(
        {.key = tk::valueKey(Value(QString::fromUtf16(key))),
         .items = std::move(items),
         .value = std::move(value),
         .onChanged = enabled ? std::move(chosen) : nullptr,
         .isExpanded = true});
}

// Keeps no copy of the export's data: each build reads the controller afresh, and the subscription
// is the only thing to release.
class ExportNativeState final : public tk::State<ExportNativeView> {
public:
    void initState() override
    {
        m_listening = followController(this, view().operations().controller());
    }
    void dispose() override { m_listening.cancel(); }
    // Unlike the markup frame, this rebuilds on every change, since phase, progress, settings and
    // result are all drawn here.
    void controllerChanged() { setState(); }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const bool russian = isRussianEditor(context);
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // The callbacks below capture this copy, not the controller reference, which serves only
        // for reading during the build.
        ExportOperations operations = view().operations();
        const ExportController& c = operations.controller();
        const bool running = c.phase == ExportPhase::running;
        const QString note = dialogText(russian, u"From the project configuration — change it in project.json",
                                  u"Из конфигурации проекта — меняется в project.json");
        const QString summary = exportSummaryLine(c, russian);
        std::vector<tk::ViewPtr> body{
            tk::make<tk::Text>({.data = summary.isEmpty() ? note : summary,
                                .style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 13}}),
            tk::make<tk::Text>(
                {.data = note, .style = tk::TextStyle{.color = colors.textMuted, .fontSize = 11}}),
        };
        // With one variant there is nothing to choose, so the picker appears from two on. A
        // variant's name is both the entry's value and its label, and it is what selectVariant()
        // receives.
        if (c.variants.size() >= 2) {
            std::vector<std::pair<Value, QString>> names;
            for (const ExportVariant& variant : c.variants)
                names.emplace_back(Value(variant.name), variant.name);
            body.push_back(label(dialogText(russian, u"Variant", u"Вариант"), colors));
            body.push_back(picker(u"export-variant", std::move(names),
                                  Value(c.selectedVariant.value_or(QString())), !running,
                                  [operations](const Value& v) mutable {
                                      (void)operations.selectVariant(v.toString());
                                  }));
        }
        body.push_back(label(dialogText(russian, u"Codec", u"Кодек"), colors));
        // The short lower-case texts are the values compared with the controller's codec and
        // passed to setCodec(); the labels are only for display. A new codec needs its value
        // spelled the same on both sides.
        body.push_back(picker(u"export-codec",
                              {{Value(u"h264"_qs), u"H.264"_qs}, {Value(u"hevc"_qs), u"HEVC"_qs}},
                              Value(c.codec), !running, [operations](const Value& v) mutable {
                                  operations.setCodec(v.toString());
                              }));
        body.push_back(label(dialogText(russian, u"Quality", u"Качество"), colors));
        // The setting travels as a name: exportQualityName() picks the current row, and
        // exportQualityNamed() turns the choice back into the enum. The three values must match
        // those names; a name that does not convert leaves the quality as it was.
        body.push_back(picker(
            u"export-quality",
            {{Value(u"small"_qs), dialogText(russian, u"Smaller file", u"Меньше файл")},
             {Value(u"normal"_qs), dialogText(russian, u"Normal", u"Обычное")},
             {Value(u"high"_qs), dialogText(russian, u"Higher quality", u"Выше качества")}},
            Value(exportQualityName(c.quality)), !running, [operations](const Value& v) mutable {
                if (const std::optional<ExportQuality> quality = exportQualityNamed(v.toString()))
                    operations.setQuality(*quality);
            }));
        // Left out when the controller has no shortcuts, or just one, which would offer no choice.
        if (const auto sizes = c.sizeShortcuts(); sizes && sizes->size() >= 2) {
            std::vector<std::pair<Value, QString>> entries;
            // An entry's value is its place in the list, so choosing the third passes 2 to
            // applySizeShortcut(). The entries must therefore stay in the order of
            // sizeShortcuts(), unsorted and unfiltered.
            for (std::size_t i = 0; i < sizes->size(); ++i)
                entries.emplace_back(Value(std::int64_t(i)), (*sizes)[i].label);
            body.push_back(label(dialogText(russian, u"Resolution", u"Разрешение"), colors));
            body.push_back(picker(u"export-resolution", std::move(entries), Value(std::int64_t(0)),
                                  !running, [operations](const Value& v) mutable {
                                      operations.applySizeShortcut(qsizetype(v.toInt()));
                                  }));
        }
        // The progress part exists only while an export runs; afterwards the result row takes its
        // place.
        if (running) {
            body.push_back(tk::make<tk::SizedBox>({.height = 12}));
            // Until the total is above zero there is no fraction to show, so the bar gets no value
            // at all.
            body.push_back(tk::make<tk::LinearProgressIndicator>(
                {.value = c.total > 0 ? std::optional(c.progress()) : std::nullopt}));
            // With 60 frames done of 240 this reads "Frame 60 of 240". Unlike the bar, it is shown
            // from the start, even while the total is 0.
            body.push_back(tk::make<tk::Text>(
                {.key = tk::valueKey(Value(u"export-progress"_qs)),
                 .data = russian ? u"Кадр %1 из %2"_qs.arg(c.done).arg(c.total)
                                 : u"Frame %1 of %2"_qs.arg(c.done).arg(c.total),
                 .style = tk::TextStyle{.color = colors.textSecondary, .fontSize = 12}}));
        }
        // Null means that the phase has no outcome to report, and then no row is added.
        if (tk::ViewPtr result = resultLine(c, russian, colors, operations))
            body.push_back(std::move(result));
        tk::BuildContext* at = &context;
        std::vector<tk::ViewPtr> actions;
        // The buttons follow the phase: a running export offers only Stop, any other phase offers
        // Close and Export. Stop leaves the dialog open, so the outcome can appear in it once the
        // phase changes.
        if (running) {
            actions.push_back(tk::make<tk::TextButton>(
                {.key = tk::valueKey(Value(u"export-cancel"_qs)),
                 .onPressed = [operations]() mutable { operations.cancel(); },
                 .autofocus = true,
                 .child = tk::make<tk::Text>({.data = dialogText(russian, u"Stop", u"Остановить")})}));
        } else {
            actions.push_back(tk::make<tk::TextButton>(
                {.key = tk::valueKey(Value(u"export-close"_qs)),
                 .onPressed = [at] { closeDialogAt(*at); },
                 .child = tk::make<tk::Text>({.data = dialogText(russian, u"Close", u"Закрыть")})}));
            // Sends the same action text as the markup screen does, so both dialogs start an
            // export by one path. The handler may ask for closing later, when the dialog may
            // already be gone, so the callback checks the anchor first.
            actions.push_back(tk::make<tk::FilledButton>(
                {.key = tk::valueKey(Value(u"export-start"_qs)),
                 .onPressed =
                     [operations, at, alive = anchor()] {
                         (void)handleExportAction(operations, u"export:start"_qs, [at, alive] {
                             if (alive.mounted())
                                 closeDialogAt(*at);
                         });
                     },
                 .autofocus = true,
                 .child = tk::make<tk::Text>(
                     {.data = dialogText(russian, u"Export", u"Экспортировать")})}));
        }
        // The column takes its minimum height, so the dialog grows and shrinks with the optional
        // pickers, the progress and the result.
        return tk::make<tk::AlertDialog>(
            {.title = tk::make<tk::Text>({.data = dialogText(russian, u"Export video", u"Экспорт видео")}),
             .content = tk::make<tk::SizedBox>(
                 {.width = kNativeWidth,
                  .child = tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                                 .crossAxisAlignment =
                                                     tk::CrossAxisAlignment::stretch,
                                                 .children = std::move(body)})}),
             .actions = std::move(actions),
             .surface = {.backgroundColor = colors.backgroundSurface}});
    }

private:
    // Turns a finished phase into one row: done names the file, cancelled says that none was
    // written, failed gives the error in the error colour. The other phases return null. A missing
    // file name or error text leaves just the introductory words.
    static tk::ViewPtr resultLine(const ExportController& c, bool russian,
                                  const QuorlColors& colors, ExportOperations operations)
    {
        QString line;
        tk::Color color = colors.textSecondary;
        if (c.phase == ExportPhase::done)
            line = dialogText(russian, u"Exported to ", u"Экспортировано в ") + c.file.value_or(QString());
        else if (c.phase == ExportPhase::cancelled)
            line = dialogText(russian, u"Export stopped — no file written",
                        u"Экспорт остановлен — файл не записан");
        else if (c.phase == ExportPhase::failed) {
            line = dialogText(russian, u"Export failed: ", u"Экспорт не удался: ") +
                   c.error.value_or(QString());
            color = colors.error;
        } else
            return nullptr;
        std::vector<tk::ViewPtr> row{tk::make<tk::Expanded>({.child = tk::make<tk::Text>(
                                                                 {.data = line,
                                                                  .style = tk::TextStyle{
                                                                      .color = color,
                                                                      .fontSize = 12}})})};
        // Only a finished export with a file name has something to show in the folder. The action
        // gets an empty closing callback, so it does not close this dialog.
        if (c.phase == ExportPhase::done && c.file && !c.file->isEmpty())
            row.push_back(tk::make<tk::TextButton>(
                {.key = tk::valueKey(Value(u"export-reveal"_qs)),
                 .onPressed =
                     [operations] {
                         (void)handleExportAction(operations, u"export:reveal"_qs, {});
                     },
                 .child = tk::make<tk::Text>(
                     {.data = dialogText(russian, u"Show in folder", u"Показать в папке")})}));
        return tk::make<tk::Padding>(
            {.key = tk::valueKey(Value(u"export-result"_qs)),
             .padding = tk::EdgeInsets::only(0, 12, 0, 0),
             .child = tk::make<tk::Row>({.children = std::move(row)})});
    }

    Subscription m_listening;
};

std::unique_ptr<tk::StateBase> ExportNativeView::createState() const
{
    return std::make_unique<ExportNativeState>();
}

} // namespace

QString exportSummaryLine(const ExportController& controller, bool russian)
{
    // Without a film frame there is no size to name, so the whole line is empty and callers have
    // to provide other text.
    if (!controller.filmFrame)
        return {};
    const MotionFrame& frame = *controller.filmFrame;
    // Sizes are rounded to whole pixels, halves upwards: a frame of 607.5 by 1080 is written
    // "608×1080".
    const QString size = u"%1×%2"_qs.arg(std::llround(frame.width)).arg(std::llround(frame.height));
    // A film that names no frame rate is described with 30.
    const QString fps = shortNumber(controller.filmFps.value_or(30));
    const QString duration = shortNumber(controller.duration);
    return russian ? size + u", "_qs + fps + u" кадров/с, "_qs + duration + u" с"_qs
                   : size + u", "_qs + fps + u" fps, "_qs + duration + u"s"_qs;
}

// Also open to callers outside this file; the markup screen uses it for its own fallback, so both
// show the same dialog.
tk::ViewPtr exportDialogFallback(ExportOperations operations)
{
    return std::make_shared<ExportNativeView>(std::move(operations));
}

Task<> showExportDialog(tk::BuildContext& context, ExportOperations operations,
                        ChromeMarkupLoader loader, EditorWindowSessions& slot)
{
    // Taken before `operations` is moved into the inputs below. Holding it until the end also
    // keeps the controller alive, so the comparison on closing is with the very same object.
    const std::shared_ptr<ExportController> controller = operations.sharedController();
    // Set before the route opens, so that the screen's data elements can find the controller at
    // their first build.
    slot.exportController = controller;
    ExportSurfaceInputs inputs{std::move(operations), std::move(loader)};
    // The builder owns a copy of the inputs, so it can make the view again whenever it is called,
    // independently of this function's own variables.
    tk::RouteFuture closed = showEditorDialog(
        context, [inputs] { return std::make_shared<ExportSurface>(inputs); });
    // The slot outlives the dialog: it is the plug-in's.
    EditorWindowSessions* sessions = &slot;
    co_await std::move(closed);
    // If another export dialog has put its controller into the slot in the meantime, that one
    // stays: closing dialog A does not clear the entry of dialog B.
    sessions->closeExport(controller);
}

} // namespace quorl
