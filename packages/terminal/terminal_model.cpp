#include "terminal/terminal_model.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>

namespace quorl {

namespace {

// Held-back plain output is cut down once it passes this size, so memory stays bounded however
// long the program prints without the screen being read.
constexpr qsizetype kHeldLinesBudget = 256 * 1024;

// Text, CR, LF, tab and backspace only: output that moves the cursor and writes characters in the
// current pen, and changes no mode. The C1 controls (U+0080-U+009F, "\xC2\x80"-"\xC2\x9F") are
// not plain.
bool isPlain(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char byte = data[i];
        if (byte >= 0x20 && byte != 0x7F) {
            if (byte == 0xC2 && i + 1 < n && data[i + 1] >= 0x80 && data[i + 1] <= 0x9F)
                return false;
            continue;
        }
        if (byte != '\r' && byte != '\n' && byte != '\t' && byte != '\b')
            return false;
    }
    return true;
}

VTermKey vtermKey(TerminalModel::Key key)
{
    switch (key) {
    case TerminalModel::Key::enter:
        return VTERM_KEY_ENTER;
    case TerminalModel::Key::tab:
        return VTERM_KEY_TAB;
    case TerminalModel::Key::backspace:
        return VTERM_KEY_BACKSPACE;
    case TerminalModel::Key::escape:
        return VTERM_KEY_ESCAPE;
    case TerminalModel::Key::up:
        return VTERM_KEY_UP;
    case TerminalModel::Key::down:
        return VTERM_KEY_DOWN;
    case TerminalModel::Key::left:
        return VTERM_KEY_LEFT;
    case TerminalModel::Key::right:
        return VTERM_KEY_RIGHT;
    case TerminalModel::Key::home:
        return VTERM_KEY_HOME;
    case TerminalModel::Key::end:
        return VTERM_KEY_END;
    case TerminalModel::Key::pageUp:
        return VTERM_KEY_PAGEUP;
    case TerminalModel::Key::pageDown:
        return VTERM_KEY_PAGEDOWN;
    case TerminalModel::Key::del:
        return VTERM_KEY_DEL;
    }
    return VTERM_KEY_NONE;
}

VTermModifier modifiers(bool ctrl, bool shift, bool alt)
{
    int mod = VTERM_MOD_NONE;
    if (ctrl)
        mod |= VTERM_MOD_CTRL;
    if (shift)
        mod |= VTERM_MOD_SHIFT;
    if (alt)
        mod |= VTERM_MOD_ALT;
    return VTermModifier(mod);
}

TerminalColor colorOf(const VTermColor& color, bool foreground)
{
    if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&color))
        return {TerminalColor::Kind::defaultForeground};
    if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&color))
        return {TerminalColor::Kind::defaultBackground};
    if (VTERM_COLOR_IS_INDEXED(&color))
        return {TerminalColor::Kind::indexed, color.indexed.idx};
    return {TerminalColor::Kind::rgb, 0,
            (std::uint32_t(color.rgb.red) << 16) | (std::uint32_t(color.rgb.green) << 8) |
                color.rgb.blue};
}

} // namespace

struct TerminalModel::Vt {
    VTerm* term = nullptr;
    VTermScreen* screen = nullptr;
    VTermState* state = nullptr;
    std::vector<std::uint64_t> generations;
    std::uint64_t nextGeneration = 1;
    bool changed = false;
    bool alternate = false;
    bool cursorVisible = true;
    QString title;

    // Plain output not yet drawn, and whether lines before it were left out (then it starts
    // with a carriage return, as the last line left out ended with one).
    QByteArray heldLines;
    bool heldLinesCut = false;
    // A program set scrolling margins: lines then scroll inside them, so none may be left out.
    bool marginsSet = false;
    // Cleared by "ESC [ ? 7 l": lines then do not wrap.
    bool autowrap = true;

    ~Vt()
    {
        if (term)
            vterm_free(term);
    }

    void touchRows(int from, int to)
    {
        const int count = int(generations.size());
        from = std::clamp(from, 0, count);
        to = std::clamp(to, 0, count);
        if (from >= to)
            return;
        const std::uint64_t generation = nextGeneration++;
        for (int row = from; row < to; ++row)
            generations[std::size_t(row)] = generation;
        changed = true;
    }
    void touchAll() { touchRows(0, int(generations.size())); }

