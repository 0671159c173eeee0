/*
 * Turns a PanelLayout element and its children into a resizable split view. The builder mounts the
 * children and reads each one's parameters into a PanelEntry; PanelLayoutState makes split panes
 * of the entries and gives them to a controller. When a child's parameters are bound to live
 * values, a reactive view sits in between and reads the entries again on each change. Controller
 * changes also raise a busy flag kept in the engine context, which a timer or the end of the view
 * lowers again.
 */
#include "panels_plugins/panel_layout.h"

#include "render/element_register.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"

#include "element_parser/expressions/listenable.h"
#include "element_parser/markup/element.h"

#include "engine/engine_context.h"
#include "engine/timer.h"

#include "base/value_text.h"

#include "toolkit/widgets/layout_views.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace quorl {

namespace {

// Kept in a slot of the EngineContext, so each engine has its own pair of flags rather than
// sharing globals.
struct BusyFlags {
    ValueNotifier<bool> panelResizeDrag{false};
    ValueNotifier<bool> previewLayoutBusy{false};
};

// A missing parameter gives nullopt, which is different from 0, a valid size. NaN, infinity and
// negative numbers throw, with the panel's id and the key in the message.
std::optional<double> readSize(const QuorlParams& params, const QString& id, const char* key)
{
    const std::optional<double> value = params.get<double>(Value(QString::fromLatin1(key)));
    if (value && (!std::isfinite(*value) || *value < 0))
        throw std::runtime_error(QStringLiteral("PanelLayout: the panel \"%1\" has %2 %3; sizes "
                                                "and limits are numbers of at least 0")
                                     .arg(id, QString::fromLatin1(key), QString::number(*value))
                                     .toStdString());
    return value;
}

PanelEntry readEntry(const QuorlElementRef& child)
{
    // The child is mounted before its parameters and content are asked for; the builder below
    // keeps the same order.
    mountQuorlElement(*child);
    const std::shared_ptr<QuorlParams> params = QuorlParams::fromElement(child);
    PanelEntry entry;
    const std::optional<Value> id = params->get<Value>(Value(u"id"_qs));
    // A missing or null id becomes the text "null", so the panel still has a key for contentOf()
    // to look up.
    entry.id = id && !id->isNull() ? valueToText(*id) : u"null"_qs;
    entry.content = quorlIncludedChild(*child);
    if (!entry.content)
        throw std::runtime_error(
            QStringLiteral("PanelLayout: the panel \"%1\" has no content; give it a child element")
                .arg(entry.id)
                .toStdString());
    entry.pixel = readSize(*params, entry.id, "pixel");
    entry.minPixel = readSize(*params, entry.id, "minPixel");
    entry.maxPixel = readSize(*params, entry.id, "maxPixel");
    entry.fraction = readSize(*params, entry.id, "fraction");
    entry.minFraction = readSize(*params, entry.id, "minFraction");
    entry.maxFraction = readSize(*params, entry.id, "maxFraction");
    entry.visible = params->getValue<bool>(Value(u"visible"_qs), true);
    entry.autoHide = params->getValue<bool>(Value(u"autoHide"_qs), false);
    return entry;
}

// Pixels win when both are given; with neither, the pane has no such limit.
std::optional<tk::SplitSize> limitOf(const std::optional<double>& pixel,
                                     const std::optional<double>& fraction)
{
    if (pixel)
        return tk::SplitSize::pixel(*pixel);
    if (fraction)
        return tk::SplitSize::fraction(*fraction);
    return std::nullopt;
}

class PanelLayoutState final : public tk::State<PanelLayout> {
public:
    void initState() override { makeController(); }

    void didUpdateView(const tk::View& oldView) override
    {
        // The comparison leaves out the content, so a rebuild with the same ids and sizes keeps
        // the controller, and with it the sizes the user has dragged. Any other difference,
        // including the order of the panels, starts over with a new controller.
        if (static_cast<const PanelLayout&>(oldView).props().entries != view().props().entries)
            makeController();
    }

