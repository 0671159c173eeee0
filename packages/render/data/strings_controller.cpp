/*
 * Selects the language of a project's texts and publishes the matching table as one reactive map.
 * A change of choice, platform locale, fallback or sources updates the fields first, then
 * republishes the map, then starts a load when the effective locale has no table yet; the finished
 * load republishes once more. Between those two moments the map carries the locale entries and
 * operations without texts. Table files are read by a coroutine that turns its failures into an
 * empty result, and a generation counter keeps results of replaced sources out.
 */
#include "render/data/strings_controller.h"

#include "render/ambient_scope.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"

#include "async/task.h"
#include "base/json.h"
#include "base/value_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/invocable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "engine/engine_context.h"

#include <QRegularExpression>

namespace quorl {

namespace {

const QString kStringsApi = QStringLiteral("strings");
const QString kLocaleKey = QStringLiteral("locale");
const QString kSystemLocale = QStringLiteral("system");
const QString kEnglish = QStringLiteral("en");

// Held weakly, so the registry never keeps a controller alive; the strong reference is the one in
// the ambient scope.
struct StringsRegistry {
    std::weak_ptr<QuorlStringsController> current;
};

StringsRegistry& stringsRegistry()
{
    return EngineContext::require().slot<StringsRegistry>();
}

// The text before the first "_" or "-".
QString languageOf(const QString& tag)
{
    // "pt_BR" and "pt-BR" both give "pt", and a tag without a separator, such as "en", comes back
    // whole.
    for (qsizetype i = 0; i < tag.size(); ++i) {
        if (tag[i] == u'_' || tag[i] == u'-')
            return tag.left(i);
    }
    return tag;
}

// Loads and decodes one table: a JSON object of the file, else nothing.
Task<std::optional<MapRef>> readTable(std::shared_ptr<QuorlDataLoaderInterface> loader,
                                      QString path)
{
    std::optional<QString> text;
    try {
        // Both the call and the wait sit inside the try block, so a loader that throws at once and
        // one that fails later end alike, as no table.
        auto loading = loader->loadString(path);
        text = co_await std::move(loading);
    } catch (...) {
        co_return std::nullopt;
    }
    // The limit is 16 × 1,048,576 = 16,777,216 code units; a text of exactly that length is still
    // decoded.
    if (!text || text->size() > QuorlStringsController::kMaxTableChars)
        co_return std::nullopt;
    const Result<Value> json = decodeJson(*text);
    if (!json || !json->isMap())
        co_return std::nullopt;
    auto table = std::make_shared<ValueMap>();
    table->reserve(json->toMap()->size());
    // Keys are stored as text because translate() looks entries up by a text key.
    for (const auto& [key, value] : *json->toMap())
        table->insert(key.isString() ? key : Value(valueToText(key)), value);
    co_return table;
}

} // namespace

// ---- Sources

namespace {

// The locale a table file's stem ends with: the part after the last "_", together with the part
// before it when the last part is a region ("app_pt_BR" is pt_BR, not BR).
QString localeOfStem(const QString& stem)
{
    // The region must be two capitals or three digits: "app_pt_BR" gives "pt_BR" and "app_es_419"
    // gives "es_419". "app_en" does not match and falls through to the part after the last "_",
    // "en". A stem without "_" is returned whole, since lastIndexOf() gives -1 and the cut then
    // starts at 0.
    static const QRegularExpression withRegion(
        QStringLiteral("(?:^|_)([a-z]{2,3}_(?:[A-Z]{2}|\\d{3}))$"));
    if (const QRegularExpressionMatch match = withRegion.match(stem); match.hasMatch())
        return match.captured(1);
    return stem.mid(stem.lastIndexOf(u'_') + 1);
}

} // namespace

QuorlStringSources quorlStringSourcesOf(QStringList fileNames)
{
    // Sorting makes the choice between duplicates independent of the order given: of "app_en.json"
    // and "app_en.arb" the ".arb" file comes first and wins.
    fileNames.sort();
    QuorlStringSources sources;
    QStringList seen;
    for (const QString& name : std::as_const(fileNames)) {
        const qsizetype dot = name.lastIndexOf(u'.');
        // A name without a dot gives -1 and one that starts with its only dot gives 0; neither has
        // a stem to take a locale from.
        if (dot <= 0 || name.contains(u'/'))
            continue;
        const QString extension = name.mid(dot + 1).toLower();
        if (extension != u"arb" && extension != u"json")
            continue;
        const QString locale = localeOfStem(name.left(dot));
        // A stem that ends in "_", such as "app_", yields an empty locale and is skipped.
        if (locale.isEmpty() || seen.contains(locale))
            continue;
        seen << locale;
        sources.emplace_back(locale, QStringLiteral("data/strings/") + name);
    }
    return sources;
}

// ---- Construction

std::shared_ptr<QuorlStringsController> QuorlStringsController::create(
    QString initialLocale, std::shared_ptr<QuorlDataLoaderInterface> dataLoader, Options options)
{
    std::shared_ptr<QuorlStringsController> controller(new QuorlStringsController());
    QuorlStringsController& c = *controller;
    QuorlAmbientScope& defaultScope = QuorlAmbient::scope();
    c.m_scope = options.scope ? options.scope : &defaultScope;
    // m_scope is a raw pointer, so this watch is what lets dispose() find out whether the scope
    // still exists.
    c.m_scopeLifetime = c.m_scope->lifetime();
    c.m_dataLoader = std::move(dataLoader);
    c.m_storage = std::move(options.storage);
    c.m_fallbackLocale = std::move(options.fallbackLocale);
    c.m_sources = std::move(options.sources);

    // The stored choice, else the initial one, when usable; else the first locale there is.
    const Value stored = c.m_storage ? c.m_storage->getValue(kLocaleKey) : Value();
    // No table is loaded at this point, so the list comes from the sources alone.
    const QStringList available = c.locales();
    if (stored.isString() &&
        (stored.toString() == kSystemLocale || c.isAvailable(stored.toString())))
        c.m_locale = stored.toString();
    else if (initialLocale == kSystemLocale || c.isAvailable(initialLocale))
        c.m_locale = initialLocale;
    else
        c.m_locale = available.isEmpty() ? kEnglish : available.front();

    // Until the platform reports its locale.
    if (c.m_fallbackLocale && c.isAvailable(*c.m_fallbackLocale))
        c.m_systemLocale = *c.m_fallbackLocale;
    else
        c.m_systemLocale = available.isEmpty() ? kEnglish : available.front();

    // The controller stores both operations as members, so a strong capture would form a cycle and
    // the controller would never be destroyed.
    const std::weak_ptr<QuorlStringsController> weak = controller;
    c.m_setOperation = Value(HostRef(std::make_shared<QuorlInvocable>(
        [weak](const ValueList& positional, const ValueMap& named) -> Result<Value> {
            auto self = weak.lock();
            return self ? self->invokeSet(positional, named) : Value();
        })));
    c.m_translateOperation = Value(HostRef(std::make_shared<QuorlInvocable>(
        [weak](const ValueList& positional, const ValueMap& named) -> Result<Value> {
            auto self = weak.lock();
            return self ? Value(self->translate(positional, named)) : Value();
        })));
    // Composed after the locales and both operations are set, because the map copies them in; the
    // table's texts follow with the first finished load.
    c.m_variable = QuorlSubscribeVariable::create(c.compose());

    // A controller made for another scope does not become the engine's current one.
    if (c.m_scope == &defaultScope)
        stringsRegistry().current = controller;
    c.m_scope->stringsController = controller;
    c.m_scope->registerApi(kStringsApi, Value(std::static_pointer_cast<HostObject>(c.m_variable)));
    // Comes last, so that the variable and its registration exist before a finished load
    // republishes.
    c.ensureLoaded(c.effectiveLocale());
    return controller;
}

QuorlStringsController::~QuorlStringsController() = default;

std::shared_ptr<QuorlStringsController> QuorlStringsController::current()
{
    return stringsRegistry().current.lock();
}

void QuorlStringsController::dispose()
{
    if (m_disposed)
        return;
    // Besides making a second call harmless, the flag makes loadTable() drop a table that arrives
    // after this.
    m_disposed = true;
    // The scope may hold the last other reference, so without this one the reset below could
    // destroy the object in the middle of the method.
    std::shared_ptr<QuorlStringsController> self = shared_from_this();
    StringsRegistry& registry = stringsRegistry();
    if (registry.current.lock() == self)
        registry.current.reset();
    // Once the scope is gone, m_scope dangles and must not be touched; the registry has already
    // been handled by then.
    if (!m_scopeLifetime.alive())
        return;
    if (m_scope->stringsController == self)
        m_scope->stringsController.reset();
    // Another controller may have registered its own variable under the same name since, and that
    // registration must stay.
    if (quorlVariableOf(m_scope->resolve(kStringsApi)) == m_variable)
        m_scope->unregisterApi(kStringsApi);
}

// ---- Locales

QStringList QuorlStringsController::locales() const
{
    QStringList locales;
    for (const auto& [locale, table] : m_tables)
        locales << locale;
    for (const auto& [locale, path] : m_sources) {
        if (!locales.contains(locale))
            locales << locale;
    }
    return locales;
}

bool QuorlStringsController::isAvailable(const QString& locale) const
{
    return locales().contains(locale);
}

QString QuorlStringsController::resolveAvailable(const QString& tag) const
{
    // Tried in order: the exact tag, the first locale of the same language, the fallback, the
    // first locale there is, and English when there is none. With "en" and "ru" available, "ru-RU"
    // has no exact match but shares the language "ru", so "ru" is chosen.
    const QStringList available = locales();
    if (available.contains(tag))
        return tag;
    const QString language = languageOf(tag);
    for (const QString& locale : available) {
        if (languageOf(locale) == language)
            return locale;
    }
    if (m_fallbackLocale && available.contains(*m_fallbackLocale))
        return *m_fallbackLocale;
    return available.isEmpty() ? kEnglish : available.front();
}

QString QuorlStringsController::effectiveLocale() const
{
    return m_locale == kSystemLocale ? resolveAvailable(m_systemLocale) : m_locale;
}

void QuorlStringsController::setLocale(const QString& locale)
{
    // Choosing the current locale again stops here too, so it causes no storage write and no
    // republishing.
    if (locale == m_locale || (locale != kSystemLocale && !isAvailable(locale)))
        return;
    m_locale = locale;
    remember(locale);
    // Published before the table is requested, so readers of the locale entries see the switch at
    // once; loadTable() publishes the texts when they arrive.
    republish();
    ensureLoaded(effectiveLocale());
}

void QuorlStringsController::setSystemLocale(const QString& tag)
{
    if (tag == m_systemLocale)
        return;
    // Taken before the field changes, because effectiveLocale() reads that field. A move from
    // "en-US" to "en-GB" that resolves to the same "en" table then publishes nothing.
    const QString before = effectiveLocale();
    m_systemLocale = tag;
    if (m_locale == kSystemLocale && effectiveLocale() != before) {
        republish();
        ensureLoaded(effectiveLocale());
    }
}

void QuorlStringsController::setFallbackLocale(std::optional<QString> locale)
{
    if (locale == m_fallbackLocale)
        return;
    const QString before = effectiveLocale();
    m_fallbackLocale = std::move(locale);
    // The fallback takes part just in resolving "system", so an explicitly chosen locale is not
    // affected by it.
    if (m_locale == kSystemLocale && effectiveLocale() != before) {
        republish();
        ensureLoaded(effectiveLocale());
    }
}

void QuorlStringsController::setSources(QuorlStringSources sources)
{
    m_sources = std::move(sources);
    m_tables.clear();
    m_loading.clear();
    // Loads still running carry the old number and return before they touch m_loading, so they
    // cannot remove the entry of a new load for the same locale.
    ++m_generation;
    const QStringList available = locales();
    // The choice moves to the first available locale when its own has disappeared, and the
    // replacement is remembered like a user's choice. With no locales at all the old choice is
    // kept.
    if (m_locale != kSystemLocale && !available.contains(m_locale) && !available.isEmpty()) {
        m_locale = available.front();
        remember(m_locale);
    }
    republish();
    ensureLoaded(effectiveLocale());
}

void QuorlStringsController::remember(const QString& locale)
{
    if (m_storage)
        m_storage->setValue(kLocaleKey, Value(locale));
}

// ---- Tables

const ValueMap* QuorlStringsController::tableOf(const QString& locale) const
{
    // The returned pointer refers to a map owned by m_tables, so it must not be kept across
    // setSources(), which clears them.
    for (const auto& [name, table] : m_tables) {
        if (name == locale)
            return table.get();
    }
    return nullptr;
}

std::optional<QString> QuorlStringsController::sourceOf(const QString& locale) const
{
    for (const auto& [name, path] : m_sources) {
        if (name == locale)
            return path;
    }
    return std::nullopt;
}

void QuorlStringsController::ensureLoaded(const QString& locale)
{
    if (tableOf(locale) || !m_dataLoader)
        return;
    const std::optional<QString> source = sourceOf(locale);
    // A locale without a file is left without a table, and one already being read is not requested
    // twice.
    if (!source || std::find(m_loading.begin(), m_loading.end(), locale) != m_loading.end())
        return;
    // Entered before the load starts, since loadTable() removes the entry when it finishes, and
    // isLoading() relies on it meanwhile.
    m_loading.push_back(locale);
    [[maybe_unused]] Task<> loading = loadTable(locale, *source, m_generation);
}

Task<> QuorlStringsController::loadTable(QString locale, QString path, std::uint64_t generation)
{
    auto reading = m_lifetime.guard(readTable(m_dataLoader, std::move(path)));
    const std::optional<std::optional<MapRef>> table = co_await std::move(reading);
    // The outer optional is tested first, so no member is read when the guard gives nothing back.
    // The inner one, tested further down, tells whether the file held a usable table.
    if (!table || generation != m_generation || m_disposed)
        co_return;
    // Removed for a failed read as well, so isLoading() does not stay true and a later
    // ensureLoaded() for this locale tries again.
    std::erase(m_loading, locale);
    if (!*table)
        co_return;
    m_tables.emplace_back(locale, **table);
    // The user may have switched languages during the read; the table is then kept for later use
    // without publishing it now.
    if (locale == effectiveLocale())
        republish();
}

// ---- Publishing

Value QuorlStringsController::compose() const
{
    auto map = std::make_shared<ValueMap>();
    const QString effective = effectiveLocale();
    if (const ValueMap* table = tableOf(effective)) {
        // The extra 4 leaves room for the locale, effective locale, set and t entries below.
        map->reserve(table->size() + 4);
        for (const auto& [key, value] : *table)
            map->insert(key, value);
    }
    map->insert(Value(QStringLiteral("locale")), Value(m_locale));
    map->insert(Value(QStringLiteral("effectiveLocale")), Value(effective));
    map->insert(Value(QStringLiteral("set")), m_setOperation);
    map->insert(Value(QStringLiteral("t")), m_translateOperation);
    // A new map is built for each publication, so maps handed out earlier are not altered.
    return Value(map);
}

void QuorlStringsController::republish()
{
    if (m_variable)
        m_variable->setValue(compose());
}

// ---- Expression operations

QString QuorlStringsController::translate(const ValueList& positional, const ValueMap& named) const
{
    const QString key =
        positional.empty() || positional.front().isNull() ? QString() : valueToText(positional[0]);
    const QString effective = effectiveLocale();
    const ValueMap* table = tableOf(effective);
    const Value* entry = table ? table->find(Value(key)) : nullptr;
    // A missing key is reported just when the table is loaded; before that, the lack of an entry
    // says nothing about the file.
    if (!key.isEmpty() && table && !entry) {
        if (const auto& hook = QuorlRegister::hooks().onStringsKeyMissing)
            hook(key, effective);
    }
    // The key itself stands in for a missing text, and its holes are filled in the same way.
    QString text = entry ? valueToText(*entry) : key;
    // Named holes are filled before numbered ones, so a "{0}" inside a named value is replaced by
    // the loop below too.
    for (const auto& [name, value] : named)
        text.replace(u'{' + valueToText(name) + u'}', valueToText(value));
    // Position 0 is the key, so argument i fills hole i - 1: "Hi {name} from {0}" with 'Rome'
    // after the key and name 'Ann' becomes "Hi Ann from Rome".
    for (std::size_t i = 1; i < positional.size(); ++i)
        text.replace(u'{' + QString::number(i - 1) + u'}', valueToText(positional[i]));
    return text;
}

Value QuorlStringsController::invokeSet(const ValueList& positional, const ValueMap& named)
{
    // A positional argument takes precedence even when it is null; the named one is read just when
    // there are no positional arguments.
    const Value requested =
        positional.empty() ? named.value(Value(QStringLiteral("locale"))) : positional.front();
    const QString name = QStringLiteral("strings.set");
    if (requested.isString()) {
        // setLocale() ignores an unknown locale without a result, so the refusal is detected by
        // comparing the choice before and after. Asking for the locale already chosen also changes
        // nothing, but is not reported.
        const QString before = m_locale;
        setLocale(requested.toString());
        if (m_locale == before && requested.toString() != before)
            QuorlExpressionContext::reportArgumentDegraded(
                name, u'"' + requested.toString() +
                          QStringLiteral("\" is not one of the project locales — the language "
                                         "did not change"));
    } else if (!requested.isNull()) {
        QuorlExpressionContext::reportArgumentDegraded(
            name, QStringLiteral("the locale must be text, got %1 — the language did not change")
                      .arg(typeDisplayName(requested)));
    }
    // Answers the choice after the call, which can be "system" rather than the locale in effect.
    return Value(m_locale);
}

} // namespace quorl
