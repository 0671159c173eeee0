#pragma once

// Reading descriptor documents: markup sources that declare the element vocabulary. The readers
// work on the parsed element tree only (name, positional values, named parameters, children in
// document order) and never mount or evaluate anything.
//
//   Builder "Text" type:widget since:3            one element (BuilderMetadata)
//     Doc text:"..."                              documentation
//     Example "Title" code:"..."                  an example
//     Param "style" hostType:"TextStyle?"         a named parameter (nested Param, Variant, ...)
//     Argument hostType:"String"                  a positional argument
//     ChildMacro "header" required:true           a child slot
//     ChildParam "title" id:"header"              a parameter read from an identified child
//     Macros since:5                              a group whose since/resolver/list apply inside
//   ParserDoc "Color"                             documentation of a value parser
//   ResolverKeys "states" "hovered" "pressed"     a resolver-key set
//   @QuorlValueParser.Color                       a value type (its body read as a Param)
//
// A format error (a non-string where a string key is required, an unknown builder type) fails
// the reader with error kind "descriptor.format"; everything else is lenient.

#include "base/result.h"
#include "vocabulary/builder_metadata.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorl {

class QuorlElement;

namespace descriptor_errors {
inline constexpr QLatin1StringView kFormat{"descriptor.format"};
}

// "widget", "multiWidget", "component" or "logic"; anything else is a format error
// "Unknown BuilderType: " + text.
[[nodiscard]] Result<BuilderType> readBuilderType(const QString& text);

[[nodiscard]] Result<BuilderMetadata> readBuilderMetadata(const QuorlElement& builder);

struct ParamInheritance {
    std::optional<QString> listRaw;
    std::optional<QString> resolver;
    std::optional<int> since;
};

[[nodiscard]] Result<ParamDescriptor> readParamDescriptor(const QuorlElement& param,
                                                          const ParamInheritance& inherited = {});
[[nodiscard]] Result<ParamDescriptor> readArgumentDescriptor(const QuorlElement& argument,
                                                             int position);
[[nodiscard]] Result<VariantDescriptor> readVariantDescriptor(const QuorlElement& variant);
[[nodiscard]] Result<ChildParamDescriptor> readChildParamDescriptor(const QuorlElement& element);
[[nodiscard]] Result<ChildMacroDescriptor> readChildMacroDescriptor(const QuorlElement& element);
[[nodiscard]] Result<ContentBlock> readDocBlock(const QuorlElement& element);
[[nodiscard]] Result<ContentBlock> readExampleBlock(const QuorlElement& element);
// A "ParserDoc" element: the value parser it documents (empty when not given) and its Doc and
// Example blocks.
struct ParserDocDescriptor {
    QString parserName;
    std::vector<ContentBlock> blocks;
};
[[nodiscard]] Result<ParserDocDescriptor> readParserDoc(const QuorlElement& element);
// A macro definition "@QuorlValueParser.<Type>".
[[nodiscard]] Result<ValueTypeMetadata> readValueTypeMetadata(const QuorlElement& macro);

} // namespace quorl
