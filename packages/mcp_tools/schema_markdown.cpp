/*
 * Writes vocabulary descriptors as Markdown and finds value types by name or by search. closedLine
 * makes the one-line form of a parameter; paramMd adds the nested levels below it by recursion,
 * while compactParamMd adds a capped list of names. fieldsMd does the same work for a value type's
 * descriptor, which has no line of its own. ValueTypeSchema looks types up in the registry it
 * refers to, which must outlive it, and passes their descriptors to these helpers. Its alias table
 * serves both resolve and search, so an edit there changes both.
 */
#include "mcp_tools/schema_markdown.h"

#include "mcp_tools/md.h"
#include "vocabulary/builder_metadata.h"
#include "vocabulary/builder_registry.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace quorl {

namespace {

// Caps the names compactParamMd prints. With 15 names it shows 12 and then "… (15)": the figure is
// the total, not the remainder.
constexpr int kCollapsedFieldNames = 12;

// Pairs of the name asked for and the registered name to use instead. A registered type wins over
// an alias with the same spelling, because resolve tries the registry first. Several names may
// share one target.
constexpr std::pair<const char16_t*, const char16_t*> kValueTypeAliases[] = {
    {u"BoxDecoration", u"Decoration"},
    {u"Border", u"BoxBorder"},
    {u"Alignment", u"AlignmentGeometry"},
    {u"EdgeInsetsGeometry", u"EdgeInsets"},
    {u"EdgeInsetsDirectional", u"EdgeInsets"},
    {u"MaterialStateColor", u"WidgetStateColor"},
    {u"LinearGradient", u"Gradient"},
    {u"RadialGradient", u"Gradient"},
    {u"SweepGradient", u"Gradient"},
    {u"Shadow", u"BoxShadow"},
};

// The comparison is exact and case-sensitive; an item type outside this list is described as an
// object by listHint.
bool isPlainListItemType(const QString& type)
{
    static const QStringList plain{u"Color"_qs, u"double"_qs, u"int"_qs,
                                   u"num"_qs,   u"String"_qs, u"bool"_qs};
    return plain.contains(type);
}

// `a`|`b`|`c`
QString valueList(const QStringList& values)
{
    QStringList spans;
    for (const QString& value : values)
        spans.append(mdCodeSpan(value));
    return spans.join(u'|');
}

// For a list `stops` of double the hint is "positional values: `#stops <double> …`". A list with
// no known item type gets the object form, like one of a non-plain type.
QString listHint(const ParamDescriptor& param)
{
    const QString item = param.listType.value_or(QString());
    if (param.listType && isPlainListItemType(item))
        return u"positional values: `#" + param.name + u" <" + item + u"> …`";
    return u"each item a `:#` object under `#" + param.name + u'`';
}

// Facts about the type go in the parentheses, the list hint and documentation after the dash. At
// depth 1 a double `gap` with default 8 and no documentation gives "  - `gap` (double, default
// `8`)".
QString closedLine(const ParamDescriptor& param, int depth)
{
    QStringList typeParts;
    if (param.isList)
        typeParts.append(param.listType ? u"list of " + *param.listType : u"list"_qs);
    else
        typeParts.append(param.hostType);
    if (param.isPositional)
        typeParts.append(u"positional"_qs);
    // A default that cleanDefault rejects is left out, so a line without one does not prove that
    // the parameter has none.
    if (const std::optional<QString> value = SchemaMarkdown::cleanDefault(param.defaultValue))
        typeParts.append(u"default `" + *value + u'`');
    if (param.allowedValues && !param.allowedValues->isEmpty())
        typeParts.append(u"one of " + valueList(*param.allowedValues));
    QStringList tailParts;
    if (param.isList)
        tailParts.append(listHint(param));
    if (const std::optional<QString> doc = SchemaMarkdown::firstDoc(param))
        tailParts.append(*doc);
    QString line = QString(depth * 2, u' ') + u"- `" + param.name + u"` (" +
                   typeParts.join(u", ") + u')';
    const QString tail = tailParts.join(u"; ");
    if (!tail.isEmpty())
        line += u" — " + tail;
    return line;
}

bool isIdentifier(QStringView text)
{
    static const QRegularExpression identifier(u"^[A-Za-z_][A-Za-z0-9_]*$"_qs);
    return identifier.match(text).hasMatch();
}

} // namespace

// Opens every level below the parameter when `open` is set; the recursion ends at parameters with
// neither variants nor fields. The result has no trailing newline, so callers put one between
// entries.
QString SchemaMarkdown::paramMd(const ParamDescriptor& param, int depth, bool open)
{
    QString text = closedLine(param, depth);
    if (!open)
        return text;
    const QString indent(depth * 2, u' ');
    if (param.variants) {
        for (const VariantDescriptor& variant : *param.variants) {
            text += u'\n' + indent + u"  - variant";
            if (variant.tag)
                text += u" `" + *variant.tag + u'`';
            if (variant.allowedValues && !variant.allowedValues->isEmpty())
                text += u" (one of " + valueList(*variant.allowedValues) + u')';
            // Two levels deeper because the variant bullet takes the one between: at depth 0 the
            // bullet is indented by 2 spaces and its fields by 4. Direct fields, further down,
            // need one level.
            for (const ParamDescriptor& field : variant.params)
                text += u'\n' + paramMd(field, depth + 2, true);
        }
    }
    if (param.fields) {
        for (const ParamDescriptor& field : *param.fields)
            text += u'\n' + paramMd(field, depth + 1, true);
    }
    return text;
}

