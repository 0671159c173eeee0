#pragma once

// QuorlInputController: lets markup drive named text fields. A text field with a name attaches
// its text controller and focus node here while it is mounted; expressions then call the ambient
// "input" API:
//
//   input.focus("search")                 the field takes the keyboard (a field the same
//                                         change shows takes it when it mounts, in the frame
//                                         that follows)
//   input.blur("search")                  the field gives it up
//   input.insert("search", "text")        inserted at the caret (appended without one)
//   input.replaceToken("search", "text")  replaces the word that ends at the caret
//
// The last attached field of a name answers. Writes go through the field's controller and then
// to its change callback once (a bound field's variable follows them).
//
// Named fields are kept per runtime scope: a call from a document rendered in a runtime scope
// (through that scope's API, or through the default scope's API) reaches only the fields of that
// scope, while a call from the application's own screens (in no scope) reaches every field.
// Project markup shown beside the editor's own screens so cannot type into the editor's fields.
//
// The table of fields lives in the engine's context; engine thread only.

#include "toolkit/widgets/focus_manager.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace tk {
class TextEditingController;
}

namespace quorl {

class QuorlAmbientScope;

// The whitespace-delimited word that ends at the caret: (its start, the word). The caret is
// clamped into the text; space, tab, line feed and carriage return end a word.
[[nodiscard]] std::pair<int, QString> quorlTokenAt(const QString& text, int caret);

class QuorlInputController {
public:
    using ChangeCallback = std::function<void(const QString& text)>;

    // Registers the "input" API in the scope (the engine's default scope when null) for the
    // fields of the runtime scope id (empty: the calling document's scope, every field for a
    // document in none).
    static void registerApi(QuorlAmbientScope* scope = nullptr, const QString& scopeId = {});

    // ---- The table of named fields (used by the text fields)

    // An empty name registers nothing. The same controller attached again under the name moves
    // to the end of the name's list.
    static void attach(const QString& name, const QString& scopeId,
                       tk::TextEditingController* controller, tk::FocusNodePtr focusNode,
                       ChangeCallback onChanged);
    static void detach(const QString& name, tk::TextEditingController* controller);

    // ---- Operations on the field that answers for the name in the scope (empty: any scope)

    static void focus(const QString& scopeId, const QString& name);
    static void blur(const QString& scopeId, const QString& name);
    static void insert(const QString& scopeId, const QString& name, const QString& text);
    static void replaceToken(const QString& scopeId, const QString& name, const QString& text);
};

} // namespace quorl
