/*
 * Turns the analytics and captcha settings of a project from parsed JSON into checked structures,
 * and those into script text for the page. Reading goes from the outer object to a parser for each
 * vendor, which returns either a complete result or none. A setting that is null is passed over
 * silently, while a wrong one is described to the problem sink. Writing goes through one JSON
 * helper that makes the text fit for a page script. The overloads without vendor settings use the
 * default ones.
 */
#include "web_render/site_settings.h"

#include "base/json.h"
#include "base/number_text.h"
#include "base/value_text.h"
#include "web_render/web_scripts.h"
#include "web_render/web_vendors.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorl {

namespace {

QString quoted(const Value& value)
{
    return QStringLiteral("«") + valueToText(value) + QStringLiteral("»");
}

QString ticked(const QString& name)
{
    return u'`' + name + u'`';
}

// Two keys give "`id`, `webvisor`", ready to be put into a message.
QString keyList(const QStringList& keys)
{
    QStringList ticks;
    for (const QString& key : keys)
        ticks.append(ticked(key));
    return ticks.join(QStringLiteral(", "));
}

// The keys of a map that are not among the known ones, in map order.
QStringList unknownKeys(const ValueMap& map, const QStringList& known)
{
    QStringList unknown;
    for (const auto& [key, value] : map) {
        // Keys are compared by their text, so a key that is not a string is handled too and can be
        // named in the message.
        const QString name = valueToText(key);
        if (!known.contains(name))
            unknown.append(name);
    }
    return unknown;
}

// A value that cannot be encoded becomes `null`, which keeps the surrounding script well formed.
// In JSON a `<` can stand only inside a string, so replacing every one with its escape leaves the
// parsed value the same.
QString jsonText(const Value& value)
{
    QString text = encodeJson(value).value_or(QStringLiteral("null"));
    // The text goes into a page script: "</script>" inside must not end it.
    return text.replace(u'<', QStringLiteral("\\u003c"));
}

// The vendor object of a counter, or none with its problem reported.
std::optional<MapRef> vendorObject(const QString& vendor, const Value& value,
                                   const QStringList& known, const ProblemSink& problem)
{
    // Null means the counter is not set up, which is no problem to report.
    if (value.isNull())
        return std::nullopt;
    const QString where = QStringLiteral("settings.analytics.") + vendor;
    if (!value.isMap()) {
        problem(where + QStringLiteral(": нужен объект {\"id\": …}, получено ") + quoted(value) +
                QStringLiteral("; счётчик пропущен"));
        return std::nullopt;
    }
    // One unknown field drops the counter, so a misspelt option is not silently replaced by its
    // default.
    const QStringList unknown = unknownKeys(*value.toMap(), known);
    if (!unknown.isEmpty()) {
        problem(where + QStringLiteral(": неизвестное поле ") + keyList(unknown) +
                QStringLiteral(" — понимаются ") + keyList(known) +
                QStringLiteral("; счётчик пропущен"));
        return std::nullopt;
    }
    // Checked here for both vendors, so the parsers only have to judge the form of an `id` that is
    // present.
    if (value.toMap()->value(Value(u"id")).isNull()) {
        problem(where + QStringLiteral(": нет `id` — считать нечем, счётчик пропущен"));
        return std::nullopt;
    }
    return value.toMap();
}

// All or nothing: the first bad field reports one problem and drops the counter, even if the
// fields before it were good.
std::optional<YandexMetrika> parseMetrika(const Value& value, const ProblemSink& problem)
{
    const QStringList known = {QStringLiteral("id"),         QStringLiteral("clickmap"),
                               QStringLiteral("trackLinks"), QStringLiteral("accurateTrackBounce"),
                               QStringLiteral("webvisor"),   QStringLiteral("ecommerce")};
    const std::optional<MapRef> map =
        vendorObject(QStringLiteral("yandexMetrika"), value, known, problem);
    if (!map)
        return std::nullopt;
    const QString where = QStringLiteral("settings.analytics.yandexMetrika: ");
    const Value idValue = (*map)->value(Value(u"id"));
    std::optional<std::int64_t> id;
    if (idValue.isInt()) {
        id = idValue.toInt();
    } else {
        // An id may also be written as text, "12345678" for example. The pattern lets only an
        // optional sign and digits reach parseInteger; "12a" leaves `id` unset.
        const QString text = valueToText(idValue);
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        if (digits.match(text).hasMatch())
            id = parseInteger(text);
    }
    // One test for both failures: no number was found, or it is below 1. "-5" fits the pattern
    // above and is refused here.
    if (!id || *id < 1) {
        problem(where + QStringLiteral("`id` — номер счётчика, число; получено ") +
                quoted(idValue) + QStringLiteral("; счётчик пропущен"));
        return std::nullopt;
    }
    YandexMetrika metrika;
    metrika.id = *id;
    // Each option with the value it takes when the settings leave it out.
    const std::pair<const char16_t*, bool> flags[] = {{u"clickmap", true},
                                                      {u"trackLinks", true},
                                                      {u"accurateTrackBounce", true},
                                                      {u"webvisor", false}};
    // Every option is stored, given or not, so the script gets the full set. With only `webvisor:
    // true` in the settings, the other three are stored as true from the table.
    for (const auto& [name, fallback] : flags) {
        const QString option = QString::fromUtf16(name);
        const Value given = (*map)->value(Value(option));
        if (!given.isNull() && !given.isBool()) {
            problem(where + ticked(option) + QStringLiteral(" — true или false, получено ") +
                    quoted(given) + QStringLiteral("; счётчик пропущен"));
            return std::nullopt;
        }
        metrika.options.insert(Value(option), given.isNull() ? Value(fallback) : given);
    }
    const Value ecommerce = (*map)->value(Value(u"ecommerce"));
    static const QRegularExpression container(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // Accepts nothing, a bool or a name of letters, digits and underscores that does not start
    // with a digit: "dataLayer" passes, "data-layer" does not. A missing value is stored as false,
    // so this option is always present as well.
    if (ecommerce.isNull() || ecommerce.isBool() ||
        (ecommerce.isString() && container.match(ecommerce.toString()).hasMatch())) {
        metrika.options.insert(Value(u"ecommerce"), ecommerce.isNull() ? Value(false) : ecommerce);
        return metrika;
    }
    problem(where +
            QStringLiteral("`ecommerce` — true или имя контейнера данных (`\"dataLayer\"`), "
                           "получено ") +
            quoted(ecommerce) + QStringLiteral("; счётчик пропущен"));
    return std::nullopt;
}

// Accepts only a string: the vendor's prefix followed by one or more capital letters or digits. A
// number is refused, not converted as it is for the other counter.
std::optional<GoogleAnalytics> parseGoogle(const Value& value, const ProblemSink& problem,
                                           const WebVendorSettings& vendors)
{
    const std::optional<MapRef> map =
        vendorObject(QStringLiteral("googleAnalytics"), value, {QStringLiteral("id")}, problem);
    if (!map)
        return std::nullopt;
    const Value id = (*map)->value(Value(u"id"));
    // Built on each call because the prefix comes from `vendors`. It is escaped so that its
    // characters match literally and not as pattern signs.
    const QRegularExpression form(u'^' +
                                  QRegularExpression::escape(vendors.googleMeasurementPrefix) +
                                  QStringLiteral("[A-Z0-9]+$"));
    if (id.isString() && form.match(id.toString()).hasMatch())
        return GoogleAnalytics{id.toString()};
    problem(
        QStringLiteral("settings.analytics.googleAnalytics: `id` — идентификатор потока вида `") +
        vendors.googleMeasurementPrefix + QStringLiteral("XXXXXXX`, получено ") + quoted(id) +
        QStringLiteral("; счётчик пропущен"));
    return std::nullopt;
}

std::optional<YandexSmartCaptcha> parseSmartCaptcha(const Value& value, const ProblemSink& problem,
                                                    const WebVendorSettings& vendors)
{
    // No captcha was asked for, so nothing is reported.
    if (value.isNull())
        return std::nullopt;
    const QString where = QStringLiteral("settings.captcha.yandexSmartCaptcha");
    const QString client = vendors.captchaClientKeyPrefix;
    if (!value.isMap()) {
        problem(where + QStringLiteral(": нужен объект {\"siteKey\": \"") + client +
                QStringLiteral("…\"}, получено ") + quoted(value) +
                QStringLiteral("; капча пропущена"));
        return std::nullopt;
    }
    const QStringList known = {QStringLiteral("siteKey"), QStringLiteral("invisible")};
    const QStringList unknown = unknownKeys(*value.toMap(), known);
    // The message names the unknown fields but leaves out their values, since one of them may hold
    // a server key.
    if (!unknown.isEmpty()) {
        problem(where + QStringLiteral(": неизвестное поле ") + keyList(unknown) +
                QStringLiteral(" — понимаются ") + keyList(known) +
                QStringLiteral("; серверному ключу в project.json не место; капча пропущена"));
        return std::nullopt;
    }
    const Value siteKey = value.toMap()->value(Value(u"siteKey"));
    // Must stay ahead of the form check: a server key that got that far would fail it, and the
    // message at the end quotes the value.
    if (siteKey.isString() && siteKey.toString().startsWith(vendors.captchaServerKeyPrefix)) {
        // The key itself is a secret: the text never repeats it.
        problem(
            where + QStringLiteral(": `siteKey` начинается с `") + vendors.captchaServerKeyPrefix +
            QStringLiteral("` — это серверный ключ, секрет. В project.json идёт клиентский (`") +
            client +
            QStringLiteral("…`); серверный уберите из файла и перевыпустите; капча пропущена"));
        return std::nullopt;
    }
    // The client prefix, taken literally, then at least one letter or digit. The prefix alone is
    // not a key.
    const QRegularExpression form(u'^' + QRegularExpression::escape(client) +
                                  QStringLiteral("[A-Za-z0-9]+$"));
    if (siteKey.isString() && form.match(siteKey.toString()).hasMatch()) {
        // Looked at only once the key is good, so a setting with both wrong reports just the key.
        const Value invisible = value.toMap()->value(Value(u"invisible"));
        if (!invisible.isNull() && !invisible.isBool()) {
            problem(where + QStringLiteral(": `invisible` — true или false, получено ") +
                    quoted(invisible) + QStringLiteral("; капча пропущена"));
            return std::nullopt;
        }
        // A missing `invisible` is null here and gives false.
        return YandexSmartCaptcha{siteKey.toString(), invisible.isBool() && invisible.toBool()};
    }
    problem(where + QStringLiteral(": `siteKey` — ключ клиентской части вида `") + client +
            QStringLiteral("…`, получено ") + quoted(siteKey) +
            QStringLiteral("; капча пропущена"));
    return std::nullopt;
}

} // namespace

// ---- Analytics

std::optional<SiteAnalytics> SiteAnalytics::fromJson(const Value& value, const ProblemSink& problem)
{
    return fromJson(value, problem, WebVendorSettings::defaults());
}

// The two counters are read independently, so a mistake in one is reported and leaves the other in
// place.
std::optional<SiteAnalytics> SiteAnalytics::fromJson(const Value& value, const ProblemSink& problem,
                                                     const WebVendorSettings& vendors)
{
    if (value.isNull())
        return std::nullopt;
    if (!value.isMap()) {
        problem(QStringLiteral("settings.analytics: нужен объект вида {\"yandexMetrika\": "
                               "{\"id\": 12345678}}, получено ") +
                quoted(value));
        return std::nullopt;
    }
    const QStringList known = {QStringLiteral("yandexMetrika"), QStringLiteral("googleAnalytics")};
    const QStringList unknown = unknownKeys(*value.toMap(), known);
    // Unlike an unknown field inside a counter, an unknown counter is reported without stopping:
    // the known ones beside it are still read.
    if (!unknown.isEmpty()) {
        problem(QStringLiteral("settings.analytics: неизвестный счётчик ") + keyList(unknown) +
                QStringLiteral(" — есть `yandexMetrika` и `googleAnalytics`; прочее подключается "
                               "элементом `Script`"));
    }
    SiteAnalytics analytics;
    analytics.yandexMetrika = parseMetrika(value.toMap()->value(Value(u"yandexMetrika")), problem);
    analytics.googleAnalytics =
        parseGoogle(value.toMap()->value(Value(u"googleAnalytics")), problem, vendors);
    // A returned value therefore holds at least one counter; callers need not handle an empty one.
    if (!analytics.yandexMetrika && !analytics.googleAnalytics)
        return std::nullopt;
    return analytics;
}

// Gives, for example, {"ym": {"id": 12, "options": {…}}, "ga": {"id": "…"}}. A counter that is not
// set has no key at all, not a null one.
QString SiteAnalytics::toJs() const
{
    Value config = Value::map();
    if (yandexMetrika) {
        Value ym = Value::map();
        ym.toMap()->insert(Value(u"id"), Value(yandexMetrika->id));
        // The options are copied into a new map, so the value being encoded does not share the
        // member's map.
        ym.toMap()->insert(Value(u"options"),
                           Value(std::make_shared<ValueMap>(yandexMetrika->options)));
        config.toMap()->insert(Value(u"ym"), ym);
    }
    if (googleAnalytics) {
        Value ga = Value::map();
        ga.toMap()->insert(Value(u"id"), Value(googleAnalytics->id));
        config.toMap()->insert(Value(u"ga"), ga);
    }
    return jsonText(config);
}

QString analyticsRuntimeJs(const QString& config)
{
    return analyticsRuntimeJs(config, WebVendorSettings::defaults());
}

// Wraps the runtime in a function called at once with the configuration as `cfg`; what it returns
// becomes R$analytics. `config` is inserted as script without quoting, so it should be text such
// as toJs() gives, with `<` already escaped.
QString analyticsRuntimeJs(const QString& config, const WebVendorSettings& vendors)
{
    QString body = leanScript(webScript(QStringLiteral("analytics_runtime.js")));
    // The literals bring their own quotes. The second replacement also runs over the text put in
    // by the first, so the first address must not contain the other placeholder. `config` is added
    // later and is not touched by either.
    body.replace(QStringLiteral("METRIKA_TAG"), jsonText(Value(vendors.metrikaTagScript)));
    body.replace(QStringLiteral("GTAG_SCRIPT"), jsonText(Value(vendors.gtagScript)));
    return QStringLiteral("var R$analytics = (function (cfg) {\n") + body + QStringLiteral("})(") +
           config + QStringLiteral(");\n");
}

// ---- Captcha

std::optional<SiteCaptcha> SiteCaptcha::fromJson(const Value& value, const ProblemSink& problem)
{
    return fromJson(value, problem, WebVendorSettings::defaults());
}

// The result exists only together with a valid captcha, so it is never an empty shell.
std::optional<SiteCaptcha> SiteCaptcha::fromJson(const Value& value, const ProblemSink& problem,
                                                 const WebVendorSettings& vendors)
{
    if (value.isNull())
        return std::nullopt;
    if (!value.isMap()) {
        problem(QStringLiteral("settings.captcha: нужен объект вида {\"yandexSmartCaptcha\": "
                               "{\"siteKey\": \"") +
                vendors.captchaClientKeyPrefix + QStringLiteral("…\"}}, получено ") +
                quoted(value));
        return std::nullopt;
    }
    const QStringList unknown = unknownKeys(*value.toMap(), {QStringLiteral("yandexSmartCaptcha")});
    // Only reported: a valid `yandexSmartCaptcha` beside the unknown service is still used.
    if (!unknown.isEmpty()) {
        problem(QStringLiteral("settings.captcha: неизвестный сервис ") + keyList(unknown) +
                QStringLiteral(" — есть `yandexSmartCaptcha`"));
    }
    std::optional<YandexSmartCaptcha> captcha =
        parseSmartCaptcha(value.toMap()->value(Value(u"yandexSmartCaptcha")), problem, vendors);
    if (!captcha)
        return std::nullopt;
    return SiteCaptcha{*captcha};
}

// Gives {"ysc": {"siteKey": "…", "invisible": false}}. Both fields are always written, so the
// script need not know a default for `invisible`.
QString SiteCaptcha::toJs() const
{
    Value inner = Value::map();
    inner.toMap()->insert(Value(u"siteKey"), Value(yandexSmartCaptcha.siteKey));
    inner.toMap()->insert(Value(u"invisible"), Value(yandexSmartCaptcha.invisible));
    Value config = Value::map();
    config.toMap()->insert(Value(u"ysc"), inner);
    return jsonText(config);
}

} // namespace quorl