QString SchemaMarkdown::compactParamMd(const ParamDescriptor& param, const QString& expandHint)
{
    QString line = closedLine(param, 0);
    // Without nesting there is nothing to expand, so the hint is left out too.
    if (!hasNesting(param))
        return line;
    const QStringList names = nestedFieldNames(param);
    line += u"\n  fields: " + names.mid(0, kCollapsedFieldNames).join(u", ");
    if (names.size() > kCollapsedFieldNames)
        line += u", … (" + QString::number(names.size()) + u')';
    return line + u" — " + expandHint;
}

// One entry may span several lines, since paramMd puts nested fields into the same string. Direct
// fields stand at depth 0 and a variant's parameters at depth 1, under the variant's bullet.
QStringList SchemaMarkdown::fieldsMd(const ParamDescriptor& descriptor)
{
    QStringList entries;
    if (descriptor.variants) {
        for (const VariantDescriptor& variant : *descriptor.variants) {
            QString entry = u"- variant"_qs;
            // A variant without a tag is labelled by its typeKind here, while paramMd leaves such
            // a variant unlabelled.
            if (const std::optional<QString>& label = variant.tag ? variant.tag : variant.typeKind)
                entry += u" `" + *label + u'`';
            if (variant.allowedValues && !variant.allowedValues->isEmpty())
                entry += u" (one of " + valueList(*variant.allowedValues) + u')';
            entries.append(entry);
            for (const ParamDescriptor& param : variant.params)
                entries.append(paramMd(param, 1, true));
        }
    }
    if (descriptor.fields) {
        for (const ParamDescriptor& field : *descriptor.fields)
            entries.append(paramMd(field, 0, true));
    }
    // An empty variant or field list counts as none. The type's own allowed values are listed just
    // when there is no structure to show, as for a type that is a plain choice of words.
    const bool hasVariants = descriptor.variants && !descriptor.variants->empty();
    const bool hasFields = descriptor.fields && !descriptor.fields->empty();
    if (!hasVariants && !hasFields && descriptor.allowedValues &&
        !descriptor.allowedValues->isEmpty())
        entries.append(u"- one of " + valueList(*descriptor.allowedValues));
    return entries;
}

// Goes one level down only: names inside a nested field are not collected, so neither the compact
// line nor the search sees them. Direct fields come first and are therefore the last to fall to
// the compact line's cap.
QStringList SchemaMarkdown::nestedFieldNames(const ParamDescriptor& param)
{
    QStringList names;
    if (param.fields) {
        for (const ParamDescriptor& field : *param.fields)
            names.append(field.name);
    }
    if (param.variants) {
        for (const VariantDescriptor& variant : *param.variants) {
            for (const ParamDescriptor& field : variant.params)
                names.append(field.name);
        }
    }
    return names;
}

// A list that is present but empty is not nesting, so both the optional and its contents are
// tested.
bool SchemaMarkdown::hasNesting(const ParamDescriptor& param)
{
    return (param.variants && !param.variants->empty()) || (param.fields && !param.fields->empty());
}

// Skips examples and blank blocks. One line is taken because closedLine appends it to a single
// bullet, which a line break would split.
std::optional<QString> SchemaMarkdown::firstDoc(const ParamDescriptor& param)
{
    for (const ContentBlock& block : param.content) {
        if (block.isDoc() && !block.text.trimmed().isEmpty())
            return block.text.section(u'\n', 0, 0).trimmed();
    }
    return std::nullopt;
}

// Traced cases: "Clip.none" gives "none", "1.5" stays "1.5", "true" stays as it is, and
// "EdgeInsets.all(8)", "a.b.c", "null" and blank text give none.
std::optional<QString> SchemaMarkdown::cleanDefault(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString value = text->trimmed();
    if (value.isEmpty() || value == u"null")
        return std::nullopt;
    // These mark code such as calls, generics, closures and references to params. They are looked
    // for anywhere in the text, so a quoted string holding a parenthesis is rejected as well.
    for (const char16_t* code : {u"(", u"<", u"=>", u"{", u"params."}) {
        if (value.contains(QStringView(code)))
            return std::nullopt;
    }
    // A single dot between two identifiers is read as a qualified constant, and the qualifier is
    // dropped. "1.5" does not pass, since an identifier cannot start with a digit, and goes on to
    // the number test.
    const qsizetype dot = value.indexOf(u'.');
    if (dot > 0 && value.count(u'.') == 1 && isIdentifier(QStringView(value).left(dot)) &&
        isIdentifier(QStringView(value).mid(dot + 1)))
        return value.mid(dot + 1);
    if (dot < 0)
        return value;
    // Just text with a dot gets this far, such as "-0.5" or ".5"; "-3" was returned above. Other
    // dotted text is refused.
    static const QRegularExpression number(u"^-?[0-9.]+$"_qs);
    if (number.match(value).hasMatch())
        return value;
    return std::nullopt;
}

