/*
 * Shows a TerminalModel as a grid of fixed-size cells and turns key events into input for it. The
 * view wraps a leaf render object in a focus node: layout derives the columns and rows from the
 * space given and resizes the model, and painting replays rows cached by the model's row
 * generations. Layout and painting take the cell size from the same per-thread font cache, so they
 * agree on the grid. The model is not owned here; its listener asks for a repaint, and its
 * lifetime is checked before that listener is removed.
 */
#include "terminal/terminal_view.h"

#include "terminal/terminal_model.h"
#include "terminal/terminal_palette.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/paint.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/render_object_view.h"

#include <QGlyphRun>
#include <QHash>
#include <QRawFont>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace quorl {

// Tries the named keys first, then Ctrl with an ASCII letter, then the printable character, and
// stops at the first match. False means that nothing was sent, which keyOf reports as ignored.
bool sendKeyToTerminal(TerminalModel& model, std::uint64_t logical, const QString& character,
                       int modifiers)
{
    using K = tk::LogicalKeyboardKey;
    const bool ctrl = modifiers & tk::kControlModifier;
    const bool shift = modifiers & tk::kShiftModifier;
    const bool alt = modifiers & tk::kAltModifier;
    struct Named {
        std::uint64_t logical;
        TerminalModel::Key key;
    };
    static const Named named[] = {
        {K::enter, TerminalModel::Key::enter},       {K::numpadEnter, TerminalModel::Key::enter},
        {K::tab, TerminalModel::Key::tab},           {K::backspace, TerminalModel::Key::backspace},
        {K::escape, TerminalModel::Key::escape},     {K::arrowUp, TerminalModel::Key::up},
        {K::arrowDown, TerminalModel::Key::down},    {K::arrowLeft, TerminalModel::Key::left},
        {K::arrowRight, TerminalModel::Key::right},  {K::home, TerminalModel::Key::home},
        {K::end, TerminalModel::Key::end},           {K::pageUp, TerminalModel::Key::pageUp},
        {K::pageDown, TerminalModel::Key::pageDown}, {K::del, TerminalModel::Key::del},
    };
    for (const Named& entry : named) {
        if (entry.logical == logical) {
            model.sendKey(entry.key, ctrl, shift, alt);
            return true;
        }
    }
    // Ctrl+letter: its control code (libvterm maps the letter with the modifier).
    if (ctrl && logical < 0x80 && QChar(char16_t(logical)).isLetter()) {
        // Lower case makes the logical keys "C" and "c" the same: both send "c" with Ctrl, which
        // is code 3. Shift is not passed on.
        model.sendText(QString(QChar(char16_t(logical)).toLower()), true, alt);
        return true;
    }
    // The isPrint test keeps control characters out, so a key that only carries one ends as not
    // handled. Of the modifiers only Alt goes along.
    if (!character.isEmpty() && character.front().isPrint()) {
        model.sendText(character, false, alt);
        return true;
    }
    return false;
}

namespace {

// The four faces of the terminal's font at one size, and where a glyph sits in its cell.
class TerminalFaces {
public:
    // Loads the faces from the bundled files and takes the cell's measures from the regular face
    // alone, so that bold and italic text stays on the same grid. A face whose file is not found
    // stays an invalid QRawFont. Without a valid regular face the measures are shares of the font
    // size: at 12.5 the cell is 7.5 wide and ceil(14.625) = 15 high, with the baseline 11.625
    // below its top.
    explicit TerminalFaces(double fontSize)
    {
        // The order is the style number used as an index: 1 for bold plus 2 for italic.
        static const std::array<QString, 4> names = {
            QStringLiteral("DejaVuSansMono.ttf"), QStringLiteral("DejaVuSansMono-Bold.ttf"),
            QStringLiteral("DejaVuSansMono-Oblique.ttf"),
            QStringLiteral("DejaVuSansMono-BoldOblique.ttf")};
        const QStringList files = tk::FontRegistry::bundledFontFiles();
        for (std::size_t i = 0; i < names.size(); ++i) {
            for (const QString& file : files) {
                // The slash makes the whole file name match, not just its ending.
                if (file.endsWith(u'/' + names[i])) {
                    m_faces[i] = QRawFont(file, fontSize);
                    break;
                }
            }
        }
        const QRawFont& regular = m_faces[0];
        if (regular.isValid()) {
            const QList<quint32> m = regular.glyphIndexesForString(QStringLiteral("M"));
            const QList<QPointF> advance = regular.advancesForGlyphIndexes(m);
            m_cellWidth = advance.isEmpty() ? fontSize * 0.6 : advance.front().x();
            m_ascent = regular.ascent();
            m_cellHeight = std::ceil(regular.ascent() + regular.descent());
        } else {
            m_cellWidth = fontSize * 0.6;
            m_ascent = fontSize * 0.93;
            m_cellHeight = std::ceil(fontSize * 1.17);
        }
    }

