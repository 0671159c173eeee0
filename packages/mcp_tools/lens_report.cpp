// The lens report: heading, scalar line, node table (empty columns dropped), one section per
// list entry, and the payload as JSON.

#include "mcp_tools/lens_tool.h"

#include "base/json.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

namespace quorl {

namespace {

// Strings come back as they are, so keys and names reach the report in their own characters, and
// other values go through valueToText.
QString text(const Value& value)
{
    return value.isString() ? value.toString() : valueToText(value);
}

// These keys have columns of their own in nodeTable, so detailOf leaves them out. A key given its
// own column belongs here too, or its value shows twice in a row.
bool isTableKey(const QString& key)
{
    static const QStringList keys{u"file"_qs, u"line"_qs, u"column"_qs,
                                  u"kind"_qs, u"name"_qs, u"text"_qs};
    return keys.contains(key);
}

// A missing line or column is written as 0, while a missing file is passed to mdLoc as nullopt, so
// that case is decided there.
QString nodeLocation(const Value& node)
{
    const auto number = [&](QStringView key) {
        const Value value = tool_args::field(node, key);
        return value.isNull() ? u"0"_qs : text(value);
    };
    const Value file = tool_args::field(node, u"file");
    return mdLoc(file.isNull() ? std::nullopt : std::optional<QString>(text(file)), number(u"line"),
                 number(u"column"));
}

// Collects what the other columns don't show into one cell and skips nulls. The node must be a
// map, because the result of toMap() is dereferenced without a test.
QString detailOf(const Value& node)
{
    QStringList pieces;
    for (const auto& [key, value] : *node.toMap()) {
        const QString name = text(key);
        if (isTableKey(name) || value.isNull())
            continue;
        if (value.isList()) {
            QStringList items;
            for (const Value& item : *value.toList()) {
                // A map item is read as a key/value pair: {"key": "size", "value": 12} gives size=
                // followed by 12 as a code span. Without "key" the text of the whole map stands
                // before the equals sign, and without "value" nothing follows it.
                if (item.isMap()) {
                    const Value itemKey = tool_args::field(item, u"key");
                    const Value itemValue = tool_args::field(item, u"value");
                    items.append((itemKey.isNull() ? text(item) : text(itemKey)) + u'=' +
                                 (itemValue.isNull() ? QString() : mdCodeSpan(text(itemValue))));
                } else {
                    items.append(text(item));
                }
            }
            // A list adds its items without its own name, unlike the scalar branch below.
            pieces.append(items.join(u" · "));
        } else {
            pieces.append(name + u'=' + mdCodeSpan(text(value)));
        }
    }
    return pieces.join(u" · ");
}

// Works in two passes: all five cells are built for each node first, since whether a column is
// empty is known after the last row.
QString nodeTable(const ValueList& nodes)
{
    const QStringList headers{u"Where"_qs, u"Kind"_qs, u"Name"_qs, u"Source"_qs, u"Detail"_qs};
    QList<QStringList> rows;
    for (const Value& node : nodes) {
        const Value kind = tool_args::field(node, u"kind");
        const Value name = tool_args::field(node, u"name");
        const Value source = tool_args::field(node, u"text");
        // The cells must stay in the order and number of `headers`, because the loop below uses
        // one index for both.
        rows.append({mdCodeSpan(nodeLocation(node)), kind.isNull() ? QString() : text(kind),
                     name.isNull() ? QString() : mdCodeSpan(text(name)),
                     source.isNull() ? QString() : mdCodeSpan(text(source)), detailOf(node)});
    }
    QStringList keptHeaders;
    // Starts with one empty list per row, so that cells can be appended by row index below.
    QList<QStringList> keptRows(rows.size());
    for (qsizetype column = 0; column < headers.size(); ++column) {
        // One filled cell keeps the column. If no node has a name or text, the headers left are
        // Where, Kind and Detail, provided those have content.
        const bool used = std::any_of(rows.begin(), rows.end(), [&](const QStringList& row) {
            return !row[column].isEmpty();
        });
        if (!used)
            continue;
        keptHeaders.append(headers[column]);
        for (qsizetype row = 0; row < rows.size(); ++row)
            keptRows[row].append(rows[row][column]);
    }
    return mdTable(keptHeaders, keptRows);
}

QString listSection(const QString& key, const ValueList& items)
{
    QString body;
    if (items.empty()) {
        body = u"_none_"_qs;
    } else {
        QStringList bullets;
        for (const Value& item : items) {
            if (item.isMap()) {
                QStringList entries;
                // A map item becomes one bullet with its entries in the map's own order, each a
                // plain key and its value as a code span.
                for (const auto& [entryKey, entryValue] : *item.toMap())
                    entries.append(text(entryKey) + u' ' + mdCodeSpan(text(entryValue)));
                bullets.append(entries.join(u" — "));
            } else {
                bullets.append(mdCodeSpan(text(item)));
            }
        }
        body = mdBullets(bullets);
    }
    return mdSections({mdH(key, 3), body});
}

} // namespace

// The payload must be a map, since its entries are walked directly. Scalars and list sections are
// gathered in one walk and placed on either side of the node table, so their order in the payload
// matters just within each group.
QString LensTool::render(const Value& payload)
{
    const ValueList nodes = tool_args::fieldList(payload, u"nodes");
    QStringList parts;
    parts.append(mdH(u"`quorl_lens` — "_qs + tool_args::fieldText(payload, u"lens") + u" · " +
                     tool_args::fieldText(payload, u"count") + u" node(s)"));
    QStringList scalars;
    QStringList lists;
    for (const auto& [key, value] : *payload.toMap()) {
        const QString name = text(key);
        // The heading and the table already show these three.
        if (name == u"lens" || name == u"nodes" || name == u"count")
            continue;
        if (value.isList())
            lists.append(listSection(name, *value.toList()));
        else if (value.isNull())
            scalars.append(name + u": none");
        else
            scalars.append(name + u": " + mdCodeSpan(text(value)));
    }
    parts.append(scalars.join(u" · "));
    parts.append(nodes.empty() ? u"_Nothing matched this lens._"_qs : nodeTable(nodes));
    // Appending a list of strings adds its elements, so each section becomes a part of its own.
    parts.append(lists);
    // The whole payload is encoded, including null values that the Detail cells skip. If encoding
    // fails the block holds an empty object and the rest of the report still stands.
    parts.append(mdCode(encodeJson(payload).value_or(u"{}"_qs), u"json"_qs));
    return mdSections(parts);
}

} // namespace quorl