bool SchemaMarkdown::docContains(const std::vector<ContentBlock>& content, const QString& lowered)
{
    return std::any_of(content.begin(), content.end(), [&](const ContentBlock& block) {
        return block.isDoc() && block.text.toLower().contains(lowered);
    });
}

QString SchemaMarkdown::exampleMd(const ContentBlock& block)
{
    QString text;
    if (block.title && !block.title->isEmpty())
        text += u'_' + *block.title + u"_\n";
    return text + mdCode(block.code);
}

// An unnamed slot is the plain word child, without the code span that marks a real name.
QString SchemaMarkdown::childMacroLabel(const ChildMacroDescriptor& slot)
{
    QString label = slot.name ? mdCodeSpan(*slot.name) : u"child"_qs;
    if (slot.required)
        label += u" (required)";
    return label;
}

// ---- Value types

QStringList ValueTypeSchema::allNames() const
{
    QStringList names = m_registry.valueTypeNames();
    // Sorted here so the output does not depend on the registry's order.
    std::sort(names.begin(), names.end());
    return names;
}

const ValueTypeMetadata* ValueTypeSchema::resolve(const QString& name) const
{
    if (const ValueTypeMetadata* exact = m_registry.getValueType(name))
        return exact;
    // An exact alias settles the lookup: the target's entry is returned at once, without the
    // looser matches below.
    for (const auto& [asked, target] : kValueTypeAliases) {
        if (name == QStringView(asked))
            return m_registry.getValueType(QString::fromUtf16(target));
    }
    // Registered names are tried ignoring case before aliases are, so a real type keeps precedence
    // over an alias that differs from it just by case.
    for (const QString& candidate : m_registry.valueTypeNames()) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return m_registry.getValueType(candidate);
    }
    // "shadow" gets here when no registered name matches it in any case, and then yields
    // BoxShadow. An alias whose target is not registered is passed over.
    for (const auto& [asked, target] : kValueTypeAliases) {
        if (name.compare(QString::fromUtf16(asked), Qt::CaseInsensitive) != 0)
            continue;
        if (const ValueTypeMetadata* aliased = m_registry.getValueType(QString::fromUtf16(target)))
            return aliased;
    }
    return nullptr;
}

// An unknown name comes back as a bare code span without "(value)". A known one is shown under its
// registered name, so an alias is answered with its target.
QString ValueTypeSchema::compactLine(const QString& name) const
{
    const ValueTypeMetadata* type = resolve(name);
    if (!type)
        return mdCodeSpan(name);
    QString line = mdCodeSpan(type->name) + u" (value)";
    if (const std::optional<QString> summary = type->summary())
        line += u" — " + summary->section(u'\n', 0, 0).trimmed();
    return line;
}

QString ValueTypeSchema::fullMd(const QString& name) const
{
    const ValueTypeMetadata* type = resolve(name);
    if (!type)
        return mdCodeSpan(name) + u" — unknown value type.";
    QStringList sections{mdH(mdCodeSpan(type->name) + u" — value type")};
    for (const ContentBlock& block : type->descriptor.content) {
        if (block.isDoc())
            sections.append(block.text);
    }
    // A second pass over the same blocks puts the examples after all the documentation, even where
    // the descriptor mixes the two.
    for (const ContentBlock& block : type->descriptor.content) {
        if (block.isExample())
            sections.append(SchemaMarkdown::exampleMd(block));
    }
    const QStringList fields = SchemaMarkdown::fieldsMd(type->descriptor);
    if (!fields.isEmpty())
        sections.append(u"**Fields**\n" + fields.join(u'\n'));
    return mdSections(sections);
}

// Tries the name and documentation, then field names, then aliases, and stops at the first hit, so
// a type is listed once per registry name. The query is lower-cased here, and an empty one matches
// every type found.
QStringList ValueTypeSchema::search(const QString& query) const
{
    const QString q = query.toLower();
    QStringList names;
    for (const QString& name : m_registry.valueTypeNames()) {
        const ValueTypeMetadata* type = m_registry.getValueType(name);
        if (!type)
            continue;
        bool passes = name.toLower().contains(q) ||
                      SchemaMarkdown::docContains(type->descriptor.content, q);
        if (!passes) {
            for (const QString& field : SchemaMarkdown::nestedFieldNames(type->descriptor)) {
                if (field.toLower().contains(q)) {
                    passes = true;
                    break;
                }
            }
        }
        if (!passes) {
            // Reads the alias table backwards, from target to the names asked for: "radial" finds
            // Gradient through RadialGradient. The target is compared exactly, so it must be
            // spelled as the registry spells it.
            for (const auto& [asked, target] : kValueTypeAliases) {
                if (name == QStringView(target) && QString::fromUtf16(asked).toLower().contains(q)) {
                    passes = true;
                    break;
                }
            }
        }
        if (passes)
            names.append(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace quorl