    double cellWidth() const { return m_cellWidth; }
    double cellHeight() const { return m_cellHeight; }
    double ascent() const { return m_ascent; }

    // 0 regular, 1 bold, 2 italic, 3 bold italic.
    const QRawFont& face(int style) const { return m_faces[std::size_t(style)]; }

    // The glyph of a one-character cell in the face, or 0 when the face lacks it.
    quint32 glyphOf(int style, const QString& text)
    {
        // A result of 0 is cached too, so a character the face lacks is looked up once per style.
        auto& cache = m_glyphs[std::size_t(style)];
        const auto found = cache.constFind(text);
        if (found != cache.constEnd())
            return *found;
        quint32 glyph = 0;
        const QRawFont& font = m_faces[std::size_t(style)];
        if (font.isValid()) {
            const QList<quint32> glyphs = font.glyphIndexesForString(text);
            // Text that needs several glyphs, such as "e" with a combining accent, gives 0 as well
            // and is left to the fallback text drawing.
            if (glyphs.size() == 1)
                glyph = glyphs.front();
        }
        cache.insert(text, glyph);
        return glyph;
    }

private:
    std::array<QRawFont, 4> m_faces;
    std::array<QHash<QString, quint32>, 4> m_glyphs;
    double m_cellWidth = 0;
    double m_cellHeight = 0;
    double m_ascent = 0;
};

TerminalFaces& facesAt(double fontSize)
{
    // Per thread: each engine paints on its own.
    thread_local std::vector<std::pair<double, std::unique_ptr<TerminalFaces>>> faces;
    for (auto& [size, entry] : faces)
        if (size == fontSize)
            return *entry;
    // The faces sit behind pointers, so a reference handed out earlier stays valid when the vector
    // grows.
    faces.emplace_back(fontSize, std::make_unique<TerminalFaces>(fontSize));
    return *faces.back().second;
}

// One row as it paints: background spans, glyphs by colour and face, the characters the font
// lacks, and lines under or through cells.
struct PaintedRow {
    // Columns from `from` up to but not including `to`: a fill of columns 3, 4 and 5 is 3 to 6.
    struct Span {
        int from = 0;
        int to = 0;
        tk::Color color;
    };
    // Glyphs that share face and colour, drawn in one call. The two lists run in parallel, and
    // positions are relative to the row's left edge and baseline.
    struct Glyphs {
        int style = 0;
        tk::Color color;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    struct Fallback {
        QString text;
        double x = 0;
        tk::Color color;
    };
    // Its y is measured down from the top of the row, while from and to are columns as in Span.
    struct Line {
        int from = 0;
        int to = 0;
        double y = 0;
        tk::Color color;
    };
    // The model's generation when the row was read; 0 in an entry that was never filled.
    std::uint64_t generation = 0;
    std::vector<Span> backgrounds;
    std::vector<Glyphs> glyphs;
    std::vector<Fallback> fallbacks;
    std::vector<Line> lines;
};

// Lays out and paints the model. Its cached rows hold resolved colours and horizontal pixel
// positions, so whatever changes the model, palette or font size must clear them; the model's
// generations only tell about changed cells.
class RenderTerminal final : public tk::RenderBox {
public:
    // The listener captures this object, so it has to be removed before the object goes.
    ~RenderTerminal() override { setModel(nullptr); }

    QString typeName() const override { return QStringLiteral("RenderTerminal"); }

