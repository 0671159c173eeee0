/*
 * Compiles a loop element whose value runs over and over from 0 to 1. The first child is compiled
 * normally, then the elements whose parameters compute something from the loop variable are
 * rebuilt off to the side at a series of values, and the styles that differ become CSS keyframes.
 * If one such reader has no node or no differing style, the loop as a whole is handed to the
 * page's script clock instead. The variable, the curve and the cache of sampled frames are shared
 * by the methods, so compile() sets the first two before anything is sampled.
 */
#include "web_render/builders/motion/animated_loop.h"

#include "base/number_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/binding_script.h"
#include "web_render/compile.h"
#include "web_render/compile_warning.h"
#include "web_render/css_text_check.h"
#include "web_render/curves.h"
#include "web_render/element_read.h"
#include "web_render/expr_usage.h"
#include "web_render/web_asset_hooks.h"
#include "web_render/web_builder.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace quorl {

namespace {

// Both ends count: ten steps of a tenth, from 0% to 100%. The sampling divides its index by 10, so
// the two numbers have to change together.
constexpr int kLoopSamples = 11;

// Probe builds are thrown away: their notices of used assets and refused CSS are muted.
class LoopProbeQuietScope {
public:
    LoopProbeQuietScope()
        : m_saved(WebAssetHooks::current())
    {
        // The constructor has already copied the current hooks, so clearing the live ones loses
        // nothing and the destructor can put them back.
        WebAssetHooks& hooks = WebAssetHooks::current();
        hooks.onAssetUrl = nullptr;
        hooks.onAssetProbe = nullptr;
        hooks.onUnsafeCss = nullptr;
    }
    ~LoopProbeQuietScope() { WebAssetHooks::current() = std::move(m_saved); }
    LoopProbeQuietScope(const LoopProbeQuietScope&) = delete;
    LoopProbeQuietScope& operator=(const LoopProbeQuietScope&) = delete;

private:
    WebAssetHooks m_saved;
};

// Gives the loop variable its value back on every way out of the sampling.
class LoopValueRestore {
public:
    explicit LoopValueRestore(QuorlSubscribeVariable& variable)
        : m_variable(variable)
        , m_value(variable.value())
    {}
    // Set without notifying, as the probes do, so sampling does not announce a change to the
    // variable's subscribers.
    ~LoopValueRestore() { m_variable.setValueWithoutNotify(m_value); }
    LoopValueRestore(const LoopValueRestore&) = delete;
    LoopValueRestore& operator=(const LoopValueRestore&) = delete;

private:
    QuorlSubscribeVariable& m_variable;
    Value m_value;
};

// A number of milliseconds truncated: a duration's milliseconds, a number's whole part.
std::optional<std::int64_t> loopMilliseconds(const QuorlElement& element, const QString& key)
{
    const std::optional<Value> value = ElementRead::read(element, key);
    if (!value)
        return std::nullopt;
    if (value->isDuration())
        return value->toDuration().inMilliseconds();
    // Whole numbers skip the clamp below, as they need no conversion from floating point.
    if (value->isInt())
        return value->toInt();
    const std::optional<Value> number = ElementRead::parseNumber(*value);
    if (!number || !std::isfinite(number->toNumber()))
        return std::nullopt;
    // Converting a double outside the integer's range is undefined, hence the clamp after the
    // finite check. 250.9 becomes 250.
    return static_cast<std::int64_t>(std::clamp(number->toNumber(), -1e15, 1e15));
}

// The inline styles the element's web builder writes now; none without a builder or a node.
std::optional<OrderedTextMap> loopProbeStyles(const WebRegister& builders,
                                              const QuorlElement& element)
{
    if (!element.hasName())
        return std::nullopt;
    const WebBuilder* builder = builders.find(element.name());
    if (!builder || builder->isPending())
        return std::nullopt;
    WebNodeArena scratch;
    LoopProbeQuietScope quiet;
    // Builders only read the element; their signature predates const elements.
    QuorlElement& built = const_cast<QuorlElement&>(element);
    // The builders get no children here, so a probe yields the element's own styles and costs
    // nothing for the subtree.
    WebNode* node = nullptr;
    if (builder->kind() == WebBuilder::Kind::multi)
        node = static_cast<const WebMultiBuilder&>(*builder).build(scratch, built, {});
    else
        node = static_cast<const WebWidgetBuilder&>(*builder).build(scratch, built, nullptr);
    if (!node)
        return std::nullopt;
    return node->styles;
}

bool loopExpressionReads(const Value& raw, const QuorlSubscribeVariable& variable)
{
    const auto expression = raw.hostAs<QuorlExpressionContext>();
    if (!expression)
        return false;
    for (const auto& read : ExprUsage::of(*expression).reads) {
        if (read.get() == &variable)
            return true;
        // Reading a member of the loop value counts as reading the loop value, so the member is
        // traced back to its plain base.
        if (const auto* member = dynamic_cast<const QuorlMemberSubscribeVariable*>(read.get());
            member && &member->plainBase() == &variable)
            return true;
    }
    return false;
}

// Whether a parameter of the element (its object parameters' too) is an expression over the
// variable; the variable itself does not count.
bool loopParamsRead(const QuorlElement& element, const QuorlSubscribeVariable& variable)
{
    const auto reads = [&](const Value& raw) {
        if (loopExpressionReads(raw, variable))
            return true;
        const QuorlElementRef object = elementOf(raw);
        // Only object elements are descended into. They are parameters, not children, so the walk
        // over the loop's content does not reach them.
        return object && object->isObjectElement() && loopParamsRead(*object, variable);
    };
    for (const Value& raw : element.positionalParams()) {
        if (reads(raw))
            return true;
    }
    for (const auto& [key, raw] : element.params()) {
        if (reads(raw))
            return true;
    }
    return false;
}

// Each element of the loop's content, every element before its children.
template <typename Visit> void forEachInLoop(const QuorlElement& loop, const Visit& visit)
{
    // An explicit stack replaces recursion. Siblings are pushed last to first, so they are popped
    // in document order. A visit that returns false ends the whole walk, not just that element's
    // subtree.
    std::vector<const QuorlElement*> pending;
    const std::vector<QuorlElementRef> top = WebCompiler::rawChildren(loop);
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        pending.push_back(it->get());
    while (!pending.empty()) {
        const QuorlElement* element = pending.back();
        pending.pop_back();
        if (!visit(*element))
            return;
        const std::vector<QuorlElementRef> kids = WebCompiler::rawChildren(*element);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            pending.push_back(it->get());
    }
}

} // namespace

