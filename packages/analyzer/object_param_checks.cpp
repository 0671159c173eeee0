/*
 * Checks objects nested under an element, written `#name`, against the parameters the vocabulary
 * declares. check() first finds the candidate parameters from the owner, which may be a builder,
 * another object or a caption cue, then looks the object up among them by name or index. An object
 * that is known goes to checkFields(), which picks the variant by its tag, and from there to
 * checkFieldList(), which judges the single keys and values. Findings are appended to the result.
 * The caption fields and a memo of messages are kept in the instance and shared by its calls.
 */
#include "analyzer/object_param_checks.h"

#include "analyzer/analysis_result.h"
#include "analyzer/closest_names.h"
#include "analyzer/element_checks.h"
#include "analyzer/param_locator.h"
#include "base/value_text.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element_kinds.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/object_param_resolver.h"
#include "web_render/css_value_parser.h"

#include <QRegularExpression>

#include <optional>

namespace quorl {

namespace {

const QString kCaptionsName = QStringLiteral("*Captions");

// Parameters of "*Captions" that steer the whole block and are not fields of a cue.
bool isCaptionBlockSetting(const QString& name)
{
    static const QStringList settings = {
        QStringLiteral("cues"),        QStringLiteral("now"),    QStringLiteral("leadIn"),
        QStringLiteral("leadOut"),     QStringLiteral("minGap"), QStringLiteral("mergeGap"),
        QStringLiteral("minDuration"), QStringLiteral("cuts"),   QStringLiteral("fadeTop"),
        QStringLiteral("fadeLength")};
    return settings.contains(name);
}

// Objects whose fields are lengths.
bool isLengthLikeObject(QStringView key)
{
    // The key comes without its `#`. For these objects checkFieldList() also tests that string
    // values read as lengths.
    return key == u"padding" || key == u"margin" || key == u"minimum" || key == u"constraints";
}

// Holds a plain value: no fields, no variants, no list, no resolver, and a scalar type.
bool isScalarDescriptor(const ParamDescriptor& descriptor)
{
    // A field list that is present but empty counts as no fields.
    if ((descriptor.fields && !descriptor.fields->empty()) || descriptor.variants ||
        descriptor.isList || descriptor.resolver)
        return false;
    QString type = descriptor.hostType;
    // The trailing `?` is dropped before the lookup: `String?` is tested as `String`.
    if (type.endsWith(u'?'))
        type.chop(1);
    return isScalarHostType(type);
}

bool isObjectParam(const QuorlElement& element)
{
    return element.kind() == QuorlElementKind::Object;
}

bool isListItemObject(const QuorlElement& element)
{
    // The kind is tested first because the cast is valid only for an object element.
    return isObjectParam(element) && static_cast<const QuorlObjectElement&>(element).isListItem();
}

bool holdsObjectParam(const Value& value)
{
    const QuorlElementRef element = elementOf(value);
    return element && isObjectParam(*element);
}

std::optional<QString> nearestName(const QString& name, const QStringList& candidates)
{
    const QStringList closest = closestNames(name, candidates, 1, 2);
    if (closest.isEmpty())
        return std::nullopt;
    return closest.front();
}

// The fields of a caption cue: speaker, then the block's own named parameters that are not block
// settings.
std::vector<ParamDescriptor> captionFieldsOf(const BuilderRegistry& registry)
{
    // An empty result means that the vocabulary has no `*Captions`, and check() then leaves cues
    // alone. Otherwise the list holds at least `speaker`.
    const BuilderMetadata* captions = registry.getBuilder(kCaptionsName);
    if (!captions)
        return {};
    std::vector<ParamDescriptor> fields;
    ParamDescriptor speaker;
    speaker.name = QStringLiteral("speaker");
    speaker.hostType = QStringLiteral("String?");
    fields.push_back(std::move(speaker));
    for (const ParamDescriptor& param : captions->params) {
        // Block settings are left out, so `leadIn` written in a cue is reported as unknown.
        if (!param.isPositional && !isCaptionBlockSetting(param.name))
            fields.push_back(param);
    }
    return fields;
}

// A descriptor made on the spot for an object whose fields are `fields`.
ParamDescriptor adHocObjectDescriptor(const QString& name, std::vector<ParamDescriptor> fields)
{
    // With fields set and variants left unset, checkFields() goes straight to the field list.
    ParamDescriptor descriptor;
    descriptor.name = name;
    descriptor.hostType = QStringLiteral("QuorlParams?");
    descriptor.fields = std::move(fields);
    return descriptor;
}

// The tag an untagged object's fields point at, or none.
std::optional<QString> suggestVariant(const QuorlElement& object,
                                      const std::vector<VariantDescriptor>& variants)
{
    QStringList keys;
    for (const auto& [key, value] : object.params()) {
        if (key.isString())
            keys.append(key.toString());
    }
    // Without named keys a single positional value is the only clue; it points at the first tagged
    // variant that takes a positional one. No values, or more than one, suggest nothing.
    if (keys.isEmpty()) {
        if (object.positionalParams().size() != 1)
            return std::nullopt;
        for (const VariantDescriptor& variant : variants) {
            if (!variant.tag)
                continue;
            for (const ParamDescriptor& param : variant.params) {
                if (param.isPositional)
                    return variant.tag;
            }
        }
        return std::nullopt;
    }
    // The first tagged variant that declares all of the keys wins. With keys `color` and `width`,
    // a variant that knows only `color` fails at `width` and the next one is tried.
    for (const VariantDescriptor& variant : variants) {
        if (!variant.tag)
            continue;
        const QStringList names = namedParamNames(variant.params);
        if (names.isEmpty())
            continue;
        bool coversAll = true;
        for (const QString& key : keys) {
            if (!names.contains(key)) {
                coversAll = false;
                break;
            }
        }
        if (coversAll)
            return variant.tag;
    }
    return std::nullopt;
}

// Tells a plain word from other text: `$kind` doesn't match, so checkFields() doesn't call it an
// unknown tag.
bool isIdentifierTag(const QString& tag)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(tag).hasMatch();
}

// Both messages are taken by value so that they can be moved into the diagnostic.
void addObjectFinding(AnalysisResult& result, DiagnosticSeverity severity, const SourceRange& range,
                      const QString& code, QString message, QString messageRu)
{
    result.diagnostics.push_back(
        Diagnostic{severity, range, std::move(message), code, std::move(messageRu)});
}

} // namespace

