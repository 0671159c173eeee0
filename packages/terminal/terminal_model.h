#pragma once

// TerminalModel: a character terminal over libvterm: the screen that a program's output draws
// (cells with their text, colours and attributes, the cursor, the alternate screen, the window
// title as text) and the keys and pastes the person types, encoded as the program asked
// (application cursor keys, bracketed paste once the program turned it on). What the terminal
// sends back (typed keys, answers to the program's queries) leaves through the output callback;
// every size change through the resize callback.
//
// The terminal never acts on what the program prints: bells, clipboard requests and links are
// ignored, a title is kept as text only. Its size stays within 2-1000 columns and 1-500 rows.
//
// Damage: every row carries a generation that grows whenever the row may have changed, so views
// repaint only the rows whose generation moved; listeners hear once per write that changed
// something. A long run of plain lines (text, CR, LF) is not drawn line by line: only the lines
// that can still be on the screen once it has scrolled are, when the screen is next read.
//
// Engine thread only.

#include "async/lifetime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace quorl {

struct TerminalColor {
    enum class Kind : std::uint8_t { defaultForeground, defaultBackground, indexed, rgb };
    Kind kind = Kind::defaultForeground;
    // The palette index (0-255) of an indexed colour.
    int index = 0;
    // 0xRRGGBB of a direct colour.
    std::uint32_t rgb = 0;
    friend bool operator==(const TerminalColor&, const TerminalColor&) = default;
};

struct TerminalCell {
    // The cell's characters (a base and its combining marks); empty for a blank.
    QString text;
    // 2 for the first cell of a wide character, whose second cell follows with width 0.
    int width = 1;
    TerminalColor foreground{};
    TerminalColor background{TerminalColor::Kind::defaultBackground};
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool reverse = false;
    friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

class TerminalModel {
public:
    static constexpr int kMinColumns = 2;
    static constexpr int kMaxColumns = 1000;
    static constexpr int kMinRows = 1;
    static constexpr int kMaxRows = 500;

    using Output = std::function<void(const QByteArray& bytes)>;
    using Resized = std::function<void(int columns, int rows, int pixelWidth, int pixelHeight)>;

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

    // Starts at 80 columns by 24 rows.
    TerminalModel(Output output, Resized resized);
    ~TerminalModel();
    TerminalModel(const TerminalModel&) = delete;
    TerminalModel& operator=(const TerminalModel&) = delete;

    // Clamped to the limits above; the pixel sizes are what the view gives the cells.
    void resize(int columns, int rows, int pixelWidth = 0, int pixelHeight = 0);
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }

    // Feeds text the program wrote.
    void write(const QString& text);
    // The same, already UTF-8.
    void writeUtf8(const QByteArray& bytes);

    void sendKey(Key key, bool ctrl = false, bool shift = false, bool alt = false);
    // A typed character; with ctrl, its control code (Ctrl+C is 3).
    void sendText(const QString& text, bool ctrl = false, bool alt = false);
    // Bracketed when the program asked for it.
    void paste(const QString& text);

    // A cell of the screen shown now; a blank cell outside it.
    [[nodiscard]] TerminalCell cell(int row, int column) const;
    // The screen, one text per row, trailing blanks cut.
    [[nodiscard]] QStringList screenLines() const;
    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const;
    bool alternateScreen() const;
    QString title() const;

    // Grows whenever the row may have changed (also when the screen was resized).
    [[nodiscard]] std::uint64_t rowGeneration(int row) const;

    // Called after a write, a resize or a key answer changed the screen.
    int addListener(std::function<void()> listener);
    void removeListener(int id);
    // One more listener, for an owner that needs only one.
    std::function<void()> onChanged;
    // Whether the model still exists, for a listener that may outlive it (a view whose render
    // object is destroyed after the model's owner).
    [[nodiscard]] LifetimeWatch lifetime() const { return m_lifetime.watch(); }

    struct Vt;

private:
    // Draws the plain lines held back; readers call it first.
    void drawHeldLines() const;
    void notify();

    std::unique_ptr<Vt> m_vt;
    Output m_output;
    Resized m_resized;
    int m_columns = 80;
    int m_rows = 24;
    std::map<int, std::function<void()>> m_listeners;
    int m_nextListener = 1;
    LifetimeToken m_lifetime;
};

} // namespace quorl
