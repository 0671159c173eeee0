/*
 * Turns parsed markup elements into the structs of the element vocabulary. A builder's children
 * are walked in document order and handed to the reader for their name, and parameters recurse in
 * the same way into variants, argument forms and nested fields. Children with a name the current
 * reader does not handle are skipped. Macro groups leave no entry of their own: their children are
 * read as if they stood in the parent, with the group's values passed down by copy. The first
 * format error ends the whole read, so a caller gets a complete struct or an error.
 */
#include "vocabulary/descriptor_readers.h"

#include "base/value_fields.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/markup/element.h"

#include <limits>

namespace quorl {

namespace {

// ---- Reading values of an element

tl::unexpected<Error> formatError(QString message)
{
    return fail(QString(descriptor_errors::kFormat), std::move(message));
}

// How an element is named in a format error: its name and, when it has one, its subject.
QString describe(const QuorlElement& element)
{
    QString text = element.name();
    const ValueList& positional = element.positionalParams();
    if (!positional.empty() && positional.front().isString())
        text += QStringLiteral(" \"") + positional.front().toString() + u'"';
    return text;
}

// The named value under `key`; null when absent. A key written with null counts as absent.
Value named(const QuorlElement& element, QStringView key)
{
    return value_fields::field(element.params(), key);
}

Value firstPositional(const QuorlElement& element)
{
    // The null returned for an element without positional values makes "no subject" and "a null
    // subject" the same case for the callers.
    const ValueList& positional = element.positionalParams();
    return positional.empty() ? Value() : positional.front();
}

// A key whose value, when present, must be a string.
Result<std::optional<QString>> stringKey(const QuorlElement& element, QStringView key)
{
    return value_fields::optionalText(element.params(), key)
        .map_error([&](const value_fields::FieldMismatch& wrong) {
            // formatError returns a tl::unexpected, while map_error needs the bare Error and wraps
            // it itself, hence the value() at the end. A Param "style" with a number under
            // "access" is reported as: Param "style": "access" must be a string, got, and then the
            // type.
            return formatError(describe(element) + QStringLiteral(": \"") + key +
                               QStringLiteral("\" must be a string, got ") +
                               typeDisplayName(wrong.found))
                .value();
        });
}

// The first positional value, which, when present, must be a string.
Result<std::optional<QString>> stringSubject(const QuorlElement& element)
{
    const Value value = firstPositional(element);
    if (value.isNull())
        return std::optional<QString>();
    if (value.isString())
        return std::optional<QString>(value.toString());
    // Only the element's name is given here, because describe() could add nothing: the subject is
    // known not to be a string.
    return formatError(element.name() + QStringLiteral(": the first value must be a string, got ") +
                       typeDisplayName(value));
}

// The first positional value when it is a string; empty otherwise.
QString lenientSubject(const QuorlElement& element)
{
    // Unlike stringSubject, a subject of another type is no error here; a builder or parameter
    // then simply has an empty name.
    const Value value = firstPositional(element);
    return value.isString() ? value.toString() : QString();
}

// True for the boolean true and for the text "true".
bool flag(const QuorlElement& element, QStringView key)
{
    const Value value = named(element, key);
    // Everything else is false without an error, including the number 1 and the text "True".
    return (value.isBool() && value.toBool()) || (value.isString() && value.toString() == u"true");
}

// An integer, or a text of a decimal integer; anything else counts as absent.
std::optional<int> integer(const QuorlElement& element, QStringView key)
{
    const Value value = named(element, key);
    if (value.isInt()) {
        const std::int64_t number = value.toInt();
        // Checked before narrowing: 3000000000 does not fit an int and counts as absent instead of
        // turning into some other number.
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(number);
    }
    if (value.isString()) {
        bool ok = false;
        // Base 10 is explicit, so "010" reads as 10 and "0x10" is refused. A number too large for
        // int also clears ok.
        const int number = value.toString().toInt(&ok, 10);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// The string positional values of the object parameter under "allowedValues"; none when there
// is no such object or it holds no string.
std::optional<QStringList> allowedValuesOf(const QuorlElement& element)
{
    QuorlElementRef values = elementOf(named(element, u"allowedValues"));
    if (!values)
        return std::nullopt;
    QStringList texts;
    for (const Value& value : values->positionalParams()) {
        if (value.isString())
            texts.append(value.toString());
    }
    // A returned list therefore holds at least one text; an object without strings gives the same
    // result as no object.
    if (texts.isEmpty())
        return std::nullopt;
    return texts;
}

// The raw list marker: a string stands for itself, true becomes "true"; nothing otherwise.
std::optional<QString> listMarkerOf(const QuorlElement& element)
{
    const Value value = named(element, u"list");
    if (value.isString())
        return value.toString();
    // false is the same as an absent key. A Param with list:false inside a group that has a marker
    // therefore still takes the group's marker.
    if (value.isBool() && value.toBool())
        return QStringLiteral("true");
    return std::nullopt;
}

bool isNamed(const QuorlElement& element, QStringView name)
{
    return element.name() == name;
}

// Appends the block of a Doc or Example child; returns whether the child was one.
Result<bool> appendContentBlock(const QuorlElement& child, std::vector<ContentBlock>& content)
{
    if (isNamed(child, u"Doc")) {
        TRY_ASSIGN(block, readDocBlock(child));
        content.push_back(std::move(block));
        return true;
    }
    if (isNamed(child, u"Example")) {
        TRY_ASSIGN(block, readExampleBlock(child));
        content.push_back(std::move(block));
        return true;
    }
    return false;
}

// ---- Builder children

struct BuilderWalk {
    // Filled in place, so the metadata must outlive the walk.
    BuilderMetadata& metadata;
    // Argument children seen so far, across macro groups.
    int argumentCount = 0;

    // Called again for each Macros group, so nested groups add to the same metadata.
    // inheritedSince is the since of the nearest enclosing group that has one, and nullopt
    // directly under the builder.
    Result<void> visit(const QuorlElement& parent, std::optional<int> inheritedSince)
    {
        for (const QuorlElementRef& child : parent.childElements()) {
            TRY(visitChild(*child, inheritedSince));
        }
        return {};
    }

    Result<void> visitChild(const QuorlElement& child, std::optional<int> inheritedSince)
    {
        // Documentation is tried first, and inside macro groups too, so a Doc in a group becomes
        // content of the builder itself.
        TRY_ASSIGN(isContent, appendContentBlock(child, metadata.content));
        if (isContent)
            return {};
        if (isNamed(child, u"Param")) {
            // Only since is handed on at this level; resolver and list marker stay unset, whereas
            // collectFields passes on all three.
            ParamInheritance inherited;
            inherited.since = inheritedSince;
            TRY_ASSIGN(param, readParamDescriptor(child, inherited));
            metadata.params.push_back(std::move(param));
        } else if (isNamed(child, u"Argument")) {
            // The count is the default position, and it grows by one even when the argument gives
            // its own index. Two arguments of which the first has index:5 become arg5 and arg1.
            TRY_ASSIGN(argument, readArgumentDescriptor(child, argumentCount));
            ++argumentCount;
            metadata.params.push_back(std::move(argument));
        } else if (isNamed(child, u"ChildMacro")) {
            TRY_ASSIGN(slot, readChildMacroDescriptor(child));
            metadata.childMacros.push_back(std::move(slot));
        } else if (isNamed(child, u"ChildParam")) {
            TRY_ASSIGN(childParam, readChildParamDescriptor(child));
            metadata.childParams.push_back(std::move(childParam));
        } else if (isNamed(child, u"Macros")) {
            // The inner group wins: since:7 inside since:5 gives 7 to its children, while an inner
            // group without since lets the 5 through.
            const std::optional<int> groupSince = integer(child, u"since");
            TRY(visit(child, groupSince ? groupSince : inheritedSince));
        }
        return {};
    }
};

// ---- Param fields

// Collects the nested fields of a Param: Param children, and those of Macros groups, whose
// resolver, list marker and since apply to the fields inside them.
Result<void> collectFields(const QuorlElement& parent, const ParamInheritance& group,
                           std::vector<ParamDescriptor>& fields)
{
    for (const QuorlElementRef& child : parent.childElements()) {
        if (isNamed(*child, u"Param")) {
            // The group's values are only defaults; readParamDescriptor prefers what the field
            // states itself.
            TRY_ASSIGN(field, readParamDescriptor(*child, group));
            fields.push_back(std::move(field));
        } else if (isNamed(*child, u"Macros")) {
            // A copy, so that what this group sets does not reach the siblings that follow it.
            ParamInheritance inner = group;
            TRY_ASSIGN(resolver, stringKey(*child, u"resolver"));
            if (resolver)
                inner.resolver = resolver;
            if (std::optional<QString> listRaw = listMarkerOf(*child))
                inner.listRaw = listRaw;
            if (std::optional<int> since = integer(*child, u"since"))
                inner.since = since;
            // Appends to the same list, so grouped fields keep their document order among the
            // ungrouped ones.
            TRY(collectFields(*child, inner, fields));
        }
    }
    return {};
}

// ---- Variant children

struct VariantWalk {
    VariantDescriptor& variant;
    // Argument positions count from 0 across the variant, macro groups included.
    int argumentCount = 0;

    // Group values are not passed on here: a Macros group inside a variant only holds its children
    // together. An Argument, a group with one Argument and another Argument get the positions 0, 1
    // and 2.
    Result<void> visit(const QuorlElement& parent)
    {
        for (const QuorlElementRef& child : parent.childElements()) {
            if (isNamed(*child, u"Argument")) {
                TRY_ASSIGN(argument, readArgumentDescriptor(*child, argumentCount));
                ++argumentCount;
                variant.params.push_back(std::move(argument));
            } else if (isNamed(*child, u"Param")) {
                TRY_ASSIGN(param, readParamDescriptor(*child));
                variant.params.push_back(std::move(param));
            } else if (isNamed(*child, u"Macros")) {
                TRY(visit(*child));
            }
        }
        return {};
    }
};

} // namespace

// ---- Builder kinds

Result<BuilderType> readBuilderType(const QString& text)
{
    Result<BuilderType> type = builderTypeFromString(text);
    // Keeps the message but replaces the kind "argument" with the format error's kind, which is
    // what callers of the readers are promised.
    if (!type)
        return formatError(type.error().message);
    return type;
}

// ---- Elements

Result<BuilderMetadata> readBuilderMetadata(const QuorlElement& builder)
{
    BuilderMetadata metadata;
    metadata.name = lenientSubject(builder);

    TRY_ASSIGN(typeText, stringKey(builder, u"type"));
    // Without a type key the metadata keeps its default type; only a text that names no builder
    // kind is an error.
    if (typeText) {
        TRY_ASSIGN(type, readBuilderType(*typeText));
        metadata.type = type;
    }
    // Accepted for the descriptor's own bookkeeping; not kept.
    TRY(stringKey(builder, u"source"));

    metadata.since = integer(builder, u"since");
    metadata.dynamicParams = flag(builder, u"dynamicParams");
    metadata.variantContainer = flag(builder, u"variantContainer");
    metadata.sliver = flag(builder, u"sliver");
    metadata.viewport = flag(builder, u"viewport");
    metadata.childless = flag(builder, u"childless");
    metadata.navigationSource = flag(builder, u"navigationSource");

    const Value seeAlso = named(builder, u"seeAlso");
    // Lenient: a value that is not a list is ignored, and so are empty or non-string items.
    if (seeAlso.isList()) {
        for (const Value& item : *seeAlso.toList()) {
            if (item.isString() && !item.toString().isEmpty())
                metadata.seeAlso.append(item.toString());
        }
    }

    // The element's own since is not inherited by its parameters; only macro groups pass one on.
    BuilderWalk walk{metadata};
    // The walk writes through its reference into metadata, so it has to finish before metadata is
    // returned.
    TRY(walk.visit(builder, std::nullopt));
    return metadata;
}

// Reads the plain keys first and then settles the parameter's shape, where the first match wins:
// an argument form with variants, the parameter's own variants, nested fields, allowed values. The
// shapes after the match are not read.
Result<ParamDescriptor> readParamDescriptor(const QuorlElement& param,
                                            const ParamInheritance& inherited)
{
    ParamDescriptor descriptor;
    descriptor.name = lenientSubject(param);

    TRY_ASSIGN(hostType, stringKey(param, u"hostType"));
    descriptor.hostType = hostType.value_or(QString());
    TRY_ASSIGN(access, stringKey(param, u"access"));
    descriptor.access = std::move(access);
    TRY_ASSIGN(defaultValue, stringKey(param, u"default"));
    descriptor.defaultValue = std::move(defaultValue);
    TRY_ASSIGN(resolver, stringKey(param, u"resolver"));
    // The parameter's own value wins and the group's fills the gap; since and the list marker
    // below follow the same rule.
    descriptor.resolver = resolver ? std::move(resolver) : inherited.resolver;

    const std::optional<int> since = integer(param, u"since");
    descriptor.since = since ? since : inherited.since;

    std::optional<QString> listRaw = listMarkerOf(param);
    if (!listRaw)
        listRaw = inherited.listRaw;
    // Any marker makes the parameter a list, but only a text other than "true" names a list type.
    // list:true sets isList alone, while list:"set" also sets listType to "set".
    descriptor.isList = listRaw.has_value();
    if (listRaw && *listRaw != u"true")
        descriptor.listType = listRaw;

    // Step 1: documentation, and an argument form that carries variants.
    std::vector<VariantDescriptor> argumentVariants;
    for (const QuorlElementRef& child : param.childElements()) {
        TRY_ASSIGN(isContent, appendContentBlock(*child, descriptor.content));
        // Only Argument children go on from here. Variant, Param and Macros children wait for the
        // later steps, which depend on whether an argument form was found.
        if (isContent || !isNamed(*child, u"Argument"))
            continue;
        bool hasVariants = false;
        for (const QuorlElementRef& grandchild : child->childElements()) {
            if (!isNamed(*grandchild, u"Variant"))
                continue;
            hasVariants = true;
            TRY_ASSIGN(variant, readVariantDescriptor(*grandchild));
            argumentVariants.push_back(std::move(variant));
        }
        // An Argument without variants does not count as an argument form and leaves no trace in
        // the descriptor.
        if (hasVariants) {
            // readArgumentDescriptor does not look at Variant children, which is why they were
            // gathered above and end up on the parameter. Position 0 names the argument arg0
            // unless it has its own index.
            TRY_ASSIGN(argument, readArgumentDescriptor(*child, 0));
            // Held through a pointer because a ParamDescriptor cannot contain another one by
            // value.
            descriptor.argument = std::make_shared<const ParamDescriptor>(std::move(argument));
        }
    }

    // Step 2: variants, of the argument form or of the parameter itself.
    if (descriptor.argument) {
        descriptor.variants = std::move(argumentVariants);
        // Leaves before the parameter's own variants, fields, allowed values and alias are looked
        // at.
        return descriptor;
    }
    std::vector<VariantDescriptor> variants;
    for (const QuorlElementRef& child : param.childElements()) {
        if (!isNamed(*child, u"Variant"))
            continue;
        TRY_ASSIGN(variant, readVariantDescriptor(*child));
        variants.push_back(std::move(variant));
    }
    if (!variants.empty()) {
        descriptor.variants = std::move(variants);
        return descriptor;
    }

    // Step 3: nested fields; without them, the allowed values and the alias.
    std::vector<ParamDescriptor> fields;
    // Starts with empty inheritance: neither the values this parameter got from its group nor its
    // own since or resolver reach its nested fields. Only Macros groups inside the parameter do
    // that.
    TRY(collectFields(param, ParamInheritance{}, fields));
    if (!fields.empty())
        descriptor.fields = std::move(fields);
    else
        descriptor.allowedValues = allowedValuesOf(param);
    // Read with or without nested fields, but not for a parameter with variants, which has
    // returned by now.
    descriptor.alias = integer(param, u"alias");
    return descriptor;
}

// position is the caller's running count and applies only when the argument has no usable index,
// so index:"x" falls back to it without an error. No group values come in, so since is the
// argument's own.
Result<ParamDescriptor> readArgumentDescriptor(const QuorlElement& argument, int position)
{
    ParamDescriptor descriptor;
    descriptor.isPositional = true;
    const int index = integer(argument, u"index").value_or(position);
    descriptor.index = index;
    // Arguments have no name in the markup; the index supplies one, such as "arg2" for index 2.
    descriptor.name = QStringLiteral("arg") + QString::number(index);

    TRY_ASSIGN(hostType, stringKey(argument, u"hostType"));
    descriptor.hostType = hostType.value_or(QString());
    TRY_ASSIGN(access, stringKey(argument, u"access"));
    descriptor.access = std::move(access);
    TRY_ASSIGN(defaultValue, stringKey(argument, u"default"));
    descriptor.defaultValue = std::move(defaultValue);
    descriptor.since = integer(argument, u"since");

    // Only Doc and Example children matter here, so the returned flag is dropped, but an error in
    // a block still fails the argument.
    for (const QuorlElementRef& child : argument.childElements()) {
        TRY(appendContentBlock(*child, descriptor.content));
    }
    return descriptor;
}

Result<VariantDescriptor> readVariantDescriptor(const QuorlElement& element)
{
    VariantDescriptor variant;
    // A subject that is not a string is an error, while a missing one leaves both typeKind and tag
    // unset. An empty text becomes an empty tag, since front() must not be called on an empty
    // string.
    TRY_ASSIGN(subject, stringSubject(element));
    if (subject) {
        // A type kind ("QuorlParams") starts with a capital; anything else is a tag.
        if (!subject->isEmpty() && subject->front().isUpper())
            variant.typeKind = std::move(subject);
        else
            variant.tag = std::move(subject);
    }
    variant.allowedValues = allowedValuesOf(element);

    // Adds the variant's arguments and named parameters to one list in document order, told apart
    // by isPositional.
    VariantWalk walk{variant};
    TRY(walk.visit(element));
    return variant;
}

Result<ChildParamDescriptor> readChildParamDescriptor(const QuorlElement& element)
{
    ChildParamDescriptor descriptor;
    TRY_ASSIGN(name, stringSubject(element));
    descriptor.name = name.value_or(QString());
    // Children are matched by their "id" as written, so a bare number identifies as its text.
    const Value id = named(element, u"id");
    // A missing id, or one of any other type, gives an empty text and no error.
    if (id.isString())
        descriptor.id = id.toString();
    else if (id.isNumber() || id.isBool())
        descriptor.id = valueToText(id);
    else
        descriptor.id = QString();
    return descriptor;
}

Result<ChildMacroDescriptor> readChildMacroDescriptor(const QuorlElement& element)
{
    ChildMacroDescriptor descriptor;
    TRY_ASSIGN(name, stringSubject(element));
    // Stays unset when the slot has no subject, unlike the name of a ChildParam, which becomes
    // empty.
    descriptor.name = std::move(name);
    descriptor.required = flag(element, u"required");
    descriptor.repeated = flag(element, u"repeated");
    return descriptor;
}

Result<ContentBlock> readDocBlock(const QuorlElement& element)
{
    ContentBlock block;
    block.kind = ContentBlock::Kind::doc;
    // A missing text is no error: the block is still returned, with an empty text, and keeps its
    // place among the others.
    TRY_ASSIGN(text, stringKey(element, u"text"));
    block.text = text.value_or(QString());
    return block;
}

Result<ContentBlock> readExampleBlock(const QuorlElement& element)
{
    ContentBlock block;
    block.kind = ContentBlock::Kind::example;
    const Value title = firstPositional(element);
    // The title is lenient and is left out when it is not a string, whereas a code value that is
    // not a string fails the block.
    if (title.isString())
        block.title = title.toString();
    TRY_ASSIGN(code, stringKey(element, u"code"));
    block.code = code.value_or(QString());
    return block;
}

Result<ValueTypeMetadata> readValueTypeMetadata(const QuorlElement& macro)
{
    ValueTypeMetadata metadata;
    QString name = macro.name();
    // Both prefixes are optional and are removed in this order: "@QuorlValueParser.Color" becomes
    // "QuorlValueParser.Color" and then "Color". A name without them is kept whole.
    if (name.startsWith(u'@'))
        name.remove(0, 1);
    const QLatin1StringView prefix("QuorlValueParser.");
    if (name.startsWith(prefix))
        name.remove(0, prefix.size());
    metadata.name = name;

    const std::vector<QuorlElementRef> body = macro.childElements();
    // A macro without a body is valid and gives a name without a descriptor. Of a longer body only
    // the first element is read.
    if (body.empty())
        return metadata;
    // The body element's own name does not matter: it is read as a Param.
    TRY_ASSIGN(descriptor, readParamDescriptor(*body.front()));
    metadata.descriptor = std::move(descriptor);
    return metadata;
}

Result<ParserDocDescriptor> readParserDoc(const QuorlElement& element)
{
    ParserDocDescriptor doc;
    // The subject may be missing, which leaves the parser name empty, but a subject that is not a
    // string is a format error.
    TRY_ASSIGN(subject, stringSubject(element));
    doc.parserName = subject.value_or(QString());
    for (const QuorlElementRef& child : element.childElements())
        TRY(appendContentBlock(*child, doc.blocks));
    return doc;
}

} // namespace quorl