// The cue fields are gathered once here. check() later points into that list and its address
// becomes part of the memo key, so the list must not be rebuilt while the memo holds entries.
ObjectParamChecks::ObjectParamChecks(const BuilderRegistry& registry, const QString& source)
    : m_registry(registry)
    , m_source(source)
    , m_captionFields(captionFieldsOf(registry))
{}

// Works in two steps: find the list of parameters that could declare the object, then look it up
// there. Where no list can be found the object is passed over in silence, since nothing could be
// called unknown.
void ObjectParamChecks::check(const QuorlElement& objectParam, const SourceRange& range,
                              AnalysisResult& result)
{
    if (!isObjectParam(objectParam))
        return;
    const QString& name = objectParam.name();
    if (name == u"#web")
        return;
    const QuorlElement* owner = objectParam.parent();
    if (!owner || !owner->hasName())
        return;
    const QString& ownerName = owner->name();
    // Objects directly under a macro declaration or a macro call are not compared with the
    // vocabulary.
    if (ownerName.startsWith(u'@') || ownerName.startsWith(u'$'))
        return;
    // Of the owners that begin with `*`, only `*Captions` is handled.
    if (ownerName.startsWith(u'*') && ownerName != kCaptionsName)
        return;
    const bool positional = isListItemObject(objectParam);

    // The candidate fields where the object is written, and whether the owner is a list.
    ResolvedParams resolved;
    // Points into the member list, the registry's metadata or `resolved`, which is declared at
    // this level so that its list can still be read after the branches below.
    const std::vector<ParamDescriptor>* candidates = nullptr;
    bool ownerIsList = false;
    // A positional object directly under `*Captions` is a cue and is finished here. A named one,
    // say `#cues`, goes on to the builder lookup below.
    if (ownerName == kCaptionsName && positional) {
        // A caption cue.
        if (m_captionFields.empty())
            return;
        checkFields(objectParam, range, adHocObjectDescriptor(name, m_captionFields), result);
        return;
    }
    // This must come before the general object case: a cue is itself an object, and the resolver
    // would otherwise be asked for its parameters.
    if (isListItemObject(*owner) && owner->parent() && owner->parent()->name() == kCaptionsName) {
        // An object inside a caption cue.
        if (m_captionFields.empty())
            return;
        candidates = &m_captionFields;
    } else if (isObjectParam(*owner)) {
        const ObjectParamResolver resolver(m_registry);
        const ResolvedParam ownerDescriptor = resolver.resolve(*owner);
        // An owner that can't be resolved gives no ground for calling its child unknown.
        if (!ownerDescriptor)
            return;
        // Decides further down how a positional child is read: as an item of a list or as the
        // parameter at an index.
        ownerIsList = ownerDescriptor->isList;
        resolved = resolver.childParamsFor(ownerDescriptor, *owner);
        if (!resolved || resolved->empty())
            return;
        candidates = resolved.get();
    } else {
        const BuilderMetadata* metadata = m_registry.getBuilder(ownerName);
        if (!metadata)
            return;
        candidates = &metadata->params;
    }

    if (!positional) {
        // `#style` is looked up as `style`.
        const QString key = name.mid(1);
        const ParamDescriptor* declared = findNamedParam(*candidates, key);
        if (!declared) {
            const UnknownObjectTexts& texts =
                unknownObjectTexts(*candidates, resolved, ownerName, key);
            addObjectFinding(result, DiagnosticSeverity::warning, range,
                             QStringLiteral("unknown_object_param"), texts.message,
                             texts.messageRu);
        } else if (isScalarDescriptor(*declared)) {
            // The parameter exists but holds a plain value: `#gap`, where `gap` is a scalar, gets
            // the advice to write `gap:…` instead.
            addObjectFinding(result, DiagnosticSeverity::warning, range,
                             QStringLiteral("scalar_as_object"),
                             u'\'' + key + QStringLiteral("' on '") + ownerName +
                                 QStringLiteral("' is a ") + declared->hostType +
                                 QStringLiteral(" value, not a nested object — write it as '") +
                                 key + QStringLiteral(":…' on the same line"),
                             QStringLiteral("У “") + ownerName + QStringLiteral("” параметр “") +
                                 key + QStringLiteral("” — значение (") + declared->hostType +
                                 QStringLiteral("), а не вложенный объект: пишется как “") + key +
                                 QStringLiteral(":…” на строке самого объекта"));
        } else {
            checkFields(objectParam, range, *declared, result);
        }
        return;
    }

    if (!ownerIsList) {
        // Outside a list, a positional object carries its index in its name: `#1` gives 1. A name
        // that is not a number ends the check without a finding.
        bool isNumber = false;
        const int index = name.mid(1).toInt(&isNumber);
        if (!isNumber)
            return;
        if (const ParamDescriptor* declared = findPositionalParam(*candidates, index)) {
            // A declared parameter with neither fields nor variants passes without a finding, as
            // checkFields() then has nothing to compare.
            checkFields(objectParam, range, *declared, result);
            return;
        }
        addObjectFinding(
            result, DiagnosticSeverity::warning, range, QStringLiteral("unknown_object_param"),
            QStringLiteral("No positional parameter at index %1 on element '").arg(index) +
                ownerName + u'\'',
            QStringLiteral("У элемента “") + ownerName +
                QStringLiteral("” нет позиционного параметра с индексом %1").arg(index));
        return;
    }

    // A list item: its fields are the list's.
    checkFields(objectParam, range, adHocObjectDescriptor(name, *candidates), result);
}

