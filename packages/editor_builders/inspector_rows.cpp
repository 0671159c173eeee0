/*
 * Builds the flat list of property rows for one element by merging what the vocabulary describes
 * with what the source text writes. The position is turned into an offset once, and the structural
 * readers then take that offset plus a path of block names. emitLevel() adds the parameter rows of
 * a level and calls emitGroups(), which adds each group's row and calls emitLevel() again for its
 * content. The list is therefore depth first, with a group directly before its rows, and the
 * filter step relies on that order. A failing reader ends the whole build with its error.
 */
#include "editor_builders/inspector_rows.h"

#include "editor_builders/editor_rows.h"

#include "editing/edit_command.h"
#include "editing/inspector_param_types.h"
#include "editing/structural_edit.h"
#include "vocabulary/builder_metadata.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/descriptor_docs.h"

#include "base/value_map.h"

#include <QRegularExpression>

namespace quorl {

namespace {

// The names are what a row's "type" holds. There is no default label, so a compiler can warn when
// an enumerator is added; a value outside the cases reads as text.
QString fieldTypeName(InspectorFieldType type)
{
    switch (type) {
    case InspectorFieldType::text:
        return u"text"_qs;
    case InspectorFieldType::number:
        return u"number"_qs;
    case InspectorFieldType::boolean:
        return u"boolean"_qs;
    case InspectorFieldType::colour:
        return u"colour"_qs;
    case InspectorFieldType::enumeration:
        return u"enumeration"_qs;
    }
    return u"text"_qs;
}

// Only the first character decides: "$theme.accent" and "{count}" are expressions, while a quoted
// text or one with a leading space is not.
bool isExpressionText(const QString& value)
{
    return value.startsWith(u'{') || value.startsWith(u'$');
}

// Whole numbers are tried first so that they stay integers: "12" gives the integer 12 and "12.5" a
// double. Text that is neither, such as "{size}", gives an empty value.
Value numberOf(const QString& value)
{
    bool ok = false;
    const QString trimmed = value.trimmed();
    const qlonglong whole = trimmed.toLongLong(&ok);
    if (ok)
        return Value(std::int64_t(whole));
    const double real = trimmed.toDouble(&ok);
    return ok ? Value(real) : Value();
}

// Counts the digits directly after the first dot, at most 3: "12" gives 0, "0.25" gives 2 and
// "1.23456" gives 3. Counting stops at the first other character, so "1.5e3" gives 1.
std::int64_t decimalsOf(const QString& value)
{
    const qsizetype dot = value.indexOf(u'.');
    if (dot < 0)
        return 0;
    std::int64_t digits = 0;
    for (qsizetype i = dot + 1; i < value.size() && value[i].isDigit(); ++i)
        ++digits;
    return std::min<std::int64_t>(digits, 3);
}

// Joins the descriptor's documentation blocks, translated to the language, with a blank line
// between them. Other content is skipped, and a parameter unknown to the vocabulary has no text.
QString documentationOf(const ParamDescriptor* descriptor, const QString& language)
{
    if (!descriptor)
        return {};
    QStringList blocks;
    for (const ContentBlock& block : descriptor->content) {
        if (block.isDoc())
            blocks << DescriptorDocs::translate(block.text, language);
    }
    return blocks.join(u"\n\n"_qs);
}

Value optionsList(const QStringList& options)
{
    ValueList items;
    for (const QString& option : options)
        items.push_back(Value(option));
    return editorList(std::move(items));
}

// One level's work: the rows of the element (or a block of it) and its groups, depth first.
class InspectorRowsBuilder {
public:
    // The input is kept by reference, so it must outlive the builder.
    InspectorRowsBuilder(const InspectorRowsInput& input, qint64 offset)
        : m_input(input)
        , m_offset(offset)
        , m_noFilter(input.filter.trimmed().isEmpty())
    {}