    void setModel(TerminalModel* model)
    {
        if (model == m_model)
            return;
        // The owner may have destroyed the old model already. Its pointer is then stale, and the
        // listener went with it.
        if (m_model && m_modelLifetime.alive())
            m_model->removeListener(m_listener);
        m_model = model;
        m_listener = 0;
        m_modelLifetime = {};
        if (m_model) {
            m_listener = m_model->addListener([this] { markNeedsPaint(); });
            m_modelLifetime = m_model->lifetime();
        }
        // Generations of two models cannot be compared: row 3 may be at generation 5 in both with
        // different text, and the old row would stay on screen.
        m_rows.clear();
        markNeedsLayout();
    }
    void setPalette(const TerminalPalette& palette)
    {
        if (palette == m_palette)
            return;
        m_palette = palette;
        // The cached rows hold colours, not palette indexes, and the model's generations do not
        // move with the palette. The cell size stays, so a repaint is enough.
        m_rows.clear();
        markNeedsPaint();
    }
    void setFontSize(double fontSize)
    {
        if (fontSize == m_fontSize)
            return;
        m_fontSize = fontSize;
        m_rows.clear();
        // Another font size means another cell size, so the number of columns and rows has to be
        // worked out again, not just painted.
        markNeedsLayout();
    }

protected:
    // Fills the space it is offered in each bounded direction. Where there is no bound it asks for
    // the grid plus the inset on both sides, with 80 by 24 cells while no model is set.
    tk::Size computeDryLayout(const tk::BoxConstraints& c) override
    {
        const TerminalCellSize cell = terminalCellSize(m_fontSize);
        // Unbounded: the model's own size.
        const int columns = m_model ? m_model->columns() : 80;
        const int rows = m_model ? m_model->rows() : 24;
        return c.constrain({std::isfinite(c.maxWidth)
                                ? c.maxWidth
                                : columns * cell.width + 2 * QuorlTerminalView::kInset,
                            std::isfinite(c.maxHeight)
                                ? c.maxHeight
                                : rows * cell.height + 2 * QuorlTerminalView::kInset});
    }

    // Takes the size, then fits the model to it in whole cells, rounding down. With cells of 7.5
    // by 15 and 600 by 370 left inside the insets, that is 80 columns and 24 rows, and the last 10
    // pixels show the background.
    void performLayout() override
    {
        setSize(computeDryLayout(constraints()));
        if (!m_model)
            return;
        const TerminalCellSize cell = terminalCellSize(m_fontSize);
        const double width = size().width - 2 * QuorlTerminalView::kInset;
        const double height = size().height - 2 * QuorlTerminalView::kInset;
        const int columns = int(width / cell.width);
        const int rows = int(height / cell.height);
        // Smaller than one cell: the last size stays.
        if (columns < 1 || rows < 1)
            return;
        if (columns == m_model->columns() && rows == m_model->rows())
            return;
        // Laying out: the owner's own listener must not rebuild while the size changes.
        const std::function<void()> changed = std::exchange(m_model->onChanged, nullptr);
        // The listener added in setModel still runs during this call; only onChanged is set aside,
        // so the owner gets no onChanged call for this resize.
        m_model->resize(columns, rows, int(columns * cell.width), int(rows * cell.height));
        m_model->onChanged = changed;
        m_rows.clear();
    }

    void paint(tk::PaintingContext& context, tk::Offset offset) override
    {
        tk::Canvas& canvas = context.canvas();
        canvas.save();
        canvas.translate(offset.dx, offset.dy);
        // The grid can be larger than the box, as when the box is smaller than one cell and the
        // model keeps its last size.
        canvas.clipRect(tk::Rect::fromLTWH(0, 0, size().width, size().height));
        // This also paints the cells in the default background, for which readRow records no span.
        canvas.drawRect(tk::Rect::fromLTWH(0, 0, size().width, size().height),
                        tk::Paint::fill(m_palette.background));
        if (m_model)
            paintScreen(canvas);
        canvas.restore();
    }

    bool hitTestSelf(tk::Offset) override { return true; }

private:
    // Replays the cached rows from top to bottom and rereads those whose generation has moved. The
    // cursor comes last, over its cell, and is never part of a cached row.
    void paintScreen(tk::Canvas& canvas)
    {
        TerminalFaces& faces = facesAt(m_fontSize);
        const int rows = m_model->rows();
        // Rows added here start at generation 0 and are therefore read below.
        m_rows.resize(std::size_t(rows));
        const double cellWidth = faces.cellWidth();
        const double cellHeight = faces.cellHeight();
        const double inset = QuorlTerminalView::kInset;
        for (int row = 0; row < rows; ++row) {
            PaintedRow& painted = m_rows[std::size_t(row)];
            // This call also makes the model draw its held-back output, so the cells read next
            // belong to this generation.
            const std::uint64_t generation = m_model->rowGeneration(row);
            // A model row at generation 0 looks the same as an entry never filled, so it is read
            // on each paint.
            if (painted.generation != generation || generation == 0)
                painted = readRow(row, generation, faces);
            // Cached rows know nothing of their vertical place; it is added here. Within a row the
            // backgrounds must come first, or they would cover the text.
            const double top = inset + row * cellHeight;
            for (const PaintedRow::Span& span : painted.backgrounds)
                canvas.drawRect(tk::Rect::fromLTWH(inset + span.from * cellWidth, top,
                                                   (span.to - span.from) * cellWidth, cellHeight),
                                tk::Paint::fill(span.color));
            for (const PaintedRow::Glyphs& glyphs : painted.glyphs) {
                QGlyphRun run;
                run.setRawFont(faces.face(glyphs.style));
                run.setGlyphIndexes(glyphs.indexes);
                run.setPositions(glyphs.positions);
                canvas.drawGlyphRun(run, {inset, top + faces.ascent()}, glyphs.color);
            }
            for (const PaintedRow::Fallback& text : painted.fallbacks)
                canvas.drawTextRun(text.text, {inset + text.x, top + faces.ascent()},
                                   tk::kDejaVuSansFamily, m_fontSize, text.color);
            for (const PaintedRow::Line& line : painted.lines)
                canvas.drawLine({inset + line.from * cellWidth, top + line.y},
                                {inset + line.to * cellWidth, top + line.y},
                                tk::Paint::stroke(line.color, 1));
        }
        paintCursor(canvas, faces);
    }

