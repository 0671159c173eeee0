/*
 * Finds menus and status rows in plain screen lines and plans the keys that choose an option.
 * extractPickerQuestion tries a select footer, then a confirm footer, then a known question with
 * numbered rows below it. The two footer forms are read upwards and reversed, the last one
 * downwards. A doubtful layout gives nullopt, because option order and cursor become key presses
 * in planMenuKeystrokes. The predicates in tui_lines tell decoration and status from text, and the
 * recognisers use them to blank out titles and to refuse menus made of helper rows alone.
 */
#include "agent_cli/tui_menus.h"

#include "agent_cli/cli_key_planners.h"

#include <QRegularExpression>

namespace quorl {

namespace {

const QString pointer = QStringLiteral("\u276F");

// The list includes ●, which also opens answers; isBusySpinnerLine therefore asks for more proof
// after that glyph.
const QStringList& spinnerGlyphs()
{
    static const QStringList glyphs{QStringLiteral("·"), QStringLiteral("✻"), QStringLiteral("✽"),
                                    QStringLiteral("✶"), QStringLiteral("✳"), QStringLiteral("✢"),
                                    QStringLiteral("●"), QStringLiteral("∗"), QStringLiteral("*"),
                                    QStringLiteral("⚹"), QStringLiteral("∴"), QStringLiteral("✧")};
    return glyphs;
}

struct OptionLine {
    bool pointer = false;
    int number = 0;
    QString label;
};

// Splits "❯ 3. Svelte" into pointer, 3 and "Svelte". A number with no text after it is not an
// option.
std::optional<OptionLine> optionLine(const QString& line)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\u276F)?\\s*(\\d+)\\.\\s+(.*\\S)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    OptionLine option;
    option.pointer = match.capturedLength(1) > 0;
    bool ok = false;
    option.number = match.captured(2).toInt(&ok);
    // A number too large for int becomes 0, which fits no position, as the menus count from 1; the
    // sequence check then refuses the menu.
    if (!ok)
        option.number = 0;
    option.label = match.captured(3);
    return option;
}

struct Checkbox {
    QString text;
    bool checked = false;
};

