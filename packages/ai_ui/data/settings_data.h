#pragma once

// The data elements of the settings, sign-in and publications documents:
//   "KeymapData"          "bindings" (each {id, group, keys, label, defaultKeys, isCustom,
//                         builtin, captureAction "keymap:capture:" + id unless builtin,
//                         resetAction "keymap:reset:" + id when custom}), "count", "capturing",
//                         "error"; its first publication already notifies;
//   "EditorSettingsData"  "account" {signedIn, busy, restoring, needsReauth, offline, email,
//                         userId, status, action ("settings-sign-out" / "settings-sign-in"),
//                         server, the offer flags} and "shellDir" {available, chosen, directory,
//                         pickAction, clearAction};
//   "AuthFormData"        "form" {mode, error, submitting, cooldown, canResend, wide, ownServer}
//                         of the live sign-in screen's form, and "email", "server", "onServer",
//                         written only when the form's own values change, so the fields keep
//                         what the person types.
//
// Engine thread only.

#include "ai_ui/shell/ai_shell_services.h"

#include "editor_builders/data_element.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class KeymapController;

class KeymapDataBuilder final : public EditorDataBuilder {
public:
    explicit KeymapDataBuilder(std::function<std::shared_ptr<KeymapController>()> keymap);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();

private:
    std::function<std::shared_ptr<KeymapController>()> m_keymap;
};

// The development content folder, when the application runs with one.
struct DevContentTarget {
    std::function<QString()> directory;
};

class EditorSettingsDataBuilder final : public EditorDataBuilder {
public:
    EditorSettingsDataBuilder(std::shared_ptr<PlatformAuthCubit> auth,
                              std::optional<DevContentTarget> devContent);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();

private:
    std::shared_ptr<PlatformAuthCubit> m_auth;
    std::optional<DevContentTarget> m_devContent;
};

class AuthFormDataBuilder final : public EditorDataBuilder {
public:
    AuthFormDataBuilder();
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();
};

// Whether a window of that logical width counts as wide for the sign-in document.
[[nodiscard]] inline bool isWideAuthWindow(double width)
{
    return width >= 900;
}

} // namespace quorl