    // Fills the cursor's cell with the cursor colour and draws its character again in the page
    // colour, since the fill has covered the one painted with the row.
    void paintCursor(tk::Canvas& canvas, TerminalFaces& faces)
    {
        if (!m_model->cursorVisible())
            return;
        const int row = m_model->cursorRow();
        const int column = m_model->cursorColumn();
        if (row < 0 || row >= m_model->rows() || column < 0 || column >= m_model->columns())
            return;
        const double inset = QuorlTerminalView::kInset;
        const tk::Rect box = tk::Rect::fromLTWH(inset + column * faces.cellWidth(),
                                                inset + row * faces.cellHeight(),
                                                faces.cellWidth(), faces.cellHeight());
        canvas.drawRect(box, tk::Paint::fill(m_palette.cursor));
        const TerminalCell cell = m_model->cell(row, column);
        if (cell.text.isEmpty())
            return;
        const int style = (cell.bold ? 1 : 0) + (cell.italic ? 2 : 0);
        // Two UTF-16 units are enough for one character outside the basic plane. When no single
        // glyph is found the block stays plain.
        const quint32 glyph = cell.text.size() <= 2 ? faces.glyphOf(style, cell.text) : 0;
        if (glyph == 0)
            return;
        QGlyphRun run;
        run.setRawFont(faces.face(style));
        run.setGlyphIndexes({glyph});
        run.setPositions({QPointF(0, 0)});
        canvas.drawGlyphRun(run, {box.left, box.top + faces.ascent()}, m_palette.background);
    }

    // Reads one row of cells into drawing steps, from left to right. Colours are settled first,
    // then backgrounds, lines and glyphs are collected, with neighbours or equal styles joined to
    // keep the number of canvas calls low.
    PaintedRow readRow(int row, std::uint64_t generation, TerminalFaces& faces)
    {
        PaintedRow painted;
        painted.generation = generation;
        const int columns = m_model->columns();
        const double cellWidth = faces.cellWidth();
        for (int column = 0; column < columns; ++column) {
            const TerminalCell cell = m_model->cell(row, column);
            // The second half of a wide character; the first half already covers both columns
            // through `to`.
            if (cell.width == 0)
                continue;
            tk::Color foreground = m_palette.resolve(cell.foreground);
            tk::Color background = m_palette.resolve(cell.background);
            // Bold text in one of the eight base colours shows in its bright twin.
            if (cell.bold && cell.foreground.kind == TerminalColor::Kind::indexed &&
                cell.foreground.index < 8)
                foreground = m_palette.base[std::size_t(cell.foreground.index + 8)];
            // The swap follows the bold rule and comes before the background test. Reversed bold
            // text in colour 1 thus gets colour 9 as its background, and a reversed blank cell
            // still gets a span.
            if (cell.reverse)
                std::swap(foreground, background);
            const int to = column + std::max(1, cell.width);
            // Only the last span can touch this column, as columns arrive in order. Equal
            // neighbours grow it: columns 3, 4 and 5 in one colour end as a single span from 3 to
            // 6.
            if (background != m_palette.background) {
                if (!painted.backgrounds.empty() && painted.backgrounds.back().to == column &&
                    painted.backgrounds.back().color == background)
                    painted.backgrounds.back().to = to;
                else
                    painted.backgrounds.push_back({column, to, background});
            }
            // Lines are taken before blank cells are skipped, so underlined or struck spaces keep
            // theirs.
            if (cell.underline)
                painted.lines.push_back({column, to, faces.ascent() + 2, foreground});
            if (cell.strike)
                painted.lines.push_back({column, to, faces.ascent() * 0.65, foreground});
            if (cell.text.isEmpty() || cell.text == u" ")
                continue;
            const int style = (cell.bold ? 1 : 0) + (cell.italic ? 2 : 0);
            const quint32 glyph = faces.glyphOf(style, cell.text);
            const double x = column * cellWidth;
            if (glyph == 0) {
                painted.fallbacks.push_back({cell.text, x, foreground});
                continue;
            }
            // Glyphs of one style and colour share a run even when they are not neighbours,
            // because each carries its own position.
            PaintedRow::Glyphs* run = nullptr;
            for (PaintedRow::Glyphs& glyphs : painted.glyphs)
                if (glyphs.style == style && glyphs.color == foreground)
                    run = &glyphs;
            if (!run) {
                painted.glyphs.push_back({style, foreground, {}, {}});
                // Taken after the push, which may have moved the vector's elements.
                run = &painted.glyphs.back();
            }
            run->indexes.push_back(glyph);
            run->positions.push_back(QPointF(x, 0));
        }
        return painted;
    }