// Splits "[✔] Alpha" into "Alpha" and checked. Any single character but a space between the
// brackets counts as a tick.
std::optional<Checkbox> checkboxLabel(const QString& label)
{
    static const QRegularExpression pattern(QStringLiteral("^\\[(.)\\]\\s+(.*\\S)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(label);
    if (!match.hasMatch())
        return std::nullopt;
    return Checkbox{match.captured(2), match.captured(1) != QLatin1String(" ")};
}

// Chrome gives an empty question, not a failure, so a menu can be recognised without a title.
QString questionText(const QString& line)
{
    const QString trimmed = line.trimmed();
    return tui_lines::isChrome(trimmed) ? QString() : trimmed;
}

bool startsWithRule(const QString& line)
{
    return line.trimmed().startsWith(u'─');
}

// Walks up from the line above `index` to the first line that is not blank, a rule or an
// option: its text is the title.
QString titleAbove(const QStringList& lines, qsizetype index)
{
    for (qsizetype at = index - 1; at >= 0; --at) {
        const QString& line = lines[at];
        if (line.trimmed().isEmpty() || startsWithRule(line) || optionLine(line))
            continue;
        // The first text row ends the walk even if it is chrome; the title is then empty and no
        // row further up is tried.
        return questionText(line);
    }
    return {};
}

// True for an empty list too; the callers test for at least two rows before they ask.
bool allMetaRows(const QStringList& labels)
{
    for (const QString& label : labels) {
        if (!tui_lines::isPickerMetaRow(label))
            return false;
    }
    return true;
}

std::optional<TuiPicker> selectQuestion(const QStringList& lines, qsizetype footer)
{
    std::vector<OptionLine> collected; // bottom to top
    QString question;
    for (qsizetype at = footer - 1; at >= 0; --at) {
        const QString& line = lines[at];
        if (std::optional<OptionLine> option = optionLine(line)) {
            collected.push_back(*option);
            // Option 1 is the top of the menu. Stopping here keeps a numbered list further up the
            // screen out of it.
            if (option->number == 1) {
                question = titleAbove(lines, at);
                break;
            }
            continue;
        }
        if (!line.trimmed().isEmpty()) {
            // Rules and rows indented by two spaces are taken for borders and option descriptions.
            // Other text is the question and ends the walk.
            if (line.trimmed().startsWith(u'─') || line.startsWith(u"  "))
                continue;
            question = questionText(line);
            break;
        }
        // A blank row between the footer and the last option is passed over; one above collected
        // options closes the menu.
        if (!collected.empty()) {
            question = titleAbove(lines, at);
            break;
        }
    }
    if (collected.size() < 2)
        return std::nullopt;
    std::reverse(collected.begin(), collected.end());
    // The numbers must run 1, 2, 3 and so on. Rows 1, 2, 4 fail at index 2, where 3 is due, and a
    // list whose top is cut off fails at index 0.
    for (std::size_t i = 0; i < collected.size(); ++i) {
        if (collected[i].number != int(i) + 1)
            return std::nullopt;
    }
    TuiPicker picker;
    picker.question = question;
    for (std::size_t i = 0; i < collected.size(); ++i) {
        // One row with a checkbox makes the whole picker multi-select. Rows without one still push
        // false, so `checked` stays parallel to `options`.
        if (std::optional<Checkbox> box = checkboxLabel(collected[i].label)) {
            picker.options << box->text;
            picker.checked.push_back(box->checked);
            picker.multiSelect = true;
        } else {
            picker.options << collected[i].label;
            picker.checked.push_back(false);
        }
        if (collected[i].pointer)
            picker.cursor = int(i);
    }
    if (allMetaRows(picker.options))
        return std::nullopt;
    return picker;
}

std::optional<TuiPicker> confirmMenu(const QStringList& lines)
{
    qsizetype footer = -1;
    // Searching from the bottom takes the lowest footer, so an older one further up is ignored.
    for (qsizetype at = lines.size() - 1; at >= 0; --at) {
        const QString& line = lines[at];
        if (line.contains(u"enter to confirm", Qt::CaseInsensitive) &&
            line.contains(u"esc to cancel", Qt::CaseInsensitive)) {
            footer = at;
            break;
        }
    }
    if (footer < 0)
        return std::nullopt;
    struct Entry {
        bool pointer;
        QString label;
    };
    std::vector<Entry> entries; // bottom to top
    QString question;
    for (qsizetype at = footer - 1; at >= 0; --at) {
        const QString& line = lines[at];
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) {
            const bool hasPointer = trimmed.startsWith(pointer);
            const QString label = hasPointer ? trimmed.mid(pointer.size()).trimmed() : trimmed;
            // Option rows have the pointer or an indent. In "Switch model?", "❯ Yes", "  No" the
            // first row has neither, so it is the question.
            if (!hasPointer && !line.startsWith(u' ')) {
                question = questionText(line);
                break;
            }
            if (!label.isEmpty())
                entries.push_back({hasPointer, label});
            continue;
        }
        if (!entries.empty()) {
            question = titleAbove(lines, at);
            break;
        }
    }
    std::reverse(entries.begin(), entries.end());
    int pointers = 0;
    TuiPicker picker;
    picker.question = question;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        picker.options << entries[i].label;
        picker.checked.push_back(false);
        if (entries[i].pointer) {
            ++pointers;
            picker.cursor = int(i);
        }
    }
    // These rows have no numbers to check, so a single pointer is the main proof that they form a
    // menu.
    if (entries.size() < 2 || pointers != 1 || allMetaRows(picker.options))
        return std::nullopt;
    return picker;
}

// Joins the rows from below the nearest rule down to the question, so that the title says what is
// being asked about. Without a rule above, it is the question row alone.
QString permissionTitle(const QStringList& lines, qsizetype anchor)
{
    qsizetype from = anchor;
    for (qsizetype at = anchor - 1; at >= 0; --at) {
        if (startsWithRule(lines[at])) {
            from = at + 1;
            break;
        }
    }
    QStringList parts;
    for (qsizetype at = from; at <= anchor; ++at) {
        QString text = lines[at].trimmed();
        if (text.isEmpty())
            continue;
        // Removes one border character: "│ npm test" becomes "npm test", and a row with just a
        // border disappears.
        if (text.startsWith(u'│') || text.startsWith(u'|'))
            text = text.mid(1).trimmed();
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QLatin1Char('\n'));
}

