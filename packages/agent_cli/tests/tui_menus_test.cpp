/*
 * Checks the menu recogniser, the keystroke planner and the line predicates on plain text, with no
 * terminal and no clock. A table pairs drawn screens with the TuiPicker they must yield, or with
 * nullopt where a near miss must not pass for a menu. Its cases reach the recogniser by three
 * routes: a select footer, a confirm footer and an anchoring question without a footer. The
 * planner then runs on a picker filled in by hand, and the predicates on single rows.
 */
#include "agent_cli/cli_key_planners.h"
#include "agent_cli/tui_menus.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

QStringList screen(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

TEST(TuiMenusTest, RecognitionTable)
{
    struct Case {
        const char* name;
        const char* text;
        std::optional<TuiPicker> expected;
    };
    // An empty `checked` is widened to one false per option, the form the recogniser gives for
    // rows without checkboxes: two options become {false, false}.
    auto picker = [](QString question, QStringList options, int cursor, bool multi = false,
                     std::vector<bool> checked = {}) {
        TuiPicker p;
        p.question = question;
        p.options = options;
        p.cursor = cursor;
        p.multiSelect = multi;
        p.checked = checked.empty() ? std::vector<bool>(options.size(), false) : checked;
        return p;
    };
    const Case cases[] = {
        {"select question with the pointer on 3",
         "Which framework?\n"
         "────────\n"
         "  1. React\n"
         "     A library\n"
         "  2. Vue\n"
         "❯ 3. Svelte\n"
         "  4. Type something.\n"
         "Enter to select · ↑/↓ to navigate · Esc to cancel",
         picker(QStringLiteral("Which framework?"),
                {QStringLiteral("React"), QStringLiteral("Vue"), QStringLiteral("Svelte"),
                 QStringLiteral("Type something.")},
                2)},
        {"a gap in the numbers gives none",
         "Pick\n  1. a\n  2. b\n❯ 4. d\nEnter to select · Esc to cancel", std::nullopt},
        {"a single option gives none", "Pick\n❯ 1. a\nEnter to select · Esc to cancel",
         std::nullopt},
        {"checkboxes make it multi-select",
         "Which?\n❯ 1. [✔] Alpha\n  2. [ ] Beta\nEnter to select · Esc to cancel",
         picker(QStringLiteral("Which?"), {QStringLiteral("Alpha"), QStringLiteral("Beta")}, 0,
                true, {true, false})},
        {"only meta rows give none",
         "Q\n❯ 1. Type something.\n  2. Chat about this\nEnter to select · Esc to cancel",
         std::nullopt},
        {"a confirm menu", "Switch model?\n❯ Yes\n  No\nEnter to confirm · Esc to cancel",
         picker(QStringLiteral("Switch model?"), {QStringLiteral("Yes"), QStringLiteral("No")}, 0)},
        {"a confirm menu with two pointers gives none",
         "Q?\n❯ Yes\n❯ No\nEnter to confirm · Esc to cancel", std::nullopt},
        {"a confirm menu without a pointer gives none",
         "Q?\n  Yes\n  No\nEnter to confirm · Esc to cancel", std::nullopt},
        {"a permission question takes the lines below the rule",
         "────────────\n"
         " Bash command\n"
         "│ npm test\n"
         "Do you want to proceed?\n"
         "❯ 1. Yes\n"
         "  2. No, and tell Claude what to do differently",
         picker(
             QStringLiteral("Bash command\nnpm test\nDo you want to proceed?"),
             {QStringLiteral("Yes"), QStringLiteral("No, and tell Claude what to do differently")},
             0)},
        {"an option's description joins it when another follows; the last one's is dropped",
         "Would you like to proceed?\n"
         "❯ 1. Yes, auto-accept\n"
         "     edits as they come\n"
         "  2. No, keep planning\n"
         "     and ask again\n",
         picker(QStringLiteral("Would you like to proceed?"),
                {QStringLiteral("Yes, auto-accept edits as they come"),
                 QStringLiteral("No, keep planning")},
                0)},
        {"an anchored menu without a pointer gives none",
         "Do you want to make this edit?\n  1. Yes\n  2. No", std::nullopt},
        {"no menu", "⏺ Hello there\n> ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extractPickerQuestion(screen(c.text)), c.expected) << c.name;
}

TEST(TuiMenusTest, KeystrokesMoveFromTheCursor)
{
    // The keys are relative to the cursor. From row 1, "a" at index 0 is -1 step, so one up and
    // Enter; "b" is 0 steps, so Enter alone.
    TuiPicker picker;
    picker.options = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    picker.cursor = 1;
    EXPECT_EQ(planMenuKeystrokes(picker, QStringLiteral("a")),
              (std::vector<QByteArray>{cli_keys::up, cli_keys::enter}));
    EXPECT_EQ(planMenuKeystrokes(picker, QStringLiteral("b")),
              (std::vector<QByteArray>{cli_keys::enter}));
    picker.cursor = 0;
    EXPECT_EQ(planMenuKeystrokes(picker, QStringLiteral("c")),
              (std::vector<QByteArray>{cli_keys::down, cli_keys::down, cli_keys::enter}));
    // An unknown label must give no plan at all: a bare Enter would accept whatever row the
    // pointer is on.
    EXPECT_EQ(planMenuKeystrokes(picker, QStringLiteral("z")), std::nullopt);
}

TEST(TuiMenusTest, LinePredicates)
{
    using namespace tui_lines;
    // "esc to interrupt" alone decides this row, before its glyph or token count is looked at.
    EXPECT_TRUE(isStatus(QStringLiteral("✻ Thinking… (12s · ↓ 1.2k tokens · esc to interrupt)")));
    // There is no spinner glyph here; a single capitalised word that ends in an ellipsis is
    // enough.
    EXPECT_TRUE(isStatus(QStringLiteral("Pondering…")));
    EXPECT_TRUE(isStatus(QStringLiteral("API error · retrying in 1s · attempt 1/10")));
    EXPECT_FALSE(isStatus(QStringLiteral("● Here is the plan…")))
        << "the answer bullet with an ellipsis is an answer";
    // The same bullet becomes a status through "(3s", the elapsed mark, which an answer with a
    // mere ellipsis lacks.
    EXPECT_TRUE(isStatus(QStringLiteral("● Working (3s)")));
    EXPECT_TRUE(isChrome(QStringLiteral("╭───╮")));
    // The fragment "? for" is found anywhere in the row, so the indent does not matter.
    EXPECT_TRUE(isChrome(QStringLiteral("  ? for shortcuts")));
    EXPECT_FALSE(isChrome(QStringLiteral("plain text")));
    EXPECT_TRUE(isChrome(QStringLiteral("Tip: run /help")));
    EXPECT_TRUE(isChrome(QStringLiteral("Update available! Run: npm i")));
    // A blank row is not chrome; the menu walks test for blank rows on their own.
    EXPECT_FALSE(isChrome(QString()));
}

} // namespace
} // namespace quorl