// Whole seconds are written as seconds, anything else as milliseconds: 2000 gives "2s", 600 gives
// "600ms" and -1500 gives "-1500ms".
QString cssSeconds(std::int64_t ms)
{
    if (ms % 1000 == 0)
        return intToText(ms / 1000) + u's';
    return intToText(ms) + QStringLiteral("ms");
}

AnimatedLoopCompiler::AnimatedLoopCompiler(WebCompiler& compiler)
    : m_compiler(compiler)
{}

WebNode* AnimatedLoopCompiler::compile(QuorlElement& element)
{
    WebPageState& page = m_compiler.page();
    m_variable = ElementRead::varAt(element, QStringLiteral("value"));
    const std::vector<QuorlElementRef> kids = WebCompiler::children(element);
    // Pushed before the child is compiled and taken back after it, this map links elements to
    // their nodes. The maps form a stack, so an exception must pop it too, or an enclosing loop
    // would take this one for its own.
    if (m_variable)
        page.loopNodeMaps.emplace_back();
    WebNode* node = nullptr;
    try {
        node = kids.empty() ? nullptr : m_compiler.compileElement(*kids.front());
    } catch (...) {
        if (m_variable)
            page.loopNodeMaps.pop_back();
        throw;
    }
    NodeMap nodes;
    if (m_variable) {
        nodes = std::move(page.loopNodeMaps.back());
        page.loopNodeMaps.pop_back();
    }
    if (!node || !m_variable)
        return node;

    // The root comes from the same raw children that the later walks visit, because `skip` is
    // compared with them by address.
    const std::vector<QuorlElementRef> raw = WebCompiler::rawChildren(element);
    const QuorlElement* root = raw.empty() ? nullptr : raw.front().get();
    m_curve = ElementRead::strAt(element, QStringLiteral("curve")).value_or(QString());

    // Decided before any keyframes are attached, so a loop is driven either by CSS or by the
    // clock, not half by each. The frames sampled by this test stay cached for the steps below.
    if (hasUnstyledRead(element, nodes)) {
        page.addressedNodes.insert(node);
        WebScriptedLoop loop;
        loop.node = node;
        loop.value = m_variable;
        loop.durationMs = loopMilliseconds(element, QStringLiteral("duration")).value_or(600);
        loop.delayMs = loopMilliseconds(element, QStringLiteral("delay")).value_or(0);
        if (!m_curve.isEmpty())
            loop.curve = m_curve;
        loop.paused = ElementRead::rawAt(element, QStringLiteral("paused"));
        page.scriptedLoops.push_back(std::move(loop));
        m_compiler.warn(
            web_warning::scriptedLoop,
            QStringLiteral("`Animated loop:` is driven by a clock in the page's script: "
                           "its value is read by something a style sheet does not "
                           "animate (a text, a condition, a list of points). It runs "
                           "on the main thread while it is on screen"));
        return node;
    }
    const QuorlElement* skip = nullptr;
    if (root) {
        // The root is tried without asking whether it reads the value through an expression, so
        // one that takes the bare variable as a parameter is animated too. Its frames go on the
        // returned node, and skipping it later avoids a second animation there.
        if (const std::optional<Blocks>& blocks = frames(*root)) {
            attach(element, *node, *blocks);
            skip = root;
        }
    }
    animateReads(element, nodes, skip);
    return node;
}