std::optional<TuiPicker> anchoredMenu(const QStringList& lines)
{
    qsizetype anchor = -1;
    bool permission = false;
    // The lowest matching question wins, so one left higher up on the screen does not shadow it.
    for (qsizetype at = lines.size() - 1; at >= 0; --at) {
        const QString& line = lines[at];
        // Every phrase looked for below contains a question mark, so other rows can be skipped
        // before the lower-case copy is made.
        if (!line.contains(u'?'))
            continue;
        const QString lower = line.toLower();
        const QString trimmed = lower.trimmed();
        // This form must fill the whole row, whereas the two phrases below may stand anywhere in
        // theirs.
        if (trimmed.startsWith(u"do you want to ") && trimmed.endsWith(u'?')) {
            anchor = at;
            permission = true;
            break;
        }
        if (lower.contains(u"would you like to proceed?") || lower.contains(u"ready to code?")) {
            anchor = at;
            break;
        }
    }
    if (anchor < 0)
        return std::nullopt;
    std::vector<OptionLine> options;
    QStringList pending;
    for (qsizetype at = anchor + 1; at < lines.size(); ++at) {
        const QString& line = lines[at];
        if (std::optional<OptionLine> option = optionLine(line)) {
            // Rows held since the last option belong to it once another option follows: "Yes,
            // auto-accept" and "edits as they come" become one label. After the final option
            // nothing confirms them, so they are dropped.
            if (!options.empty() && !pending.isEmpty()) {
                options.back().label =
                    (QStringList{options.back().label} + pending).join(QLatin1Char(' '));
                pending.clear();
            }
            option->label = option->label.trimmed();
            options.push_back(*option);
            continue;
        }
        if (!line.trimmed().isEmpty()) {
            // Text between the question and the first option ends the search with no options,
            // which gives nullopt; blank rows there are skipped.
            if (options.empty())
                break;
            pending << line.trimmed();
            continue;
        }
        if (!options.empty())
            break;
    }
    if (options.size() < 2)
        return std::nullopt;
    TuiPicker picker;
    int pointers = 0;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].number != int(i) + 1)
            return std::nullopt;
        picker.options << options[i].label;
        picker.checked.push_back(false);
        if (options[i].pointer) {
            ++pointers;
            picker.cursor = int(i);
        }
    }
    // Without exactly one pointer, the list may be ordinary numbered text in an answer, and the
    // distance to an option would be unknown.
    if (pointers != 1 || allMetaRows(picker.options))
        return std::nullopt;
    picker.question = permission ? permissionTitle(lines, anchor) : lines[anchor].trimmed();
    return picker;
}

} // namespace

QStringList TuiPicker::realOptions() const
{
    QStringList real;
    for (const QString& option : options) {
        if (!tui_lines::isPickerMetaRow(option))
            real << option;
    }
    return real;
}

// Matches realOptions index for index. For Alpha, "Type something.", Beta with true, false, false
// it gives true, false. An option beyond the end of `checked` reads as false.
std::vector<bool> TuiPicker::realChecked() const
{
    std::vector<bool> real;
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (!tui_lines::isPickerMetaRow(options[i]))
            real.push_back(std::size_t(i) < checked.size() && checked[std::size_t(i)]);
    }
    return real;
}

bool TuiPicker::hasChat() const
{
    return options.contains(QStringLiteral("Chat about this"));
}

bool TuiPicker::hasFreeText() const
{
    return options.contains(QStringLiteral("Type something.")) ||
           options.contains(QStringLiteral("Type something"));
}

std::optional<TuiPicker> extractPickerQuestion(const QStringList& lines)
{
    for (qsizetype at = lines.size() - 1; at >= 0; --at) {
        const QString& line = lines[at];
        // The lowest select footer decides alone: if its menu is refused, the nullopt is returned
        // and the other two forms are not tried.
        if (line.contains(u"enter to select", Qt::CaseInsensitive) &&
            (line.contains(u"esc to cancel", Qt::CaseInsensitive) ||
             line.contains(u"keys to navigate", Qt::CaseInsensitive)))
            return selectQuestion(lines, at);
    }
    if (std::optional<TuiPicker> confirm = confirmMenu(lines))
        return confirm;
    return anchoredMenu(lines);
}