    // Adds the rows of one level. An empty path means the element itself, and a longer one a block
    // inside it. The descriptors may be empty, in which case only what the source writes is
    // listed.
    Result<void> emitLevel(const QStringList& path, int depth,
                           const std::vector<ParamDescriptor>& descriptors)
    {
        TRY_ASSIGN(named, QuorlStructuralEdit::readParams(m_input.text, path, m_offset));
        TRY_ASSIGN(positional, QuorlStructuralEdit::readArguments(m_input.text, m_offset, path));
        TRY_ASSIGN(blocks, QuorlStructuralEdit::readBlocks(m_input.text, path, m_offset));

        // Positional descriptors are left out, since this set is matched against parameters
        // written by name.
        QSet<QString> describedNames;
        for (const ParamDescriptor& descriptor : descriptors) {
            if (!descriptor.isPositional)
                describedNames.insert(descriptor.name);
        }
        // Described parameters, then what the source writes that the vocabulary does not know.
        for (const ParamDescriptor& descriptor : descriptors) {
            // A descriptor with fields of its own becomes a group row in emitGroups(), so it gets
            // no parameter row here.
            if (descriptor.isPositional || (descriptor.fields && !descriptor.fields->empty()))
                continue;
            std::optional<QString> value = valueOf(named, descriptor.name);
            // A parameter may also be written by position. With alias 1 and the arguments "all
            // 32", the value is "32". A value written by name wins, and the range test covers
            // sources that write fewer arguments.
            if (!value && descriptor.alias && *descriptor.alias >= 0 &&
                *descriptor.alias < positional.size())
                value = positional[*descriptor.alias];
            // A parameter written as its block ("#padding all 32") is that block's group row;
            // an empty row beside it would show the default as if nothing were set.
            if (!value && blocks.contains(u'#' + descriptor.name))
                continue;
            m_rows.push_back(parameterRow(path, descriptor.name, depth, value, &descriptor));
        }
        for (const auto& [name, value] : named) {
            if (!describedNames.contains(name))
                m_rows.push_back(parameterRow(path, name, depth, value, nullptr));
        }
        // Groups come after the level's own parameters. A parameter added behind a group would
        // seem to belong to it.
        return emitGroups(path, depth, descriptors, blocks);
    }

    // Moves the rows out, so it is called once, after emitLevel() has succeeded.
    ValueList takeRows() { return std::move(m_rows); }

private:
    static std::optional<QString> valueOf(const QuorlStructuralEdit::RawParams& named,
                                          const QString& name)
    {
        // The first entry wins if a name is written twice.
        for (const auto& [key, value] : named) {
            if (key == name)
                return value;
        }
        return std::nullopt;
    }

    Result<void> emitGroups(const QStringList& path, int depth,
                            const std::vector<ParamDescriptor>& descriptors,
                            const QStringList& blocks)
    {
        // Described groups come first in vocabulary order, then the source's other blocks. The
        // contains() test keeps a described block that is also written, or a block written twice,
        // to a single row.
        QStringList groups;
        for (const ParamDescriptor& descriptor : descriptors) {
            if (!descriptor.isPositional && descriptor.fields && !descriptor.fields->empty())
                groups << u'#' + descriptor.name;
        }
        for (const QString& block : blocks) {
            if (!groups.contains(block))
                groups << block;
        }
        for (const QString& group : groups) {
            QStringList groupPath = path;
            groupPath << group;
            const QString key = groupPath.join(u' ');
            // Groups at depth 0 start open and deeper ones closed, and a toggle reverses that
            // start. So a toggled "#padding" at depth 0 is closed, while a toggled group at depth
            // 1 is open. Under a filter nothing is collapsed, because keepMatching() can only find
            // rows that were added.
            const bool collapsed =
                m_noFilter && ((depth > 0) != m_input.toggledGroups.contains(key));
            const ParamDescriptor* descriptor = nullptr;
            // Fields are not required here, so a plain parameter written as a block still lends
            // its documentation to the group row.
            for (const ParamDescriptor& candidate : descriptors) {
                if (!candidate.isPositional && u'#' + candidate.name == group)
                    descriptor = &candidate;
            }
            // A described group the source does not write still gets a row, marked as not set and
            // without an unset action. Its arguments are read only if the block exists.
            const bool present = blocks.contains(group);
            QString directive;
            if (present) {
                TRY_ASSIGN(arguments,
                           QuorlStructuralEdit::readArguments(m_input.text, m_offset, groupPath));
                directive = arguments.join(u' ');
            }
            m_rows.push_back(
                groupRow(group, key, depth, collapsed, present, directive, descriptor));
            if (collapsed)
                continue;
            std::vector<ParamDescriptor> nested;
            // Descriptors are looked up for depths 1 and 2 only. Below that a level lists just
            // what the source writes, so descriptors that nest without end cannot keep the
            // recursion going.
            if (depth + 1 <= 2) {
                if (auto fields = paramFieldsFor(m_input.registry, m_input.elementName, groupPath))
                    nested = std::move(*fields);
            }
            TRY(emitLevel(groupPath, depth + 1, nested));
        }
        return {};
    }

