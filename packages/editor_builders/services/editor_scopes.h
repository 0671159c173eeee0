#pragma once

// Scopes through which the studio and the preview panel hand their state to the data elements
// of the screens they host: the studio's mode, and the facts of the preview toolbar. Dependants
// rebuild when a new scope view carries other values.
//
// Engine thread only.

#include "toolkit/widgets/inherited.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

// The studio's mode for the views below it: "designer" in design mode, "developer" otherwise.
class StudioScope final : public tk::InheritedView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString mode{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(StudioScope)
    TK_VIEW_FACTORY(StudioScope)
    explicit StudioScope(Props props)
        : tk::InheritedView(props.key, props.child)
        , m_mode(std::move(props.mode))
    {}
    const QString& mode() const { return m_mode; }
    bool updateShouldNotify(const tk::InheritedView& old) const override
    {
        return static_cast<const StudioScope&>(old).m_mode != m_mode;
    }
    // The mode of the nearest studio, registering the dependency; none outside the studio.
    [[nodiscard]] static std::optional<QString> of(tk::BuildContext& context);

private:
    QString m_mode;
};

// What the preview panel's toolbar shows of the panel's state.
struct PreviewToolbarFacts {
    // Empty for the default source.
    QString activeSource{};
    QString sizePresetName{};
    bool landscape = false;
    bool editMode = false;
    bool webSite = false;
    bool modeToggleOffered = false;
    // True without a back-end, or when the back-end sizes its device.
    bool resizeOffered = true;
    bool screenshotsPossible = false;
    bool pickingPossible = false;
    bool screenshotRunning = false;
    bool restartRunning = false;
    bool pickerActive = false;
    QString brightness = QStringLiteral("dark");
    QString activeLocale{};
    QStringList locales{};
    bool brightnessOffered = false;
    bool localesOffered = false;
    // The build configurations the panel reads (name and target, in manifest order): the source
    // selector's list where the toolbar has no project of its own (quorl edit's folder).
    std::vector<std::pair<QString, QString>> configurations{};

    friend bool operator==(const PreviewToolbarFacts&, const PreviewToolbarFacts&) = default;
};

class PreviewToolbarScope final : public tk::InheritedView {
public:
    struct Props {
        tk::KeyPtr key{};
        PreviewToolbarFacts facts{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(PreviewToolbarScope)
    TK_VIEW_FACTORY(PreviewToolbarScope)
    explicit PreviewToolbarScope(Props props)
        : tk::InheritedView(props.key, props.child)
        , m_facts(std::move(props.facts))
    {}
    const PreviewToolbarFacts& facts() const { return m_facts; }
    bool updateShouldNotify(const tk::InheritedView& old) const override
    {
        return !(static_cast<const PreviewToolbarScope&>(old).m_facts == m_facts);
    }
    // The facts of the nearest preview panel, registering the dependency; none outside one.
    [[nodiscard]] static std::optional<PreviewToolbarFacts> of(tk::BuildContext& context);

private:
    PreviewToolbarFacts m_facts;
};

} // namespace quorl

namespace quorl {

class EditSessionController;

// The studio's edit session controller for the views below it (the edit selection controller's
// scope is edit_selection_scope.h).
class EditSessionScope final : public tk::InheritedView {
public:
    struct Props {
        tk::KeyPtr key{};
        EditSessionController* controller = nullptr;
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(EditSessionScope)
    TK_VIEW_FACTORY(EditSessionScope)
    explicit EditSessionScope(Props props)
        : tk::InheritedView(props.key, props.child)
        , m_controller(props.controller)
    {}
    EditSessionController* controller() const { return m_controller; }
    bool updateShouldNotify(const tk::InheritedView& old) const override
    {
        return static_cast<const EditSessionScope&>(old).m_controller != m_controller;
    }
    [[nodiscard]] static EditSessionController* of(tk::BuildContext& context);

private:
    EditSessionController* m_controller;
};

} // namespace quorl
