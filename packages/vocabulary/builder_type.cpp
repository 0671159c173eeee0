/*
 * Maps builder kinds to their names and back through one table, indexed by the enum's numeric
 * value.
 */
#include "vocabulary/builder_type.h"

#include <array>

namespace quorl {

namespace {

// Must stay in the order of the BuilderType enumerators: component has the value 2 and so reads
// entry 2, u"component".
constexpr std::array<const char16_t*, 4> kBuilderTypeNames = {u"widget", u"multiWidget",
                                                              u"component", u"logic"};

} // namespace

QString builderTypeName(BuilderType type)
{
    return QString::fromUtf16(kBuilderTypeNames[std::size_t(type)]);
}

QString builderTypeText(BuilderType type)
{
    return u"BuilderType." + builderTypeName(type);
}

Result<BuilderType> builderTypeFromString(const QString& text)
{
    for (std::size_t i = 0; i < kBuilderTypeNames.size(); ++i) {
        if (text == QStringView(kBuilderTypeNames[i]))
            return BuilderType(i);
    }
    return fail(u"argument"_qs, u"Unknown BuilderType: "_qs + text);
}

} // namespace quorl
