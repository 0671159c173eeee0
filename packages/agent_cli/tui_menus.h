#pragma once

// Recognises the agent CLI's menus on its screen (numbered questions with a select footer,
// confirm menus with a pointer, "Do you want to ...?" permission questions) and the line
// predicates that tell its decoration and status lines from real text. Pure functions of the
// screen lines of TerminalScreen.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

struct TuiPicker {
    QString question;
    // Labels in screen order, top to bottom, the picker's own meta rows included.
    QStringList options;
    int cursor = 0;
    bool multiSelect = false;
    std::vector<bool> checked;

    QStringList realOptions() const;
    std::vector<bool> realChecked() const;
    bool hasChat() const;
    bool hasFreeText() const;

    friend bool operator==(const TuiPicker&, const TuiPicker&) = default;
};

// The menu on screen, or absent.
[[nodiscard]] std::optional<TuiPicker> extractPickerQuestion(const QStringList& lines);

// The key chunks that choose the option with that exact label (one per arrow press, Enter last),
// or absent when it is not among the options.
[[nodiscard]] std::optional<std::vector<QByteArray>> planMenuKeystrokes(const TuiPicker& picker,
                                                                        const QString& option);

namespace tui_lines {
// A line that starts with a spinner glyph and whitespace.
bool isSpinnerLine(QStringView line);
// Whether it holds an opening parenthesis directly followed by digits and "s".
bool hasElapsedMark(QStringView line);
bool isSpinnerTailFragment(QStringView line);
// The CLI's busy or retry line.
bool isStatus(QStringView line);
// Decoration, hints and status: not text of the conversation.
bool isChrome(QStringView line);
bool isPickerMetaRow(QStringView label);
// A spinner line that reads as busy: "…", "..." or an elapsed mark; for the answer bullet "●",
// which the CLI also draws as a spinner glyph, only "esc to interrupt" or an elapsed mark.
bool isBusySpinnerLine(QStringView line);
} // namespace tui_lines

} // namespace quorl
