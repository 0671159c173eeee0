/*
 * Builds small text, button and note views out of toolkit widgets. Text and buttons get their
 * colours from the caller, while the note looks its own up in the editor theme when it builds. A
 * button's label and a note's title both go through studioText and so stay on one line; the note's
 * body goes through wrappedText and may take several.
 */
#include "studio_views.h"

#include "design_tokens/editor_pressable.h"
#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/gestures/mouse_cursor.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

using tk::make;

// A note's longer line wraps in a narrow pane instead of being cut.
tk::ViewPtr wrappedText(const QString& text, tk::Color color)
{
    tk::TextStyle style;
    style.color = color;
    style.fontFamily = QString::fromUtf16(kQuorlInterfaceFontFamily);
    style.fontSize = 12;
    return make<tk::Text>({.data = text, .style = style, .textAlign = tk::TextAlign::center});
}

class StudioPaneNote final : public tk::StatelessView {
public:
    TK_VIEW_CLASS(StudioPaneNote)
    StudioPaneNote(tk::KeyPtr key, QString title, QString body)
        : tk::StatelessView(std::move(key))
        , m_title(std::move(title))
        , m_body(std::move(body))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override
    {
        // Looking the colours up here rather than in the constructor lets studioPaneNote be called
        // without a build context.
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // The column takes just the height of its children, so Center places title and body as one
        // block.
        return make<tk::Center>(
            {.child = make<tk::Padding>(
                 {.padding = tk::EdgeInsets::all(16),
                  .child = make<tk::Column>(
                      {.mainAxisSize = tk::MainAxisSize::min,
                       .children = {studioText(m_title, colors.textSecondary, 14, true),
                                    make<tk::SizedBox>({.height = 6}),
                                    wrappedText(m_body, colors.textMuted)}})})});
    }

private:
    QString m_title;
    QString m_body;
};

} // namespace

tk::ViewPtr studioText(const QString& text, tk::Color color, double size, bool bold)
{
    tk::TextStyle style;
    style.color = color;
    style.fontFamily = QString::fromUtf16(kQuorlInterfaceFontFamily);
    style.fontSize = size;
    // Without bold the weight is left at the TextStyle default.
    if (bold)
        style.fontWeight = 600;
    return make<tk::Text>(
        {.data = text, .style = style, .overflow = tk::TextOverflow::ellipsis, .maxLines = 1});
}

tk::ViewPtr studioButton(const QString& label, tk::Color foreground, tk::Color background,
                         std::function<void()> onTap, tk::KeyPtr key)
{
    // The radius 6 is given twice, to the pill's decoration and to the pressable; change both
    // together or their corners no longer match. The key goes to the pressable, the outermost
    // view.
    return editorPressable(
        {.key = std::move(key),
         .child = make<tk::Container>(
             {.padding = tk::EdgeInsets::symmetric(8, 4),
              .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                  .color = background, .borderRadius = tk::BorderRadius::circular(6)}),
              .child = studioText(label, foreground, 12)}),
         .onTap = std::move(onTap),
         .radius = 6});
}

tk::ViewPtr studioPaneNote(const QString& title, const QString& body, tk::KeyPtr key)
{
    return std::make_shared<StudioPaneNote>(std::move(key), title, body);
}

} // namespace quorl
