#include "toolkit/painting/scene.h"

#include "toolkit/painting/display_list.h"
#include "toolkit/painting/overloaded.h"
#include "toolkit/painting/qt_conversions.h"
#include "toolkit/painting/raster_cache.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace tk {

// Scene

Scene Scene::capture(std::shared_ptr<const DisplayList> root, std::size_t expectedLayers)
{
    Scene scene;
    scene.m_root = std::move(root);
    if (scene.m_root && scene.m_root->traits().drawsLayers)
        scene.reserveSlots(expectedLayers);
    if (scene.m_root) {
        scene.m_readsDestination = scene.m_root->traits().readsDestination;
        scene.captureLayers(*scene.m_root);
    }
    return scene;
}

void Scene::captureLayers(const DisplayList& list)
{
    if (!list.traits().drawsLayers)
        return;
    for (const DisplayOp& op : list.ops()) {
        const auto* draw = std::get_if<DrawLayerOp>(&op);
        if (!draw || !draw->layer)
            continue;
        const auto [entry, added] = addLayer(draw->layer.get());
        if (!added)
            continue;
        entry->picture = draw->layer->picture();
        // The entry may move while the layers inside are added; its picture stays alive.
        if (const DisplayList* picture = entry->picture.get()) {
            m_readsDestination = m_readsDestination || picture->traits().readsDestination;
            captureLayers(*picture);
        }
    }
}

std::size_t Scene::slotOf(const PictureLayer* layer) const
{
    const std::size_t mask = m_slots.size() - 1;
    // The high bits of a multiplicative hash: layers' addresses differ in their middle bits.
    std::size_t slot = std::size_t(
        (std::uint64_t(reinterpret_cast<std::uintptr_t>(layer)) * 0x9e3779b97f4a7c15ull) >>
        m_slotShift);
    while (m_slots[slot].layer && m_slots[slot].layer != layer)
        slot = (slot + 1) & mask;
    return slot;
}

void Scene::reserveSlots(std::size_t layers)
{
    std::size_t slots = 64;
    int bits = 6;
    while (slots < 2 * layers) {
        slots *= 2;
        ++bits;
    }
    m_slots.assign(slots, {});
    m_slotShift = 64 - bits;
}

std::pair<Scene::LayerPicture*, bool> Scene::addLayer(const PictureLayer* layer)
{
    if (2 * (m_layerCount + 1) > m_slots.size()) {
        std::vector<LayerPicture> old = std::move(m_slots);
        reserveSlots(m_layerCount + 1);
        for (LayerPicture& entry : old) {
            if (entry.layer)
                m_slots[slotOf(entry.layer)] = std::move(entry);
        }
    }
    LayerPicture& entry = m_slots[slotOf(layer)];
    if (entry.layer)
        return {&entry, false};
    entry.layer = layer;
    ++m_layerCount;
    return {&entry, true};
}

const DisplayList* Scene::pictureOf(const PictureLayer* layer) const
{
    if (layer && !m_slots.empty()) {
        const LayerPicture& entry = m_slots[slotOf(layer)];
        if (entry.layer)
            return entry.picture.get();
    }
    // A layer drawn by a list that is not part of this scene: its current picture.
    return layer && layer->picture() ? layer->picture().get() : nullptr;
}

std::uint64_t Scene::contentHash(const DisplayList& picture) const
{
    if (const auto it = m_hashes.find(&picture); it != m_hashes.end())
        return it->second;
    std::uint64_t hash = hashMix(0x51ce, picture.id());
    if (picture.traits().drawsLayers) {
        for (const DisplayOp& op : picture.ops()) {
            const auto* draw = std::get_if<DrawLayerOp>(&op);
            if (!draw)
                continue;
            const DisplayList* inner = pictureOf(draw->layer.get());
            hash = hashMix(hash, inner ? contentHash(*inner) : 0);
        }
    }
    m_hashes.emplace(&picture, hash);
    return hash;
}

// Damage

namespace {

constexpr int kMaxDamageRects = 64;

bool isSave(const DisplayOp& op)
{
    return std::holds_alternative<SaveOp>(op) || std::holds_alternative<SaveLayerOp>(op) ||
           std::holds_alternative<SaveBackfaceCullOp>(op);
}

// The transform of a list's ops as they are walked in order: saves keep it, restores bring back
// the kept one, translations and transforms change it.
struct TransformWalk {
    QTransform current;
    std::vector<QTransform> stack;

