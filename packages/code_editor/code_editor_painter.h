#pragma once

// The render objects of the code editor's text area: the rows of the active document (gutter,
// indentation guides, search matches, selections, matched brackets, underlined findings and the
// highlighted text, the input method's pre-edit) painted straight from the model's viewport, and
// the caret layer, a repaint boundary of its own that the blink repaints alone.
//
// Owned by their render-object elements; used on the engine's thread.

#include "code_editor/code_editor_model.h"
#include "code_editor/editor_document_text_utils.h"
#include "code_editor/syntax_highlighter.h"
#include "design_tokens/quorl_colors.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/render_object_view.h"

#include <map>
#include <memory>

namespace quorl {

class RenderCodeRows final : public tk::RenderBox {
public:
    void setModel(std::shared_ptr<CodeEditorModel> model);
    void setColors(const QuorlColors* colors);
    void setTextStyle(const tk::TextStyle& style);
    // Any change of the model repaints the rows.
    void setGeneration(std::uint64_t generation);

    QString typeName() const override { return QStringLiteral("RenderCodeRows"); }

protected:
    void performLayout() override;
    void paint(tk::PaintingContext& context, tk::Offset offset) override;
    bool hitTestSelf(tk::Offset) override { return true; }

private:
    void paintRow(tk::Canvas& canvas, const EditorRow& row, tk::Offset origin);
    void paintText(tk::Canvas& canvas, int line, double x, double y);
    void pushInputMethodState(tk::Offset origin);

    std::shared_ptr<CodeEditorModel> m_model;
    // The token colours are made for a dark editor; a light one draws their light counterparts.
    std::uint32_t codeColor(std::uint32_t darkColor) const
    {
        return m_lightCode ? lightCodeColor(darkColor) : darkColor;
    }

    const QuorlColors* m_colors = &QuorlColors::dark();
    bool m_lightCode = false;
    tk::TextStyle m_style;
    std::uint64_t m_generation = 0;
    // Indentation rails of the painted text version.
    // The underlines of one line that the analysis of the text did not give: what the running
    // page, the screens, advisers and models reported for the file through the diagnostics hub.
    struct ReportedUnderline {
        int from = 0;
        int to = 0;
        bool error = false;
    };
    void collectReportedUnderlines();
    std::map<int, std::vector<ReportedUnderline>> m_reported;

    std::vector<std::vector<IndentRail>> m_rails;
    const EditorDocument* m_railsFor = nullptr;
    quint64 m_railsVersion = 0;
};

class RenderCaretLayer final : public tk::RenderBox {
public:
    ~RenderCaretLayer() override;
    void setModel(std::shared_ptr<CodeEditorModel> model);
    void setColor(tk::Color color);
    void setGeneration(std::uint64_t generation);

    QString typeName() const override { return QStringLiteral("RenderCaretLayer"); }
    bool isRepaintBoundary() const override { return true; }

protected:
    void performLayout() override;
    void paint(tk::PaintingContext& context, tk::Offset offset) override;

private:
    std::shared_ptr<CodeEditorModel> m_model;
    Subscription m_blinking;
    tk::Color m_color;
    std::uint64_t m_generation = 0;
};

class CodeRowsView final : public tk::LeafRenderObjectView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<CodeEditorModel> model{};
        const QuorlColors* colors = &QuorlColors::dark();
        tk::TextStyle style{};
        std::uint64_t generation = 0;
    };
    TK_VIEW_CLASS(CodeRowsView)
    TK_VIEW_FACTORY(CodeRowsView)
    explicit CodeRowsView(Props props)
        : tk::LeafRenderObjectView(props.key)
        , m_props(std::move(props))
    {}
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext& context) const override;
    void updateRenderObject(tk::BuildContext& context, tk::RenderObject& object) const override;

private:
    Props m_props;
};

class CaretLayerView final : public tk::LeafRenderObjectView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<CodeEditorModel> model{};
        tk::Color color{};
        std::uint64_t generation = 0;
    };
    TK_VIEW_CLASS(CaretLayerView)
    TK_VIEW_FACTORY(CaretLayerView)
    explicit CaretLayerView(Props props)
        : tk::LeafRenderObjectView(props.key)
        , m_props(std::move(props))
    {}
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext& context) const override;
    void updateRenderObject(tk::BuildContext& context, tk::RenderObject& object) const override;

private:
    Props m_props;
};

} // namespace quorl
