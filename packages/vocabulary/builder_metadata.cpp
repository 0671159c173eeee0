/*
 * Compares parameter descriptors and searches lists of them and of content blocks. Named and
 * positional parameters share one list, so the lookups filter on isPositional before matching. All
 * searches run front to back, and the first match wins over later duplicates.
 */
#include "vocabulary/builder_metadata.h"

namespace quorl {

std::optional<QString> summaryOf(const std::vector<ContentBlock>& content)
{
    for (const ContentBlock& block : content) {
        if (block.isDoc())
            return block.text;
    }
    return std::nullopt;
}

bool operator==(const ParamDescriptor& a, const ParamDescriptor& b)
{
    // The argument form is shared between copies of a descriptor, so it compares by content.
    const bool sameArgument =
        a.argument == b.argument || (a.argument && b.argument && *a.argument == *b.argument);
    // Variants and fields hold descriptors themselves, so comparing them comes back to this
    // operator for each nested level.
    return sameArgument && a.name == b.name && a.hostType == b.hostType && a.since == b.since &&
           a.isPositional == b.isPositional && a.index == b.index && a.access == b.access &&
           a.allowedValues == b.allowedValues && a.variants == b.variants && a.fields == b.fields &&
           a.content == b.content && a.alias == b.alias && a.defaultValue == b.defaultValue &&
           a.resolver == b.resolver && a.isList == b.isList && a.listType == b.listType;
}

// The result points into params and is valid only while that vector lives unchanged.
const ParamDescriptor* findNamedParam(const std::vector<ParamDescriptor>& params,
                                      const QString& name)
{
    for (const ParamDescriptor& param : params) {
        if (!param.isPositional && param.name == name)
            return &param;
    }
    return nullptr;
}

const ParamDescriptor* findPositionalParam(const std::vector<ParamDescriptor>& params, int index)
{
    for (const ParamDescriptor& param : params) {
        // An unset index equals no number, so such a parameter is not found even for index 0.
        if (param.isPositional && param.index == index)
            return &param;
    }
    return nullptr;
}

QStringList namedParamNames(const std::vector<ParamDescriptor>& params)
{
    QStringList names;
    for (const ParamDescriptor& param : params) {
        if (!param.isPositional)
            names.append(param.name);
    }
    return names;
}

bool isScalarHostType(QStringView type)
{
    // Exact match: "double" passes, "double?" does not, so callers strip the mark first.
    return type == u"String" || type == u"int" || type == u"double" || type == u"bool" ||
           type == u"num";
}

} // namespace quorl
