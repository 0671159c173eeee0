#include "vocabulary/object_param_resolver.h"

#include "element_parser/markup/element_kinds.h"
#include "vocabulary/builder_registry.h"

#include <algorithm>

namespace quorl {

namespace {

bool isListItem(const QuorlElement& element)
{
    return static_cast<const QuorlObjectElement&>(element).isListItem();
}

// The object parameter's name without its leading "#".
QString keyOf(const QuorlElement& objectParam)
{
    return objectParam.name().mid(1);
}

// The tag of a tagged object: its first positional value when that is a string.
std::optional<QString> tagOf(const QuorlElement& objectParam)
{
    const ValueList& positional = objectParam.positionalParams();
    if (positional.empty() || !positional.front().isString())
        return std::nullopt;
    return positional.front().toString();
}

// The descriptor of one item of a list parameter.
ParamDescriptor listItemOf(const ParamDescriptor& list, const QuorlElement& item)
{
    ParamDescriptor descriptor;
    descriptor.name = item.hasName() ? item.name() : QString();
    descriptor.hostType = list.listType ? *list.listType : list.hostType;
    descriptor.isPositional = true;
    descriptor.fields = list.fields;
    return descriptor;
}

// The descriptor for one key of a resolver-key set: the parameter's own type under that key.
ParamDescriptor resolverKeyOf(const ParamDescriptor& descriptor, const QString& key)
{
    ParamDescriptor keyed;
    keyed.name = key;
    keyed.hostType = descriptor.hostType;
    keyed.access = descriptor.access;
    keyed.allowedValues = descriptor.allowedValues;
    keyed.variants = descriptor.variants;
    keyed.argument = descriptor.argument;
    keyed.fields = descriptor.fields;
    return keyed;
}

const ParamDescriptor* findPositional(const std::vector<ParamDescriptor>& candidates,
                                      const QString& indexText)
{
    bool ok = false;
    const int index = indexText.toInt(&ok, 10);
    return ok ? findPositionalParam(candidates, index) : nullptr;
}

} // namespace

ResolvedParam ObjectParamResolver::resolve(const QuorlElement& objectParam) const
{
    // The chain of object parameters up to the element that holds the outermost one.
    std::vector<const QuorlElement*> chain;
    const QuorlElement* host = &objectParam;
    while (host && host->isObjectElement()) {
        chain.push_back(host);
        host = host->parent();
    }
    if (!host || host->name().isEmpty())
        return nullptr;
    const BuilderMetadata* builder = m_registry.getBuilder(host->name());
    if (!builder)
        return nullptr;
    std::reverse(chain.begin(), chain.end());

    // Every step reads the descriptors in place; `candidates` holds the storage of the set the
    // next step looks in when that set was made for this request (null while in the registry).
    ResolvedParams candidates(ResolvedParams(), &builder->params);
    ResolvedParam current;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const QuorlElement& object = *chain[i];
        if (isListItem(object) && current && current->isList) {
            current = std::make_shared<const ParamDescriptor>(listItemOf(*current, object));
        } else {
            const ParamDescriptor* match = isListItem(object)
                                               ? findPositional(*candidates, keyOf(object))
                                               : findNamedParam(*candidates, keyOf(object));
            current = match ? ResolvedParam(candidates, match) : nullptr;
        }
        if (!current || i + 1 == chain.size())
            return current;

        candidates = childParamsFor(current, object);
        if (!candidates)
            return nullptr;
    }
    return nullptr;
}

ResolvedParams ObjectParamResolver::childParamsFor(const ResolvedParam& descriptor,
                                                   const QuorlElement& objectParam) const
{
    return childParams(*descriptor, descriptor, objectParam);
}

ResolvedParams ObjectParamResolver::childParamsFor(const ParamDescriptor& descriptor,
                                                   const QuorlElement& objectParam) const
{
    return childParams(descriptor, nullptr, objectParam);
}

ResolvedParams ObjectParamResolver::childParams(const ParamDescriptor& descriptor,
                                                const std::shared_ptr<const void>& owner,
                                                const QuorlElement& objectParam) const
{
    const std::optional<QString> tag = tagOf(objectParam);
    if (descriptor.resolver && !tag) {
        auto keyed = std::make_shared<std::vector<ParamDescriptor>>();
        for (const QString& key : m_registry.resolverKeysFor(descriptor.resolver))
            keyed->push_back(resolverKeyOf(descriptor, key));
        return keyed;
    }
    if (descriptor.fields)
        return ResolvedParams(owner, &*descriptor.fields);
    if (descriptor.variants) {
        for (const VariantDescriptor& variant : *descriptor.variants) {
            const bool matches =
                tag ? variant.tag == tag : variant.typeKind == QStringView(u"QuorlParams");
            if (matches)
                return ResolvedParams(owner, &variant.params);
        }
    }
    return nullptr;
}

} // namespace quorl
