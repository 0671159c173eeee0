/*
 * Turns a key name into a pair of physical and logical codes and plays a press of that key into a
 * SyntheticInputTarget as raw key records. Names resolve through a fixed table first and then, for
 * single letters, by arithmetic on the character code. A press resolves its name before it sends
 * anything, then wraps the key's down and up in those of the held modifiers. The code keeps no
 * state between presses.
 */
#include "editing/synthetic_keys.h"

#include "editing/synthetic_input_target.h"

#include <QtCore/qnamespace.h>

#include <array>
#include <vector>

namespace quorl {

namespace {

// USB HID usages on the keyboard page, as the toolkit's physical keys carry them.
constexpr std::uint64_t kKeyboardPage = std::uint64_t(0x07) << 16;

// The page leaves the low 16 bits clear, so the OR acts as an addition: usage 0x28 gives 0x70028.
constexpr std::uint64_t physicalKey(std::uint64_t usage)
{
    return kKeyboardPage | usage;
}

// The letters a to z are the usages 0x04 to 0x1D: the page plus the character code less 0x5D.
constexpr std::uint64_t kLetterBase = 458659;

// The toolkit's logical key vocabulary: a key that produces printable text is its character; any
// other key is Qt's key code in the toolkit's plane for such keys (0x11 << 32, as the window host
// converts Qt's key events).
constexpr std::uint64_t kKeyPlane = std::uint64_t(0x11) << 32;

constexpr std::uint64_t planeKey(Qt::Key key)
{
    return kKeyPlane | std::uint64_t(key);
}

// Key_Return is the main Enter key, matching usage 0x28 in the table; Qt reports the keypad's as
// Key_Enter.
constexpr std::uint64_t kLogicalEnter = planeKey(Qt::Key_Return);
constexpr std::uint64_t kLogicalEscape = planeKey(Qt::Key_Escape);
constexpr std::uint64_t kLogicalBackspace = planeKey(Qt::Key_Backspace);
constexpr std::uint64_t kLogicalDelete = planeKey(Qt::Key_Delete);
constexpr std::uint64_t kLogicalTab = planeKey(Qt::Key_Tab);
// Space produces text, so it is its bare character code 0x20, outside the plane.
constexpr std::uint64_t kLogicalSpace = u' ';
constexpr std::uint64_t kLogicalArrowDown = planeKey(Qt::Key_Down);
constexpr std::uint64_t kLogicalArrowLeft = planeKey(Qt::Key_Left);
constexpr std::uint64_t kLogicalArrowRight = planeKey(Qt::Key_Right);
constexpr std::uint64_t kLogicalArrowUp = planeKey(Qt::Key_Up);
constexpr std::uint64_t kLogicalControl = planeKey(Qt::Key_Control);
constexpr std::uint64_t kLogicalShift = planeKey(Qt::Key_Shift);
constexpr std::uint64_t kLogicalAlt = planeKey(Qt::Key_Alt);
constexpr std::uint64_t kLogicalMeta = planeKey(Qt::Key_Meta);

struct NamedKey {
    const char16_t* name;
    DebugKey key;
};

// Names must be lower case, since injectKeyPress lower-cases its input before the exact match. The
// row order is the order debugKeyNames reports, and the array size has to change with the rows.
const std::array<NamedKey, 10> kKeyTable{{
    {u"enter", {physicalKey(0x28), kLogicalEnter}},
    {u"escape", {physicalKey(0x29), kLogicalEscape}},
    {u"backspace", {physicalKey(0x2A), kLogicalBackspace}},
    {u"delete", {physicalKey(0x4C), kLogicalDelete}},
    {u"tab", {physicalKey(0x2B), kLogicalTab}},
    {u"space", {physicalKey(0x2C), kLogicalSpace}},
    {u"arrowup", {physicalKey(0x52), kLogicalArrowUp}},
    {u"arrowdown", {physicalKey(0x51), kLogicalArrowDown}},
    {u"arrowleft", {physicalKey(0x50), kLogicalArrowLeft}},
    {u"arrowright", {physicalKey(0x4F), kLogicalArrowRight}},
}};

// The left-hand modifier keys.
constexpr DebugKey kMeta{physicalKey(0xE3), kLogicalMeta};
constexpr DebugKey kControl{physicalKey(0xE0), kLogicalControl};
constexpr DebugKey kShift{physicalKey(0xE1), kLogicalShift};
constexpr DebugKey kAlt{physicalKey(0xE2), kLogicalAlt};

Result<void> send(SyntheticInputTarget& target, SyntheticKeyKind kind, const DebugKey& key)
{
    // The braces fill SyntheticKeyEvent by position, so they depend on its field order.
    return target.dispatchKey({kind, key.physical, key.logical, true});
}

} // namespace

const QStringList& debugKeyNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const NamedKey& entry : kKeyTable)
            list << QString::fromUtf16(entry.name);
        return list;
    }();
    return names;
}

std::optional<DebugKey> resolveDebugKey(const QString& name)
{
    for (const NamedKey& entry : kKeyTable) {
        if (name == QStringView(entry.name))
            return entry.key;
    }
    // The size test comes first so that an empty name is never indexed.
    if (name.size() == 1 && name[0] >= u'a' && name[0] <= u'z') {
        const std::uint64_t code = name[0].unicode();
        // For "a", code 97 gives physical 458756 (0x70004) and logical 97.
        return DebugKey{kLetterBase + code, code};
    }
    return std::nullopt;
}

Result<bool> injectKeyPress(SyntheticInputTarget& target, const QString& name,
                            KeyModifiers modifiers)
{
    // Lower-casing adds no Shift: "A" sends the same records as "a" unless modifiers.shift is set.
    const std::optional<DebugKey> key = resolveDebugKey(name.toLower());
    if (!key)
        return false;
    // The order of these pushes is the press order, and the release loop walks it backwards.
    // Control and shift with "a" send control down, shift down, a down, a up, shift up, control
    // up.
    std::vector<DebugKey> held;
    if (modifiers.meta)
        held.push_back(kMeta);
    if (modifiers.control)
        held.push_back(kControl);
    if (modifiers.shift)
        held.push_back(kShift);
    if (modifiers.alt)
        held.push_back(kAlt);
    for (const DebugKey& modifier : held)
        TRY(send(target, SyntheticKeyKind::down, modifier));
    TRY(send(target, SyntheticKeyKind::down, *key));
    TRY(send(target, SyntheticKeyKind::up, *key));
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        TRY(send(target, SyntheticKeyKind::up, *it));
    return true;
}

} // namespace quorl