    TerminalModel* m_model = nullptr;
    // Model listener ids start at 1, so 0 stands for none.
    int m_listener = 0;
    LifetimeWatch m_modelLifetime;
    TerminalPalette m_palette = TerminalPalette::of(QuorlColors::dark(), tk::Brightness::dark);
    double m_fontSize = 12.5;
    std::vector<PaintedRow> m_rows;
};

class TerminalCells final : public tk::LeafRenderObjectView {
public:
    struct Props {
        tk::KeyPtr key{};
        TerminalModel* model = nullptr;
        TerminalPalette palette{};
        double fontSize = 12.5;
    };
    TK_VIEW_CLASS(TerminalCells)
    explicit TerminalCells(Props props)
        : tk::LeafRenderObjectView(props.key)
        , m_props(std::move(props))
    {}

    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext& context) const override
    {
        return tk::createConfigured<RenderTerminal>(*this, context);
    }
    void updateRenderObject(tk::BuildContext&, tk::RenderObject& object) const override
    {
        auto& terminal = tk::renderObjectAs<RenderTerminal>(object);
        // Each setter returns early on an equal value, so a rebuild that changes nothing causes no
        // layout or repaint.
        terminal.setFontSize(m_props.fontSize);
        terminal.setPalette(m_props.palette);
        terminal.setModel(m_props.model);
    }

private:
    Props m_props;
};

// Key releases are ignored; other key events go on to the model. Ctrl+Shift+V must be caught
// before sendKeyToTerminal, which would send it as Ctrl+V, code 22. It counts as handled even when
// there is no clipboard function.
tk::KeyEventResult keyOf(TerminalModel* model, const std::function<QString()>& clipboard,
                         const tk::KeyEvent& event)
{
    if (!model || event.kind == tk::KeyEventKind::up)
        return tk::KeyEventResult::ignored;
    const bool ctrl = event.modifiers & tk::kControlModifier;
    const bool shift = event.modifiers & tk::kShiftModifier;
    if (ctrl && shift &&
        (event.logical == std::uint64_t(u'v') || event.logical == std::uint64_t(u'V'))) {
        if (clipboard)
            model->paste(clipboard());
        return tk::KeyEventResult::handled;
    }
    return sendKeyToTerminal(*model, event.logical, event.character, event.modifiers)
               ? tk::KeyEventResult::handled
               : tk::KeyEventResult::ignored;
}

} // namespace

// Reads the same cached faces that painting uses, so a size computed from it matches the painted
// grid.
TerminalCellSize terminalCellSize(double fontSize)
{
    const TerminalFaces& faces = facesAt(fontSize);
    return {faces.cellWidth(), faces.cellHeight()};
}

tk::ViewPtr QuorlTerminalView::build(tk::BuildContext& context) const
{
    const QuorlEditorTheme& theme = QuorlEditorTheme::of(context);
    TerminalModel* model = m_props.model;
    // The key handler keeps copies of the model pointer and the clipboard function, so it does not
    // depend on this view object still being there.
    const std::function<QString()> clipboard = m_props.clipboardText;
    return tk::make<tk::Focus>({
        .child = tk::make<TerminalCells>(
            {.model = model,
             .palette = TerminalPalette::of(theme.colors(), theme.brightness()),
             .fontSize = m_props.fontSize}),
        .focusNode = m_props.focusNode,
        .autofocus = m_props.autofocus,
        .onKeyEvent =
            [model, clipboard](tk::FocusNode&, const tk::KeyEvent& event) {
                return keyOf(model, clipboard, event);
            },
        .debugLabel = u"terminal"_qs,
    });
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlTerminalView)
