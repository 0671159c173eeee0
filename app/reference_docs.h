#pragma once

// The language reference under docs/reference, written from what Quorl ships: every element of
// the element vocabulary with its parameters (types, defaults, allowed values, nested object
// parameters and their variants), its slots and an example page, and every function of the
// expression function table with its arguments and an example call with its result, and the
// methods of the built-in namespaces (records, storage, navigator, theme, ...).
//
// The texts depend on nothing but the vocabulary and the function table, so the committed copy
// can be compared with a fresh one. Engine thread only (examples are evaluated on it).

#include <QString>

#include <functional>

#include <vector>

namespace quorl {

class BuilderRegistry;
struct BuilderMetadata;

struct ReferenceFile {
    // A path below the reference folder, such as "elements.md".
    QString path;
    QString text;
};

// Whether the renderer draws an element of that name (it may still be one that stands in for an
// element not built yet).
using ElementRenderedCheck = std::function<bool(const QString& name)>;

// The sentence the reference writes under an element the renderer does not draw yet.
inline constexpr char16_t kNotDrawnYet[] =
    u"Not drawn by the renderer yet: `quorl render` shows a box labelled \"not built yet\".";

// The files of the reference. The function table must be empty: the function groups are
// registered one after the other to tell which function belongs to which; `isRendered` is asked
// after that.
[[nodiscard]] std::vector<ReferenceFile> referenceFiles(const BuilderRegistry& registry,
                                                        const ElementRenderedCheck& isRendered);

// A small page that uses the element, as the reference shows it.
[[nodiscard]] QString elementExample(const BuilderMetadata& element);

} // namespace quorl
