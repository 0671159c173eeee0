/*
 * Checks how shortcut text turns into a key with modifiers. A table of texts goes through
 * parseShortcut() and same() compares each result with the expected key and modifiers, or with
 * nothing where the text must be refused. The names of single keys are checked directly on
 * parseLogicalKey(), which is strict about case where parseShortcut() is not.
 */
#include "render/values/shortcut_parsers.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/shortcuts.h"

#include <QString>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using QuorlValueParser::parseLogicalKey;
using QuorlValueParser::parseShortcut;
using tk::LogicalKeyboardKey;
using Modifiers = tk::SingleActivator::Modifiers;

// Rows that name only a key expect no modifiers at all.
struct Expected {
    std::uint64_t key;
    Modifiers modifiers{};
};

// Whether the activator is the expected one, or both are nothing.
bool same(const std::optional<tk::SingleActivator>& activator,
          const std::optional<Expected>& expected)
{
    // This has to come first, since the comparison below reads both values.
    if (!activator || !expected)
        return !activator && !expected;
    return activator->trigger() == expected->key && activator->modifiers() == expected->modifiers;
}

TEST(ShortcutParserTest, KeysWithExactModifiers)
{
    struct Case {
        const char* text;
        std::optional<Expected> activator;
    };
    // A repeated modifier counts once and an unknown one such as "hyper" is ignored. Spaces around
    // the plus, a missing key, modifiers alone, digits and function keys outside f1 to f12 or with
    // a leading zero give nothing.
    const Case cases[] = {
        {"Ctrl+Shift+S",
         Expected{LogicalKeyboardKey::letter(u's'), Modifiers{.control = true, .shift = true}}},
        {"CTRL+SHIFT+s",
         Expected{LogicalKeyboardKey::letter(u's'), Modifiers{.control = true, .shift = true}}},
        {"cmd+k", Expected{LogicalKeyboardKey::letter(u'k'), Modifiers{.meta = true}}},
        {"option+f5", Expected{LogicalKeyboardKey::function(5), Modifiers{.alt = true}}},
        {"shift+tab", Expected{LogicalKeyboardKey::tab, Modifiers{.shift = true}}},
        {"esc", Expected{LogicalKeyboardKey::escape}},
        {"control+control+enter", Expected{LogicalKeyboardKey::enter, Modifiers{.control = true}}},
        {"hyper+a", Expected{LogicalKeyboardKey::letter(u'a')}},
        {"f12", Expected{LogicalKeyboardKey::function(12)}},
        {"ctrl+1", std::nullopt},
        {"ctrl+", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"ctrl + s", std::nullopt},
        {"ctrl+alt", std::nullopt},
        {"ctrl+delete", std::nullopt},
        {"f13", std::nullopt},
        {"f01", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(same(parseShortcut(QString::fromUtf8(c.text)), c.activator)) << c.text;
}

TEST(ShortcutParserTest, KeyNamesAreLowerCaseOnly)
{
    EXPECT_EQ(parseLogicalKey(u"left"), LogicalKeyboardKey::arrowLeft);
    EXPECT_EQ(parseLogicalKey(u"space"), LogicalKeyboardKey::space);
    EXPECT_EQ(parseLogicalKey(u"backspace"), LogicalKeyboardKey::backspace);
    // Upper case is refused here, although "CTRL+SHIFT+s" is accepted as a whole shortcut.
    EXPECT_EQ(parseLogicalKey(u"A"), std::nullopt);
    EXPECT_EQ(parseLogicalKey(u"Tab"), std::nullopt);
}

} // namespace
} // namespace quorl
