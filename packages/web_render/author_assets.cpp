#include "web_render/author_assets.h"

#include "base/value_text.h"
#include "element_parser/markup/element.h"
#include "web_render/element_read.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorl {

namespace {

// The trailing slash matters: it keeps a prefix test from accepting a sibling such as
// "data/web/scripts2/a.js".
const QString kScriptsFolder = QStringLiteral("data/web/scripts/");

QString quoted(const QString& text)
{
    return QStringLiteral("«") + text + QStringLiteral("»");
}

QString escapeAttribute(QString value)
{
    // The ampersand must go first; otherwise the ones added by the later replacements would be
    // escaped again and a quote would end up as "&amp;quot;".
    value.replace(u'&', QStringLiteral("&amp;"));
    value.replace(u'"', QStringLiteral("&quot;"));
    value.replace(u'<', QStringLiteral("&lt;"));
    return value;
}

// Only the value is escaped. The name is written as given, so it must be a literal or one that
// passed authorAttrProblem.
void writeAttribute(QString& tag, const QString& name, const QString& value)
{
    tag += u' ' + name + QStringLiteral("=\"") + escapeAttribute(value) + u'"';
}

// A flag of a Script element: a bool as it is, the text "true", anything else false.
bool flagOf(const QuorlElement& element, const QString& name)
{
    const std::optional<Value> raw = ElementRead::rawAt(element, name);
    if (!raw)
        return false;
    if (raw->isBool())
        return raw->toBool();
    return raw->isString() && raw->toString() == u"true";
}

// An absent field, a value that is not text and an empty text all count as missing, so an entry
// with an empty `src` gets the same message as one without it.
std::optional<QString> nonEmptyText(const ValueMap& map, const char16_t* name)
{
    const Value value = map.value(Value(QString::fromUtf16(name)));
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

// The settings counterpart of flagOf with the same reading: the number 1 or the text "yes" is
// false.
bool jsonFlag(const ValueMap& map, const char16_t* name)
{
    const Value value = map.value(Value(QString::fromUtf16(name)));
    if (value.isBool())
        return value.toBool();
    return value.isString() && value.toString() == u"true";
}

} // namespace

// The first failing check decides the text. The specific checks come before the folder test, which
// would also refuse "/data/web/scripts/a.js" but could not tell the author that the leading slash
// is the cause.
std::optional<QString> authorPathProblem(const QString& path, const QString& folder)
{
    if (path.trimmed().isEmpty())
        return QStringLiteral("путь пуст");
    if (path.startsWith(u'/') || path.startsWith(u'\\'))
        return quoted(path) + QStringLiteral(" — абсолютный путь, нужен путь от корня проекта: `") +
               folder + QStringLiteral("…`");
    if (path.contains(u'\\'))
        return quoted(path) + QStringLiteral(" содержит `\\` — в адресах только `/`");
    if (path.contains(u':'))
        return quoted(path) +
               QStringLiteral(" содержит схему — нужен путь от корня проекта без `:`");
    // Whole segments are compared, so "a..b.js" passes while "data/web/scripts/../x.js" is
    // refused, though it starts with the right folder.
    if (path.split(u'/').contains(QStringLiteral("..")))
        return quoted(path) + QStringLiteral(" выходит из каталога через `..`");
    if (!path.startsWith(folder) || path == folder)
        return quoted(path) + QStringLiteral(" — не файл из `") + folder +
               QStringLiteral("`: адрес пишется полным путём от корня проекта");
    return std::nullopt;
}

// Works as a list of permitted names, so `src`, `id` or `async` cannot arrive through `attrs` and
// duplicate what authorScriptTag writes itself. Apart from `type`, values are not examined.
std::optional<QString> authorAttrProblem(const QString& name, const QString& value)
{
    static const QRegularExpression dataAttribute(QStringLiteral("^data-[a-z0-9][a-z0-9-]*$"));
    if (dataAttribute.match(name).hasMatch() || name == u"integrity" || name == u"crossorigin")
        return std::nullopt;
    if (name == u"type") {
        if (value == u"module")
            return std::nullopt;
        return QStringLiteral("`attrs.type` бывает только `module`, получено ") + quoted(value);
    }
    return QStringLiteral("атрибут `") + name +
           QStringLiteral("` в `attrs` не разрешён — можно `data-*`, `type:\"module\"`, "
                          "`integrity`, `crossorigin`");
}

// An unknown category is passed on unchanged; refusing it is left to checked.
std::optional<QString> consentGateOf(const std::optional<QString>& value)
{
    if (!value || *value == u"necessary")
        return std::nullopt;
    return value;
}

// The script is filled step by step but returned only at the end, so a failure at any step
// discards it whole.
std::optional<AuthorScript> AuthorScript::checked(bool async, const std::optional<Value>& attrs,
                                                  bool defer, const std::optional<QString>& id,
                                                  const QString& where,
                                                  const std::optional<QString>& requiresConsent,
                                                  const std::optional<QString>& src,
                                                  const Sink& problem)
{
    const QString skipped = QStringLiteral("; скрипт пропущен");
    if (!src) {
        problem(where + QStringLiteral(": нет `src` — подключать нечего, скрипт пропущен"));
        return std::nullopt;
    }
    AuthorScript script;
    const QString lower = src->trimmed().toLower();
    if (lower.startsWith(QLatin1String("https://")) || lower.startsWith(QLatin1String("http://"))) {
        script.src = *src;
        // Kept, since the author asked for it, but anyone on the way can change what runs.
        if (lower.startsWith(QLatin1String("http://")))
            problem(where + QStringLiteral(": `src` по http:// — скрипт идёт без шифрования, и "
                                           "любой на пути может подменить его код; берите "
                                           "https://"));
    } else {
        if (const std::optional<QString> pathProblem = authorPathProblem(*src, kScriptsFolder)) {
            problem(where + QStringLiteral(": ") + *pathProblem + skipped);
            return std::nullopt;
        }
        // The leading slash makes the address start at the site root, so it also works from nested
        // pages. The path check has already refused a path that brings its own slash.
        script.src = u'/' + *src;
    }
    const std::optional<QString> category = consentGateOf(requiresConsent);
    // An unknown category drops the script; ignoring it would load the script without the consent
    // the author asked for.
    if (category && *category != u"analytics" && *category != u"marketing") {
        problem(where +
                QStringLiteral(": `requiresConsent` бывает analytics, marketing или "
                               "necessary, получено ") +
                quoted(*category) + skipped);
        return std::nullopt;
    }
    // An explicit null means the same as no `attrs` at all.
    if (attrs && !attrs->isNull()) {
        if (!attrs->isMap()) {
            problem(where + QStringLiteral(": `attrs` — набор «имя: значение», получено ") +
                    quoted(valueToText(*attrs)) + skipped);
            return std::nullopt;
        }
        // One refused attribute drops the whole script, not just that attribute. Keys can be
        // values of other types, hence their conversion to text.
        for (const auto& [key, value] : *attrs->toMap()) {
            const QString name = valueToText(key);
            const QString text = valueToText(value);
            if (const std::optional<QString> attrProblem = authorAttrProblem(name, text)) {
                problem(where + QStringLiteral(": ") + *attrProblem + skipped);
                return std::nullopt;
            }
            script.attrs.emplace_back(name, text);
        }
    }
    script.async = async;
    script.defer = defer;
    script.id = id;
    // Stores the reduced category, not the raw parameter: "necessary" has become none here, and
    // authorScriptTag then writes a live tag.
    script.requiresConsent = category;
    return script;
}

std::optional<AuthorScript> AuthorScript::fromJson(const ValueMap& map, const Sink& problem)
{
    const QStringList known = {
        QStringLiteral("src"), QStringLiteral("async"),           QStringLiteral("defer"),
        QStringLiteral("id"),  QStringLiteral("requiresConsent"), QStringLiteral("attrs")};
    // Unknown names are collected first so that one message lists them all. Refusing them matters:
    // a misspelt `requiresConsent` would otherwise go unnoticed and the script would load ungated.
    QStringList unknown;
    for (const auto& [key, value] : map) {
        if (!known.contains(valueToText(key)))
            unknown.append(u'`' + valueToText(key) + u'`');
    }
    if (!unknown.isEmpty()) {
        QStringList knownTicks;
        for (const QString& name : known)
            knownTicks.append(u'`' + name + u'`');
        problem(QStringLiteral("settings.scripts: неизвестное поле ") +
                unknown.join(QStringLiteral(", ")) + QStringLiteral(" — запись понимает ") +
                knownTicks.join(QStringLiteral(", ")) + QStringLiteral("; скрипт пропущен"));
        return std::nullopt;
    }
    // Passed on unconverted, so that checked can report an `attrs` of the wrong type with its
    // content.
    const Value* attrs = map.find(Value(u"attrs"));
    return checked(jsonFlag(map, u"async"), attrs ? std::optional<Value>(*attrs) : std::nullopt,
                   jsonFlag(map, u"defer"), nonEmptyText(map, u"id"),
                   QStringLiteral("settings.scripts"), nonEmptyText(map, u"requiresConsent"),
                   nonEmptyText(map, u"src"), problem);
}

std::optional<AuthorScript> AuthorScript::parse(const QuorlElement& element, const Sink& warn)
{
    // The element's `attrs` also goes over raw, leaving the type check to checked.
    return checked(flagOf(element, QStringLiteral("async")),
                   ElementRead::rawAt(element, QStringLiteral("attrs")),
                   flagOf(element, QStringLiteral("defer")),
                   ElementRead::strAt(element, QStringLiteral("id")), QStringLiteral("Script"),
                   ElementRead::strAt(element, QStringLiteral("requiresConsent")),
                   ElementRead::strAt(element, QStringLiteral("src")), warn);
}

QString authorScriptTag(const AuthorScript& script)
{
    QString tag = QStringLiteral("<script");
    if (!script.requiresConsent) {
        writeAttribute(tag, QStringLiteral("src"), script.src);
        if (script.async)
            tag += QStringLiteral(" async");
        if (script.defer)
            tag += QStringLiteral(" defer");
        if (script.id)
            writeAttribute(tag, QStringLiteral("id"), *script.id);
        for (const auto& [name, value] : script.attrs)
            writeAttribute(tag, name, value);
    } else {
        // Browsers neither fetch nor run a script whose type they do not know. The real settings
        // wait in data- attributes, with the address in data-src.
        writeAttribute(tag, QStringLiteral("type"), QStringLiteral("quorl/consent"));
        writeAttribute(tag, QStringLiteral("data-consent"), *script.requiresConsent);
        writeAttribute(tag, QStringLiteral("data-src"), script.src);
        if (script.async)
            tag += QStringLiteral(" data-async");
        if (script.defer)
            tag += QStringLiteral(" data-defer");
        if (script.id)
            writeAttribute(tag, QStringLiteral("data-id"), *script.id);
        // The prefix keeps an author's `type` apart from the inert type above: it becomes
        // "data-attr-type", and `data-x` becomes "data-attr-data-x".
        for (const auto& [name, value] : script.attrs)
            writeAttribute(tag, QStringLiteral("data-attr-") + name, value);
    }
    // A script element needs its end tag even when empty, or the markup after it would be read as
    // script text.
    return tag + QStringLiteral("></script>");
}

} // namespace quorl
