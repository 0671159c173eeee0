#pragma once

// Author scripts: the scripts a site lists in `settings.scripts` and the page's `Script`
// elements, checked before they reach a page (a source inside "data/web/scripts/" or an http(s)
// address, a known consent category, only harmless extra attributes), and their script tags.

#include "base/value.h"
#include "base/value_map.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class QuorlElement;

struct AuthorScript {
    // An http(s) address as written, or "/" + a project path under "data/web/scripts/".
    QString src;
    bool async = false;
    bool defer = false;
    std::optional<QString> id;
    // "analytics", "marketing" or none (loads at once).
    std::optional<QString> requiresConsent;
    std::vector<std::pair<QString, QString>> attrs;

    using Sink = std::function<void(const QString& problem)>;

    // One entry of `settings.scripts`.
    [[nodiscard]] static std::optional<AuthorScript> fromJson(const ValueMap& map,
                                                              const Sink& problem);
    // The parameters of a `Script` element.
    [[nodiscard]] static std::optional<AuthorScript> parse(const QuorlElement& element,
                                                           const Sink& warn);
    // The checks both sources share; `where` ("settings.scripts" or "Script") opens every text.
    [[nodiscard]] static std::optional<AuthorScript>
    checked(bool async, const std::optional<Value>& attrs, bool defer,
            const std::optional<QString>& id, const QString& where,
            const std::optional<QString>& requiresConsent, const std::optional<QString>& src,
            const Sink& problem);
};

// The problem of a project path that must name a file under `folder`, or none.
[[nodiscard]] std::optional<QString> authorPathProblem(const QString& path, const QString& folder);
// The problem of an extra script attribute, or none.
[[nodiscard]] std::optional<QString> authorAttrProblem(const QString& name, const QString& value);
// The consent category of a `requiresConsent` value: "necessary" and none give none.
[[nodiscard]] std::optional<QString> consentGateOf(const std::optional<QString>& value);
// The script tag; a consent-gated script is written inert ("quorl/consent") for the consent
// runtime to start.
[[nodiscard]] QString authorScriptTag(const AuthorScript& script);

} // namespace quorl
