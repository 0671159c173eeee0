#pragma once

// The site-wide settings of a web build: analytics counters (`settings.analytics`), the captcha
// service (`settings.captcha`), and what they give a page: the analytics configuration and
// runtime script, and the captcha configuration of captcha instances.
//
// The parsers are tolerant: every problem becomes one text for the problem sink (Russian, opening
// with the setting's path), the faulty counter or captcha is skipped and everything valid stays.
// Nothing throws. Immutable values.

#include "base/value.h"
#include "base/value_map.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

struct WebVendorSettings;

using ProblemSink = std::function<void(const QString& problem)>;

struct YandexMetrika {
    std::int64_t id = 0;
    // clickmap, trackLinks, accurateTrackBounce, webvisor (bools) and ecommerce (false, true or a
    // data container name), always all five, in this order.
    ValueMap options;
};

struct GoogleAnalytics {
    QString id;
};

class SiteAnalytics {
public:
    // None for an absent value (no problem) and when no counter survives.
    [[nodiscard]] static std::optional<SiteAnalytics>
    fromJson(const Value& value, const ProblemSink& problem, const WebVendorSettings& vendors);
    [[nodiscard]] static std::optional<SiteAnalytics> fromJson(const Value& value,
                                                               const ProblemSink& problem);

    // {"ym": {"id", "options"}, "ga": {"id"}} with every "<" written as \u003c.
    [[nodiscard]] QString toJs() const;

    std::optional<YandexMetrika> yandexMetrika;
    std::optional<GoogleAnalytics> googleAnalytics;
};

// The analytics runtime `R$analytics` around a configuration text: it loads no vendor tag before
// the visitor grants the analytics category.
[[nodiscard]] QString analyticsRuntimeJs(const QString& config);
[[nodiscard]] QString analyticsRuntimeJs(const QString& config, const WebVendorSettings& vendors);

struct YandexSmartCaptcha {
    QString siteKey;
    bool invisible = false;
};

class SiteCaptcha {
public:
    [[nodiscard]] static std::optional<SiteCaptcha>
    fromJson(const Value& value, const ProblemSink& problem, const WebVendorSettings& vendors);
    [[nodiscard]] static std::optional<SiteCaptcha> fromJson(const Value& value,
                                                             const ProblemSink& problem);
    // {"ysc": {"siteKey": …, "invisible": …}}.
    [[nodiscard]] QString toJs() const;

    YandexSmartCaptcha yandexSmartCaptcha;
};

} // namespace quorl
