#pragma once

// AiVersionHistoryScreen: the studio's "/version-history" destination, a sample screen. A
// timeline of the project's versions with kind filters, a preview or a compare pane with a
// fixed sample diff, a bar to restore the selected version and a dialog to name one. Its
// versions come from the product data, whose source is always empty here: the timeline and the
// pickers are empty, the counts 0, restoring does nothing and naming saves nothing.
//
// It shows the chrome document "chrome/version_history" (handed none of the state, handling no
// action of its own) and the native body below when the document cannot be shown.
//
// Engine thread only.

#include "ai_ui/screens/product_data.h"
#include "ai_ui/shell/ai_shell_services.h"

#include "toolkit/widgets/component.h"

#include <optional>
#include <span>

namespace quorl {

// One line of the sample diff.
struct SampleDiffLine {
    bool removed;
    bool added;
    const char16_t* text;
};

// The nine lines of markup the compare pane always shows.
[[nodiscard]] std::span<const SampleDiffLine> versionSampleDiff();

class AiVersionHistoryScreen final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        ChromeMarkupLoader chromeLoader{};
        const ProductData* data = &ProductData::empty();
    };
    TK_VIEW_CLASS(AiVersionHistoryScreen)
    TK_VIEW_FACTORY(AiVersionHistoryScreen)
    explicit AiVersionHistoryScreen(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The screen's state, made anew at every visit. Public so that tests read it and reach the
// naming dialog, which only a version entry (never drawn with the empty source) opens.
class AiVersionHistoryScreenState final : public tk::State<AiVersionHistoryScreen> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override;

    std::optional<VersionKind> kindFilter() const { return m_kindFilter; }
    const QString& selectedId() const { return m_selectedId; }
    bool compareMode() const { return m_compareMode; }
    bool namingOpen() const { return m_namingOpen; }
    const QString& compareFrom() const { return m_compareFrom; }
    const QString& compareTo() const { return m_compareTo; }

    // The versions of the filter's kind (all without a filter).
    [[nodiscard]] std::vector<ProjectVersion> filteredVersions() const;
    [[nodiscard]] std::optional<ProjectVersion> selectedVersion() const;

    void setKindFilter(std::optional<VersionKind> kind);
    void selectVersion(const QString& id);
    void setCompareMode(bool compare);
    void openNaming();
    void closeNaming();
    void setCompareFrom(const QString& id);
    void setCompareTo(const QString& id);

private:
    std::vector<ProjectVersion> versions() const;
    tk::ViewPtr nativeBody(tk::BuildContext& context);
    tk::ViewPtr timeline(tk::BuildContext& context);
    tk::ViewPtr previewPane(tk::BuildContext& context);
    tk::ViewPtr comparePane(tk::BuildContext& context);
    tk::ViewPtr picker(tk::BuildContext& context, const QString& label, const QString& id,
                       bool from);
    tk::ViewPtr namingDialog(tk::BuildContext& context);

    std::optional<VersionKind> m_kindFilter;
    QString m_selectedId = u"v6"_qs;
    bool m_compareMode = false;
    bool m_namingOpen = false;
    QString m_compareFrom = u"v5"_qs;
    QString m_compareTo = u"v6"_qs;
};

} // namespace quorl