    Value parameterRow(const QStringList& path, const QString& name, int depth,
                       const std::optional<QString>& value, const ParamDescriptor* descriptor) const
    {
        QStringList rowPath = path;
        rowPath << name;
        // The path joins block names and the parameter name with spaces. "left" inside "#padding"
        // gives "#padding left", and its set action is "inspector:set:#padding left:".
        const QString pathText = rowPath.join(u' ');
        const QStringList options =
            descriptor ? optionsFor(m_input.registry, *descriptor) : QStringList();
        const InspectorFieldType type =
            descriptor ? fieldTypeFor(m_input.registry, *descriptor) : InspectorFieldType::text;
        const QString text = value.value_or(QString());
        // The numeric fields are filled only for a value that is written. A default appears in
        // "defaultValue", not in "number".
        const bool isNumber = type == InspectorFieldType::number && value;
        const QString defaultValue =
            descriptor ? descriptor->defaultValue.value_or(QString()) : QString();
        // An unset boolean shows its default, so a parameter that defaults to "true" appears on.
        // An expression is not the text "true" and therefore gives false.
        const QString booleanSource = value ? *value : defaultValue;
        return editorRow(
            {{u"name", Value(name)},
             {u"path", Value(pathText)},
             {u"depth", Value(depth)},
             {u"isGroup", Value(false)},
             {u"collapsed", Value(false)},
             {u"toggleAction", Value(u""_qs)},
             {u"value", Value(text)},
             {u"display", Value(value ? displayParamValue(text, type) : QString())},
             {u"type", Value(fieldTypeName(type))},
             {u"number", isNumber ? numberOf(text) : Value()},
             {u"decimals", Value(isNumber ? decimalsOf(text) : 0)},
             {u"boolean", Value(type == InspectorFieldType::boolean && booleanSource == u"true")},
             {u"isSet", Value(value.has_value())},
             {u"isExpression", Value(isExpressionText(text))},
             {u"defaultValue", Value(defaultValue)},
             {u"doc", Value(documentationOf(descriptor, m_input.language))},
             {u"options", optionsList(options)},
             {u"swatch", Value(type == InspectorFieldType::colour && value
                                   ? inspectorSwatch(text, m_input.themeColours)
                                   : QString())},
             {u"setAction", Value(u"inspector:set:"_qs + pathText + u':')},
             {u"previewAction", Value(u"inspector:preview:"_qs + pathText + u':')},
             {u"unsetAction", Value(value ? u"inspector:unset:"_qs + pathText : QString())}});
    }

    // `directive`: what the block line writes after its name ("all 32"), shown beside it.
    Value groupRow(const QString& group, const QString& key, int depth, bool collapsed, bool isSet,
                   const QString& directive, const ParamDescriptor* descriptor) const
    {
        // Carries the same keys as a parameter row, with empty values where a group has none, so a
        // reader can treat both kinds of row alike.
        return editorRow({{u"name", Value(group)},
                          {u"path", Value(key)},
                          {u"depth", Value(depth)},
                          {u"isGroup", Value(true)},
                          {u"collapsed", Value(collapsed)},
                          {u"isSet", Value(isSet)},
                          {u"isExpression", Value(false)},
                          {u"type", Value(u"group"_qs)},
                          {u"value", Value(u""_qs)},
                          {u"display", Value(directive)},
                          {u"number", Value()},
                          {u"decimals", Value(0)},
                          {u"boolean", Value(false)},
                          {u"defaultValue", Value(u""_qs)},
                          {u"doc", Value(documentationOf(descriptor, m_input.language))},
                          {u"options", editorList({})},
                          {u"swatch", Value(u""_qs)},
                          {u"setAction", Value(u""_qs)},
                          {u"previewAction", Value(u""_qs)},
                          {u"unsetAction", Value(isSet ? u"inspector:unset:"_qs + key : QString())},
                          {u"toggleAction", Value(u"inspector:toggle:"_qs + key)}});
    }

