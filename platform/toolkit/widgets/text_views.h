#pragma once

// Views that show text. RichText shows a span tree with explicit paragraph options. Text shows a
// string (or a span) in the inherited DefaultTextStyle, with its own style merged over it, the
// MediaQuery's text scaling and the ambient reading direction.

#include "toolkit/text/text_span.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/render_object_view.h"

namespace tk {

class RichText final : public LeafRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        TextSpan text{};
        TextAlign textAlign = TextAlign::start;
        // The ambient Directionality when absent.
        std::optional<TextDirection> textDirection{};
        bool softWrap = true;
        TextOverflow overflow = TextOverflow::clip;
        TextScaler textScaler{};
        std::optional<int> maxLines{};
        StrutStyle strutStyle{};
        TextWidthBasis textWidthBasis = TextWidthBasis::parent;
    };
    TK_VIEW_CLASS(RichText)
    TK_VIEW_FACTORY(RichText)
    explicit RichText(Props props)
        : LeafRenderObjectView(props.key)
        , m_props(std::move(props))
    {}

    const Props& props() const { return m_props; }
    std::optional<QString> shownText() const override { return m_props.text.toPlainText(); }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
    void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

private:
    ParagraphStyle paragraphStyle(BuildContext& context) const;

    Props m_props;
};

class Text final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        QString data{};
        // Shown after `data` (Text.rich).
        std::optional<TextSpan> span{};
        std::optional<TextStyle> style{};
        std::optional<StrutStyle> strutStyle{};
        std::optional<TextAlign> textAlign{};
        std::optional<TextDirection> textDirection{};
        std::optional<bool> softWrap{};
        std::optional<TextOverflow> overflow{};
        // The MediaQuery's text scaler when absent.
        std::optional<TextScaler> textScaler{};
        std::optional<int> maxLines{};
        std::optional<QString> semanticsLabel{};
        std::optional<TextWidthBasis> textWidthBasis{};
    };
    TK_VIEW_CLASS(Text)
    TK_VIEW_FACTORY(Text)
    explicit Text(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    // Text.rich: a span in the inherited style.
    static ViewPtr rich(TextSpan span, Props props);
    static ViewPtr rich(TextSpan span);

    const Props& props() const { return m_props; }
    std::optional<QString> shownText() const override;
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
