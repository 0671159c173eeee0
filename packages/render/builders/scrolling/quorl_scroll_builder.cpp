/*
 * Turns a QuorlScroll element into a QuorlScrollView. build() picks the macro templates out of the
 * children, parses the configuration into a shared constant object, wraps the two callbacks and
 * assembles a set of builder functions that the scroll view calls for single items, separators,
 * underlays and the selector. Items come either from the item template, which needs an explicit
 * count, or from the ordinary children. Numbers from the document are clamped before they are
 * narrowed to int, and moved counts and configuration values are logged as warnings.
 */
#include "render/builders/scrolling/quorl_scroll_builder.h"

#include "render/builders/builder_reads.h"
#include "render/builders/callback_arguments.h"
#include "render/builders/scrolling/quorl_variable.h"
#include "render/pipeline.h"
#include "render/quorl_macros_builder.h"
#include "render/quorl_params.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"

#include "element_parser/markup/element_kinds.h"

#include "scroll/quorl_scroll_view.h"
#include "scroll/scroll_item_manager.h"

#include "base/log_sink.h"

#include "toolkit/widgets/layout_views.h"

#include <cmath>
#include <limits>

namespace quorl {

namespace {

using TemplateRef = std::shared_ptr<QuorlMacrosElement>;

void warn(const QString& line)
{
    logEvent(LogLevel::Warning, u"SCROLL", line);
}

// The template of that id: the first child with the id, when it is a macro definition.
TemplateRef templateOf(const std::vector<QuorlElementRef>& children, const QString& id)
{
    const QuorlElementRef child = getChildById(children, Value(id));
    // A child that has the id but is no macro definition counts as no template. The static cast
    // below relies on this check.
    if (!child || child->kind() != QuorlElementKind::Macros)
        return nullptr;
    return std::static_pointer_cast<QuorlMacrosElement>(child);
}

std::optional<QuorlParamsRef> objectOf(const QuorlParams& params, const QString& name)
{
    return params.get<QuorlParamsRef>(Value(name));
}

// Makes the view of one template copy. A plain Value among the arguments is fixed for that copy,
// while one made by QuorlVariable::toArgument() is a reactive variable.
tk::ViewPtr instance(const TemplateRef& templateElement, QuorlMacroArguments arguments)
{
    return tk::make<QuorlMacrosBuilder>(
        {.macroTemplate = templateElement, .params = std::move(arguments)});
}

// A null entry means that the document gives no such template.
struct Templates {
    TemplateRef item;
    TemplateRef selector;
    TemplateRef separator;
    TemplateRef underlay;
};

// The builders of the three optional templates; the item builder is the caller's.
std::shared_ptr<QuorlScrollBuilders> templateBuilders(const Templates& templates)
{
    auto builders = std::make_shared<QuorlScrollBuilders>();
    // Each function captures its own shared pointer, so a template lives as long as the builders
    // that use it. For an absent template the function stays unset.
    if (TemplateRef selector = templates.selector) {
        builders->selector = [selector](tk::BuildContext&, bool focused) {
            // The focus flag is passed as a reactive variable because it changes during the life
            // of the selector; the indexes below are plain values.
            return instance(selector,
                            {{u"isFocused"_qs, QuorlVariable{Value(focused)}.toArgument()}});
        };
    }
    if (TemplateRef separator = templates.separator) {
        builders->separator = [separator](tk::BuildContext&, int index) {
            return instance(separator, {{u"index"_qs, Value(std::int64_t(index))}});
        };
    }
    if (TemplateRef underlay = templates.underlay) {
        builders->underlay = [underlay](tk::BuildContext&, int index) {
            return instance(underlay, {{u"index"_qs, Value(std::int64_t(index))}});
        };
    }
    return builders;
}

// The item count within [0, the engine's bound], with a warning when it was moved.
int boundedCount(std::int64_t count)
{
    // Clamping is done in 64 bits, before the cast to int, so a huge count cannot wrap around. A
    // count of -4 becomes 0 and is logged.
    const std::int64_t bounded =
        std::clamp<std::int64_t>(count, 0, ScrollItemManager::kMaxItemCount);
    if (bounded != count)
        warn(QStringLiteral("QuorlScroll: itemCount %1 is outside [0, %2]; %3 is used")
                 .arg(count)
                 .arg(ScrollItemManager::kMaxItemCount)
                 .arg(bounded));
    return int(bounded);
}

} // namespace

QuorlScrollBehavior QuorlScrollBuilder::parseQuorlScrollBehavior(const QString& text)
{
    // Any text other than "ensureVisible", misspelt ones included, means center.
    return text == u"ensureVisible" ? QuorlScrollBehavior::ensureVisible
                                    : QuorlScrollBehavior::center;
}

// Reads positional parameters: the kind at 0 and its number at 1. An absent or unknown kind gives
// the single axis layout.
ScrollGridDelegate QuorlScrollBuilder::parseScrollGridDelegate(const QuorlParams& params)
{
    const QString kind = params.getValue<QString>(Value(0));
    if (kind == u"fixedCount")
        return FixedCountDelegate{
            // The count defaults to 1 and is clamped before the narrowing cast: 12000 becomes 9999
            // and -3 becomes 0. No warning is logged for this clamp.
            int(std::clamp<std::int64_t>(params.getValue<std::int64_t>(Value(1), 1), 0, 9999))};
    if (kind == u"maxExtent")
        return MaxExtentDelegate{
            // Without a number the extent is the largest double, so it sets no practical limit.
            params.getValue<double>(Value(1), std::numeric_limits<double>::max())};
    return SingleAxisDelegate{};
}

// Reads the kind from position 0 and the details by name. An absent or unknown kind yields the
// default curved animation, and details that are left out keep the defaults of the chosen struct.
AnimationConfig QuorlScrollBuilder::parseAnimationConfig(const QuorlParams& params)
{
    const QString kind = params.getValue<QString>(Value(0));
    if (kind == u"curved") {
        CurvedAnimationConfig curved;
        // The configuration stores the address of the curve, not a copy, so the object
        // parseCurve() refers to must outlive it.
        if (const auto name = params.get<QString>(Value(u"curve"_qs)))
            curved.curve = &QuorlValueParser::parseCurve(*name);
        curved.duration = params.get<Duration>(Value(u"duration"_qs)).value_or(curved.duration);
        return curved;
    }
    if (kind == u"spring") {
        SpringAnimationConfig spring;
        spring.stiffness = params.getValue<double>(Value(u"stiffness"_qs), spring.stiffness);
        spring.damping = params.getValue<double>(Value(u"damping"_qs), spring.damping);
        spring.mass = params.getValue<double>(Value(u"mass"_qs), spring.mass);
        if (const auto tolerance = objectOf(params, u"tolerance"_qs))
            spring.tolerance = QuorlValueParser::parseTolerance(**tolerance);
        return spring;
    }
    return CurvedAnimationConfig{};
}

// Reads either the `config` object or the element's own parameters, as build() decides. Fields
// that are read under an `if` keep the default of ScrollConfig when the parameter is absent; the
// others name their default here.
ScrollConfig QuorlScrollBuilder::parseScrollConfig(const QuorlParams& params)
{
    ScrollConfig config;
    // Any direction other than "horizontal" is taken as vertical.
    if (const auto direction = params.get<QString>(Value(u"direction"_qs)))
        config.direction = *direction == u"horizontal" ? tk::Axis::horizontal : tk::Axis::vertical;
    config.spacing = params.getValue<double>(Value(u"spacing"_qs), 0.0);
    config.crossSpacing = params.getValue<double>(Value(u"crossSpacing"_qs), 0.0);
    if (const auto padding = objectOf(params, u"padding"_qs))
        config.padding = QuorlValueParser::parseEdgeInsets(**padding);
    if (const auto grid = objectOf(params, u"gridDelegate"_qs))
        config.gridDelegate = parseScrollGridDelegate(**grid);
    if (const auto animation = objectOf(params, u"animationConfig"_qs))
        config.animationConfig = parseAnimationConfig(**animation);
    if (const auto estimate = objectOf(params, u"estimatedItemSize"_qs))
        config.estimatedItemSize = QuorlValueParser::parseSize(**estimate);
    config.clampEdges = params.getValue<bool>(Value(u"clampEdges"_qs), true);
    if (const auto text = params.get<QString>(Value(u"textDirection"_qs)))
        config.textDirection = QuorlValueParser::parseTextDirection(*text);
    if (const auto clip = params.get<QString>(Value(u"clipBehavior"_qs)))
        config.clipBehavior = QuorlValueParser::parseClip(*clip);
    // An absent debounce is a zero duration, whereas the held key delay below falls back to the
    // default in ScrollConfig.
    config.keyDebounce = params.get<Duration>(Value(u"keyDebounce"_qs)).value_or(Duration{});
    config.heldKeyActivationDelay = params.get<Duration>(Value(u"heldKeyActivationDelay"_qs))
                                        .value_or(config.heldKeyActivationDelay);
    if (const auto behavior = params.get<QString>(Value(u"defaultBehavior"_qs)))
        config.defaultBehavior = parseQuorlScrollBehavior(*behavior);
    config.scrollWheelSensitivity =
        params.getValue<double>(Value(u"scrollWheelSensitivity"_qs), 1.0);
    config.enableDragScroll = params.getValue<bool>(Value(u"enableDragScroll"_qs), true);
    if (const auto cursor = params.get<QString>(Value(u"itemMouseCursor"_qs)))
        config.itemMouseCursor = QuorlValueParser::parseMouseCursor(*cursor);
    config.keepAliveEnabled = params.getValue<bool>(Value(u"keepAliveEnabled"_qs), false);
    // These two are assigned as optionals, so an absent value stays distinct from a written 0 or
    // false.
    config.cacheExtent = params.get<double>(Value(u"cacheExtent"_qs));
    config.shrinkWrap = params.get<bool>(Value(u"shrinkWrap"_qs));

    QStringList warnings;
    // Bounds are applied once all fields are read, so this must remain the last step; a field set
    // after it would escape the limits.
    ScrollConfig bounded = boundedScrollConfig(std::move(config), &warnings);
    for (const QString& line : warnings)
        warn(line);
    return bounded;
}

tk::ViewPtr QuorlScrollBuilder::build(const QuorlParamsRef& params,
                                      const std::vector<QuorlElementRef>& children) const
{
    // The templates are looked up by id, so their order among the children does not matter unless
    // two share an id, where the first one counts.
    const Templates templates{.item = templateOf(children, u"itemBuilder"_qs),
                              .selector = templateOf(children, u"selectorBuilder"_qs),
                              .separator = templateOf(children, u"separatorBuilder"_qs),
                              .underlay = templateOf(children, u"underlayBuilder"_qs)};
    // The configuration is the `config` object's, else the element's own parameters of the same
    // names (`QuorlScroll spacing:8 direction:horizontal`), as the vocabulary declares both.
    const std::optional<QuorlParamsRef> configObject = objectOf(*params, u"config"_qs);
    // The choice is for the whole set: once a `config` object exists, layout parameters written on
    // the element itself are not read.
    auto config = std::make_shared<const ScrollConfig>(
        parseScrollConfig(configObject ? **configObject : *params));
    // Clamped in 64 bits before the cast, with -1 as the lowest value let through. The item count
    // plays no part in this limit.
    const int initialIndex =
        int(std::clamp<std::int64_t>(params->getValue<std::int64_t>(Value(u"initialIndex"_qs), 0),
                                     -1, ScrollItemManager::kMaxItemCount));
    const bool autofocus = params->getValue<bool>(Value(u"autofocus"_qs), false);
    const auto indexChanged = params->getCallbackVariable(Value(u"onIndexChanged"_qs));
    const auto selected = params->getCallbackVariable(Value(u"onSelect"_qs));
    std::function<void(int, bool)> onIndexChanged;
    // The function stays empty without a callback variable, so the wrapper never calls through a
    // null one.
    if (indexChanged) {
        onIndexChanged = [indexChanged](int index, bool focused) {
            quorlCallWithArguments(indexChanged, {{u"index"_qs, Value(std::int64_t(index))},
                                                  {u"isFocused"_qs, Value(focused)}});
        };
    }
    std::function<void(int)> onSelect;
    if (selected) {
        onSelect = [selected](int index) {
            quorlCallWithArguments(selected, {{u"index"_qs, Value(std::int64_t(index))}});
        };
    }

    std::shared_ptr<QuorlScrollBuilders> builders = templateBuilders(templates);
    int count = 0;
    if (TemplateRef item = templates.item) {
        // Template copies have no natural number, so a missing itemCount gives an empty box. A
        // written 0 still builds a scroll view, with no items.
        const std::optional<std::int64_t> written =
            params->get<std::int64_t>(Value(u"itemCount"_qs));
        if (!written)
            return builderReads::emptyBox(params->getWidgetKey());
        count = boundedCount(*written);
        // The index is fixed for a copy, while the focus flag is a variable of its own, so moving
        // the focus need not build the item anew.
        builders->item = [item](tk::BuildContext&, int index, bool focused) {
            return instance(item, {{u"index"_qs, Value(std::int64_t(index))},
                                   {u"isFocused"_qs, QuorlVariable{Value(focused)}.toArgument()}});
        };
    } else {
        // Without an item template the items are the children that are not macro definitions, in
        // document order. With one, such children are not shown.
        std::vector<QuorlElementRef> items;
        for (const QuorlElementRef& child : children) {
            if (child && child->kind() != QuorlElementKind::Macros)
                items.push_back(child);
        }
        if (items.empty())
            return builderReads::emptyBox(params->getWidgetKey());
        // Here itemCount is optional and defaults to the number of children. It may be lower,
        // which leaves the last children out, or higher, which the item builder has to cope with.
        count = boundedCount(
            params->getValue<std::int64_t>(Value(u"itemCount"_qs), std::int64_t(items.size())));
        // The lambda holds a copy of the list, because `items` is local to build(), and an element
        // becomes a view only when its index is asked for.
        builders->item = [items](tk::BuildContext&, int index, bool) -> tk::ViewPtr {
            tk::ViewPtr view;
            // With three children and itemCount 5, indexes 3 and 4 fail this check and become
            // boxes of zero size. A child that yields no view gets the same box.
            if (index >= 0 && index < int(items.size()))
                view = buildWidgetFromQuorlElement(items[std::size_t(index)]);
            return view ? view : tk::make<tk::SizedBox>({.width = 0, .height = 0});
        };
    }
    return tk::make<QuorlScrollView>({.key = params->getWidgetKey(),
                                      .itemCount = count,
                                      .builders = std::move(builders),
                                      .config = std::move(config),
                                      .autofocus = autofocus,
                                      .initialIndex = initialIndex,
                                      .onIndexChanged = std::move(onIndexChanged),
                                      .onSelect = std::move(onSelect)});
}

} // namespace quorl