    void feed(const QByteArray& bytes)
    {
        vterm_input_write(term, bytes.constData(), std::size_t(bytes.size()));
        vterm_screen_flush_damage(screen);
    }

    // Keeps of the held lines only what can still show: the last 2 x rows lines, cut after a
    // CR LF. From wherever the cursor stands, that many line feeds at the bottom scroll away
    // everything written before them, and the carriage return put in front starts the kept lines
    // at the first column, as the line left out ended.
    void cutHeldLines(int rows)
    {
        if (alternate || marginsSet)
            return;
        const int needed = 2 * rows;
        int feeds = 0;
        qsizetype i = heldLines.size() - 1;
        for (; i >= 0; --i) {
            if (heldLines[i] == '\n' && ++feeds > needed)
                break;
        }
        for (; i > 0; --i) {
            if (heldLines[i] == '\n' && heldLines[i - 1] == '\r')
                break;
        }
        if (i <= 0)
            return;
        heldLines.remove(0, i + 1);
        heldLinesCut = true;
    }

    void drawHeldLines(int rows, int columns)
    {
        if (heldLines.isEmpty())
            return;
        cutHeldLines(rows);
        QByteArray bytes = std::exchange(heldLines, {});
        if (std::exchange(heldLinesCut, false))
            bytes.prepend('\r');
        if (alternate || marginsSet || !autowrap) {
            feed(bytes);
            return;
        }
        drawWithLongRunsCut(bytes, rows, columns);
    }

    // A run of printable ASCII characters that fills many screens (a program printing without a
    // line feed) wraps row after row: only its last 2 x rows full rows can still show. Drawn
    // from the column the cursor stands at, the run wraps wherever that column plus the count
    // is a multiple of the width, so the run is entered at such a point through a CR LF, which
    // takes the cursor to the next row as the wrap would.
    void drawWithLongRunsCut(const QByteArray& bytes, int rows, int columns)
    {
        const qsizetype longRun = qsizetype(4) * rows * columns;
        const qsizetype keep = qsizetype(2) * rows * columns;
        qsizetype drawn = 0;
        qsizetype runStart = 0;
        const qsizetype n = bytes.size();
        for (qsizetype i = 0; i <= n; ++i) {
            const bool printable = i < n && bytes[i] >= 0x20 && bytes[i] < 0x7F;
            if (printable)
                continue;
            if (i - runStart > longRun) {
                feed(bytes.sliced(drawn, runStart - drawn));
                VTermPos cursor;
                vterm_state_get_cursorpos(state, &cursor);
                qsizetype from = i - keep;
                while ((cursor.col + from - runStart) % columns != 0)
                    ++from;
                feed(QByteArray("\r\n") + bytes.sliced(from, i - from));
                drawn = i;
            }
            runStart = i + 1;
        }
        if (drawn < n)
            feed(bytes.sliced(drawn));
    }

    // Notes the scrolling margins a program sets or clears ("ESC [ top ; bottom r", "ESC c").
    void noteModes(const QByteArray& bytes)
    {
        qsizetype at = 0;
        while ((at = bytes.indexOf('\x1b', at)) >= 0) {
            ++at;
            if (at < bytes.size() && bytes[at] == 'c') {
                marginsSet = false;
                autowrap = true;
                continue;
            }
            if (at >= bytes.size() || bytes[at] != '[')
                continue;
            if (bytes.sliced(at).startsWith("[?7l"))
                autowrap = false;
            else if (bytes.sliced(at).startsWith("[?7h"))
                autowrap = true;
            qsizetype end = at + 1;
            while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') ||
                                          bytes[end] == ';'))
                ++end;
            if (end < bytes.size() && bytes[end] == 'r')
                marginsSet = end > at + 1;
        }
    }
};