    void dispose() override
    {
        // The listener goes first so that no late change can raise the flag again. release() then
        // lowers it at once and cancels the timer, whose callback points into this state.
        m_controllerChange.cancel();
        m_busy.release();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        // The pane builder looks the content up by id in the current properties, so new content
        // shows even when the controller is kept.
        return tk::make<tk::SplitView>(
            {.axis = view().props().axis,
             .controller = m_controller,
             .paneBuilder = [this](const QString& id) { return contentOf(id); }});
    }

private:
    void makeController()
    {
        std::vector<tk::SplitPane> panes;
        for (const PanelEntry& entry : view().props().entries)
            panes.push_back(splitPaneOf(entry));
        // Detached from the old controller before it is replaced, so that only the current one can
        // raise the busy flag.
        m_controllerChange.cancel();
        m_controller = std::make_shared<tk::SplitViewController>(std::move(panes));
        m_controllerChange = m_controller->addListener([this] { m_busy.changed(); });
    }

    tk::ViewPtr contentOf(const QString& id) const
    {
        // The first entry with the id wins. An unknown id, or content that yields no widget, gives
        // an empty box, so the split view does not get a null view.
        for (const PanelEntry& entry : view().props().entries) {
            if (entry.id != id)
                continue;
            tk::ViewPtr content =
                entry.content ? buildWidgetFromQuorlElement(entry.content) : nullptr;
            return content ? content : tk::SizedBox::shrink();
        }
        return tk::SizedBox::shrink();
    }

    std::shared_ptr<tk::SplitViewController> m_controller;
    Subscription m_controllerChange;
    // Takes the function rather than the notifier itself, so the flag is looked up in the current
    // engine context at each use.
    BusyFlagHold m_busy{&panelResizeDragNotifier};
};

// A PanelLayout whose children's parameters are bound to live values: built again from the
// children whenever one of them changes.
class ReactivePanelLayout final : public tk::StatefulView {
public:
    struct Props {
        std::vector<std::shared_ptr<QuorlListenable>> listenables;
        tk::Axis axis = tk::Axis::horizontal;
        std::vector<QuorlElementRef> children;
    };
    TK_VIEW_CLASS(ReactivePanelLayout)
    explicit ReactivePanelLayout(Props props)
        : StatefulView(nullptr)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class ReactivePanelLayoutState final : public tk::State<ReactivePanelLayout> {
public:
    void initState() override { listen(view().props().listenables); }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const ReactivePanelLayout&>(oldView).props().listenables;
        // Compares pointers: the same listenable objects in the same order need no new
        // registration.
        if (old == view().props().listenables)
            return;
        unlisten(old);
        listen(view().props().listenables);
    }

    void dispose() override { unlisten(view().props().listenables); }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        // The entries are read again on each build, which is how a changed live value gets in.
        // PanelLayoutState then compares them and replaces its controller only if a size, limit,
        // id or switch differs.
        return tk::make<PanelLayout>(
            {.axis = view().props().axis, .entries = readPanelEntries(view().props().children)});
    }

private:
    // A listenable shared by two children is in the list twice; it is added once per occurrence,
    // and unlisten() removes it the same way.
    void listen(const std::vector<std::shared_ptr<QuorlListenable>>& listenables)
    {
        for (const auto& listenable : listenables)
            listenable->addListener(m_listener);
    }
    void unlisten(const std::vector<std::shared_ptr<QuorlListenable>>& listenables)
    {
        for (const auto& listenable : listenables)
            listenable->removeListener(m_listener);
    }

    // One listener object is kept for the whole life of the state, because removing needs the same
    // one that was added. A notification that arrives while the view is not mounted is ignored.
    QuorlListener m_listener = makeQuorlListener([this] {
        if (mounted())
            setState();
    });
};

std::unique_ptr<tk::StateBase> ReactivePanelLayout::createState() const
{
    return std::make_unique<ReactivePanelLayoutState>();
}

