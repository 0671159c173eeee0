#include "web_render/client_lists.h"

#include "base/number_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_kinds.h"
#include "web_render/compile.h"
#include "web_render/expr_usage.h"
#include "web_render/origin_model.h"
#include "web_render/web_page_state.h"

#include <algorithm>

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;
using Variables = std::vector<VariableRef>;

void addListRead(Variables& into, const VariableRef& variable)
{
    if (variable && std::find(into.begin(), into.end(), variable) == into.end())
        into.push_back(variable);
}

// Every node of the row, depth first, a node before its children.
template <class Visit> void walkRow(const WebNode& root, Visit&& visit)
{
    std::vector<const WebNode*> pending = {&root};
    while (!pending.empty()) {
        const WebNode* node = pending.back();
        pending.pop_back();
        visit(*node);
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.push_back(*child);
    }
}

struct RowUsage {
    Variables reads;
    Variables writes;
};

// What the row reads (its expressions and bound variables) and what its handlers write.
RowUsage usageOf(const WebNode& row)
{
    RowUsage usage;
    walkRow(row, [&](const WebNode& node) {
        for (const Binding& binding : node.bindings) {
            if (const auto expression = binding.source.hostAs<QuorlExpressionContext>()) {
                for (const VariableRef& read : ExprUsage::of(*expression).reads)
                    addListRead(usage.reads, read);
            } else if (const VariableRef variable = quorlVariableOf(binding.source);
                       variable && binding.target != BindTarget::event) {
                // A bound variable is read by the row just as an expression's variable is.
                addListRead(usage.reads, variable);
            }
            if (binding.target != BindTarget::event)
                continue;
            if (const auto callback = binding.source.hostAs<QuorlCallbackVariable>();
                callback && callback->expression()) {
                for (const VariableRef& written : ExprUsage::of(*callback->expression()).writes)
                    addListRead(usage.writes, written);
            }
        }
    });
    return usage;
}

// The list the row takes its data from: the first client read that an expression subscripts with
// the index (items[index]), else the first client read.
VariableRef sourceOf(const WebNode& row, const VariableRef& index, const Variables& clientReads)
{
    VariableRef source;
    walkRow(row, [&](const WebNode& node) {
        for (const Binding& binding : node.bindings) {
            if (source)
                return;
            if (const auto expression = binding.source.hostAs<QuorlExpressionContext>())
                source = listIndexedBy(*expression, index, clientReads);
        }
    });
    return source ? source : clientReads.front();
}

// The row's root as a list item: a generic box becomes the "li"; anything else (a link stays a
// link) goes into an "li" that lays out as its content.
WebNode* asListItem(WebNodeArena& nodes, WebNode* row)
{
    if (row->tag == u"div" && !row->tagPinned) {
        row->tag = QStringLiteral("li");
        return row;
    }
    WebNode* item = nodes.make(QStringLiteral("li"));
    item->styles.set(QStringLiteral("display"), QStringLiteral("contents"));
    item->children.push_back(row);
    return item;
}

bool resolveOne(WebCompiler& compiler, OriginModel& model, WebClientList& list)
{
    VariableRef index = QuorlSubscribeVariable::create(Value(std::int64_t(0)));
    WebNode* row = compiler.compileSymbolicItem(list.rowTemplate, index);
    if (!row)
        return false;
    RowUsage usage = usageOf(*row);
    VariableRef countVariable;
    if (list.itemCount) {
        if (const auto count = list.itemCount->hostAs<QuorlExpressionContext>()) {
            for (const VariableRef& read : ExprUsage::of(*count).reads)
                addListRead(usage.reads, read);
        } else if ((countVariable = quorlVariableOf(*list.itemCount))) {
            addListRead(usage.reads, countVariable);
        }
    }
    std::erase(usage.reads, index);
    // A row that writes what it reads reads client data.
    model.markClientMutated(usage.writes);
    Variables clientReads;
    for (const VariableRef& read : usage.reads) {
        const VarOrigin origin = model.originOf(*read);
        if (origin == VarOrigin::clientMutated || origin == VarOrigin::storage)
            clientReads.push_back(read);
    }
    if (clientReads.empty())
        return false;

    list.container->children.clear();
    list.container->attributes.set(QStringLiteral("data-quorl-list"), intToText(list.id));
    list.itemNode = list.plainRows ? row : asListItem(*compiler.page().nodes, row);
    list.indexVar = index;
    // A list variable as the count is the rows' source: its length is the number of rows.
    list.source = countVariable && std::find(clientReads.begin(), clientReads.end(),
                                             countVariable) != clientReads.end()
                      ? countVariable
                      : sourceOf(*row, index, clientReads);
    list.reads = std::move(clientReads);
    return true;
}

} // namespace

void resolveClientLists(WebCompiler& compiler, OriginModel& model)
{
    std::vector<WebClientList> registered = std::move(compiler.page().clientLists);
    std::vector<WebClientList> kept;
    for (WebClientList& list : registered) {
        if (resolveOne(compiler, model, list))
            kept.push_back(std::move(list));
    }
    compiler.page().clientLists = std::move(kept);
}

} // namespace quorl