    void step(const DisplayOp& op)
    {
        if (isSave(op)) {
            stack.push_back(current);
        } else if (std::holds_alternative<RestoreOp>(op)) {
            if (!stack.empty()) {
                current = stack.back();
                stack.pop_back();
            }
        } else if (const auto* t = std::get_if<TranslateOp>(&op)) {
            current = QTransform::fromTranslate(t->dx, t->dy) * current;
        } else if (const auto* m = std::get_if<TransformOp>(&op)) {
            current = toQTransform(m->matrix) * current;
        }
    }
};

// Collects where the backdrop filters of a picture (and of the layers it draws) read, in device
// pixels within `target`.
void collectBackdrops(const DisplayList* list, const Scene& scene, const QTransform& base,
                      const QRect& target, std::vector<BackdropArea>& out)
{
    if (!list || !(list->traits().readsDestination || list->traits().drawsLayers))
        return;
    TransformWalk walk{base, {}};
    for (std::size_t i = 0; i < list->ops().size(); ++i) {
        const DisplayOp& op = list->ops()[i];
        if (const auto* layer = std::get_if<SaveLayerOp>(&op);
            layer && layer->backdrop && !list->opBounds()[i].isEmpty()) {
            const double reach = layer->backdrop->outset();
            const double scale = std::sqrt(std::abs(base.determinant()));
            const QRect area = base.mapRect(toQRectF(list->opBounds()[i].inflate(reach)))
                                   .toAlignedRect()
                                   .adjusted(-1, -1, 1, 1) &
                               target;
            if (!area.isEmpty())
                out.push_back(
                    {area, int(std::ceil(reach * (std::isfinite(scale) ? scale : 1))) + 1});
        }
        walk.step(op);
        if (const auto* draw = std::get_if<DrawLayerOp>(&op)) {
            collectBackdrops(scene.pictureOf(draw->layer.get()), scene,
                             QTransform::fromTranslate(draw->offset.dx, draw->offset.dy) *
                                 walk.current,
                             target, out);
        }
    }
}

// A digest of what an op draws, equal for equal ops (unequal ones may share it): its kind and
// where it draws, the parts that differ when a list was laid out again.
std::uint64_t digestOf(const DisplayOp& op)
{
    std::uint64_t digest = hashMix(0xd16e, op.index());
    // Adding zero makes -0 and 0, which compare equal, mix alike.
    const auto mix = [&digest](double value) {
        digest = hashMix(digest, std::bit_cast<std::uint64_t>(value + 0.0));
    };
    const auto mixRect = [&mix](const Rect& r) {
        mix(r.left);
        mix(r.top);
        mix(r.right);
        mix(r.bottom);
    };
    std::visit(Overloaded{
                   [&](const TranslateOp& t) {
                       mix(t.dx);
                       mix(t.dy);
                   },
                   [&](const ClipRectOp& c) { mixRect(c.rect); },
                   [&](const DrawRectOp& d) { mixRect(d.rect); },
                   [&](const DrawOvalOp& d) { mixRect(d.rect); },
                   [&](const DrawRRectOp& d) { mixRect(d.rrect.rect); },
                   [&](const DrawLineOp& d) {
                       mix(d.p1.dx);
                       mix(d.p1.dy);
                       mix(d.p2.dx);
                       mix(d.p2.dy);
                   },
                   [&](const DrawTextRunOp& d) {
                       mix(d.origin.dx);
                       mix(d.origin.dy);
                   },
                   [&](const DrawGlyphRunOp& d) {
                       mix(d.origin.dx);
                       mix(d.origin.dy);
                       digest = hashMix(digest, d.color.value());
                   },
                   [&](const DrawLayerOp& d) {
                       digest = hashMix(digest, std::uint64_t(std::uintptr_t(d.layer.get())));
                       mix(d.offset.dx);
                       mix(d.offset.dy);
                   },
                   [](const auto&) {},
               },
               op);
    return digest;
}

// How many ops realign() steps over in the old and the new list.
struct RealignStep {
    std::size_t da, db;
};

class Differ {
public:
    Differ(const Scene& before, const Scene& after, double dpr, QSize deviceSize)
        : m_before(before)
        , m_after(after)
        , m_target(QPoint(0, 0), deviceSize)
        , m_root(QTransform::fromScale(dpr, dpr))
    {}

