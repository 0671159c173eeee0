#pragma once

// ChatTerminalModel: the chat's character terminal over libvterm: the screen the session's output
// draws, and the keys and pastes the person types, encoded as the program asked (application
// cursor keys, bracketed paste only once the program turned it on). Everything the terminal sends
// back (typed keys, answers to the program's queries) leaves through the output callback; every
// size change through the resize callback. Engine thread only.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace quorl {

// The text of a session's output bytes: UTF-8 with malformed sequences as U+FFFD, private
// graphics-rendition sequences (CSI > ... m) dropped.
[[nodiscard]] QString chatTerminalText(const QByteArray& bytes);

class ChatTerminalModel {
public:
    using Output = std::function<void(const QByteArray& bytes)>;
    using Resized = std::function<void(int columns, int rows)>;

    enum class Key {
        enter,
        tab,
        backspace,
        escape,
        up,
        down,
        left,
        right,
        home,
        end,
        pageUp,
        pageDown,
        del
    };

    ChatTerminalModel(Output output, Resized resized);
    ~ChatTerminalModel();
    ChatTerminalModel(const ChatTerminalModel&) = delete;
    ChatTerminalModel& operator=(const ChatTerminalModel&) = delete;

    void resize(int columns, int rows);
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    // Feeds text the program wrote.
    void write(const QString& text);

    void sendKey(Key key, bool ctrl = false, bool shift = false, bool alt = false);
    // A typed character; with ctrl, its control code (Ctrl+C is 3).
    void sendText(const QString& text, bool ctrl = false, bool alt = false);
    void paste(const QString& text);

    // The screen, one text per row, trailing blanks cut.
    [[nodiscard]] QStringList screenLines() const;
    int cursorRow() const;
    int cursorColumn() const;

    // Called after the screen changed.
    std::function<void()> onChanged;

private:
    struct Vt;
    std::unique_ptr<Vt> m_vt;
    Output m_output;
    Resized m_resized;
    int m_columns = 80;
    int m_rows = 24;
};

} // namespace quorl
