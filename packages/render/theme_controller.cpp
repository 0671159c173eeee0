/*
 * Builds the theme map for the selected mode and size class and publishes it through a subscribe
 * variable that the scope registers as "theme". Changes of mode, brightness, size class or layer
 * lists update their field and then call republish, which composes the map again and writes it to
 * the main variable and the local themes whose content would differ. Layer files arrive later:
 * ensureLoaded starts a load, and loadLayers stores the merged result and republishes when its
 * mode is the effective one. A generation counter drops results for replaced layer lists.
 * Controllers are built through create, found again through a weak registry of the engine, and
 * detached with dispose.
 */
#include "render/theme_controller.h"

#include "render/ambient_scope.h"
#include "render/host_interfaces.h"
#include "render/theme_composition.h"

#include "async/task.h"
#include "base/json.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_reports.h"
#include "element_parser/expressions/invocable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "engine/engine_context.h"

#include <limits>

namespace quorl {

namespace {

const QString kThemeApi = QStringLiteral("theme");
const QString kSystem = QStringLiteral("system");
const QString kLight = QStringLiteral("light");
const QString kDark = QStringLiteral("dark");

// The engine's controllers: every one constructed, and the one of the default scope.
struct ControllerRegistry {
    // Weak references, so being listed does not keep a controller alive. Expired entries are
    // removed when all() next runs.
    std::vector<std::weak_ptr<QuorlThemeController>> all;
    std::weak_ptr<QuorlThemeController> current;
};

// The registry hangs on the current engine context, so controllers of different engines do not see
// one another.
ControllerRegistry& registry()
{
    return EngineContext::require().slot<ControllerRegistry>();
}

ValueMap numberDefaults(std::initializer_list<std::pair<const char16_t*, double>> entries)
{
    ValueMap map;
    for (const auto& [name, number] : entries) {
        // Whole numbers are stored as integers and the rest as floating point: 600 becomes an
        // integer, 0.95 does not. The kind matters because theme::deepEquals treats an integer and
        // a floating-point number as different. The cast needs numbers within the 64-bit range.
        if (number == double(std::int64_t(number)))
            map.insert(Value(QString::fromUtf16(name)), Value(std::int64_t(number)));
        else
            map.insert(Value(QString::fromUtf16(name)), Value(number));
    }
    return map;
}

// A degraded argument of a theme operation: on the expression whose call is running, else
// straight to the host's degrade hook (a Theme element asks for its local theme while it mounts,
// outside any expression).
void reportDegraded(const QString& what, const QString& why)
{
    if (QuorlExpressionContext::currentCallContext()) {
        QuorlExpressionContext::reportArgumentDegraded(what, why);
        return;
    }
    if (const auto& hook = QuorlExpressionContext::onDegrade())
        hook(QuorlExpressionDegradeWarning{what, what + QStringLiteral(": ") + why, {}, {}});
}

// The mode selected at construction: a stored "system" or declared mode, else the requested
// "system" or declared mode, else "light" when nothing is declared, else the first declared mode.
QString resolveSelection(const Value& stored, const std::optional<QString>& requested,
                         const QStringList& declared)
{
    if (stored.isString() && (stored.toString() == kSystem || declared.contains(stored.toString())))
        return stored.toString();
    if (requested && (*requested == kSystem || declared.contains(*requested)))
        return *requested;
    return declared.isEmpty() ? kLight : declared.first();
}

// Sets the value only when it differs by content, so listeners hear of real changes only.
void publish(QuorlSubscribeVariable& variable, Value value)
{
    if (!theme::deepEquals(variable.value(), value))
        variable.setValue(std::move(value));
}

} // namespace

// ---- Construction

std::shared_ptr<QuorlThemeController>
QuorlThemeController::create(std::optional<QString> requestedMode,
                             std::shared_ptr<QuorlDataLoaderInterface> loader,
                             const ValueMap& documents, Options options)
{
    // A shared_ptr must own the controller before makeOperations runs, since weak_from_this gives
    // an empty reference until then.
    std::shared_ptr<QuorlThemeController> controller(new QuorlThemeController());
    QuorlThemeController& c = *controller;
    QuorlAmbientScope& defaultScope = QuorlAmbient::scope();
    c.m_scope = options.scope ? options.scope : &defaultScope;
    // m_scope is a plain pointer. This token lets dispose find out whether the scope still exists
    // before touching it.
    c.m_scopeLifetime = c.m_scope->lifetime();
    c.m_loader = std::move(loader);
    c.m_storage = std::move(options.storage);
    c.m_storageKey = std::move(options.storageKey);

    // 1. Copies of the documents (each document copied) and of the layer lists.
    for (const auto& [mode, document] : documents) {
        // The copy is one level deep and nested values stay shared with the caller's document. A
        // document that is not a map is kept, so its mode still counts as declared, and compose
        // treats it as empty.
        c.m_documents.insert(Value(theme::keyText(mode)),
                             document.isMap() ? Value(std::make_shared<ValueMap>(*document.toMap()))
                                              : document);
    }
    c.m_sourceLayers = std::move(options.sourceLayers);

    // 2. The selection.
    const bool readStored = c.m_storage && !(options.requestedWins && requestedMode);
    const Value stored = readStored ? c.m_storage->getValue(c.m_storageKey) : Value();
    // Depends on m_documents and m_sourceLayers being filled above, because modes() reads both.
    // The outcome is not written back to storage here.
    c.m_mode = resolveSelection(stored, requestedMode, c.modes());

    // 3. The published variable.
    c.makeOperations();
    // No layers are loaded yet, so the first value rests on the base document alone.
    c.m_variable = QuorlSubscribeVariable::create(c.compose(std::nullopt));

    // 4. and 5. The engine's registry.
    ControllerRegistry& controllers = registry();
    // Only a controller of the default scope becomes current, and it takes the place of an earlier
    // one.
    if (c.m_scope == &defaultScope)
        controllers.current = controller;
    controllers.all.push_back(controller);

    // 6. The scope.
    c.m_scope->themeController = controller;
    c.m_scope->registerApi(kThemeApi, Value(std::static_pointer_cast<HostObject>(c.m_variable)));

    // 7. The effective mode's layers.
    c.ensureLoaded(c.effectiveMode());
    return controller;
}

QuorlThemeController::~QuorlThemeController() = default;

// The two operations of the published map reach the controller weakly: a map that outlives the
// controller calls nothing.
void QuorlThemeController::makeOperations()
{
    std::weak_ptr<QuorlThemeController> weak = weak_from_this();
    m_setOperation = Value(std::make_shared<QuorlInvocable>(
        [weak](const ValueList& positional, const ValueMap& named) -> Result<Value> {
            auto self = weak.lock();
            return self ? self->invokeSet(positional, named) : Value();
        }));
    m_toggleOperation =
        Value(std::make_shared<QuorlInvocable>([weak](const ValueList&, const ValueMap&) {
            auto self = weak.lock();
            return Result<Value>(self ? self->invokeToggle() : Value());
        }));
}

// ---- Modes

QStringList QuorlThemeController::modes() const
{
    // Document modes come first, then modes known only from layer lists. The order has meaning:
    // the first declared mode is the fallback in several places. "system" is removed because it
    // stands for following the system brightness and cannot be a theme of its own.
    QStringList names;
    for (const auto& [mode, document] : m_documents)
        names.push_back(mode.toString());
    for (const auto& [mode, layers] : m_sourceLayers) {
        if (!names.contains(mode))
            names.push_back(mode);
    }
    names.removeAll(kSystem);
    return names;
}

bool QuorlThemeController::isDeclared(const QString& mode) const
{
    return mode != kSystem && modes().contains(mode);
}

QString QuorlThemeController::effectiveMode() const
{
    if (m_mode != kSystem)
        return m_mode;
    // With "system" selected and a dark system, modes light and dark give dark, while light and
    // sepia give light, the first declared. With nothing declared the brightness itself is the
    // mode.
    const QStringList declared = modes();
    if (declared.isEmpty() || declared.contains(m_systemBrightness))
        return m_systemBrightness;
    return declared.first();
}

void QuorlThemeController::setMode(const QString& mode)
{
    // An undeclared name is ignored without a report. invokeSet notices this by finding m_mode
    // unchanged.
    if (mode == m_mode || (mode != kSystem && !isDeclared(mode)))
        return;
    m_mode = mode;
    // Publishing first shows the new mode at once with whatever layers are already loaded. A load
    // started below publishes again when it brings more.
    republish();
    if (m_storage)
        m_storage->setValue(m_storageKey, Value(m_mode));
    ensureLoaded(effectiveMode());
}

void QuorlThemeController::setSystemBrightness(const QString& brightness)
{
    if ((brightness != kLight && brightness != kDark) || brightness == m_systemBrightness)
        return;
    // The brightness is recorded in any mode, but publishing waits until it changes the effective
    // mode. If light is the only declared mode, a switch to dark still resolves to light and
    // nothing is composed.
    const QString before = effectiveMode();
    m_systemBrightness = brightness;
    if (m_mode == kSystem && effectiveMode() != before) {
        republish();
        ensureLoaded(effectiveMode());
    }
}

void QuorlThemeController::setSourceLayers(QuorlThemeLayers layers)
{
    m_sourceLayers = std::move(layers);
    // Results loaded for the old lists are dropped before republish can use them. Raising the
    // generation makes loads still under way for those lists discard their results when they
    // finish.
    m_loadedLayers.clear();
    ++m_layerGeneration;
    const QStringList declared = modes();
    // A selected mode that has disappeared gives way to the first declared one, and storage
    // follows. If nothing is declared any more, the selection stays as it is.
    if (m_mode != kSystem && !declared.contains(m_mode) && !declared.isEmpty()) {
        m_mode = declared.first();
        if (m_storage)
            m_storage->setValue(m_storageKey, Value(m_mode));
    }
    republish();
    ensureLoaded(effectiveMode());
}

// ---- Size classes

const ValueMap& QuorlThemeController::defaultBreakpoints()
{
    static const ValueMap defaults =
        numberDefaults({{u"compact", 0}, {u"medium", 600}, {u"expanded", 1240}});
    return defaults;
}

const ValueMap& QuorlThemeController::defaultTypographyFactors()
{
    static const ValueMap defaults =
        numberDefaults({{u"compact", 0.9}, {u"medium", 0.95}, {u"expanded", 1.0}});
    return defaults;
}

QString QuorlThemeController::sizeClassFor(const ValueMap& breakpoints, double width)
{
    // Falling back to the defaults for an empty map also guarantees that at(0) below has an entry
    // to read.
    const ValueMap& map = breakpoints.empty() ? defaultBreakpoints() : breakpoints;
    double best = -std::numeric_limits<double>::infinity();
    // The answer when the width is under all thresholds, when none of them is a number, or when
    // the width is NaN and every comparison fails.
    QString bestClass = theme::keyText(map.at(0).first);
    for (const auto& [name, threshold] : map) {
        if (!threshold.isNumber())
            continue;
        const double value = threshold.toNumber();
        // The highest threshold not above the width wins, whatever the order of the entries. With
        // the defaults, 800 passes compact at 0 and medium at 600 but not expanded at 1240, so the
        // class is medium. Of two equal thresholds the later entry wins.
        if (width >= value && value >= best) {
            best = value;
            bestClass = theme::keyText(name);
        }
    }
    return bestClass;
}

void QuorlThemeController::setViewWidth(double width)
{
    // The thresholds come from the published map, so they are those of the effective mode's
    // document, or the defaults if it has none.
    const Value published = m_variable->value();
    const Value breakpoints = published.isMap()
                                  ? published.toMap()->value(Value(QStringLiteral("breakpoints")))
                                  : Value();
    setSizeClass(sizeClassFor(theme::numMap(breakpoints, defaultBreakpoints()), width));
}

void QuorlThemeController::setSizeClass(const QString& sizeClass)
{
    // Width changes within one class end here and cost no composition.
    if (sizeClass == m_sizeClass)
        return;
    m_sizeClass = sizeClass;
    republish();
}

// ---- Composition and publishing

Value QuorlThemeController::compose(const std::optional<QString>& askedMode) const
{
    // An asked mode belongs to a local theme. Without one the value is for the main variable and
    // follows the selection.
    const QString mode = askedMode ? *askedMode : effectiveMode();
    const Value base = m_documents.value(Value(mode));
    const Value layers = m_loadedLayers.value(Value(mode));
    // Composition never changes the documents it reads and copies what it publishes, so the base
    // document alone is used as it is.
    const MapRef merged = layers.isMap() || !base.isMap()
                              ? theme::deepMerge(base.isMap() ? base.toMap().get() : nullptr,
                                                 layers.isMap() ? layers.toMap().get() : nullptr)
                              : base.toMap();

    const ValueMap breakpoints =
        theme::numMap(merged->value(Value(QStringLiteral("breakpoints"))), defaultBreakpoints());
    const ValueMap factors = theme::numMap(merged->value(Value(QStringLiteral("responsive"))),
                                           defaultTypographyFactors());
    // A size class without a numeric factor leaves the typography unscaled.
    const Value factorValue = factors.value(Value(m_sizeClass));
    const double factor = factorValue.isNumber() ? factorValue.toNumber() : 1.0;

    MapRef resolved = theme::resolvePerClass(merged, m_sizeClass);
    if (factor != 1.0)
        resolved = theme::scaleTypography(resolved, factor);

    const MapRef tokens = theme::colorTokens(*resolved);
    // Starts as a copy of the token map: its entry array and index are copied as they are.
    auto published = std::make_shared<ValueMap>(*tokens);
    // The 8 makes room for the fixed entries added after the loop.
    published->reserve(published->size() + resolved->size() + 8);
    const Value colorsKey(QStringLiteral("colors"));
    // Document entries go in after the tokens, so on a shared name the document's own entry
    // replaces the flat token.
    for (const auto& [key, value] : *resolved) {
        // The document's own colours are published as the token map, in their place.
        published->insert(Value(theme::keyText(key)),
                          key.sameKey(colorsKey) ? Value(tokens) : theme::deepCopy(value));
    }
    // The fixed entries come last so that a document key such as "mode" or "set" cannot displace
    // them. "colors" is written again for documents that have no such section.
    published->insert(Value(QStringLiteral("colors")), Value(tokens));
    // "mode" is the selection and "brightness" the mode it resolves to: on a dark system with dark
    // declared, a selection of "system" publishes "system" and "dark". For a local theme both hold
    // the asked mode.
    published->insert(Value(QStringLiteral("mode")), Value(askedMode ? *askedMode : m_mode));
    published->insert(Value(QStringLiteral("brightness")), Value(mode));
    published->insert(Value(QStringLiteral("breakpoints")),
                      Value(std::make_shared<ValueMap>(breakpoints)));
    published->insert(Value(QStringLiteral("responsive")),
                      Value(std::make_shared<ValueMap>(factors)));
    published->insert(Value(QStringLiteral("sizeClass")), Value(m_sizeClass));
    // Both operations are created once and reused. Host objects compare by identity, so fresh ones
    // in each composition would make every result look changed and defeat the check before
    // publishing.
    published->insert(Value(QStringLiteral("set")), m_setOperation);
    published->insert(Value(QStringLiteral("toggle")), m_toggleOperation);
    return Value(published);
}

QString QuorlThemeController::knownMode(const QString& mode)
{
    // A declared mode also has its layers requested here, so callers need no separate load. An
    // undeclared one is reported and the effective mode is used instead.
    if (isDeclared(mode)) {
        ensureLoaded(mode);
        return mode;
    }
    reportDegraded(QStringLiteral("Theme.mode"),
                   u'"' + mode + QStringLiteral("\" is not a theme this project declares (") +
                       modes().join(QStringLiteral(", ")) +
                       QStringLiteral(") — the surrounding theme is kept"));
    return effectiveMode();
}

void QuorlThemeController::republish()
{
    // One composition per mode asked for, shared by the local themes of that mode; and each
    // distinct previous value is compared with it once.
    struct Composition {
        std::optional<QString> mode;
        Value value;
        std::vector<std::pair<Value, bool>> sameAs;
    };
    // The missing mode of the main variable is a key of its own, apart from the same mode asked
    // for by name, because the two maps can differ in their "mode" entry.
    std::vector<Composition> compositions;
    const auto publishTo = [&](QuorlSubscribeVariable& variable, std::optional<QString> mode) {
        auto composition = std::find_if(compositions.begin(), compositions.end(),
                                        [&](const Composition& c) { return c.mode == mode; });
        if (composition == compositions.end()) {
            compositions.push_back(Composition{mode, compose(mode), {}});
            composition = std::prev(compositions.end());
        }
        const Value current = variable.value();
        auto known = std::find_if(composition->sameAs.begin(), composition->sameAs.end(),
                                  [&](const auto& seen) { return seen.first == current; });
        bool same;
        // Remembered answers are used for collections only. Plain values are compared again, since
        // == calls 1 and 1.0 equal while deepEquals does not.
        if (current.isCollection() && known != composition->sameAs.end()) {
            same = known->second;
        } else {
            same = theme::deepEquals(current, composition->value);
            composition->sameAs.emplace_back(current, same);
        }
        if (!same)
            variable.setValue(composition->value);
    };

    publishTo(*m_variable, std::nullopt);
    // Local themes are held weakly, and those nobody uses any more are forgotten here.
    std::erase_if(m_localThemes, [](const LocalTheme& local) { return local.variable.expired(); });
    // A copy: knownMode may load layers and report, which must not disturb the walk.
    const std::vector<LocalTheme> locals = m_localThemes;
    for (const LocalTheme& local : locals) {
        if (auto variable = local.variable.lock())
            publishTo(*variable, knownMode(local.mode));
    }
}

std::shared_ptr<QuorlSubscribeVariable> QuorlThemeController::localTheme(const QString& mode)
{
    auto variable = QuorlSubscribeVariable::create(compose(knownMode(mode)));
    // Keeps the mode as it was asked for, even if knownMode replaced it. A mode that becomes
    // declared later is then picked up by the next republish.
    m_localThemes.push_back(LocalTheme{variable, mode});
    return variable;
}

void QuorlThemeController::retargetLocal(const std::shared_ptr<QuorlSubscribeVariable>& variable,
                                         const QString& mode)
{
    for (LocalTheme& local : m_localThemes) {
        if (local.variable.lock() != variable)
            continue;
        // The variable already shows this mode, so neither composing nor reporting is needed. A
        // variable that is not in the list is left untouched.
        if (local.mode == mode)
            return;
        local.mode = mode;
        // local is not used after this call, and the return below ends the walk over the list.
        Value composed = compose(knownMode(mode));
        if (!dynamic_cast<QuorlMemberSubscribeVariable*>(variable.get()))
            publish(*variable, std::move(composed));
        return;
    }
}

bool QuorlThemeController::holdsLocal(const QuorlSubscribeVariable& variable) const
{
    return std::any_of(m_localThemes.begin(), m_localThemes.end(), [&](const LocalTheme& local) {
        // An expired entry locks to null, which can never equal the address of a live variable.
        return local.variable.lock().get() == &variable;
    });
}

std::shared_ptr<QuorlThemeController> QuorlThemeController::publishing(const Value& value)
{
    auto variable = value.hostAs<QuorlSubscribeVariable>();
    if (!variable)
        return nullptr;
    for (const auto& controller : all()) {
        // Matches by identity against the main variable of each controller. Variables of local
        // themes give null here; holdsLocal answers for those.
        if (controller->m_variable == variable)
            return controller;
    }
    return nullptr;
}

std::vector<std::shared_ptr<QuorlThemeController>> QuorlThemeController::all()
{
    auto& list = registry().all;
    std::erase_if(list, [](const auto& weak) { return weak.expired(); });
    // The strong references keep the controllers alive while the caller walks the result.
    std::vector<std::shared_ptr<QuorlThemeController>> live;
    live.reserve(list.size());
    for (const auto& weak : list) {
        if (auto controller = weak.lock())
            live.push_back(std::move(controller));
    }
    return live;
}

std::shared_ptr<QuorlThemeController> QuorlThemeController::current()
{
    return registry().current.lock();
}

void QuorlThemeController::dispose()
{
    if (m_disposed)
        return;
    // Besides making a second call harmless, the flag stops a load that finishes later from
    // storing or publishing its layers.
    m_disposed = true;
    // The last reference may be the scope's: keep this alive until the end of the call.
    std::shared_ptr<QuorlThemeController> self = shared_from_this();
    ControllerRegistry& controllers = registry();
    // Another controller may have become current since, so the entry is cleared only if it is
    // still this one. The scope's pointer and API below are checked in the same way.
    if (controllers.current.lock() == self)
        controllers.current.reset();
    // With the scope gone, m_scope must not be followed and there is nothing left to unregister.
    if (!m_scopeLifetime.alive())
        return;
    if (m_scope->themeController == self)
        m_scope->themeController.reset();
    if (quorlVariableOf(m_scope->resolve(kThemeApi)) == m_variable)
        m_scope->unregisterApi(kThemeApi);
}

// ---- Expression operations

Value QuorlThemeController::invokeSet(const ValueList& positional, const ValueMap& named)
{
    // A positional argument goes before the named "mode". With neither, the call changes nothing
    // and just returns the selected mode.
    Value argument;
    if (!positional.empty())
        argument = positional.front();
    else if (const Value* mode = named.find(Value(QStringLiteral("mode"))))
        argument = *mode;
    else
        return Value(m_mode);

    if (!argument.isString()) {
        reportDegraded(QStringLiteral("theme.set"),
                       QStringLiteral("the mode must be text, got ") + typeDisplayName(argument) +
                           QStringLiteral(" — the theme did not change"));
        return Value(m_mode);
    }
    const QString previous = m_mode;
    const QString asked = argument.toString();
    setMode(asked);
    // An unchanged mode means a refusal only if a different one was asked for. Setting the current
    // mode again is no error.
    if (m_mode == previous && asked != previous) {
        // "system" is added by hand because modes() leaves it out although it can be selected.
        QStringList choices = {kSystem};
        for (const QString& mode : modes()) {
            if (!choices.contains(mode))
                choices.push_back(mode);
        }
        reportDegraded(QStringLiteral("theme.set"),
                       u'"' + asked + QStringLiteral("\" is not a theme this project declares (") +
                           choices.join(QStringLiteral(", ")) +
                           QStringLiteral(") — the theme did not change"));
    }
    return Value(m_mode);
}

Value QuorlThemeController::invokeToggle()
{
    // Starts from the effective mode, so "system" on a dark system becomes an explicit light, and
    // a mode such as sepia becomes dark. If the target is not declared, setMode ignores it and the
    // unchanged mode is returned without a report.
    setMode(effectiveMode() == kDark ? kLight : kDark);
    return Value(m_mode);
}

// ---- Layer loading

const QStringList* QuorlThemeController::layersOf(const QString& mode) const
{
    for (const auto& [name, layers] : m_sourceLayers) {
        if (name == mode)
            return &layers;
    }
    return nullptr;
}

namespace {

// Loads every file at once, then merges the texts in list order: files that are absent, not
// JSON or not an object are skipped. Null when no file contributed.
Task<MapRef> loadAndMergeLayers(std::shared_ptr<QuorlDataLoaderInterface> loader, QStringList paths)
{
    std::vector<Task<std::optional<QString>>> loads;
    loads.reserve(paths.size());
    for (const QString& path : paths)
        loads.push_back(loader->loadString(path));
    MapRef merged;
    // Awaiting in list order keeps the merge independent of which file arrives first.
    for (Task<std::optional<QString>>& load : loads) {
        std::optional<QString> text;
        try {
            text = co_await std::move(load);
        } catch (...) {
            // A loader that fails counts as a missing file.
        }
        if (!text)
            continue;
        const Result<Value> decoded = decodeJson(*text);
        if (!decoded || !decoded->isMap())
            continue;
        // A later file wins over an earlier one: fontSize 14 followed by fontSize 16 gives 16. For
        // the first usable file merged is still null, and deepMerge starts from an empty map.
        merged = theme::deepMerge(merged.get(), decoded->toMap().get());
    }
    co_return merged;
}

} // namespace

void QuorlThemeController::ensureLoaded(const QString& mode)
{
    const QStringList* layers = layersOf(mode);
    // Without layers or a loader the base document stands alone. A load that contributed nothing
    // leaves no entry in m_loadedLayers, so the next call for that mode tries again.
    if (m_loadedLayers.contains(Value(mode)) || !layers || layers->isEmpty() || !m_loader)
        return;

    // Loads of one mode may overlap; each carries the generation of the layer list it was
    // started for, and a load for a list that has been replaced since publishes nothing.
    // The task runs on by itself when dropped; its guarded await keeps it off a destroyed
    // controller.
    [[maybe_unused]] Task<> loading = loadLayers(mode, m_layerGeneration, *layers);
}

// The parameters are taken by value because the coroutine can run on after the caller's strings
// and lists are gone.
Task<> QuorlThemeController::loadLayers(QString mode, std::uint64_t generation, QStringList paths)
{
    auto loading = m_lifetime.guard(loadAndMergeLayers(m_loader, std::move(paths)));
    const std::optional<MapRef> merged = co_await std::move(loading);
    // The empty outer optional is tested first: it means the guard found the controller gone, and
    // the later conditions read its members. An empty inner map means that no file contributed.
    if (!merged || !*merged || generation != m_layerGeneration || m_disposed)
        co_return;
    m_loadedLayers.insert(Value(mode), Value(*merged));
    // Layers of another mode are stored without publishing and are used the next time that mode is
    // composed.
    if (mode == effectiveMode())
        republish();
}

} // namespace quorl