    QRegion run()
    {
        diffLists(m_before.root().get(), m_after.root().get(), m_root);
        if (m_damage.isEmpty() || m_covered)
            return m_damage & m_target;
        if (!m_before.readsDestination() && !m_after.readsDestination())
            return m_damage & m_target;
        std::vector<BackdropArea> backdrops;
        collectBackdrops(m_after.root().get(), m_after, m_root, m_target, backdrops);
        collectBackdrops(m_before.root().get(), m_before, m_root, m_target, backdrops);
        return growIntoBackdrops(m_damage & m_target, backdrops);
    }

private:
    void add(const QTransform& base, const Rect& bounds, double outset = 0)
    {
        if (m_covered || bounds.isEmpty() || !bounds.isFinite())
            return;
        // A pixel of slack for anti-aliased edges.
        const QRect device =
            base.mapRect(toQRectF(bounds.inflate(outset))).toAlignedRect().adjusted(-1, -1, 1, 1) &
            m_target;
        if (device.isEmpty())
            return;
        m_damage |= device;
        limitRects();
    }

    // Keeps the damage to a few rectangles, and notes when it has come to cover the whole
    // target: then the frame is drawn whole whatever else differs, and the walk stops.
    void limitRects()
    {
        if (m_damage.rectCount() > kMaxDamageRects)
            m_damage = m_damage.boundingRect();
        m_covered = m_damage.rectCount() == 1 && m_damage.boundingRect().contains(m_target);
    }

    void add(const QTransform& base, const QRectF& bounds)
    {
        if (bounds.isEmpty())
            return;
        add(base, Rect::fromLTRB(bounds.left(), bounds.top(), bounds.right(), bounds.bottom()));
    }

    // The ops from..to of a list of `scene`, drawn through `base`; `current` and `stack` are the
    // list's transforms at `from`. A layer's op is damaged where the layer drew in the scene: the
    // bounds the list recorded with the op are those of the layer's picture when the list was
    // painted, and the layer may have repainted larger since (a highlight came up inside it).
    void addRange(const DisplayList& list, std::size_t from, std::size_t to, const QTransform& base,
                  const Scene& scene, QTransform current, std::vector<QTransform> stack)
    {
        TransformWalk walk{std::move(current), std::move(stack)};
        for (std::size_t i = from; i < to && i < list.ops().size() && !m_covered; ++i) {
            add(base, list.opBounds()[i]);
            const DisplayOp& op = list.ops()[i];
            if (const auto* draw = std::get_if<DrawLayerOp>(&op))
                addLayer(*draw, scene, walk.current);
            else
                walk.step(op);
        }
    }

    void addLayer(const DrawLayerOp& draw, const Scene& scene, const QTransform& current)
    {
        if (const DisplayList* picture = scene.pictureOf(draw.layer.get()))
            add(QTransform::fromTranslate(draw.offset.dx, draw.offset.dy) * current,
                drawnBounds(*picture, scene));
    }

    // What a list draws in `scene`, in its own coordinates: its recorded bounds, and the layers
    // it draws as large as the scene has them.
    QRectF drawnBounds(const DisplayList& list, const Scene& scene)
    {
        QRectF bounds = toQRectF(list.bounds());
        if (!list.traits().drawsLayers)
            return bounds;
        auto& known = &scene == &m_before ? m_drawnBefore : m_drawnAfter;
        if (const auto it = known.find(&list); it != known.end())
            return it->second;
        TransformWalk walk;
        for (const DisplayOp& op : list.ops()) {
            const auto* draw = std::get_if<DrawLayerOp>(&op);
            if (!draw) {
                walk.step(op);
                continue;
            }
            if (const DisplayList* picture = scene.pictureOf(draw->layer.get()))
                bounds |=
                    (QTransform::fromTranslate(draw->offset.dx, draw->offset.dy) * walk.current)
                        .mapRect(drawnBounds(*picture, scene));
        }
        known.emplace(&list, bounds);
        return bounds;
    }