// Builds the texts once per candidate list, owner name and key, so that a mistake repeated over a
// page costs one nearest-name search. The returned reference points into the memo.
const ObjectParamChecks::UnknownObjectTexts&
ObjectParamChecks::unknownObjectTexts(const std::vector<ParamDescriptor>& candidates,
                                      const ResolvedParams& owner, const QString& ownerName,
                                      const QString& key)
{
    // The list is identified by its address, not its content, so an entry is right only while that
    // address still belongs to the same list.
    const UnknownObjectKey memoKey{&candidates, ownerName, key};
    auto at = m_unknownObjectTexts.constFind(memoKey);
    if (at != m_unknownObjectTexts.constEnd())
        return *at;
    QString message = QStringLiteral("Unknown nested parameter '#") + key +
                      QStringLiteral("' on element '") + ownerName + u'\'';
    QString messageRu = QStringLiteral("У элемента “") + ownerName +
                        QStringLiteral("” нет вложенного параметра “#") + key + u'”';
    if (const std::optional<QString> suggestion = nearestName(key, namedParamNames(candidates))) {
        message += QStringLiteral(" (did you mean '#") + *suggestion + QStringLiteral("'?)");
        messageRu +=
            QStringLiteral(" (возможно, имелось в виду “#") + *suggestion + QStringLiteral("”?)");
    }
    // The entry keeps `owner` beside the texts, tying the resolved list to the entry whose key
    // holds its address. For caption fields and builder metadata `owner` is empty, and those lists
    // must live as long as the memo by themselves.
    return *m_unknownObjectTexts.insert(
        memoKey, UnknownObjectTexts{owner, std::move(message), std::move(messageRu)});
}