class QuorlPanelLayoutBuilder final : public QuorlMultiWidgetBuilder {
public:
    QuorlPanelLayoutBuilder()
        : QuorlMultiWidgetBuilder(u"PanelLayout"_qs)
    {}
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override
    {
        // Anything but "vertical", a missing direction included, lays the panels out horizontally.
        const tk::Axis axis = params->get<QString>(Value(u"direction"_qs)) == u"vertical"_qs
                                  ? tk::Axis::vertical
                                  : tk::Axis::horizontal;
        std::vector<std::shared_ptr<QuorlListenable>> listenables;
        for (const QuorlElementRef& child : children) {
            mountQuorlElement(*child);
            // Held here: the list belongs to the parameters, which may be made for this call.
            const std::shared_ptr<QuorlParams> params = QuorlParams::fromElement(child);
            for (const auto& listenable : params->listenables())
                listenables.push_back(listenable);
        }
        // With no live value among the children, the entries are read once here and nothing has to
        // be listened to.
        if (!listenables.empty())
            return tk::make<ReactivePanelLayout>(
                {.listenables = std::move(listenables), .axis = axis, .children = children});
        return tk::make<PanelLayout>({.axis = axis, .entries = readPanelEntries(children)});
    }
};

} // namespace

// content is left out on purpose of this comparison: PanelLayoutState uses it to decide whether
// the panes must be set up anew, and new content alone does not require that.
bool PanelEntry::operator==(const PanelEntry& other) const
{
    return id == other.id && pixel == other.pixel && minPixel == other.minPixel &&
           maxPixel == other.maxPixel && fraction == other.fraction &&
           minFraction == other.minFraction && maxFraction == other.maxFraction &&
           visible == other.visible && autoHide == other.autoHide;
}

ValueNotifier<bool>& panelResizeDragNotifier()
{
    return EngineContext::require().slot<BusyFlags>().panelResizeDrag;
}

ValueNotifier<bool>& previewLayoutBusyNotifier()
{
    return EngineContext::require().slot<BusyFlags>().previewLayoutBusy;
}

// Raises the flag on the first change and starts a timer of kHold that calls release(). The flag
// is set only if it is down, as another layout may have raised it already.
void BusyFlagHold::changed()
{
    m_holding = true;
    if (!m_flag().value())
        m_flag().setValue(true);
    m_timer = Timer::singleShot(kHold, [this] { release(); });
}

void BusyFlagHold::release()
{
    m_timer.cancel();
    // A second call does nothing, and a layout that was never resized does not lower a flag raised
    // by another.
    if (!std::exchange(m_holding, false))
        return;
    if (m_flag().value())
        m_flag().setValue(false);
}

// A pixel size wins over a fraction, and an entry with neither gets a fraction of 1. For example,
// pixel 200 with fraction 0.5 gives 200 pixels.
tk::SplitPane splitPaneOf(const PanelEntry& entry)
{
    return {.id = entry.id,
            .visible = entry.visible,
            .size = entry.pixel ? tk::SplitSize::pixel(*entry.pixel)
                                : tk::SplitSize::fraction(entry.fraction.value_or(1)),
            .minimum = limitOf(entry.minPixel, entry.minFraction),
            .maximum = limitOf(entry.maxPixel, entry.maxFraction),
            .autoHide = entry.autoHide};
}

// Keeps the order of the children. If one of them is invalid, its exception passes through and no
// partial list is returned.
std::vector<PanelEntry> readPanelEntries(const std::vector<QuorlElementRef>& children)
{
    std::vector<PanelEntry> entries;
    entries.reserve(children.size());
    for (const QuorlElementRef& child : children)
        entries.push_back(readEntry(child));
    return entries;
}

std::unique_ptr<tk::StateBase> PanelLayout::createState() const
{
    return std::make_unique<PanelLayoutState>();
}

// Has to run before a "PanelLayout" element is built, since this makes the builder known under
// that name.
void registerPanelLayoutBuilder()
{
    QuorlRegister::instance().addAllBuilders({std::make_shared<QuorlPanelLayoutBuilder>()});
}

} // namespace quorl