namespace {

TerminalModel::Vt& vtOf(void* user)
{
    return *static_cast<TerminalModel::Vt*>(user);
}

int onDamage(VTermRect rect, void* user)
{
    vtOf(user).touchRows(rect.start_row, rect.end_row);
    return 1;
}

int onMoveCursor(VTermPos position, VTermPos old, int, void* user)
{
    TerminalModel::Vt& vt = vtOf(user);
    vt.touchRows(old.row, old.row + 1);
    vt.touchRows(position.row, position.row + 1);
    return 1;
}

int onTermProp(VTermProp prop, VTermValue* value, void* user)
{
    TerminalModel::Vt& vt = vtOf(user);
    switch (prop) {
    case VTERM_PROP_ALTSCREEN:
        vt.alternate = value->boolean;
        vt.touchAll();
        break;
    case VTERM_PROP_CURSORVISIBLE:
        vt.cursorVisible = value->boolean;
        vt.changed = true;
        break;
    case VTERM_PROP_TITLE:
        // Kept as text; nothing acts on it.
        vt.title = value->string ? QString::fromUtf8(value->string) : QString();
        vt.changed = true;
        break;
    default:
        break;
    }
    return 1;
}

// Bells ring nowhere.
int onBell(void*)
{
    return 1;
}

int onResize(int, int, void* user)
{
    vtOf(user).touchAll();
    return 1;
}

void outputToProgram(const char* bytes, size_t length, void* user)
{
    auto* output = static_cast<TerminalModel::Output*>(user);
    if (*output)
        (*output)(QByteArray(bytes, qsizetype(length)));
}

} // namespace

TerminalModel::TerminalModel(Output output, Resized resized)
    : m_vt(std::make_unique<Vt>())
    , m_output(std::move(output))
    , m_resized(std::move(resized))
{
    m_vt->generations.assign(std::size_t(m_rows), 0);
    m_vt->term = vterm_new(m_rows, m_columns);
    vterm_set_utf8(m_vt->term, 1);
    vterm_output_set_callback(m_vt->term, &outputToProgram, &m_output);
    m_vt->state = vterm_obtain_state(m_vt->term);
    m_vt->screen = vterm_obtain_screen(m_vt->term);
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.damage = &onDamage;
        c.movecursor = &onMoveCursor;
        c.settermprop = &onTermProp;
        c.bell = &onBell;
        c.resize = &onResize;
        return c;
    }();
    vterm_screen_set_callbacks(m_vt->screen, &callbacks, m_vt.get());
    vterm_screen_set_damage_merge(m_vt->screen, VTERM_DAMAGE_ROW);
    vterm_screen_enable_altscreen(m_vt->screen, 1);
    vterm_screen_reset(m_vt->screen, 1);
    m_vt->changed = false;
}

TerminalModel::~TerminalModel() = default;

void TerminalModel::resize(int columns, int rows, int pixelWidth, int pixelHeight)
{
    columns = std::clamp(columns, kMinColumns, kMaxColumns);
    rows = std::clamp(rows, kMinRows, kMaxRows);
    if (columns == m_columns && rows == m_rows)
        return;
    m_vt->drawHeldLines(m_rows, m_columns);
    m_columns = columns;
    m_rows = rows;
    m_vt->generations.assign(std::size_t(rows), 0);
    vterm_set_size(m_vt->term, rows, columns);
    vterm_screen_flush_damage(m_vt->screen);
    m_vt->touchAll();
    if (m_resized)
        m_resized(columns, rows, pixelWidth, pixelHeight);
    notify();
}

void TerminalModel::write(const QString& text)
{
    writeUtf8(text.toUtf8());
}

void TerminalModel::writeUtf8(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    if (isPlain(bytes)) {
        m_vt->heldLines += bytes;
        if (m_vt->heldLines.size() > kHeldLinesBudget)
            m_vt->cutHeldLines(m_rows);
        m_vt->changed = true;
    } else {
        m_vt->drawHeldLines(m_rows, m_columns);
        m_vt->noteModes(bytes);
        m_vt->feed(bytes);
    }
    notify();
}

void TerminalModel::drawHeldLines() const
{
    m_vt->drawHeldLines(m_rows, m_columns);
}