// A descriptor without variants is compared by its own fields, or not at all when it has none.
// With variants, the first positional value decides: a string is read as the tag, while a number,
// or no value, makes the object untagged.
void ObjectParamChecks::checkFields(const QuorlElement& object, const SourceRange& range,
                                    const ParamDescriptor& descriptor, AnalysisResult& result) const
{
    if (!descriptor.variants) {
        if (descriptor.fields)
            checkFieldList(object, range, *descriptor.fields, result);
        return;
    }
    const std::vector<VariantDescriptor>& variants = *descriptor.variants;
    const ValueList& positional = object.positionalParams();
    const bool tagged = !positional.empty() && positional.front().isString();

    if (!tagged) {
        const VariantDescriptor* paramsVariant = nullptr;
        for (const VariantDescriptor& variant : variants) {
            if (variant.typeKind == QStringLiteral("QuorlParams")) {
                paramsVariant = &variant;
                break;
            }
        }
        // The fields of a `QuorlParams` variant apply to an object without a tag. If that variant
        // declares none, the search for a missing tag goes on.
        if (paramsVariant && !paramsVariant->params.empty()) {
            checkFieldList(object, range, paramsVariant->params, result);
            return;
        }
        // Reported only when the object's content points at a variant; otherwise there is no tag
        // to propose and the object passes.
        const std::optional<QString> suggestion = suggestVariant(object, variants);
        if (!suggestion)
            return;
        const QString& tag = *suggestion;
        const QString& paramName = descriptor.name;
        addObjectFinding(
            result, DiagnosticSeverity::warning, range, QStringLiteral("missing_variant_tag"),
            QStringLiteral("`#") + paramName +
                QStringLiteral("` needs a variant before its fields — write `#") + paramName +
                u' ' + tag +
                QStringLiteral(" …`. Without it the tag is missing and the render fails ('") + tag +
                QStringLiteral("' is the variant those fields belong to)."),
            QStringLiteral("`#") + paramName +
                QStringLiteral("` требует вариант перед полями — напишите `#") + paramName + u' ' +
                tag + QStringLiteral(" …`. Без него тег отсутствует и рендер падает (“") + tag +
                QStringLiteral("” — это вариант, которому принадлежат перечисленные поля)."));
        return;
    }

    const QString& tag = positional.front().toString();
    QStringList knownTags;
    for (const VariantDescriptor& variant : variants) {
        if (variant.tag)
            knownTags.append(*variant.tag);
    }
    // All three conditions are needed: the text must look like a tag, at least one variant must
    // have a tag to list as allowed, and none may equal the text. With `solid` and `dashed` known,
    // `dotted` is reported and `$kind` is not.
    if (isIdentifierTag(tag) && !knownTags.isEmpty() && !knownTags.contains(tag)) {
        const QString allowed = knownTags.join(QStringLiteral(", "));
        addObjectFinding(result, DiagnosticSeverity::warning, range,
                         QStringLiteral("unknown_variant_tag"),
                         QStringLiteral("Unknown variant tag '") + tag +
                             QStringLiteral("'. Allowed: ") + allowed,
                         QStringLiteral("Неизвестный тег варианта “") + tag +
                             QStringLiteral("”. Допустимы: ") + allowed);
        return;
    }
    // A variant without a tag equals no text and is skipped here. A tag that is not an identifier
    // still gets its fields checked if a variant bears it; if none does, nothing is reported.
    for (const VariantDescriptor& variant : variants) {
        if (variant.tag == tag) {
            checkFieldList(object, range, variant.params, result);
            return;
        }
    }
}

