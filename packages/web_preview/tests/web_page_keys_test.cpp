/*
 * Checks how a toolkit key event becomes the parameters of a DevTools key event for the page. Each
 * row of one table goes through keyEvent, cdpKeyEventParams and the JSON encoder, and the
 * resulting text is compared whole. A field that is added, lost, renamed or moved therefore fails
 * the row, and a new field must be added to each expected text.
 */
#include "web_preview/web_page_keys.h"

#include "base/json.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using Keys = tk::LogicalKeyboardKey;

// The defaults describe a plain press without modifiers that brought no character, so a row names
// only what differs from that.
tk::KeyEvent keyEvent(std::uint64_t logical, QString character = {}, int modifiers = 0,
                      tk::KeyEventKind kind = tk::KeyEventKind::down)
{
    return {.kind = kind, .logical = logical, .character = std::move(character),
            .modifiers = modifiers};
}

// An event without parameters reads as "none" and a failed encoding as "?", so neither can pass
// for the other or for real JSON.
QString paramsJson(const tk::KeyEvent& event)
{
    const std::optional<Value> params = cdpKeyEventParams(event);
    return params ? encodeJson(*params).value_or(u"?"_qs) : u"none"_qs;
}

// A press that produces text is a "keyDown" with text and unmodifiedText; one that produces none
// is a "rawKeyDown" without those fields, and a release is a "keyUp" without them. Modifiers are a
// bit mask in which Ctrl is 2 and Shift is 8.
TEST(CdpKeyEventParams, GiveThePageTheKeyAsAKeyboardWould)
{
    struct Case {
        const char* what;
        tk::KeyEvent event;
        const char* json;
    };
    // The code and the virtual key number name the physical key, while key and text follow the
    // character. So Shift+1 keeps Digit1 and 49 but types "!", and both Enters share 13 and differ
    // in code and isKeypad. With Ctrl held, the character that came with the event is ignored and
    // key falls back to "a". Enter types "\r" although its event carries no character. The last
    // two rows give no parameters, so there is nothing to send.
    const Case cases[] = {
        {"a letter types itself", keyEvent(Keys::letter(u'a'), u"a"_qs),
         R"({"type":"keyDown","modifiers":0,"key":"a","code":"KeyA","windowsVirtualKeyCode":65,"nativeVirtualKeyCode":65,"autoRepeat":false,"isKeypad":false,"text":"a","unmodifiedText":"a"})"},
        {"Shift makes it upper case", keyEvent(Keys::letter(u'a'), u"A"_qs, tk::kShiftModifier),
         R"({"type":"keyDown","modifiers":8,"key":"A","code":"KeyA","windowsVirtualKeyCode":65,"nativeVirtualKeyCode":65,"autoRepeat":false,"isKeypad":false,"text":"A","unmodifiedText":"A"})"},
        {"Ctrl+A is a shortcut that types nothing, whatever control character came with it",
         keyEvent(Keys::letter(u'a'), u"\x01"_qs, tk::kControlModifier),
         R"({"type":"rawKeyDown","modifiers":2,"key":"a","code":"KeyA","windowsVirtualKeyCode":65,"nativeVirtualKeyCode":65,"autoRepeat":false,"isKeypad":false})"},
        {"Shift+1 types its character on the digit's key", keyEvent(u'1', u"!"_qs, tk::kShiftModifier),
         R"({"type":"keyDown","modifiers":8,"key":"!","code":"Digit1","windowsVirtualKeyCode":49,"nativeVirtualKeyCode":49,"autoRepeat":false,"isKeypad":false,"text":"!","unmodifiedText":"!"})"},
        {"Enter types a carriage return", keyEvent(Keys::enter),
         R"({"type":"keyDown","modifiers":0,"key":"Enter","code":"Enter","windowsVirtualKeyCode":13,"nativeVirtualKeyCode":13,"autoRepeat":false,"isKeypad":false,"text":"\r","unmodifiedText":"\r"})"},
        {"its release types nothing", keyEvent(Keys::enter, {}, 0, tk::KeyEventKind::up),
         R"({"type":"keyUp","modifiers":0,"key":"Enter","code":"Enter","windowsVirtualKeyCode":13,"nativeVirtualKeyCode":13,"autoRepeat":false,"isKeypad":false})"},
        {"numpad Enter is on the keypad", keyEvent(Keys::numpadEnter),
         R"({"type":"keyDown","modifiers":0,"key":"Enter","code":"NumpadEnter","windowsVirtualKeyCode":13,"nativeVirtualKeyCode":13,"autoRepeat":false,"isKeypad":true,"text":"\r","unmodifiedText":"\r"})"},
        {"a held arrow repeats", keyEvent(Keys::arrowUp, {}, 0, tk::KeyEventKind::repeat),
         R"({"type":"rawKeyDown","modifiers":0,"key":"ArrowUp","code":"ArrowUp","windowsVirtualKeyCode":38,"nativeVirtualKeyCode":38,"autoRepeat":true,"isKeypad":false})"},
        {"Shift+Tab", keyEvent(Keys::tab, {}, tk::kShiftModifier),
         R"({"type":"rawKeyDown","modifiers":8,"key":"Tab","code":"Tab","windowsVirtualKeyCode":9,"nativeVirtualKeyCode":9,"autoRepeat":false,"isKeypad":false})"},
        {"F5", keyEvent(Keys::function(5)),
         R"({"type":"rawKeyDown","modifiers":0,"key":"F5","code":"F5","windowsVirtualKeyCode":116,"nativeVirtualKeyCode":116,"autoRepeat":false,"isKeypad":false})"},
        {"a key the page has no name for", keyEvent(tk::platformKey(Qt::Key_VolumeUp)), "none"},
        {"nothing to type", keyEvent(0), "none"},
    };
    // The row's description is printed on a failure, since the two JSON texts alone are hard to
    // tell apart.
    for (const Case& c : cases)
        EXPECT_EQ(paramsJson(c.event), QString::fromUtf8(c.json)) << c.what;
}

} // namespace
} // namespace quorl
