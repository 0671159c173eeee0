#pragma once

// A frame's layer tree, frozen when the frame is submitted. The root picture draws repaint
// boundaries through their PictureLayers, whose pictures change when a boundary repaints; a
// Scene records which picture every layer had, so the submitted frame stays what it was while
// the engine paints the next one (and the two can be compared).
//
// Effect layers (opacity, clips, transforms, colour and image filters, backdrops, shader masks,
// back-face culls) are the save, clip, transform and save-layer ops around the layers inside the
// pictures; a boundary's picture is its offset layer.
//
// Immutable once captured; may be read on any thread.

#include <QRegion>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tk {

class DisplayList;
class PictureLayer;

class Scene {
public:
    Scene() = default;
    // Walks the root picture and every layer it draws, recording each layer's current picture
    // (room made for `expectedLayers` first: the count of the frame before).
    [[nodiscard]] static Scene capture(std::shared_ptr<const DisplayList> root,
                                       std::size_t expectedLayers = 0);

    const std::shared_ptr<const DisplayList>& root() const { return m_root; }
    bool isEmpty() const { return !m_root; }
    // The picture the layer had when the scene was captured (null when the scene does not draw
    // the layer or it had none).
    const DisplayList* pictureOf(const PictureLayer* layer) const;
    // A hash of everything the picture draws, the pictures of the layers inside it included:
    // equal for equal content, different (with overwhelming likelihood) otherwise.
    std::uint64_t contentHash(const DisplayList& picture) const;
    std::size_t layerCount() const { return m_layerCount; }
    // Whether any picture of the scene reads what lies beneath it (backdrops among them): when
    // none does, no backdrop needs looking for.
    bool readsDestination() const { return m_readsDestination; }

private:
    // A layer and the picture it had. The layers are kept alive by the pictures that draw them,
    // and those by the scene.
    struct LayerPicture {
        const PictureLayer* layer = nullptr;
        std::shared_ptr<const DisplayList> picture;
    };

    void captureLayers(const DisplayList& list);
    // The slot of `layer` in m_slots: its own, or the empty one where it would go.
    std::size_t slotOf(const PictureLayer* layer) const;
    // Adds `layer` unless it is there; returns its entry and whether it was added.
    std::pair<LayerPicture*, bool> addLayer(const PictureLayer* layer);
    // Empty slots for `layers` layers (twice as many, a power of two).
    void reserveSlots(std::size_t layers);

    std::shared_ptr<const DisplayList> m_root;
    // Open addressing by the layer's address (a power of two of slots, at most half full): a
    // frame captures every layer of the screen, hundreds of them, without an allocation each.
    std::vector<LayerPicture> m_slots;
    std::size_t m_layerCount = 0;
    int m_slotShift = 64;
    mutable std::unordered_map<const DisplayList*, std::uint64_t> m_hashes;
    bool m_readsDestination = false;
};

// Where a backdrop filter reads what lies behind it, in device pixels: its bounds with the blur's
// reach around them (`area`), and that reach.
struct BackdropArea {
    QRect area;
    int reach = 0;
};

// The backdrop filters a scene draws in a `deviceSize` frame at `devicePixelRatio`.
[[nodiscard]] std::vector<BackdropArea> sceneBackdrops(const Scene& scene, double devicePixelRatio,
                                                       QSize deviceSize);

// Damage that touches a backdrop changes what the backdrop blurs within the blur's reach of it:
// the damage grown by the reach, within the backdrop's area (once per backdrop; a backdrop that
// another's growth reaches grows it in turn).
[[nodiscard]] QRegion growIntoBackdrops(QRegion damage, const std::vector<BackdropArea>& backdrops);

// The device pixels of a `deviceSize` frame drawn at `devicePixelRatio` that differ between two
// scenes: the union of the old and new bounds of every op that changed, found by comparing the
// pictures op by op (a changed layer is compared with its own previous picture; the comparison
// ends once the damage holds the whole frame). Content that is blurred spreads the damage by the
// blur's reach; damage that touches a backdrop filter grows by the backdrop's reach
// (growIntoBackdrops).
[[nodiscard]] QRegion sceneDamage(const Scene& before, const Scene& after, double devicePixelRatio,
                                  QSize deviceSize);

} // namespace tk
