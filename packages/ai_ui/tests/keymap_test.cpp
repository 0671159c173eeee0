// Key strokes (reading, writing, labels, events) and the key map's assignments, storage and
// capture.

#include "ai_ui/keymap/keymap_actions.h"
#include "ai_ui/keymap/keymap_controller.h"
#include "ai_ui/keys/key_stroke.h"

#include "render/host_interfaces.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"

#include <gtest/gtest.h>

#include <QHash>

namespace quorl::testing {
namespace {

// Keeps settings in memory and counts the writes, so the key map tests can check both what was
// stored and that nothing was written needlessly. Tests put damaged or hand-edited values straight
// into the public hash, which bypasses the counter, and then build a controller over it. The
// controller's results are then read through its bindings, activators, errors and notifications,
// or through the stored text.
class CountingStorage final : public QuorlStorageInterface {
public:
    Value getValue(const QString& key) override { return values.value(key); }
    void setValue(const QString& key, const Value& value) override
    {
        ++writes;
        values.insert(key, value);
    }
    QHash<QString, Value> values;
    int writes = 0;
};

QString stored(CountingStorage& storage)
{
    const Value value = storage.values.value(u"editorKeymap"_qs);
    return value.isString() ? value.toString() : u"<none>"_qs;
}

TEST(KeyStrokeTest, ReadsAndWritesKeyTexts)
{
    struct Case {
        const char16_t* text;
        const char16_t* written; // nullptr: does not parse
    };
    // Reading ignores case, modifier order, repeated modifiers, empty parts between plus signs and
    // outer spaces, but not spaces around an inner plus. Writing uses one fixed order and one name
    // per modifier: "cmd+option+control+f5" comes back as "meta+ctrl+alt+f5". A text with
    // modifiers but no key, or with any unknown part, does not parse at all.
    const Case cases[] = {
        {u"mod+shift+z", u"mod+shift+z"},
        {u"MOD+SHIFT+Z", u"mod+shift+z"},
        {u"shift+mod+z", u"mod+shift+z"},
        {u"mod++z", u"mod+z"},
        {u"  mod+z  ", u"mod+z"},
        {u"mod + z", nullptr},
        {u"k", u"k"},
        {u"cmd+option+control+f5", u"meta+ctrl+alt+f5"},
        {u"mod+mod+k", u"mod+k"},
        {u"mod+hyper+k", nullptr},
        {u"mod+[", nullptr},
        {u"", nullptr},
        {u"+", nullptr},
        {u"mod", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<KeyStroke> stroke = KeyStroke::parse(QString::fromUtf16(c.text));
        if (!c.written) {
            EXPECT_FALSE(stroke) << QString::fromUtf16(c.text).toStdString();
            continue;
        }
        ASSERT_TRUE(stroke) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(stroke->write(), QString::fromUtf16(c.written));
    }
    // Strokes compare by meaning and not by spelling, which the check for taken combinations
    // needs.
    EXPECT_EQ(KeyStroke::parse(u"MOD+SHIFT+Z"_qs), KeyStroke::parse(u"mod+shift+z"_qs));
}

TEST(KeyStrokeTest, LabelsShowOneCtrlAndKeySymbols)
{
    // mod and ctrl are separate modifiers in a stroke, but both are labelled Ctrl, so "mod+ctrl+k"
    // must show it once. Named keys get their symbol or short form, such as "/" for slash.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"mod+ctrl+k", u"Ctrl+K"},     {u"mod+shift+z", u"Ctrl+Shift+Z"},
        {u"mod+alt+b", u"Ctrl+Alt+B"},  {u"mod+slash", u"Ctrl+/"},
        {u"ctrl+space", u"Ctrl+Space"}, {u"meta+enter", u"Super+↩"},
        {u"alt+f5", u"Alt+F5"},         {u"shift+escape", u"Shift+Esc"},
    };
    for (const auto& [text, label] : cases)
        EXPECT_EQ(KeyStroke::parse(QString::fromUtf16(text))->label(), QString::fromUtf16(label));
}

TEST(KeyStrokeTest, EventsBecomeStrokesWithControlAsPrimary)
{
    tk::KeyEvent controlK{.logical = tk::LogicalKeyboardKey::letter(u'k'),
                          .modifiers = tk::kControlModifier};
    // The held Control key is written as mod and not as ctrl, so a pressed combination equals the
    // default bindings, which are spelled with mod.
    const auto stroke = KeyStroke::fromEvent(controlK, {.modifiers = tk::kControlModifier});
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->write(), u"mod+k");