bool AnimatedLoopCompiler::readsLoopValue(const QuorlElement& element) const
{
    return loopParamsRead(element, *m_variable);
}

// A reader fails when it has no node in the map or when its samples give no frames, as with a text
// whose content changes but whose styles do not. The walk stops at the first failure.
bool AnimatedLoopCompiler::hasUnstyledRead(const QuorlElement& loop, const NodeMap& nodes)
{
    bool unstyled = false;
    forEachInLoop(loop, [&](const QuorlElement& element) {
        if (readsLoopValue(element) && (!nodes.contains(&element) || !frames(element)))
            unstyled = true;
        return !unstyled;
    });
    return unstyled;
}

// An empty result is cached as well, so an element is sampled once however often it is asked for.
// The key is the address alone, so entries hold only for the variable and curve they were sampled
// with. Use the returned reference before the next call, which may insert.
const std::optional<AnimatedLoopCompiler::Blocks>&
AnimatedLoopCompiler::frames(const QuorlElement& element)
{
    auto found = m_frames.find(&element);
    if (found == m_frames.end())
        found = m_frames.insert(&element, sample(element));
    return *found;
}

std::optional<AnimatedLoopCompiler::Blocks>
AnimatedLoopCompiler::sample(const QuorlElement& element)
{
    // A member variable is not written to, so its builds all see the same value and no style
    // differs because of the loop.
    const bool plain = !dynamic_cast<const QuorlMemberSubscribeVariable*>(m_variable.get());
    std::map<int, OrderedTextMap> samples;
    {
        LoopValueRestore restore(*m_variable);
        for (int i = 0; i < kLoopSamples; ++i) {
            const double t = i / 10.0;
            // The curve is applied here, while the percentage keeps the uneased time.
            const double value =
                m_curve.isEmpty() || m_curve == u"linear" ? t : WebCurves::curveValue(m_curve, t);
            if (plain)
                m_variable->setValueWithoutNotify(Value(value));
            ++m_compiler.page().probeRebuilds;
            std::optional<OrderedTextMap> styles =
                loopProbeStyles(m_compiler.webRegister(), element);
            // One failed build discards the whole element. The restore object still puts the
            // variable back on this return.
            if (!styles)
                return std::nullopt;
            // Rounded because tenths are inexact in binary and truncation could lose a percent.
            // The ordered map keeps the frames ascending.
            samples.emplace(static_cast<int>(std::lround(100 * t)), std::move(*styles));
        }
    }
    // The properties that change (a frame without one counts as one more value), in code-unit
    // order; a text that may not be written into CSS is left out.
    QSet<QString> names;
    for (const auto& [percent, styles] : samples) {
        for (const auto& [name, value] : styles)
            names.insert(name);
    }
    QStringList animated;
    for (const QString& name : names) {
        QSet<QString> values;
        bool safe = isSafeCssText(name);
        for (const auto& [percent, styles] : samples) {
            const QString* value = styles.find(name);
            values.insert(value ? *value : QStringLiteral("\x01"));
            safe = safe && (!value || isSafeCssText(*value));
        }
        if (safe && values.size() > 1)
            animated.append(name);
    }
    if (animated.isEmpty())
        return std::nullopt;
    // A hash set has no stable order, so sorting keeps the output the same from run to run.
    std::sort(animated.begin(), animated.end());
    Blocks blocks;
    for (const auto& [percent, styles] : samples) {
        QStringList declarations;
        for (const QString& name : animated) {
            const QString* value = styles.find(name);
            // A property set only from 50% on is written as "initial" in the frames from 0% to
            // 40%, so each frame names the same properties.
            declarations.append(name + QStringLiteral(": ") +
                                (value ? *value : QStringLiteral("initial")) + u';');
        }
        blocks.emplace_back(intToText(percent) + u'%', declarations.join(u' '));
    }
    return blocks;
}

