#include "render/builders/observers/viewport_observers.h"

#include "render/builders/builder_reads.h"
#include "render/builders/element_outputs.h"
#include "render/quorl_params.h"

#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/pointer_views.h"

#include <algorithm>

namespace quorl {

using namespace builderReads;

namespace {

using Output = std::shared_ptr<QuorlSubscribeVariable>;

const QStringList kViewportOutputs = {
    u"width"_qs,    u"height"_qs,    u"orientation"_qs, u"formFactor"_qs,
    u"touch"_qs,    u"keyboard"_qs,  u"safeTop"_qs,     u"safeBottom"_qs,
    u"safeLeft"_qs, u"safeRight"_qs, u"textScale"_qs,
};

// Compares with the variable's current value first; a change is a notifying write.
void writeIfChanged(const Output& output, const Value& value)
{
    if (output && output->value() != value)
        quorlWriteNotifying(output, value);
}

// ---- ViewportData

class QuorlViewportDataWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // The outputs given, in publication order.
        std::vector<std::pair<QString, Output>> outputs{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlViewportDataWidget)
    explicit QuorlViewportDataWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class ViewportDataState final : public tk::State<QuorlViewportDataWidget> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const tk::MediaQueryData* media = tk::MediaQuery::maybeOf(
            context, tk::MediaQueryAspect::size | tk::MediaQueryAspect::padding |
                         tk::MediaQueryAspect::viewInsets | tk::MediaQueryAspect::textScaler);
        apply(media ? *media : tk::MediaQueryData());
        return view().props().child;
    }

private:
    void apply(const tk::MediaQueryData& media)
    {
        const std::vector<std::pair<QString, Value>> values = quorlViewportValues(media);
        QuorlBatchedOutputs changed;
        for (const auto& [name, output] : view().props().outputs) {
            const auto value =
                std::find_if(values.begin(), values.end(),
                             [&name = name](const auto& entry) { return entry.first == name; });
            changed.write(output, value->second);
        }
        // The views below are built after this one and read the new values themselves.
        if (!m_applied) {
            m_applied = true;
            return;
        }
        changed.notifyAfterFrame(anchor());
    }

    bool m_applied = false;
};

std::unique_ptr<tk::StateBase> QuorlViewportDataWidget::createState() const
{
    return std::make_unique<ViewportDataState>();
}

// ---- PointerData

// The mouse's offset from the centre of the region's box, written to "x" and "y".
void publishOffset(tk::BuildContext& context, const tk::PointerEvent& event, const Output& x,
                   const Output& y)
{
    auto* box = dynamic_cast<tk::RenderBox*>(context.findRenderObject());
    if (!box || !box->hasSize())
        return;
    const tk::Offset centre = box->transformToRoot().transformPoint(box->size().center());
    writeIfChanged(x, Value(event.position.dx - centre.dx));
    writeIfChanged(y, Value(event.position.dy - centre.dy));
}

} // namespace

std::vector<std::pair<QString, Value>> quorlViewportValues(const tk::MediaQueryData& media)
{
    const double width = media.size.width;
    const double height = media.size.height;
    const double shorter = std::min(width, height);
    const QString formFactor = shorter < 600   ? u"phone"_qs
                               : shorter < 900 ? u"tablet"_qs
                                               : u"desktop"_qs;
    return {
        {u"width"_qs, Value(width)},
        {u"height"_qs, Value(height)},
        {u"orientation"_qs, Value(width > height ? u"landscape"_qs : u"portrait"_qs)},
        {u"formFactor"_qs, Value(formFactor)},
        {u"touch"_qs, Value(false)},
        {u"keyboard"_qs, Value(media.viewInsets.bottom)},
        {u"safeTop"_qs, Value(media.padding.top)},
        {u"safeBottom"_qs, Value(media.padding.bottom)},
        {u"safeLeft"_qs, Value(media.padding.left)},
        {u"safeRight"_qs, Value(media.padding.right)},
        {u"textScale"_qs, Value(media.textScaler.scale(1))},
    };
}

tk::ViewPtr QuorlViewportDataBuilder::build(const QuorlParamsRef& params,
                                            const tk::ViewPtr& child) const
{
    std::vector<std::pair<QString, Output>> outputs;
    for (const QString& name : kViewportOutputs) {
        if (Output output = quorlOutputVariable(*params, name))
            outputs.emplace_back(name, std::move(output));
    }
    return tk::make<QuorlViewportDataWidget>({.key = params->getWidgetKey(),
                                              .outputs = std::move(outputs),
                                              .child = childOrEmptyBox(child)});
}

tk::ViewPtr QuorlHoveredBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    const Output hovered = quorlRequiredOutputVariable(*params, u"hovered"_qs);
    return tk::make<tk::MouseRegion>({
        .key = params->getWidgetKey(),
        .onEnter = [hovered](const tk::PointerEvent&) { writeIfChanged(hovered, Value(true)); },
        .onExit = [hovered](const tk::PointerEvent&) { writeIfChanged(hovered, Value(false)); },
        .child = childOrEmptyBox(child),
    });
}

tk::ViewPtr QuorlPointerDataBuilder::build(const QuorlParamsRef& params,
                                           const tk::ViewPtr& child) const
{
    const Output x = quorlRequiredOutputVariable(*params, u"x"_qs);
    const Output y = quorlRequiredOutputVariable(*params, u"y"_qs);
    const tk::ViewPtr content = childOrEmptyBox(child);
    return tk::make<tk::Builder>(
        {.key = params->getWidgetKey(),
         .builder = [x, y, content](tk::BuildContext& context) -> tk::ViewPtr {
             return tk::make<tk::MouseRegion>({
                 .onHover =
                     [place = &context, x, y](const tk::PointerEvent& event) {
                         // A drag is no hover: the values stay while a button is held.
                         if (event.buttons == 0)
                             publishOffset(*place, event, x, y);
                     },
                 .onExit =
                     [x, y](const tk::PointerEvent&) {
                         writeIfChanged(x, Value(0.0));
                         writeIfChanged(y, Value(0.0));
                     },
                 .child = content,
             });
         }});
}

QuorlElementBuilderRef makeViewportObserverBuilder(const QString& name)
{
    if (name == u"ViewportData")
        return std::make_shared<QuorlViewportDataBuilder>();
    if (name == u"Hovered")
        return std::make_shared<QuorlHoveredBuilder>();
    if (name == u"PointerData")
        return std::make_shared<QuorlPointerDataBuilder>();
    return nullptr;
}

} // namespace quorl
