/*
 * Finds the containers in a parsed screen whose children are alternative variants, names those
 * variants, and cuts a tree down to chosen ones. The search walks the tree depth-first and
 * records, for each container, the child choices that lead to it. Source offsets tie the steps
 * together: a pin names its container by offset, so it can be applied to another tree parsed from
 * the same source. Pinning changes the tree it is given, while the search and the naming leave it
 * as it was.
 */
#include "visual_edit/screen_variants.h"

#include "element_parser/markup/element.h"
#include "element_parser/markup/element_kinds.h"
#include "base/value_text.h"
#include "render/element_register.h"

#include <QRegularExpression>

namespace quorl {

namespace {

void walk(const QuorlElement& element, const QString& source, const QStringList& names,
          std::vector<SwitcherPin> pins, std::vector<SwitcherInfo>& found)
{
    const std::vector<QuorlElementRef> children = element.childElements();
    // A container with one child offers no choice, and one without an offset could not be named by
    // a pin. Both are walked through like plain elements, adding no pin.
    if (element.isMultiChild() && names.contains(element.name()) && children.size() >= 2 &&
        element.sourceOffset() != QuorlElement::kNoOffset) {
        const std::int64_t offset = element.sourceOffset();
        // The walk sees const elements but hands out a mutable handle. Each element must already
        // be owned by a shared_ptr, or shared_from_this throws.
        found.push_back(SwitcherInfo{
            std::const_pointer_cast<QuorlElement>(element.shared_from_this()), offset,
            stateArgumentOf(source, offset, element.name()), pins, element.name()});
        // Each branch gets its own copy of the pins, so siblings do not see each other's choice. A
        // container inside child 1 of one at offset 40 records the enclosing pin {40, 1}.
        for (int j = 0; j < int(children.size()); ++j) {
            std::vector<SwitcherPin> inner = pins;
            inner.push_back(SwitcherPin{offset, j});
            walk(*children[std::size_t(j)], source, names, std::move(inner), found);
        }
        // The children are already searched; going on to the loop below would report nested
        // containers again, without this container's pin.
        return;
    }
    for (const QuorlElementRef& child : children)
        walk(*child, source, names, pins, found);
}

// The element written at `offset`: the root itself, else the first multi-child element found
// depth-first among its descendants.
QuorlMultiChildElement* containerAt(QuorlElement& element, std::int64_t offset)
{
    if (element.isMultiChild() && element.sourceOffset() == offset)
        return static_cast<QuorlMultiChildElement*>(&element);
    for (const QuorlElementRef& child : element.childElements())
        if (QuorlMultiChildElement* found = containerAt(*child, offset))
            return found;
    return nullptr;
}

} // namespace

std::vector<SwitcherInfo> findScreenStateContainers(const QuorlElement& root,
                                                    const QString& source,
                                                    const QStringList& containerNames)
{
    std::vector<SwitcherInfo> found;
    walk(root, source, containerNames, {}, found);
    return found;
}

std::vector<SwitcherInfo> findScreenStateContainers(const QuorlElement& root,
                                                    const QString& source)
{
    return findScreenStateContainers(root, source,
                                     QuorlRegister::instance().variantContainerNames());
}

QString stateArgumentOf(const QString& source, std::int64_t offset, const QString& name)
{
    if (name != QLatin1String("Switcher") || offset < 0 || offset >= source.size())
        return QString();
    // The argument ends with its line, or with the source when the last line has no newline.
    qsizetype end = source.indexOf(u'\n', qsizetype(offset));
    if (end < 0)
        end = source.size();
    QString line = source.mid(qsizetype(offset), end - qsizetype(offset));
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    // A bare "Switcher" has no whitespace and argument after it, so it does not match and gives an
    // empty string.
    static const QRegularExpression pattern(QStringLiteral("^Switcher\\s+(.*)$"));
    const QRegularExpressionMatch match = pattern.match(line);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

std::vector<ScreenVariant> containerVariants(const QuorlElement& container)
{
    std::vector<ScreenVariant> variants;
    const std::vector<QuorlElementRef> children = container.childElements();
    for (int j = 0; j < int(children.size()); ++j) {
        const Value id = children[std::size_t(j)]->params().value(Value(QStringLiteral("id")));
        QString variantId;
        if (!id.isNull())
            variantId = id.isString() ? id.toString() : valueToText(id);
        else
            variantId = j == 0 ? QStringLiteral("default") : QStringLiteral("#") + QString::number(j);
        // Ids are not checked for duplicates, so the index is what identifies the child.
        variants.push_back(ScreenVariant{j, variantId});
    }
    return variants;
}

void applyVariantPins(QuorlElement& root, const std::vector<SwitcherPin>& pins)
{
    // With the outermost pin first, later lookups search only the branch that was kept. Cutting
    // does not shift source offsets, so the remaining pins still match.
    for (const SwitcherPin& pin : pins) {
        QuorlMultiChildElement* container = containerAt(root, pin.containerOffset);
        if (!container || pin.childIndex < 0 ||
            pin.childIndex >= int(container->children().size()))
            continue;
        // All children are taken out and only the chosen one is put back, so the container ends
        // with exactly one child.
        std::vector<QuorlElementRef> children = container->takeChildren();
        container->addChild(children[std::size_t(pin.childIndex)]);
    }
}

} // namespace quorl
