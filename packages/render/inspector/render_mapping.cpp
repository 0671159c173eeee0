/*
 * Maps a box into an ancestor's coordinates by following parent links upwards and then applying
 * the child paint transforms from the ancestor down. A missing link, a missing size or a
 * non-finite result gives none instead of a partial mapping.
 */
#include "render/inspector/render_mapping.h"

#include "toolkit/rendering/render_box.h"

#include <QVarLengthArray>

namespace quorl {

std::optional<tk::Matrix4> transformToAncestor(const tk::RenderObject& object,
                                               const tk::RenderObject& ancestor)
{
    // Inline for the depths of real pages: the screen facts map every tagged node.
    QVarLengthArray<const tk::RenderObject*, 64> chain;
    const tk::RenderObject* node = &object;
    for (; node && node != &ancestor; node = node->parent())
        chain.push_back(node);
    if (!node)
        return std::nullopt;
    chain.push_back(&ancestor);
    tk::Matrix4 transform;
    // Entry i is the parent of entry i - 1, so the loop runs from the ancestor towards the object.
    // When both are the same object the chain has one entry and no transform is applied.
    for (qsizetype i = chain.size(); i-- > 1;)
        chain[i]->applyChildPaintTransform(*chain[i - 1], transform);
    return transform;
}

std::optional<tk::Rect> boundsInAncestor(const tk::RenderBox& box, const tk::RenderObject& ancestor)
{
    if (!box.hasSize())
        return std::nullopt;
    const std::optional<tk::Matrix4> transform = transformToAncestor(box, ancestor);
    if (!transform)
        return std::nullopt;
    const tk::Rect mapped = transform->transformRect(tk::Rect::fromOffsetAndSize({}, box.size()));
    if (!mapped.isFinite())
        return std::nullopt;
    return mapped;
}

bool isLaidOutBox(const tk::RenderObject& object)
{
    const tk::RenderBox* box = object.asRenderBox();
    return box && box->attached() && box->hasSize();
}

} // namespace quorl