// Goes through the object's named parameters and gives at most one finding for each key: a value
// that is not allowed, a text that is no length, or an unknown name.
void ObjectParamChecks::checkFieldList(const QuorlElement& object, const SourceRange& range,
                                       const std::vector<ParamDescriptor>& fields,
                                       AnalysisResult& result) const
{
    // Without this, keys on an object whose declaration lists no fields would be reported as
    // unknown.
    if (fields.empty())
        return;
    // `#padding` is tested as `padding`.
    const bool lengthLike = isLengthLikeObject(QStringView(object.name()).mid(1));
    // Made the first time a key is unknown: most objects have none.
    std::optional<QStringList> fieldNames;
    std::optional<std::vector<int>> paramLines;
    // The line offsets are fetched on the first call and reused for the object's further findings,
    // so an object without findings never asks for them. When the key can't be located, the
    // callers mark the whole object instead.
    auto locate = [&](const QString& key) {
        if (!paramLines)
            paramLines = result.paramLineOffsetsOf(&object);
        return locateParamValueDeep(result.sourceMap(), m_source, *paramLines, range, key);
    };

    for (const auto& [keyValue, value] : object.params()) {
        // Keys that are not text and values that are nested objects are passed over.
        if (!keyValue.isString() || holdsObjectParam(value))
            continue;
        const QString& key = keyValue.toString();
        // `id` and `if` are accepted on any object, whether its fields declare them or not.
        if (key == u"id" || key == u"if")
            continue;
        if (const ParamDescriptor* field = findNamedParam(fields, key)) {
            // A number where only named values are allowed is judged by its text: the renderer
            // reads "600" as a weight it does not know and falls back to its default, silently.
            const QString text = value.isNumber()   ? valueToText(value)
                                 : value.isString() ? value.toString()
                                                    : QString();
            // `text` is empty for a value that is neither a number nor a string, such as a list,
            // and such a value is not compared with the allowed ones.
            if (field->allowedValues && !text.isEmpty() && !isUnsettledValueText(text) &&
                !field->allowedValues->contains(text)) {
                const QString list = field->allowedValues->join(QStringLiteral(", "));
                const std::optional<QString> meant = nearestName(text, *field->allowedValues);
                const std::optional<ParamValueSpan> span = locate(key);
                addObjectFinding(
                    result, DiagnosticSeverity::warning, span ? span->valueRange : range,
                    QStringLiteral("invalid_param_value"),
                    QStringLiteral("Invalid value '") + text + QStringLiteral("' for '") + key +
                        QStringLiteral("'. Allowed: ") + list +
                        (meant ? QStringLiteral(". Did you mean '") + *meant + QStringLiteral("'?")
                               : QString()),
                    QStringLiteral("Недопустимое значение “") + text + QStringLiteral("” у “") +
                        key + QStringLiteral("”. Допустимы: ") + list +
                        (meant ? QStringLiteral(". Возможно, имелось в виду “") + *meant +
                                     QStringLiteral("”?")
                               : QString()));
                // Ends the key here, so that the length test below doesn't add a second finding
                // for the same value.
                continue;
            }
            // Only strings in length-like objects go on to the length test; a number passes as it
            // is.
            if (!lengthLike || !value.isString())
                continue;
            // Text that isUnsettledValueText() accepts is not judged, here or in the test of
            // allowed values above.
            if (isUnsettledValueText(text) || CssValueParser::sizeLength(value))
                continue;
            const std::optional<ParamValueSpan> span = locate(key);
            addObjectFinding(result, DiagnosticSeverity::warning, span ? span->valueRange : range,
                             QStringLiteral("type_mismatch"),
                             QStringLiteral("Expected a number for '") + key +
                                 QStringLiteral("', got '") + text + u'\'',
                             QStringLiteral("У “") + key +
                                 QStringLiteral("” ожидается число, а получено “") + text + u'”');
            // A known field must not fall through to the report of unknown names below.
            continue;
        }
        QString message = QStringLiteral("Unknown nested parameter '") + key + u'\'';
        QString messageRu = QStringLiteral("Неизвестный вложенный параметр “") + key + u'”';
        if (!fieldNames)
            fieldNames = namedParamNames(fields);
        if (const std::optional<QString> suggestion = nearestName(key, *fieldNames)) {
            message += QStringLiteral(" (did you mean '") + *suggestion + QStringLiteral("'?)");
            messageRu += QStringLiteral(" (возможно, имелось в виду “") + *suggestion +
                         QStringLiteral("”?)");
        }
        // An unknown key is marked at its name, where the findings above mark the value, and it is
        // a hint rather than a warning.
        const std::optional<ParamValueSpan> span = locate(key);
        addObjectFinding(result, DiagnosticSeverity::hint, span ? span->nameRange : range,
                         QStringLiteral("unknown_nested_param"), std::move(message),
                         std::move(messageRu));
    }
}

} // namespace quorl
