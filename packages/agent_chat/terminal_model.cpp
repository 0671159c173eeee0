/*
 * Keeps a terminal screen in libvterm between a session and a view. Session output is cleaned and
 * decoded to text, then written into the emulator, which reports changes through onChanged; the
 * view then reads the lines and cursor back. Keys and typed text go the other way: libvterm
 * encodes them and hands the bytes to the output callback. That callback also carries the
 * emulator's own replies to queries, so it can be called during a write.
 */
#include "agent_chat/terminal_model.h"

#include <vterm.h>

#include <QStringDecoder>

namespace quorl {

// Owns the terminal; the screen belongs to it and is freed with it.
struct ChatTerminalModel::Vt {
    VTerm* term = nullptr;
    VTermScreen* screen = nullptr;
    ~Vt()
    {
        if (term)
            vterm_free(term);
    }
};

namespace {

void outputToSession(const char* bytes, size_t length, void* user)
{
    // The pointer is the address of the model's m_output, so the model must stay in place while
    // the terminal lives. The bytes are copied because the buffer is libvterm's.
    auto* model = static_cast<ChatTerminalModel::Output*>(user);
    if (*model)
        (*model)(QByteArray(bytes, qsizetype(length)));
}

VTermKey vtermKey(ChatTerminalModel::Key key)
{
    switch (key) {
    case ChatTerminalModel::Key::enter:
        return VTERM_KEY_ENTER;
    case ChatTerminalModel::Key::tab:
        return VTERM_KEY_TAB;
    case ChatTerminalModel::Key::backspace:
        return VTERM_KEY_BACKSPACE;
    case ChatTerminalModel::Key::escape:
        return VTERM_KEY_ESCAPE;
    case ChatTerminalModel::Key::up:
        return VTERM_KEY_UP;
    case ChatTerminalModel::Key::down:
        return VTERM_KEY_DOWN;
    case ChatTerminalModel::Key::left:
        return VTERM_KEY_LEFT;
    case ChatTerminalModel::Key::right:
        return VTERM_KEY_RIGHT;
    case ChatTerminalModel::Key::home:
        return VTERM_KEY_HOME;
    case ChatTerminalModel::Key::end:
        return VTERM_KEY_END;
    case ChatTerminalModel::Key::pageUp:
        return VTERM_KEY_PAGEUP;
    case ChatTerminalModel::Key::pageDown:
        return VTERM_KEY_PAGEDOWN;
    case ChatTerminalModel::Key::del:
        return VTERM_KEY_DEL;
    }
    // A key without a case ends here, and libvterm sends nothing for it.
    return VTERM_KEY_NONE;
}

VTermModifier modifiers(bool ctrl, bool shift, bool alt)
{
    // Collected in an int because C++ has no |= for a plain C enum.
    int mod = VTERM_MOD_NONE;
    if (ctrl)
        mod |= VTERM_MOD_CTRL;
    if (shift)
        mod |= VTERM_MOD_SHIFT;
    if (alt)
        mod |= VTERM_MOD_ALT;
    return VTermModifier(mod);
}

// The damaged area is ignored: a listener reads the whole screen again. One write can lead to
// several calls.
int screenDamaged(VTermRect, void* user)
{
    auto* changed = static_cast<std::function<void()>*>(user);
    if (*changed)
        (*changed)();
    return 1;
}

} // namespace

QString chatTerminalText(const QByteArray& bytes)
{
    // Private graphics renditions ("ESC [ > 4 ; 2 m") mean nothing to this terminal.
    QByteArray kept;
    kept.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b' && i + 2 < bytes.size() && bytes[i + 1] == '[' &&
            bytes[i + 2] == '>') {
            // Drops a sequence only when it is complete: "ESC [ > 4 ; 2 m ok" keeps what follows
            // the m, while one cut off before its m is kept as it came. No state passes between
            // calls.
            qsizetype end = i + 3;
            while (end < bytes.size() &&
                   ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'))
                ++end;
            if (end < bytes.size() && bytes[end] == 'm') {
                i = end;
                continue;
            }
        }
        kept.append(bytes[i]);
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder(kept);
}

ChatTerminalModel::ChatTerminalModel(Output output, Resized resized)
    : m_vt(std::make_unique<Vt>())
    , m_output(std::move(output))
    , m_resized(std::move(resized))
{
    m_vt->term = vterm_new(m_rows, m_columns);
    vterm_set_utf8(m_vt->term, 1);
    vterm_output_set_callback(m_vt->term, &outputToSession, &m_output);
    m_vt->screen = vterm_obtain_screen(m_vt->term);
    // Static because libvterm keeps the pointer and does not copy the table.
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.damage = &screenDamaged;
        return c;
    }();
    vterm_screen_set_callbacks(m_vt->screen, &callbacks, &onChanged);
    vterm_screen_reset(m_vt->screen, 1);
}

// Defined here, where Vt is complete, as the unique_ptr must be able to delete it.
ChatTerminalModel::~ChatTerminalModel() = default;

void ChatTerminalModel::resize(int columns, int rows)
{
    // At least one cell each way: 0 columns by 24 rows becomes 1 by 24. The fields change before
    // libvterm does, since resizing can report damage and a listener may read the lines at once.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    m_columns = columns;
    m_rows = rows;
    vterm_set_size(m_vt->term, rows, columns);
    if (m_resized)
        m_resized(columns, rows);
}

void ChatTerminalModel::write(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    vterm_input_write(m_vt->term, bytes.constData(), size_t(bytes.size()));
    // Reports any damage still held back before write() returns.
    vterm_screen_flush_damage(m_vt->screen);
}

void ChatTerminalModel::sendKey(Key key, bool ctrl, bool shift, bool alt)
{
    vterm_keyboard_key(m_vt->term, vtermKey(key), modifiers(ctrl, shift, alt));
}

void ChatTerminalModel::sendText(const QString& text, bool ctrl, bool alt)
{
    // Whole code points, so an emoji made of two UTF-16 units is sent once. Shift is left out
    // because the text already has its effect.
    for (const char32_t c : text.toUcs4())
        vterm_keyboard_unichar(m_vt->term, c, modifiers(ctrl, false, alt));
}

void ChatTerminalModel::paste(const QString& text)
{
    // Brackets only when the program asked for them (libvterm knows the mode).
    vterm_keyboard_start_paste(m_vt->term);
    // The text goes straight to the session, between the markers libvterm sends through the same
    // callback.
    const QByteArray bytes = text.toUtf8();
    if (m_output)
        m_output(bytes);
    vterm_keyboard_end_paste(m_vt->term);
}

QStringList ChatTerminalModel::screenLines() const
{
    QStringList lines;
    for (int row = 0; row < m_rows; ++row) {
        QString line;
        for (int column = 0; column < m_columns; ++column) {
            VTermScreenCell cell;
            if (!vterm_screen_get_cell(m_vt->screen, VTermPos{row, column}, &cell))
                break;
            // An untouched cell has no character; a space keeps later columns in place.
            if (cell.chars[0] == 0) {
                line += u' ';
            } else {
                for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
                    line += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cell.chars[i]), 1);
            }
            // A character two cells wide at column 4 moves on to 6: one added here, one by the
            // loop. The cell skipped has no text of its own.
            column += cell.width > 1 ? cell.width - 1 : 0;
        }
        // Trailing blanks go, so the cursor's column can lie beyond the line's end.
        while (line.endsWith(u' '))
            line.chop(1);
        lines << line;
    }
    return lines;
}

int ChatTerminalModel::cursorRow() const
{
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(m_vt->term), &position);
    return position.row;
}

// Counted from 0 in cells, which differs from an index into the line after wide or combined
// characters.
int ChatTerminalModel::cursorColumn() const
{
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(m_vt->term), &position);
    return position.col;
}

} // namespace quorl
