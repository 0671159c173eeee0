#pragma once

// The build configuration table: settings a build carries (the content service's address, the
// build's private content key, the version). A setting may be absent, and reading one may fail;
// callers treat both as absent. The shell reads it through this interface so that tests and
// development builds can give their own.

#include <QString>

#include <optional>

namespace quorl {

inline constexpr QStringView kSettingContentBaseUrl = u"contentBaseUrl";
inline constexpr QStringView kSettingBuildPrivateKey = u"buildPrivateKey";
inline constexpr QStringView kSettingVersion = u"version";
inline constexpr QStringView kSettingPlatformApiUrl = u"platformApiUrl";

class BuildSettings {
public:
    virtual ~BuildSettings() = default;
    // The setting's text, or nothing when it is absent, empty or cannot be read.
    [[nodiscard]] virtual std::optional<QString> value(QStringView key) const = 0;
};

// A build without settings (a development build).
class NoBuildSettings final : public BuildSettings {
public:
    [[nodiscard]] std::optional<QString> value(QStringView) const override { return std::nullopt; }
};

} // namespace quorl