// The plan holds for the cursor in `picker`, so the pointer must not have moved on screen before
// the keys are sent. The label must match in full, and among equal labels the first is chosen.
std::optional<std::vector<QByteArray>> planMenuKeystrokes(const TuiPicker& picker,
                                                          const QString& option)
{
    const qsizetype index = picker.options.indexOf(option);
    if (index < 0)
        return std::nullopt;
    std::vector<QByteArray> keys;
    // Negative means up: from cursor 2 to index 0 the result is up, up, Enter.
    const qsizetype steps = index - picker.cursor;
    for (qsizetype i = 0; i < std::abs(steps); ++i)
        keys.push_back(steps < 0 ? cli_keys::up : cli_keys::down);
    keys.push_back(cli_keys::enter);
    return keys;
}

namespace tui_lines {

bool isSpinnerLine(QStringView line)
{
    for (const QString& glyph : spinnerGlyphs()) {
        // The space is required so that text such as *bold* is no spinner. The size test comes
        // first because a bare glyph has no character after it to look at.
        if (line.startsWith(glyph) && line.size() > glyph.size() && line[glyph.size()].isSpace())
            return true;
    }
    return false;
}

// Matches "(12s" but not "(3 files)", as the s must follow the digits directly.
bool hasElapsedMark(QStringView line)
{
    static const QRegularExpression pattern(QStringLiteral("\\(\\d+s"));
    return line.contains(u'(') && pattern.match(line).hasMatch();
}

bool isSpinnerTailFragment(QStringView line)
{
    return line.contains(u"· thinking)") || line.endsWith(u"thinking)");
}

bool isBusySpinnerLine(QStringView line)
{
    if (!isSpinnerLine(line))
        return false;
    // An answer may well end in an ellipsis, so after ● just the interrupt hint or an elapsed time
    // counts as busy.
    if (line.startsWith(u'●'))
        return line.contains(u"esc to interrupt") || hasElapsedMark(line);
    return line.contains(u'…') || line.contains(u"...") || hasElapsedMark(line);
}

// Tells whether a row reports progress; one matching sign is enough. The glyph tests look at the
// very start, so an indented spinner row has to be trimmed first.
bool isStatus(QStringView line)
{
    static const QRegularExpression tokens(QStringLiteral("\\d\\s*tokens?\\b"));
    static const QRegularExpression capitalisedWord(QStringLiteral("^\\p{Lu}\\p{L}*…$"));
    if (line.contains(u"esc to interrupt"))
        return true;
    if ((line.contains(u'↓') || line.contains(u'↑')) && line.contains(u"token"))
        return true;
    if (line.contains(u"Retrying") || line.contains(u"error attempt") ||
        (line.contains(u"retrying in") && line.contains(u"attempt")))
        return true;
    // Takes a bare count such as "300 tokens". In "1.2k tokens" a k stands between digit and word,
    // so that form relies on the arrow test above.
    if (line.contains(u"token") && tokens.match(line).hasMatch())
        return true;
    if (isSpinnerTailFragment(line))
        return true;
    // Takes "Pondering…" but not "Here is the plan…", since the pattern allows letters alone
    // before the ellipsis.
    if (line.endsWith(u'…') && capitalisedWord.match(line).hasMatch())
        return true;
    return isBusySpinnerLine(line);
}

bool isChrome(QStringView line)
{
    if (line.isEmpty())
        return false;
    // The glyph fragments are single characters: one pass over the line finds any of them.
    static const QString glyphs =
        QStringLiteral("❯╭╮╰╯│├┤─◆◇═║⏵✻✽✶✳✢");
    // ASCII characters skip the lookup, as no glyph in the list is below 0x80. The answer bullets
    // ● and ⏺ are not in the list, so they do not make a row chrome by themselves.
    for (QChar c : line) {
        if (c.unicode() >= 0x80 && glyphs.contains(c))
            return true;
    }
    // These are matched anywhere in the row and with case, so ordinary text that contains one
    // counts as chrome too.
    for (const char16_t* fragment :
         {u"? for", u"Update available", u"/effort", u"Press Ctrl", u"Tip:", u"bypass permissions",
          u"shift+tab", u"for agents", u"auto-accept"}) {
        if (line.contains(QStringView(fragment)))
            return true;
    }
    return isStatus(line);
}

// Compares the whole label: "Submit" is a helper row, while "Submit now" is a real option.
bool isPickerMetaRow(QStringView label)
{
    return label == QLatin1String("Type something.") || label == QLatin1String("Type something") ||
           label == QLatin1String("Chat about this") || label == QLatin1String("Submit");
}

} // namespace tui_lines

} // namespace quorl
