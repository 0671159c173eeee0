/*
 * Turns design data that the caller has already read into nested value maps. The theme function
 * flattens a published theme map into a table of token texts, the strings function packs names and
 * keys into lists, and the last function joins the two results under one key each. The functions
 * share no state and do not call one another: the caller builds the entries first and then moves
 * them into the final map.
 */
#include "workspace/design_catalog.h"

#include "base/value_map.h"
#include "base/value_text.h"

#include <memory>

namespace quorl {

namespace {

Value textList(const QStringList& texts)
{
    ValueList items;
    items.reserve(std::size_t(texts.size()));
    for (const QString& text : texts)
        items.emplace_back(text);
    return Value::list(std::move(items));
}

} // namespace

Value themeCatalogEntry(
    const Value& published, const QString& mode, const QStringList& modes,
    const std::function<std::optional<QHash<QString, QString>>(const QStringList& names)>&
        provenance)
{
    ValueMap tokens;
    QStringList names;
    // A published value that is not a map leaves the token table empty, yet the entry still
    // carries "mode", "modes" and "tokens".
    if (published.isMap()) {
        for (const auto& [key, value] : *published.toMap()) {
            const QString name = key.isString() ? key.toString() : valueToText(key);
            if (value.isHost() || value.isMap() || name == u"mode" || name == u"brightness")
                continue;
            tokens.insert(Value(name), Value(valueToText(value)));
            names << name;
        }
    }
    ValueMap entry;
    entry.insert(Value(u"mode"_qs), Value(mode));
    entry.insert(Value(u"modes"_qs), textList(modes));
    entry.insert(Value(u"tokens"_qs), Value(std::make_shared<ValueMap>(std::move(tokens))));
    // A missing function and an answer of none both leave the "provenance" key out, so a reader
    // can tell unknown sources from an empty table.
    if (const auto layers = provenance ? provenance(names) : std::nullopt) {
        ValueMap sources;
        // QHash::value gives an empty text for a name the answer lacks, so each token keeps a row
        // here.
        for (const QString& name : names)
            sources.insert(Value(name), Value(layers->value(name)));
        entry.insert(Value(u"provenance"_qs),
                     Value(std::make_shared<ValueMap>(std::move(sources))));
    }
    return Value(std::make_shared<ValueMap>(std::move(entry)));
}

Value stringsCatalogEntry(const QString& locale, const QStringList& locales,
                          const QStringList& keys)
{
    ValueMap entry;
    entry.insert(Value(u"locale"_qs), Value(locale));
    entry.insert(Value(u"locales"_qs), textList(locales));
    entry.insert(Value(u"keys"_qs), textList(keys));
    return Value(std::make_shared<ValueMap>(std::move(entry)));
}

Value designCatalog(Value theme, Value strings)
{
    ValueMap answer;
    answer.insert(Value(u"theme"_qs), std::move(theme));
    answer.insert(Value(u"strings"_qs), std::move(strings));
    return Value(std::make_shared<ValueMap>(std::move(answer)));
}

} // namespace quorl
