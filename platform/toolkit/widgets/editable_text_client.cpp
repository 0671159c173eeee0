#include "toolkit/widgets/editable_text_client.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"

namespace tk {

EditableTextClient::~EditableTextClient() = default;

void EditableTextClient::handleTextInput(const TextInputEdit&) {}

EditableTextClient* focusedEditableText(const FocusManager& manager)
{
    FocusNode* focus = manager.primaryFocus();
    return focus ? editableTextOf(*focus) : nullptr;
}

EditableTextClient* editableTextOf(const FocusNode& node)
{
    Element* context = node.context();
    if (!context)
        return nullptr;
    // The view that shows the node may itself be the editable text, or lie inside it.
    if (auto* stateful = dynamic_cast<StatefulElement*>(context)) {
        if (auto* client = dynamic_cast<EditableTextClient*>(&stateful->state()))
            return client;
    }
    return context->findAncestorState<EditableTextClient>();
}

} // namespace tk
