#pragma once

// Screen variants: the state-switching containers of a parsed screen (a "Switcher", or another
// element whose builder is a variant container) with their variants, and pinning a parsed screen
// to one variant by cutting each such container down to the chosen child. Used by the route
// board and by the in-process artboard. Functions over a parsed tree on the calling engine's
// thread; pinning changes the tree in place.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace quorl {

class QuorlElement;

// Which child a container shows: the container's source offset in its file, and the child.
struct SwitcherPin {
    std::int64_t containerOffset = 0;
    int childIndex = 0;
    friend bool operator==(const SwitcherPin&, const SwitcherPin&) = default;
};

// The pins of one artboard, outermost container first.
struct ArtboardPin {
    std::vector<SwitcherPin> pins;
    friend bool operator==(const ArtboardPin&, const ArtboardPin&) = default;
};

// One variant container found in a screen.
struct SwitcherInfo {
    std::shared_ptr<QuorlElement> element;
    std::int64_t offset = 0;
    // The state argument of a "Switcher" ("Switcher $tab" gives "$tab"); empty otherwise.
    QString stateArgument;
    // The pins of the containers enclosing it, outermost first.
    std::vector<SwitcherPin> enclosingPins;
    QString name;
};

struct ScreenVariant {
    int childIndex = 0;
    // The child's "id" parameter, else "default" for the first child and "#<index>" for others.
    QString variantId;
    friend bool operator==(const ScreenVariant&, const ScreenVariant&) = default;
};

// The containers of the tree in walk order (a container before those nested in its children):
// multi-child elements named in `containerNames`, with at least two children and a known
// offset. Their children are searched with one more pin each.
[[nodiscard]] std::vector<SwitcherInfo>
findScreenStateContainers(const QuorlElement& root, const QString& source,
                          const QStringList& containerNames);
// The same with the names of the engine's default register.
[[nodiscard]] std::vector<SwitcherInfo> findScreenStateContainers(const QuorlElement& root,
                                                                  const QString& source);

// The state argument of the container written at `offset` (only for the name "Switcher").
[[nodiscard]] QString stateArgumentOf(const QString& source, std::int64_t offset,
                                      const QString& name);

[[nodiscard]] std::vector<ScreenVariant> containerVariants(const QuorlElement& container);

// Cuts each pinned container to its pinned child, in order; pins that find no container or
// point past its children change nothing.
void applyVariantPins(QuorlElement& root, const std::vector<SwitcherPin>& pins);

} // namespace quorl
