/*
 * Merges a fixed action table with the custom combinations read from storage, and edits those in a
 * read, change and write cycle. Nothing custom is cached: bindings() decodes the stored text at
 * each call, and activatorFor, labelFor and the clash check in assign go through it. A captured
 * stroke takes the same path as a typed one, since captureStroke hands its canonical text to
 * assign.
 */
#include "ai_ui/keymap/keymap_controller.h"

#include "ai_ui/shell/in_memory_storage.h"

#include "render/host_interfaces.h"

#include "base/json.h"
#include "base/language_text.h"
#include "base/value_map.h"
#include "base/value_text.h"

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

std::vector<KeymapAction> makeActions()
{
    // The default keys have to be in the form KeyStroke::write() gives, "mod+shift+z" and not
    // "shift+mod+z", because assign compares them as plain text with a canonical stroke.
    return {
        {u"palette"_qs, u"app"_qs, u"mod+k"_qs, false},
        {u"search"_qs, u"app"_qs, u"mod+p"_qs, false},
        {u"openFolder"_qs, u"app"_qs, u"mod+o"_qs, false},
        {u"closeTab"_qs, u"app"_qs, u"mod+w"_qs, false},
        {u"toggleMode"_qs, u"app"_qs, u"mod+e"_qs, false},
        {u"toggleInspector"_qs, u"app"_qs, u"mod+alt+b"_qs, false},
        {u"toggleChat"_qs, u"chat"_qs, u"mod+j"_qs, false},
        {u"pasteIntoChat"_qs, u"chat"_qs, u"mod+v"_qs, false},
        {u"editorSave"_qs, u"editor"_qs, u"mod+s"_qs, true},
        {u"editorFind"_qs, u"editor"_qs, u"mod+f"_qs, true},
        {u"editorFindNext"_qs, u"editor"_qs, u"mod+g"_qs, true},
        {u"editorUndo"_qs, u"editor"_qs, u"mod+z"_qs, true},
        {u"editorRedo"_qs, u"editor"_qs, u"mod+shift+z"_qs, true},
        {u"editorSelectAll"_qs, u"editor"_qs, u"mod+a"_qs, true},
        {u"editorComment"_qs, u"editor"_qs, u"mod+slash"_qs, true},
        {u"editorCompletion"_qs, u"editor"_qs, u"ctrl+space"_qs, true},
    };
}

const KeymapAction* findAction(const QString& id)
{
    for (const KeymapAction& action : keymapActions()) {
        if (action.id == id)
            return &action;
    }
    return nullptr;
}

} // namespace

std::span<const KeymapAction> keymapActions()
{
    // Built once and never changed, so the span and the pointers findAction returns stay valid
    // while the program runs.
    static const std::vector<KeymapAction> actions = makeActions();
    return actions;
}

KeymapController::KeymapController(std::shared_ptr<QuorlStorageInterface> storage)
    : m_storage(storage ? std::move(storage) : std::make_shared<InMemoryStorage>())
{}

KeymapController::~KeymapController() = default;

std::vector<KeymapController::CustomEntry> KeymapController::readCustom() const
{
    const Value stored = m_storage->getValue(QString::fromUtf16(kKeymapStorageKey));
    // The limit counts UTF-16 units, and a text of exactly 65536 is still decoded. Checking the
    // size first keeps a larger value away from the JSON decoder.
    if (!stored.isString() || stored.toString().isEmpty() ||
        stored.toString().size() > kKeymapStoredLimit)
        return {};
    const Result<Value> decoded = decodeJson(stored.toString());
    if (!decoded || !decoded->isMap())
        return {};
    std::vector<CustomEntry> entries;
    // Entries are taken as they come: ids are not looked up in the table and keys are not parsed,
    // so bindings() has to cope with keys that do not parse.
    for (const auto& [key, value] : *decoded->toMap()) {
        entries.push_back({key.isString() ? key.toString() : valueToText(key),
                           value.isString() ? value.toString() : valueToText(value)});
    }
    return entries;
}

// Replaces the whole stored map, so callers start from the full list readCustom gives; an entry
// they leave out is gone. An empty list is stored as the empty text, which reads back as no custom
// bindings.
void KeymapController::writeCustom(const std::vector<CustomEntry>& entries)
{
    QString text;
    if (!entries.empty()) {
        Value map = Value::map();
        for (const CustomEntry& entry : entries)
            map.toMap()->insert(entry.id, entry.keys);
        text = encodeJson(map).value_or(QString());
    }
    m_storage->setValue(QString::fromUtf16(kKeymapStorageKey), text);
}