    // The same list in both scenes (a screen's root, which keeps its picture while the controls
    // on it repaint): its own ops draw alike, so only the layers it draws are compared. The
    // same as diffLists finds for two equal lists, without comparing each op with itself.
    void diffLayersOf(const DisplayList& list, const QTransform& base)
    {
        TransformWalk walk{base, {}};
        const std::vector<DisplayOp>& ops = list.ops();
        for (std::size_t i = 0; i < ops.size() && !m_covered; ++i) {
            const DisplayOp& op = ops[i];
            if (const auto* draw = std::get_if<DrawLayerOp>(&op)) {
                const DisplayList* pa = m_before.pictureOf(draw->layer.get());
                const DisplayList* pb = m_after.pictureOf(draw->layer.get());
                if (pa != pb || (pa && pa->traits().drawsLayers))
                    diffLists(pa, pb,
                              QTransform::fromTranslate(draw->offset.dx, draw->offset.dy) *
                                  walk.current);
                continue;
            }
            const auto* layer = std::get_if<SaveLayerOp>(&op);
            if (layer && layer->paint.imageFilter && !layer->paint.imageFilter->isColorOnly()) {
                // A filter that moves colour: when a layer in it changed, all it composites did.
                const std::size_t end = indexAfterRestore(list, i);
                if (!sameRange(list, i, end, list, i, end)) {
                    add(base, list.opBounds()[i]);
                    addRange(list, i + 1, end, base, m_before, walk.current, {});
                    addRange(list, i + 1, end, base, m_after, walk.current, {});
                }
                i = end - 1;
                continue;
            }
            walk.step(op);
        }
    }