void TerminalModel::sendKey(Key key, bool ctrl, bool shift, bool alt)
{
    drawHeldLines();
    vterm_keyboard_key(m_vt->term, vtermKey(key), modifiers(ctrl, shift, alt));
}

void TerminalModel::sendText(const QString& text, bool ctrl, bool alt)
{
    drawHeldLines();
    for (const char32_t c : text.toUcs4())
        vterm_keyboard_unichar(m_vt->term, c, modifiers(ctrl, false, alt));
}

void TerminalModel::paste(const QString& text)
{
    drawHeldLines();
    // Brackets only when the program asked for them (libvterm knows the mode).
    vterm_keyboard_start_paste(m_vt->term);
    if (m_output)
        m_output(text.toUtf8());
    vterm_keyboard_end_paste(m_vt->term);
}

TerminalCell TerminalModel::cell(int row, int column) const
{
    drawHeldLines();
    TerminalCell result;
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return result;
    VTermScreenCell cell;
    if (!vterm_screen_get_cell(m_vt->screen, VTermPos{row, column}, &cell))
        return result;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) {
        const char32_t c = cell.chars[i];
        result.text += QString::fromUcs4(&c, 1);
    }
    result.width = cell.width;
    // The cell after a wide character says so with width 0 and no text.
    if (result.text.isEmpty() && column > 0) {
        VTermScreenCell before;
        if (vterm_screen_get_cell(m_vt->screen, VTermPos{row, column - 1}, &before) &&
            before.width == 2)
            result.width = 0;
    }
    result.foreground = colorOf(cell.fg, true);
    result.background = colorOf(cell.bg, false);
    result.bold = cell.attrs.bold;
    result.italic = cell.attrs.italic;
    result.underline = cell.attrs.underline != 0;
    result.strike = cell.attrs.strike;
    result.reverse = cell.attrs.reverse;
    return result;
}

QStringList TerminalModel::screenLines() const
{
    drawHeldLines();
    QStringList lines;
    for (int row = 0; row < m_rows; ++row) {
        QString line;
        for (int column = 0; column < m_columns; ++column) {
            VTermScreenCell cell;
            if (!vterm_screen_get_cell(m_vt->screen, VTermPos{row, column}, &cell))
                break;
            if (cell.chars[0] == 0) {
                line += u' ';
            } else {
                for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) {
                    const char32_t c = cell.chars[i];
                    line += QString::fromUcs4(&c, 1);
                }
            }
            column += cell.width > 1 ? cell.width - 1 : 0;
        }
        while (line.endsWith(u' '))
            line.chop(1);
        lines << line;
    }
    return lines;
}

int TerminalModel::cursorRow() const
{
    drawHeldLines();
    VTermPos position;
    vterm_state_get_cursorpos(m_vt->state, &position);
    return position.row;
}

int TerminalModel::cursorColumn() const
{
    drawHeldLines();
    VTermPos position;
    vterm_state_get_cursorpos(m_vt->state, &position);
    return position.col;
}

bool TerminalModel::cursorVisible() const
{
    drawHeldLines();
    return m_vt->cursorVisible;
}

bool TerminalModel::alternateScreen() const
{
    drawHeldLines();
    return m_vt->alternate;
}

QString TerminalModel::title() const
{
    drawHeldLines();
    return m_vt->title;
}

std::uint64_t TerminalModel::rowGeneration(int row) const
{
    drawHeldLines();
    if (row < 0 || row >= int(m_vt->generations.size()))
        return 0;
    return m_vt->generations[std::size_t(row)];
}

int TerminalModel::addListener(std::function<void()> listener)
{
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void TerminalModel::removeListener(int id)
{
    m_listeners.erase(id);
}

void TerminalModel::notify()
{
    if (!std::exchange(m_vt->changed, false))
        return;
    // A listener may remove itself (or another) while it runs.
    std::vector<int> ids;
    ids.reserve(m_listeners.size());
    for (const auto& [id, listener] : m_listeners)
        ids.push_back(id);
    for (int id : ids) {
        const auto found = m_listeners.find(id);
        if (found != m_listeners.end() && found->second)
            found->second();
    }
    if (onChanged)
        onChanged();
}

} // namespace quorl
