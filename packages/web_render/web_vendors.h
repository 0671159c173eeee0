#pragma once

// The outside services generated pages talk to: the analytics vendors' tag script addresses and
// the key and id forms of the analytics and captcha vendors. Settings of the implementation, kept
// in one place; the defaults are the services' public values.

#include <QString>

namespace quorl {

struct WebVendorSettings {
    // Yandex Metrika's tag script; the counter number is added as the query parameter "id".
    QString metrikaTagScript = QStringLiteral("https://mc.yandex.ru/metrika/tag.js");
    // The Google tag script; the measurement id is added as the query parameter "id".
    QString gtagScript = QStringLiteral("https://www.googletagmanager.com/gtag/js");
    // Google Analytics measurement ids: this prefix, then upper-case letters or digits.
    QString googleMeasurementPrefix = QStringLiteral("G-");
    // Yandex SmartCaptcha keys: the client key goes into pages, the server key is a secret.
    QString captchaClientKeyPrefix = QStringLiteral("ysc1_");
    QString captchaServerKeyPrefix = QStringLiteral("ysc2_");
    // The captcha service's browser client; pages load it on a visitor's first verification.
    QString captchaScript = QStringLiteral("https://smartcaptcha.yandexcloud.net/captcha.js");
    // The captcha service's data-processing notice, in Russian and in English.
    QString captchaNoticeRu = QStringLiteral("https://yandex.ru/legal/smartcaptcha_notice/");
    QString captchaNoticeEn = QStringLiteral("https://yandex.com/legal/smartcaptcha_notice/en/");

    [[nodiscard]] static const WebVendorSettings& defaults();
};

} // namespace quorl
