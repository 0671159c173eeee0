#pragma once

// AiSpecHandoffScreen: the studio's "/spec-handoff" destination, a sample screen on fixed data.
// A sample landing page has four inspectable elements; clicking one shows its measurements,
// spacing, typography and colours in the inspector, whose "Copy CSS" puts the element's
// prepared CSS on the system clipboard. Sharing, exporting and downloading do nothing; nothing
// is stored or sent.
//
// It shows the chrome document "chrome/spec_handoff" (handed none of the state, handling no
// action of its own) and the native body below when the document cannot be shown.
//
// Engine thread only.

#include "ai_ui/shell/ai_shell_services.h"

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"

#include <optional>
#include <span>
#include <vector>

namespace quorl {

struct SpecRow {
    QString label;
    QString value;
    // The design token the value comes from.
    std::optional<QString> token{};
    // Shown as a swatch.
    std::optional<tk::Color> color{};

    // The value as the inspector shows it: "value · token", or the value alone.
    [[nodiscard]] QString shownValue() const;
};

struct SpecSection {
    QString title;
    char32_t icon;
    std::vector<SpecRow> rows;
};

struct SpecElement {
    QString name;
    char32_t icon;
    QString tag;
    std::vector<SpecSection> sections;
};

// The four sample elements' keys, in order: "title", "sub", "cta", "card".
[[nodiscard]] std::span<const QString> specHandoffKeys();
// The prepared element sheet of a key (its sections of property rows), or null for a key the table
// lacks.
[[nodiscard]] const SpecElement* specHandoffElement(QStringView key);
// The prepared CSS of a key (lines joined by line feeds, none at the end); empty for a key the
// table lacks.
[[nodiscard]] QString specHandoffCss(QStringView key);

class AiSpecHandoffScreen final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        ChromeMarkupLoader chromeLoader{};
    };
    TK_VIEW_CLASS(AiSpecHandoffScreen)
    TK_VIEW_FACTORY(AiSpecHandoffScreen)
    explicit AiSpecHandoffScreen(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The screen's state: the selected element, the redlines and the copy toast. Public so that
// tests read it.
class AiSpecHandoffScreenState final : public tk::State<AiSpecHandoffScreen> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override;

    const QString& selectedKey() const { return m_selectedKey; }
    bool redlines() const { return m_redlines; }
    bool showCopied() const { return m_showCopied; }

    // Selects a key of the table; any other key changes nothing.
    void select(const QString& key);
    void toggleRedlines();
    // Copies the selected element's CSS to the clipboard and shows the toast; without a
    // clipboard to write to, logs it and shows nothing.
    void copyAsCss();

private:
    tk::ViewPtr nativeBody(tk::BuildContext& context);
    tk::ViewPtr inspectable(const QString& key, tk::ViewPtr content);
    tk::ViewPtr mockDesign(tk::BuildContext& context);
    tk::ViewPtr specPanel(tk::BuildContext& context);

    QString m_selectedKey = u"title"_qs;
    bool m_redlines = true;
    bool m_showCopied = false;
};

} // namespace quorl