    // AltGr+Q types a character on many layouts: never a stroke.
    tk::KeyEvent altGrQ{.logical = tk::LogicalKeyboardKey::letter(u'q'),
                        .modifiers = tk::kControlModifier | tk::kAltModifier};
    EXPECT_FALSE(KeyStroke::fromEvent(
        altGrQ, {.modifiers = tk::kControlModifier | tk::kAltModifier, .altGr = true}));
    // Control with the left Alt is a real combination.
    const auto leftAlt = KeyStroke::fromEvent(
        altGrQ, {.modifiers = tk::kControlModifier | tk::kAltModifier, .leftAlt = true});
    ASSERT_TRUE(leftAlt);
    EXPECT_EQ(leftAlt->write(), u"mod+alt+q");

    tk::KeyEvent pageUp{.logical = tk::LogicalKeyboardKey::pageUp};
    EXPECT_FALSE(KeyStroke::fromEvent(pageUp, {}));
}

TEST(KeyStrokeTest, ActivatorFiresOnItsCombinationOnly)
{
    const tk::SingleActivator activator = KeyStroke::parse(u"mod+shift+z"_qs)->activator();
    tk::KeyEvent exact{.logical = tk::LogicalKeyboardKey::letter(u'z'),
                       .modifiers = tk::kControlModifier | tk::kShiftModifier};
    // Ctrl+Z must not fire a binding of Ctrl+Shift+Z, or one press could trigger two actions.
    tk::KeyEvent withoutShift{.logical = tk::LogicalKeyboardKey::letter(u'z'),
                              .modifiers = tk::kControlModifier};
    EXPECT_TRUE(activator.accepts(exact));
    EXPECT_FALSE(activator.accepts(withoutShift));
}

TEST(KeymapTest, AssignmentsAreCheckedInOrder)
{
    auto storage = std::make_shared<CountingStorage>();
    KeymapController keymap(storage);
    struct Case {
        const char16_t* id;
        const char16_t* keys;
        // Both empty: the assignment is taken.
        const char16_t* english;
        const char16_t* russian;
    };
    // The first failing check decides the message. "nothing" with mod+k reports the unknown
    // action, although mod+k is the palette's own default. Shift alone does not count as a
    // modifier, because Shift+K still types a letter. Combinations held by editor actions such as
    // editorSave are taken too, even though the editor's own undo cannot be reassigned.
    const Case cases[] = {
        {u"nothing", u"mod+k", u"Unknown action", u"Неизвестное действие"},
        {u"editorUndo", u"mod+shift+y",
         u"The code editor handles this combination itself — it cannot be reassigned",
         u"Это сочетание разбирает сам редактор кода — переназначить его нельзя"},
        {u"palette", u"mod+[", u"There is no such combination", u"Такого сочетания не бывает"},
        {u"palette", u"k", u"A modifier is needed: a plain key types a letter",
         u"Нужен модификатор: обычная клавиша печатает букву"},
        {u"palette", u"shift+k", u"A modifier is needed: a plain key types a letter",
         u"Нужен модификатор: обычная клавиша печатает букву"},
        {u"palette", u"mod+s", u"Already taken: editorSave", u"Уже занято: editorSave"},
        {u"palette", u"mod+j", u"Already taken: toggleChat", u"Уже занято: toggleChat"},
        {u"palette", u"shift+mod+y", nullptr, nullptr},
    };
    // assign returns the error text, so an empty optional means success.
    const auto expected = [](const char16_t* text) {
        return text ? std::optional(QString::fromUtf16(text)) : std::nullopt;
    };
    for (const Case& c : cases) {
        // The accepted case therefore runs twice, and the second call must succeed as well: an
        // action's own current combination is not a conflict.
        for (const bool russian : {false, true})
            EXPECT_EQ(keymap.assign(QString::fromUtf16(c.id), QString::fromUtf16(c.keys), russian),
                      expected(russian ? c.russian : c.english))
                << QString::fromUtf16(c.keys).toStdString() << (russian ? " (Russian)" : "");
    }
    // Only custom entries are stored, as a JSON object from action id to the normalised text, so
    // "shift+mod+y" is saved as "mod+shift+y".
    EXPECT_EQ(stored(*storage), uR"({"palette":"mod+shift+y"})");
    const KeymapBinding palette = keymap.bindings().front();
    EXPECT_EQ(palette.keys, u"mod+shift+y");
    EXPECT_EQ(palette.label, u"Ctrl+Shift+Y");
    EXPECT_TRUE(palette.isCustom);
    // The custom combination is now taken as well.
    EXPECT_EQ(keymap.assign(u"search"_qs, u"mod+shift+y"_qs, false), u"Already taken: palette"_qs);
}

TEST(KeymapTest, AssigningTheDefaultRemovesTheEntryAndStoresEmptyText)
{
    auto storage = std::make_shared<CountingStorage>();
    KeymapController keymap(storage);
    int notified = 0;
    Subscription listening = keymap.addListener([&] { ++notified; });
    ASSERT_FALSE(keymap.assign(u"search"_qs, u"mod+shift+p"_qs, false));
    // mod+p is the default of search. The text is normalised before the comparison, so the
    // upper-case form also removes the custom entry instead of storing a copy of the default.
    ASSERT_FALSE(keymap.assign(u"search"_qs, u"MOD+P"_qs, false));
    // With the last entry gone the stored value is empty text and not "{}".
    EXPECT_EQ(stored(*storage), u"");
    EXPECT_FALSE(keymap.bindings()[1].isCustom);
    EXPECT_EQ(notified, 2);

    // Resetting an action without a custom entry writes and notifies nothing.
    const int writes = storage->writes;
    keymap.reset(u"search"_qs);
    EXPECT_EQ(storage->writes, writes);
    EXPECT_EQ(notified, 2);
}

TEST(KeymapTest, DamagedStoredMapsReadAsNoCustomBindings)
{
    // The samples are broken JSON, JSON that is not an object, a value that is not text, and an
    // object with a text of 71,680 characters. The last has the right shape, and an unreadable
    // combination alone would be kept and shown raw, so it is the size that makes the whole map be
    // dropped.
    const Value damaged[] = {
        Value(u"not json"_qs),
        Value(u"[1,2]"_qs),
        Value(u"\"mod+k\""_qs),
        Value(42),
        Value(u"{\"palette\":\""_qs + QString(70 * 1024, u'x') + u"\"}"_qs),
    };
    for (const Value& value : damaged) {
        auto storage = std::make_shared<CountingStorage>();
        storage->values.insert(u"editorKeymap"_qs, value);
        KeymapController keymap(storage);
        for (const KeymapBinding& binding : keymap.bindings())
            EXPECT_FALSE(binding.isCustom) << binding.id.toStdString();
        // A dropped map leaves the defaults working, so the palette still has its shortcut.
        EXPECT_TRUE(keymap.activatorFor(u"palette"_qs));
    }

    // A hand-edited value that does not parse is shown raw and gives no shortcut.
    auto storage = std::make_shared<CountingStorage>();
    storage->values.insert(u"editorKeymap"_qs,
                           Value(uR"({"palette":"mod+hyper+k","search":7})"_qs));
    KeymapController keymap(storage);
    const std::vector<KeymapBinding> bindings = keymap.bindings();
    EXPECT_EQ(bindings[0].label, u"mod+hyper+k");
    // The bad entry does not fall back to the default mod+k; the action has no shortcut until it
    // is reset or reassigned.
    EXPECT_FALSE(keymap.activatorFor(u"palette"_qs));
    // A number in the stored object is read as its text instead of spoiling the other entries.
    EXPECT_EQ(bindings[1].keys, u"7");
    EXPECT_FALSE(keymap.activatorFor(u"unknown"_qs));
}

TEST(KeymapTest, WithoutStorageBindingsLastInMemory)
{
    // A null storage is allowed: assignments work as usual but live only as long as the
    // controller.
    KeymapController keymap(nullptr);
    ASSERT_FALSE(keymap.assign(u"palette"_qs, u"mod+shift+k"_qs, false));
    EXPECT_EQ(keymap.bindings().front().keys, u"mod+shift+k");
}

TEST(KeymapTest, CaptureAssignsRefusesAndCancels)
{
    auto storage = std::make_shared<CountingStorage>();
    KeymapController keymap(storage);
    int notified = 0;
    Subscription listening = keymap.addListener([&] { ++notified; });

    EXPECT_TRUE(handleKeymapAction(u"keymap:capture:palette"_qs, keymap));
    EXPECT_EQ(keymap.capturing(), u"palette");
    // Asking again for the action already being captured is handled but changes nothing, so the
    // count stays at 1.
    EXPECT_TRUE(handleKeymapAction(u"keymap:capture:palette"_qs, keymap));
    EXPECT_EQ(notified, 1);

    // A refused stroke keeps the capture open and sets the error, so the user can press another
    // combination straight away.
    keymap.captureStroke(*KeyStroke::parse(u"mod+s"_qs), false);
    EXPECT_EQ(keymap.capturing(), u"palette");
    EXPECT_EQ(keymap.error(), u"Already taken: editorSave");
    // The language is chosen per stroke, and the new message replaces the earlier one.
    keymap.captureStroke(*KeyStroke::parse(u"mod+s"_qs), true);
    EXPECT_EQ(keymap.error(), u"Уже занято: editorSave");
    EXPECT_TRUE(handleKeymapAction(u"keymap:clear-error"_qs, keymap));
    EXPECT_EQ(keymap.error(), u"");

    // An accepted stroke assigns the binding and ends the capture.
    keymap.captureStroke(*KeyStroke::parse(u"mod+l"_qs), false);
    EXPECT_EQ(keymap.capturing(), u"");
    EXPECT_EQ(keymap.bindings().front().keys, u"mod+l");

    EXPECT_TRUE(handleKeymapAction(u"keymap:reset:palette"_qs, keymap));
    EXPECT_EQ(keymap.bindings().front().keys, u"mod+k");
    EXPECT_EQ(stored(*storage), u"");

    // The capture has already ended, so cancelling is still handled but must not notify.
    const int before = notified;
    EXPECT_TRUE(handleKeymapAction(u"keymap:cancel"_qs, keymap));
    EXPECT_EQ(notified, before);
    // Outside a capture strokes are ignored; otherwise mod+m would replace the palette's mod+k
    // here.
    keymap.captureStroke(*KeyStroke::parse(u"mod+m"_qs), false);
    EXPECT_EQ(keymap.bindings().front().keys, u"mod+k");

    // An unknown verb under the keymap prefix and an action of another prefix are both left
    // unhandled.
    EXPECT_FALSE(handleKeymapAction(u"keymap:explode"_qs, keymap));
    EXPECT_FALSE(handleKeymapAction(u"palette:close"_qs, keymap));
}

} // namespace
} // namespace quorl::testing