void AnimatedLoopCompiler::attach(const QuorlElement& loop, WebNode& node, const Blocks& blocks)
{
    WebPageState& page = m_compiler.page();
    const std::int64_t duration = loopMilliseconds(loop, QStringLiteral("duration")).value_or(600);
    // Named by the list's length before appending: with three entries already there, this one is
    // "rk3".
    const QString name =
        QStringLiteral("rk") + intToText(static_cast<std::int64_t>(page.keyframes.size()));
    QStringList body;
    for (const auto& [key, declarations] : blocks)
        body.append(key + QStringLiteral(" { ") + declarations + QStringLiteral(" }"));
    page.keyframes.emplace_back(name, body.join(u' '));
    // Linear because the curve is already in the samples; easing here would apply it again within
    // each step. At 600 ms, each of the ten steps lasts 60 ms.
    node.styles.set(QStringLiteral("animation"),
                    name + u' ' + cssSeconds(duration) + QStringLiteral(" linear infinite"));
    node.attributes.set(QStringLiteral("data-quorl-loop"), QString());
    page.hasCssLoops = true;
    // The shorthand above resets delay and play state, so both are set after it. A negative delay
    // is kept, and CSS then starts the animation partway through.
    if (const std::optional<std::int64_t> delay = loopMilliseconds(loop, QStringLiteral("delay"));
        delay && *delay != 0)
        node.styles.set(QStringLiteral("animation-delay"), cssSeconds(*delay));
    bindPaused(loop, node);
}

void AnimatedLoopCompiler::bindPaused(const QuorlElement& loop, WebNode& node)
{
    const std::optional<Value> paused = ElementRead::rawAt(loop, QStringLiteral("paused"));
    if (!paused)
        return;
    const auto expression = paused->hostAs<QuorlExpressionContext>();
    // Only a value that can change gets a binding: a variable, or an expression that reads at
    // least one. A constant is settled by the style below.
    if (quorlVariableOf(*paused) || (expression && !ExprUsage::of(*expression).reads.empty())) {
        Binding binding;
        binding.target = BindTarget::style;
        binding.name = QStringLiteral("animation-play-state");
        binding.source = *paused;
        binding.coerce = QStringLiteral("playState");
        node.bindings.push_back(std::move(binding));
    }
    // Written besides the binding, so a loop that is paused at build time starts out paused.
    // Otherwise the property is left out and CSS defaults to running.
    if (truthyAtBuild(ElementRead::plainValue(*paused)))
        node.styles.set(QStringLiteral("animation-play-state"), QStringLiteral("paused"));
}

// Gives each remaining reader keyframes of its own. They all take duration, delay and pause from
// the same loop element, which keeps them in step.
void AnimatedLoopCompiler::animateReads(const QuorlElement& loop, const NodeMap& nodes,
                                        const QuorlElement* skip)
{
    forEachInLoop(loop, [&](const QuorlElement& element) {
        if (&element == skip || !readsLoopValue(element))
            return true;
        WebNode* node = nodes.value(&element);
        if (!node)
            return true;
        if (const std::optional<Blocks>& blocks = frames(element))
            attach(loop, *node, *blocks);
        return true;
    });
}

} // namespace quorl