    // The functions that add rows share this state: the input and offset stay fixed during a
    // build, while m_rows grows across all levels.
    const InspectorRowsInput& m_input;
    qint64 m_offset;
    bool m_noFilter;
    ValueList m_rows;
};

// A missing key or a value that is not a string gives empty text, which cannot match because the
// query is never empty here.
QString rowText(const Value& row, const char16_t* key)
{
    const MapRef map = row.toMap();
    const Value value = map ? map->value(Value(QString::fromUtf16(key))) : Value();
    return value.isString() ? value.toString() : QString();
}

// A row without an integer depth counts as top level.
std::int64_t rowDepth(const Value& row)
{
    const MapRef map = row.toMap();
    const Value value = map ? map->value(Value(u"depth"_qs)) : Value();
    return value.isInt() ? value.toInt() : 0;
}

bool rowIsGroup(const Value& row)
{
    const MapRef map = row.toMap();
    const Value value = map ? map->value(Value(u"isGroup"_qs)) : Value();
    return value.isBool() && value.toBool();
}

// The rows that hit the query, with the groups around them and the subtrees of groups that hit.
ValueList keepMatching(const ValueList& rows, const QString& query)
{
    // Rows are marked first and copied afterwards, so a group reached from several hits appears
    // once and the original order is kept.
    std::vector<bool> kept(rows.size(), false);
    // The query must already be lower case, as buildInspectorRows() passes it. Group rows have an
    // empty value, so they hit by name only, and that name includes the "#".
    const auto hits = [&query](const Value& row) {
        return rowText(row, u"name").toLower().contains(query) ||
               rowText(row, u"value").toLower().contains(query);
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!hits(rows[i]))
            continue;
        kept[i] = true;
        if (rowIsGroup(rows[i])) {
            const std::int64_t depth = rowDepth(rows[i]);
            // The group's content is the run of deeper rows right after it. For depths 0, 1, 2, 0
            // with a hit on the first row, the next two are kept and the last one ends the run.
            for (std::size_t j = i + 1; j < rows.size() && rowDepth(rows[j]) > depth; ++j)
                kept[j] = true;
            continue;
        }
        // Walks back to the enclosing groups, each shallower than the one before. A hit at depth 2
        // keeps the nearest group at depth 1, then the one at depth 0, where the search ends.
        // Groups that are not shallower are siblings and are passed over.
        std::int64_t sought = rowDepth(rows[i]);
        // The index is tested and then lowered, so the first row looked at is the one before the
        // hit, and the unsigned index does not wrap inside the loop.
        for (std::size_t j = i; j-- > 0 && sought > 0;) {
            if (rowIsGroup(rows[j]) && rowDepth(rows[j]) < sought) {
                kept[j] = true;
                sought = rowDepth(rows[j]);
            }
        }
    }
    ValueList result;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (kept[i])
            result.push_back(rows[i]);
    }
    return result;
}

} // namespace

// Gives the colour text to paint for a value. A literal loses its surrounding quotes, and a theme
// reference is looked up by name. Other expressions and unknown names give an empty string.
QString inspectorSwatch(const QString& value, const InspectorThemeColours& colours)
{
    if (!isExpressionText(value)) {
        // The size test keeps a lone quote character, which both starts and ends with a quote,
        // from being cut as a pair.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            return value.mid(1, value.size() - 2);
        return value;
    }
    // Accepts the dollar and the brace form, with or without "colors.": "$theme.colors.accent" and
    // "{ theme.accent }" both capture "accent". Text after the name, as in a calculation, does not
    // match.
    static const QRegularExpression reference(
        u"^[\\$\\{]\\s*theme\\.(?:colors\\.)?([A-Za-z_][A-Za-z0-9_]*)\\s*\\}?$"_qs);
    const QRegularExpressionMatch match = reference.match(value);
    if (!match.hasMatch())
        return {};
    const QString name = match.captured(1);
    for (const auto& [colour, colourValue] : colours) {
        if (colour == name)
            return colourValue;
    }
    return {};
}

Result<ValueList> buildInspectorRows(const InspectorRowsInput& input)
{
    // Line and column refer to input.text, so the text has to be the one the position was taken
    // from.
    const qint64 offset = offsetFromLineCol(input.text, input.line, input.column);
    // Stays empty without a registry or for an element it does not know. Every parameter found in
    // the source is then listed as plain text.
    std::vector<ParamDescriptor> descriptors;
    if (input.registry) {
        if (const BuilderMetadata* metadata = input.registry->getBuilder(input.elementName))
            descriptors = metadata->params;
    }
    InspectorRowsBuilder builder(input, offset);
    TRY(builder.emitLevel({}, 0, descriptors));
    ValueList rows = builder.takeRows();
    // Trimmed in the same way as in the builder's constructor, so a filter of spaces counts as
    // none in both places: groups may collapse and no row is dropped.
    const QString query = input.filter.trimmed().toLower();
    if (query.isEmpty())
        return rows;
    return keepMatching(rows, query);
}

} // namespace quorl
