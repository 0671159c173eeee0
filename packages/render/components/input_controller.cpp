#include "render/components/input_controller.h"

#include "render/action_router.h"
#include "render/ambient_scope.h"

#include "element_parser/expressions/invocable.h"
#include "engine/engine_context.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/text_editing_controller.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

namespace {

struct FieldEntry {
    QString scopeId;
    tk::TextEditingController* controller = nullptr;
    tk::FocusNodePtr focusNode;
    QuorlInputController::ChangeCallback onChanged;
};

// A focus asked of a field not mounted yet: the change that asks for it often also shows it
// ("adding = true; input.focus('name')"), so the field takes it after the next frame mounted it.
struct PendingFocus {
    QString scopeId;
    QString name;
    std::uint64_t generation = 0;
};

struct NamedFields {
    // By name, in the order attached.
    QHash<QString, std::vector<FieldEntry>> byName;
    std::optional<PendingFocus> pendingFocus;
    std::uint64_t focusGeneration = 0;
};

NamedFields& namedFields()
{
    return EngineContext::require().slot<NamedFields>();
}

// The last attached field of the name in the scope (any scope for the default one), or null.
FieldEntry* targetOf(const QString& scopeId, const QString& name)
{
    NamedFields& fields = namedFields();
    const auto found = fields.byName.find(name);
    if (found == fields.byName.end())
        return nullptr;
    for (auto entry = found->rbegin(); entry != found->rend(); ++entry) {
        if (scopeId.isEmpty() || entry->scopeId == scopeId)
            return &*entry;
    }
    return nullptr;
}

int caretOf(const tk::TextEditingValue& value)
{
    if (value.selectionBase < 0)
        return int(value.text.size());
    return std::clamp(value.selectionBase, 0, int(value.text.size()));
}

// The controller takes the text with a collapsed caret; then the field's callback hears it once.
void write(FieldEntry entry, const QString& text, int caret)
{
    entry.controller->setValue({.text = text, .selectionBase = caret, .selectionExtent = caret});
    if (entry.onChanged)
        entry.onChanged(text);
}

bool isText(const ValueList& positional, std::size_t index)
{
    return positional.size() > index && positional[index].isString();
}

// One operation of the API, run with the runtime scope whose fields it reaches: the API's own;
// for the default scope's API, the scope of the document whose expression calls it (the
// application's own screens, in no scope, reach every field).
Value operation(const QString& apiScopeId,
                std::function<void(const QString& scopeId, const ValueList&)> run)
{
    return Value(HostRef(std::make_shared<QuorlInvocable>(
        [apiScopeId, run = std::move(run)](const ValueList& positional,
                                           const ValueMap&) -> Result<Value> {
            run(apiScopeId.isEmpty() ? QuorlActionRouter::callerScopeId() : apiScopeId, positional);
            return Value();
        })));
}

} // namespace

std::pair<int, QString> quorlTokenAt(const QString& text, int caret)
{
    const int end = std::clamp(caret, 0, int(text.size()));
    int start = end;
    while (start > 0) {
        const QChar c = text.at(start - 1);
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            break;
        --start;
    }
    return {start, text.mid(start, end - start)};
}

void QuorlInputController::registerApi(QuorlAmbientScope* scope, const QString& scopeId)
{
    QuorlAmbientScope& target = scope ? *scope : QuorlAmbient::scope();
    ValueMap api;
    api.insert(Value(u"focus"_qs),
               operation(scopeId, [](const QString& scope, const ValueList& positional) {
                   if (isText(positional, 0))
                       focus(scope, positional[0].toString());
               }));
    api.insert(Value(u"blur"_qs),
               operation(scopeId, [](const QString& scope, const ValueList& positional) {
                   if (isText(positional, 0))
                       blur(scope, positional[0].toString());
               }));
    api.insert(Value(u"insert"_qs),
               operation(scopeId, [](const QString& scope, const ValueList& positional) {
                   if (isText(positional, 0) && isText(positional, 1))
                       insert(scope, positional[0].toString(), positional[1].toString());
               }));
    api.insert(Value(u"replaceToken"_qs),
               operation(scopeId, [](const QString& scope, const ValueList& positional) {
                   if (isText(positional, 0) && isText(positional, 1))
                       replaceToken(scope, positional[0].toString(), positional[1].toString());
               }));
    target.registerApi(u"input"_qs, Value(std::make_shared<ValueMap>(std::move(api))));
}

void QuorlInputController::attach(const QString& name, const QString& scopeId,
                                  tk::TextEditingController* controller, tk::FocusNodePtr focusNode,
                                  ChangeCallback onChanged)
{
    if (name.isEmpty() || !controller)
        return;
    std::vector<FieldEntry>& entries = namedFields().byName[name];
    std::erase_if(entries,
                  [controller](const FieldEntry& entry) { return entry.controller == controller; });
    entries.push_back({scopeId, controller, std::move(focusNode), std::move(onChanged)});
}

void QuorlInputController::detach(const QString& name, tk::TextEditingController* controller)
{
    NamedFields& fields = namedFields();
    const auto found = fields.byName.find(name);
    if (found == fields.byName.end())
        return;
    std::erase_if(*found,
                  [controller](const FieldEntry& entry) { return entry.controller == controller; });
    if (found->empty())
        fields.byName.erase(found);
}

void QuorlInputController::focus(const QString& scopeId, const QString& name)
{
    NamedFields& fields = namedFields();
    fields.pendingFocus.reset();
    if (FieldEntry* entry = targetOf(scopeId, name); entry && entry->focusNode) {
        entry->focusNode->requestFocus();
        return;
    }
    const std::uint64_t generation = ++fields.focusGeneration;
    fields.pendingFocus = PendingFocus{scopeId, name, generation};
    // After the frame that follows, when a field it showed is in the focus tree; a field of the
    // name shown later still must not take the keyboard from wherever it is then.
    tk::Scheduler& scheduler = tk::Binding::current().scheduler();
    scheduler.addPostFrameCallback([generation](Duration) {
        NamedFields& later = namedFields();
        if (!later.pendingFocus || later.pendingFocus->generation != generation)
            return;
        const PendingFocus pending = *std::exchange(later.pendingFocus, std::nullopt);
        if (FieldEntry* entry = targetOf(pending.scopeId, pending.name); entry && entry->focusNode)
            entry->focusNode->requestFocus();
    });
    scheduler.scheduleFrame();
}

void QuorlInputController::blur(const QString& scopeId, const QString& name)
{
    namedFields().pendingFocus.reset();
    if (FieldEntry* entry = targetOf(scopeId, name); entry && entry->focusNode)
        entry->focusNode->unfocus();
}

void QuorlInputController::insert(const QString& scopeId, const QString& name, const QString& text)
{
    FieldEntry* entry = targetOf(scopeId, name);
    if (!entry)
        return;
    const tk::TextEditingValue& value = entry->controller->value();
    const int caret = caretOf(value);
    // A copy: the callback may detach the entry.
    write(*entry, value.text.left(caret) + text + value.text.mid(caret), caret + int(text.size()));
}

void QuorlInputController::replaceToken(const QString& scopeId, const QString& name,
                                        const QString& text)
{
    FieldEntry* entry = targetOf(scopeId, name);
    if (!entry)
        return;
    const tk::TextEditingValue& value = entry->controller->value();
    const int caret = caretOf(value);
    const int start = quorlTokenAt(value.text, caret).first;
    write(*entry, value.text.left(start) + text + value.text.mid(caret), start + int(text.size()));
}

} // namespace quorl