    // Compares two lists drawn through `base` (list coordinates to device pixels).
    void diffLists(const DisplayList* a, const DisplayList* b, const QTransform& base)
    {
        // The same list draws the same, unless the layers it draws changed their pictures.
        if (m_covered || (a == b && (!a || !a->traits().drawsLayers)))
            return;
        if (a == b) {
            diffLayersOf(*a, base);
            return;
        }
        if (!a || !b) {
            if (a)
                add(base, drawnBounds(*a, m_before));
            if (b)
                add(base, drawnBounds(*b, m_after));
            return;
        }
        std::vector<QTransform> stack;
        QTransform current = base;
        std::size_t ia = 0, ib = 0;
        const std::size_t na = a->ops().size(), nb = b->ops().size();
        while (ia < na && ib < nb && !m_covered) {
            const DisplayOp& opA = a->ops()[ia];
            const DisplayOp& opB = b->ops()[ib];
            if (!(opA == opB)) {
                if (resizedInPlace(opA, opB, current)) {
                    ++ia;
                    ++ib;
                    continue;
                }
                if (realign(*a, ia, *b, ib, base, current))
                    continue;
            }
            if (opA.index() != opB.index()) {
                break;
            }
            bool stop = false;
            std::visit(Overloaded{
                           [&](const SaveLayerOp& la) {
                               const auto& lb = std::get<SaveLayerOp>(opB);
                               const std::size_t endA = indexAfterRestore(*a, ia);
                               const std::size_t endB = indexAfterRestore(*b, ib);
                               const bool spreads =
                                   la.paint.imageFilter && !la.paint.imageFilter->isColorOnly();
                               if (!(la == lb) || spreads) {
                                   // A changed layer, or one whose filter moves colour: when
                                   // anything in it changed, all it composites changed.
                                   if (!(la == lb) || !sameRange(*a, ia, endA, *b, ib, endB)) {
                                       add(base, a->opBounds()[ia]);
                                       add(base, b->opBounds()[ib]);
                                       addRange(*a, ia + 1, endA, base, m_before, current, {});
                                       addRange(*b, ib + 1, endB, base, m_after, current, {});
                                   }
                                   ia = endA;
                                   ib = endB;
                                   return;
                               }
                               stack.push_back(current);
                               ++ia;
                               ++ib;
                           },
                           [&](const SaveOp&) {
                               stack.push_back(current);
                               ++ia;
                               ++ib;
                           },
                           [&](const SaveBackfaceCullOp&) {
                               stack.push_back(current);
                               ++ia;
                               ++ib;
                           },
                           [&](const RestoreOp&) {
                               if (!stack.empty()) {
                                   current = stack.back();
                                   stack.pop_back();
                               }
                               ++ia;
                               ++ib;
                           },
                           [&](const TranslateOp& ta) {
                               if (!(ta == std::get<TranslateOp>(opB))) {
                                   stop = true;
                                   return;
                               }
                               current = QTransform::fromTranslate(ta.dx, ta.dy) * current;
                               ++ia;
                               ++ib;
                           },
                           [&](const TransformOp& ta) {
                               if (!(ta == std::get<TransformOp>(opB))) {
                                   stop = true;
                                   return;
                               }
                               current = toQTransform(ta.matrix) * current;
                               ++ia;
                               ++ib;
                           },
                           [&](const DrawLayerOp& la) {
                               const auto& lb = std::get<DrawLayerOp>(opB);
                               if (la.layer == lb.layer && la.offset == lb.offset) {
                                   const DisplayList* pa = m_before.pictureOf(la.layer.get());
                                   const DisplayList* pb = m_after.pictureOf(lb.layer.get());
                                   // Most layers of a frame kept their picture: no transform
                                   // is worked out for them.
                                   if (pa != pb || (pa && pa->traits().drawsLayers))
                                       diffLists(pa, pb,
                                                 QTransform::fromTranslate(la.offset.dx,
                                                                           la.offset.dy) *
                                                     current);
                               } else {
                                   add(base, a->opBounds()[ia]);
                                   add(base, b->opBounds()[ib]);
                                   addLayer(la, m_before, current);
                                   addLayer(lb, m_after, current);
                               }
                               ++ia;
                               ++ib;
                           },
                           [&](const auto& drawA) {
                               using Op = std::decay_t<decltype(drawA)>;
                               if (!(drawA == std::get<Op>(opB))) {
                                   if (isStateChange(opA)) {
                                       // A clip changed: what follows may show differently.
                                       stop = true;
                                       return;
                                   }
                                   add(base, a->opBounds()[ia]);
                                   add(base, b->opBounds()[ib]);
                               }
                               ++ia;
                               ++ib;
                           },
                       },
                       opA);
            if (stop)
                break;
        }
        addRange(*a, ia, na, base, m_before, current, stack);
        addRange(*b, ib, nb, base, m_after, current, std::move(stack));
    }

    // A rectangle filled in one plain colour, or a rectangular clip, that only changed its
    // bounds (a background or a clip the size of a resized window): the pixels both rectangles
    // cover whole show what they showed, so only where the two differ is damaged, and the ops
    // after a clip are compared as before. Needs a transform without rotation, which maps
    // rectangles to rectangles.
    bool resizedInPlace(const DisplayOp& opA, const DisplayOp& opB, const QTransform& current)
    {
        if (current.type() > QTransform::TxScale)
            return false;
        if (const auto* fa = std::get_if<DrawRectOp>(&opA)) {
            const auto* fb = std::get_if<DrawRectOp>(&opB);
            if (!fb || !(fa->paint == fb->paint) || !isPlainFill(fa->paint))
                return false;
            addRectChange(current, fa->rect, fb->rect);
            return true;
        }
        if (const auto* ca = std::get_if<ClipRectOp>(&opA)) {
            const auto* cb = std::get_if<ClipRectOp>(&opB);
            if (!cb || ca->antiAlias != cb->antiAlias)
                return false;
            addRectChange(current, ca->rect, cb->rect);
            return true;
        }
        return false;
    }

    // A fill whose every pixel depends only on whether the rectangle covers it.
    static bool isPlainFill(const Paint& paint)
    {
        return paint.style == PaintStyle::fill && !paint.shader && !paint.maskFilter &&
               !paint.imageFilter && paint.blendMode == BlendMode::srcOver;
    }