std::vector<KeymapBinding> KeymapController::bindings() const
{
    const std::vector<CustomEntry> custom = readCustom();
    std::vector<KeymapBinding> result;
    result.reserve(keymapActions().size());
    for (const KeymapAction& action : keymapActions()) {
        // The table drives the loop, so the result has its order and size, and a stored entry with
        // an unknown id does not show up.
        const auto own = std::find_if(custom.begin(), custom.end(),
                                      [&](const CustomEntry& e) { return e.id == action.id; });
        const bool isCustom = own != custom.end();
        const QString keys = isCustom ? own->keys : action.defaultKeys;
        const std::optional<KeyStroke> stroke = KeyStroke::parse(keys);
        result.push_back({.id = action.id,
                          .group = action.group,
                          .keys = keys,
                          .defaultKeys = action.defaultKeys,
                          .label = stroke ? stroke->label() : keys,
                          .isCustom = isCustom,
                          .builtin = action.builtin});
    }
    return result;
}

std::optional<tk::SingleActivator> KeymapController::activatorFor(const QString& id) const
{
    for (const KeymapBinding& binding : bindings()) {
        if (binding.id != id)
            continue;
        if (const std::optional<KeyStroke> stroke = KeyStroke::parse(binding.keys))
            return stroke->activator();
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> KeymapController::labelFor(const QString& id) const
{
    for (const KeymapBinding& binding : bindings()) {
        if (binding.id == id)
            return binding.label;
    }
    return std::nullopt;
}

// The checks go from the action to the stroke to the clash, and the first that fails returns its
// message before anything is stored or notified.
std::optional<QString> KeymapController::assign(const QString& id, const QString& text,
                                                bool russian)
{
    const auto refusal = [russian](QStringView english, QStringView translated) {
        return inLanguage(russian, english, translated);
    };
    const KeymapAction* action = findAction(id);
    if (!action)
        return refusal(u"Unknown action", u"Неизвестное действие");
    if (action->builtin)
        return refusal(u"The code editor handles this combination itself — it cannot be reassigned",
                       u"Это сочетание разбирает сам редактор кода — переназначить его нельзя");
    const std::optional<KeyStroke> stroke = KeyStroke::parse(text);
    if (!stroke)
        return refusal(u"There is no such combination", u"Такого сочетания не бывает");
    // Shift alone is not enough, so "shift+a" is refused, and so is a bare "f5".
    if (!stroke->hasCommandModifier())
        return refusal(u"A modifier is needed: a plain key types a letter",
                       u"Нужен модификатор: обычная клавиша печатает букву");
    const QString canonical = stroke->write();
    // Builtin actions are compared too, so "mod+s" cannot go to the palette while editorSave has
    // it. Skipping the action's own id lets it be given the combination it already has.
    for (const KeymapBinding& other : bindings()) {
        if (other.id != id && other.keys == canonical)
            return refusal(u"Already taken: ", u"Уже занято: ") + other.id;
    }
    std::vector<CustomEntry> custom = readCustom();
    const auto own = std::find_if(custom.begin(), custom.end(),
                                  [&](const CustomEntry& e) { return e.id == id; });
    // Choosing the default removes the entry instead of storing it, so after "mod+k" for the
    // palette its isCustom is false.
    if (canonical == action->defaultKeys) {
        if (own != custom.end())
            custom.erase(own);
    } else if (own != custom.end()) {
        own->keys = canonical;
    } else {
        custom.push_back({id, canonical});
    }
    writeCustom(custom);
    m_error.clear();
    notifyListeners();
    return std::nullopt;
}

void KeymapController::reset(const QString& id)
{
    std::vector<CustomEntry> custom = readCustom();
    const auto removed = std::remove_if(custom.begin(), custom.end(),
                                        [&](const CustomEntry& e) { return e.id == id; });
    // Without an entry for the id nothing is written and the listeners stay quiet.
    if (removed == custom.end())
        return;
    custom.erase(removed, custom.end());
    writeCustom(custom);
    notifyListeners();
}

void KeymapController::startCapture(const QString& id)
{
    // A repeated start for the same action keeps its error message. The id is not checked here;
    // assign refuses an unknown or builtin one when the stroke arrives.
    if (m_capturing == id)
        return;
    m_capturing = id;
    m_error.clear();
    notifyListeners();
}

void KeymapController::cancelCapture()
{
    if (m_capturing.isEmpty())
        return;
    m_capturing.clear();
    notifyListeners();
}

void KeymapController::captureStroke(const KeyStroke& stroke, bool russian)
{
    if (m_capturing.isEmpty())
        return;
    // On success assign has already stored the binding, cleared the error and notified once with
    // the capture still set; the notification below then reports its end. A refusal makes no
    // notification of its own, so the one below is what announces the message.
    if (const std::optional<QString> refusal = assign(m_capturing, stroke.write(), russian))
        m_error = *refusal;
    else
        m_capturing.clear();
    notifyListeners();
}

void KeymapController::clearError()
{
    if (m_error.isEmpty())
        return;
    m_error.clear();
    notifyListeners();
}

} // namespace quorl
