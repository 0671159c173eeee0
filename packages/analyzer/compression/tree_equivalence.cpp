/*
 * Walks an element subtree in document order and writes one line per element, parent before
 * children. Each line is put together from the element's sorted named parameters and then its
 * positional ones, and every value is resolved in the same order: an expression under its key
 * wins, then an object written inline, then a scalar. Both the walk and the inline object form use
 * explicit stacks, so deep nesting does not use up the call stack. The stacks hold raw pointers,
 * so the tree must stay alive and unchanged during the call.
 */
#include "analyzer/compression/tree_equivalence.h"

#include "base/value.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/root_element.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

// The expression under a key; a named one may have been written as an "@name" declaration.
const QuorlExpressionEntry* expressionAt(const QuorlElement& element, const Value& key)
{
    // For a key that is not a string `declared` is a null value, so the test below checks the key
    // type again before comparing with it.
    const Value declared = key.isString() ? Value(u'@' + key.toString()) : Value();
    for (const QuorlExpressionEntry& entry : element.expressionContexts()) {
        if (entry.key == key || (key.isString() && entry.key == declared))
            return &entry;
    }
    return nullptr;
}

QString expressionDump(const QuorlExpressionEntry& entry)
{
    // Joining the tokens with single spaces makes the spacing in the source irrelevant.
    return u'{' + entry.tokens().join(u' ') + u'}';
}

QString scalarDump(const QuorlElement& owner, const Value& value)
{
    if (value.isString()) {
        const QString text = value.toString();
        const QuorlRootElement* root = owner.root();
        // A packed root may hold an alias after the sign: if "a" stands for "accent", "$a" is
        // dumped as "$accent" and matches the plain document. A lone "$" or "@" has no name to
        // look up, and a null result leaves the text as it is.
        if (text.size() > 1 && (text[0] == u'$' || text[0] == u'@') && root && root->isPacked()) {
            const QString full = root->getUnpackedKey(text.mid(1));
            if (!full.isNull())
                return text[0] + full;
        }
        return text;
    }
    return valueToText(value);
}

// The named parameters by key text, with the key itself for the expression lookup.
struct NamedParam {
    QString name;
    Value key;
    Value value;
};

std::vector<NamedParam> sortedParams(const QuorlElement& element)
{
    std::vector<NamedParam> params;
    for (const auto& [key, value] : element.params())
        params.push_back({key.isString() ? key.toString() : valueToText(key), key, value});
    // QString's `<` compares code units, so the order does not depend on the locale.
    std::sort(params.begin(), params.end(),
              [](const NamedParam& a, const NamedParam& b) { return a.name < b.name; });
    return params;
}

// An object parameter written inline: its name, then its named and positional values in
// parentheses. Nested objects are written the same way, without recursion: the pieces are
// produced by a stack of pending texts and objects.
QString objectDump(const QuorlElement& object)
{
    struct Piece {
        QString text;
        const QuorlElement* object = nullptr;
    };
    QString out;
    std::vector<Piece> pending{{{}, &object}};
    while (!pending.empty()) {
        // The piece is moved out before the pop because the pushes at the end of the loop may
        // reallocate the stack.
        Piece piece = std::move(pending.back());
        pending.pop_back();
        if (!piece.object) {
            out += piece.text;
            continue;
        }
        const QuorlElement& current = *piece.object;
        std::vector<Piece> parts;
        QString head = current.name() + u'(';
        bool first = true;
        const auto separator = [&first]() {
            const QString text = first ? QString() : QStringLiteral(" ");
            first = false;
            return text;
        };
        parts.push_back({head, nullptr});
        const auto addValue = [&](const QString& prefix, const Value& key, const Value& value) {
            if (const QuorlExpressionEntry* entry = expressionAt(current, key)) {
                parts.push_back({separator() + prefix + expressionDump(*entry), nullptr});
            } else if (const QuorlElementRef nested = elementOf(value)) {
                // The prefix is a piece of its own, so it is written before the nested object is
                // expanded. An object with w=1, a nested f and a positional 5 gives "Box(w=1
                // f=Font(size=3) :5)".
                parts.push_back({separator() + prefix, nullptr});
                parts.push_back({{}, nested.get()});
            } else {
                parts.push_back({separator() + prefix + scalarDump(current, value), nullptr});
            }
        };
        for (const NamedParam& param : sortedParams(current))
            addValue(param.name + u'=', param.key, param.value);
        const ValueList& positional = current.positionalParams();
        for (std::size_t i = 0; i < positional.size(); ++i)
            addValue(QStringLiteral(":"), Value(std::int64_t(i)), positional[i]);
        parts.push_back({QStringLiteral(")"), nullptr});
        // Pushed in reverse, because the last piece pushed is the first written; a nested object
        // is thus finished before its owner's remaining pieces.
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            pending.push_back(std::move(*it));
    }
    return out;
}

QString valueDump(const QuorlElement& owner, const Value& key, const Value& value)
{
    if (const QuorlExpressionEntry* entry = expressionAt(owner, key))
        return expressionDump(*entry);
    if (const QuorlElementRef object = elementOf(value))
        return objectDump(*object);
    return scalarDump(owner, value);
}

QString elementLine(const QuorlElement& element, int depth)
{
    QString line = QString(depth * 2, u' ') + element.name();
    for (const NamedParam& param : sortedParams(element))
        line += u' ' + param.name + u'=' + valueDump(element, param.key, param.value);
    // Positional values keep their order, since their index is also the key their expressions are
    // stored under.
    const ValueList& positional = element.positionalParams();
    for (std::size_t i = 0; i < positional.size(); ++i)
        line += QStringLiteral(" :") + valueDump(element, Value(std::int64_t(i)), positional[i]);
    return line + u'\n';
}

} // namespace

QString canonicalTreeDump(const QuorlElement& element)
{
    QString out;
    std::vector<std::pair<const QuorlElement*, int>> stack{{&element, 0}};
    while (!stack.empty()) {
        // Copies the pair, as a reference would dangle after the pop.
        const auto [current, depth] = stack.back();
        stack.pop_back();
        out += elementLine(*current, depth);
        const std::vector<QuorlElementRef> children = current->childElements();
        // Reversed so that the first child is popped next and its whole subtree is written before
        // its sibling.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.emplace_back(it->get(), depth + 1);
    }
    return out;
}

} // namespace quorl
