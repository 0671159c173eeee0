#pragma once

// The page script of a client-rendered list: a row function that returns one row's HTML for an
// index, the effect that rebuilds the rows whenever the data they read changes (a row whose HTML
// text is unchanged keeps its element), and one click listener on the list that hands a click on
// a row action to that action with the row's index.
//
// Row data reaches the page only as escaped text: every value part of a row goes through the
// runtime's `_resc` (and addresses first through `_rurl`), every fixed part through
// scriptStringLiteral, and attributes that would run code are never written.
//
// Used by the client script writer on the compiling engine's thread.

#include "web_render/binding_script.h"
#include "web_render/js_emitter.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace quorl {

class OriginModel;
class WebNode;
struct Binding;
struct WebClientList;

// The emitter of a row: the index variable reads as the row function's `_i`.
class RowEmitter final : public JsEmitter {
public:
    RowEmitter(KeyOf keyOf, std::shared_ptr<QuorlSubscribeVariable> index);
    QString readVariable(const std::shared_ptr<QuorlSubscribeVariable>& variable) override;

private:
    std::shared_ptr<QuorlSubscribeVariable> m_index;
};

// A script expression whose value is the HTML text of the row; appends the row's actions (the
// first event binding of each node that has one) to `actions`. Throws UnsupportedExpression.
[[nodiscard]] QString emitItemHtmlJs(const WebNode& row, JsEmitter& emitter,
                                     std::vector<Binding>& actions);
// Whether the node or a node below it has an event binding.
[[nodiscard]] bool itemHasEvents(const WebNode& node);

// What a list adds to the page script. Filled in order, so what was written before a translation
// failed stays.
struct ClientListScript {
    // Row and action functions, written after the page state.
    QStringList functions;
    // The rebuild effect (empty until written) and the variables whose change runs it.
    QString effect;
    ScriptVariables effectReads;
    QStringList starts;
    // The page variables the list's script reads or writes.
    ScriptVariables used;
};

// Writes the script of one resolved list into `out`. Throws UnsupportedExpression.
void writeClientListScript(const WebClientList& list, const OriginModel& model,
                           JsEmitter& pageEmitter, ClientListScript& out);

} // namespace quorl
