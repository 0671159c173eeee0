#pragma once

// The default vocabulary of the register as data: each element name with its builder kind and
// traits, in register order. registerDefault() (element_register.cpp) makes one builder per
// entry: the element's own builder where it exists (built_builders.h), else a placeholder of the
// same kind and traits (placeholder_builders.h).

#include <QStringView>

#include <cstdint>
#include <span>

namespace quorl {

enum class ElementBuilderKind : std::uint8_t { view, multiView, component };

// Bit flags of the builder traits (builder_kinds.h).
enum class ElementTrait : std::uint8_t {
    none = 0,
    nonVisual = 1,
    parentData = 2,
    sliver = 4,
    viewport = 8,
    variantContainer = 16,
};

[[nodiscard]] constexpr ElementTrait operator|(ElementTrait a, ElementTrait b)
{
    return ElementTrait(std::uint8_t(a) | std::uint8_t(b));
}
[[nodiscard]] constexpr bool hasTrait(ElementTrait traits, ElementTrait trait)
{
    return (std::uint8_t(traits) & std::uint8_t(trait)) != 0;
}

struct DefaultElementEntry {
    const char16_t* name;
    ElementBuilderKind kind;
    ElementTrait traits = ElementTrait::none;
};

// The 237 entries every default register holds, in order.
[[nodiscard]] std::span<const DefaultElementEntry> fixedDefaultElements();

// The entries appended after the fixed ones, some only when the host installed their service.
enum class AppendedElement : std::uint8_t {
    Storage,
    HttpHeaders,
    JsonData,
    Records,
    Actions,
    AppUpdate,
    FileUpload,
    Script,
    HtmlEmbed,
    Consent,
    HttpData,
    Session,
};
[[nodiscard]] const DefaultElementEntry& appendedDefaultElement(AppendedElement element);

} // namespace quorl