    // The device pixels where two rectangles (through `transform`) cover differently: those
    // either touches but not both cover whole. An edge that moved has a pixel of slack on both
    // sides of it for anti-aliasing; one that stayed covers its pixels as it did.
    void addRectChange(const QTransform& transform, const Rect& a, const Rect& b)
    {
        const QRectF da = transform.mapRect(toQRectF(a));
        const QRectF db = transform.mapRect(toQRectF(b));
        const int left = da.left() != db.left() ? 1 : 0;
        const int top = da.top() != db.top() ? 1 : 0;
        const int right = da.right() != db.right() ? 1 : 0;
        const int bottom = da.bottom() != db.bottom() ? 1 : 0;
        const auto touched = [&](const QRectF& d) {
            return d.toAlignedRect().adjusted(-left, -top, right, bottom);
        };
        const auto whole = [&](const QRectF& d) {
            return QRect(QPoint(int(std::ceil(d.left())), int(std::ceil(d.top()))),
                         QPoint(int(std::floor(d.right())) - 1, int(std::floor(d.bottom())) - 1))
                .adjusted(left, top, -right, -bottom);
        };
        QRegion changed = QRegion(touched(da)) | QRegion(touched(db));
        if (a.isFinite() && b.isFinite()) {
            const QRect kept = whole(da) & whole(db);
            if (kept.isValid())
                changed -= kept;
        }
        m_damage |= changed & m_target;
        limitRects();
    }

    // When the lists differ at this point by a few draws (a paragraph that gained or lost a run,
    // or the clip around its runs), damages those draws and steps over them, so the lists line
    // up again.
    bool realign(const DisplayList& a, std::size_t& ia, const DisplayList& b, std::size_t& ib,
                 const QTransform& base, const QTransform& current)
    {
        constexpr std::size_t kLookAhead = 16;
        // Whether the ops can be stepped over without changing the state of what follows:
        // draws, and saves with everything up to their restore.
        auto drawsOnly = [](const DisplayList& list, std::size_t from, std::size_t count) {
            int depth = 0;
            for (std::size_t i = from; i < from + count; ++i) {
                const DisplayOp& op = list.ops()[i];
                if (isSave(op)) {
                    ++depth;
                } else if (std::holds_alternative<RestoreOp>(op)) {
                    if (--depth < 0)
                        return false;
                } else if (depth == 0 && !isDrawOp(op)) {
                    return false;
                }
            }
            return depth == 0;
        };
        // Whether a[i..] and b[j..] agree for the next few ops (to the end of either).
        auto agree = [&](std::size_t i, std::size_t j) {
            for (std::size_t k = 0; k < 2; ++k) {
                if (i + k >= a.ops().size() || j + k >= b.ops().size())
                    return k > 0;
                if (!(a.ops()[i + k] == b.ops()[j + k]))
                    return false;
            }
            return true;
        };
        // Only where the ops' digests match can the lists agree again: when every op moved (a
        // table laid out at a new width) none do, and nothing is compared op by op.
        const std::vector<std::uint64_t>& digestsA = digestsOf(a);
        const std::vector<std::uint64_t>& digestsB = digestsOf(b);
        const std::size_t reachA = std::min(kLookAhead, a.ops().size() - 1 - ia);
        const std::size_t reachB = std::min(kLookAhead, b.ops().size() - 1 - ib);
        std::vector<RealignStep>& steps = m_steps;
        steps.clear();
        for (std::size_t da = 0; da <= reachA; ++da) {
            for (std::size_t db = 0; db <= reachB; ++db) {
                if (digestsA[ia + da] == digestsB[ib + db] && da + db > 0)
                    steps.push_back({da, db});
            }
        }
        // The fewest ops stepped over in both lists (replacements, insertions, deletions) after
        // which they agree again; of as many, the fewest in the old list.
        std::sort(steps.begin(), steps.end(), [](const RealignStep& x, const RealignStep& y) {
            return x.da + x.db != y.da + y.db ? x.da + x.db < y.da + y.db : x.da < y.da;
        });
        for (const auto [da, db] : steps) {
            if (!agree(ia + da, ib + db) || !drawsOnly(a, ia, da) || !drawsOnly(b, ib, db))
                continue;
            addRange(a, ia, ia + da, base, m_before, current, {});
            addRange(b, ib, ib + db, base, m_after, current, {});
            ia += da;
            ib += db;
            return true;
        }
        return false;
    }

    // The digests of a list's ops, worked out once per list.
    const std::vector<std::uint64_t>& digestsOf(const DisplayList& list)
    {
        auto [it, added] = m_digests.try_emplace(&list);
        if (added) {
            it->second.reserve(list.ops().size());
            for (const DisplayOp& op : list.ops())
                it->second.push_back(digestOf(op));
        }
        return it->second;
    }

    static bool isDrawOp(const DisplayOp& op)
    {
        return !(std::holds_alternative<SaveOp>(op) || std::holds_alternative<SaveLayerOp>(op) ||
                 std::holds_alternative<SaveBackfaceCullOp>(op) ||
                 std::holds_alternative<RestoreOp>(op) || std::holds_alternative<TranslateOp>(op) ||
                 std::holds_alternative<TransformOp>(op) || isStateChange(op));
    }

    static bool isStateChange(const DisplayOp& op)
    {
        return std::holds_alternative<ClipRectOp>(op) || std::holds_alternative<ClipRRectOp>(op) ||
               std::holds_alternative<ClipPathOp>(op);
    }

    // Whether two op ranges draw the same, the layers in them included.
    bool sameRange(const DisplayList& a, std::size_t fromA, std::size_t toA, const DisplayList& b,
                   std::size_t fromB, std::size_t toB) const
    {
        if (toA - fromA != toB - fromB)
            return false;
        for (std::size_t i = 0; i < toA - fromA; ++i) {
            const DisplayOp& opA = a.ops()[fromA + i];
            const DisplayOp& opB = b.ops()[fromB + i];
            if (!(opA == opB))
                return false;
            if (const auto* layer = std::get_if<DrawLayerOp>(&opA)) {
                const DisplayList* pa = m_before.pictureOf(layer->layer.get());
                const DisplayList* pb = m_after.pictureOf(layer->layer.get());
                if ((pa ? m_before.contentHash(*pa) : 0) != (pb ? m_after.contentHash(*pb) : 0))
                    return false;
            }
        }
        return true;
    }

    const Scene& m_before;
    const Scene& m_after;
    QRect m_target;
    QTransform m_root;
    QRegion m_damage;
    // The damage holds the whole target.
    bool m_covered = false;
    // Op digests of the lists realign() searched, and its candidate steps.
    std::unordered_map<const DisplayList*, std::vector<std::uint64_t>> m_digests;
    std::vector<RealignStep> m_steps;
    // drawnBounds of the lists that draw layers, per scene.
    std::unordered_map<const DisplayList*, QRectF> m_drawnBefore;
    std::unordered_map<const DisplayList*, QRectF> m_drawnAfter;
};

} // namespace

std::vector<BackdropArea> sceneBackdrops(const Scene& scene, double devicePixelRatio,
                                         QSize deviceSize)
{
    std::vector<BackdropArea> backdrops;
    collectBackdrops(scene.root().get(), scene,
                     QTransform::fromScale(devicePixelRatio, devicePixelRatio),
                     QRect(QPoint(0, 0), deviceSize), backdrops);
    return backdrops;
}

QRegion growIntoBackdrops(QRegion damage, const std::vector<BackdropArea>& backdrops)
{
    // Each backdrop grows the damage once; a backdrop that the growth of another reaches is
    // grown in a later pass.
    std::vector<bool> grown(backdrops.size(), false);
    for (int pass = 0; pass < 4; ++pass) {
        const QRegion before = damage;
        bool any = false;
        for (std::size_t i = 0; i < backdrops.size(); ++i) {
            const BackdropArea& b = backdrops[i];
            if (grown[i] || !before.intersects(b.area))
                continue;
            QRegion reached;
            for (const QRect& r : before& b.area)
                reached |= r.adjusted(-b.reach, -b.reach, b.reach, b.reach);
            damage |= reached & b.area;
            if (damage.rectCount() > kMaxDamageRects)
                damage = damage.boundingRect();
            grown[i] = true;
            any = true;
        }
        if (!any)
            break;
    }
    return damage;
}

QRegion sceneDamage(const Scene& before, const Scene& after, double devicePixelRatio,
                    QSize deviceSize)
{
    return Differ(before, after, devicePixelRatio, deviceSize).run();
}

} // namespace tk
