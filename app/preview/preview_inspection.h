#pragma once

// The guest's inspector: select mode, picking, the selection and its path, and the host commands
// that read the rendered screen ("highlightElement", "clearHighlight", "inspectScreen",
// "setSelectMode", "commitSelection"). It owns the GuestInspector that the guest's surface
// registers its tags with, and tells the host "selected" with the element's node id, source
// location and selection chain when the user picks one.
//
// The ordered screen nodes are collected once per produced frame and reused until the next, so
// hover picks between two frames share one walk and one numbering.
//
// Owned by the preview's root state; engine thread only.

#include "preview/preview_badges.h"
#include "preview/preview_commands.h"

#include "render/inspector/screen_facts.h"

#include "toolkit/foundation/geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tk {
class RenderBox;
} // namespace tk

namespace quorl {

class GuestInspector;

class PreviewInspection {
public:
    struct Hooks {
        // The render box of the content's repaint boundary; null before the first frame.
        std::function<tk::RenderBox*()> contentRoot;
        // The text of a source file for locations (the editor's buffers, else the file).
        std::function<std::optional<QString>(const QString& path)> readSource;
        // Asks for a rebuild of the preview (select mode changed, a badge moved).
        std::function<void()> rebuild;
        // The root of the document rendered last; null before the first render.
        std::function<const QuorlElement*()> documentRoot;
        std::function<std::optional<QString>()> documentPath;
        // The storage rows ("key", "value") of the preview's own storage.
        std::function<Value()> storageRows;
        // Draws a frame soon (after a variable was written).
        std::function<void()> forceFrame;
    };

    explicit PreviewInspection(Hooks hooks);
    ~PreviewInspection();

    const std::shared_ptr<GuestInspector>& inspector() const { return m_inspector; }
    void addCommands(PreviewCommandTable& table);

    [[nodiscard]] bool selectMode() const { return m_selectMode; }
    // Pointer input of the select layer, in the window's logical coordinates.
    void pickHover(tk::Offset globalPoint);
    void pickCommit(tk::Offset globalPoint);

    // After a render's frame: finds the selection again by its path.
    void reanchorSelection();
    // A render for another entry document starts.
    void dropSelectionPath() { m_selectionPath.reset(); }

    // The badges over the content (each none when hidden).
    [[nodiscard]] const std::optional<PreviewBadge>& selectionBadge() const
    {
        return m_selectionBadge;
    }
    [[nodiscard]] const std::optional<PreviewBadge>& hoverBadge() const { return m_hoverBadge; }
    // Content units per logical window pixel, so that badges keep their size on screen.
    [[nodiscard]] double badgeScale() const;

    // The ordered nodes of the current frame.
    [[nodiscard]] const std::vector<ScreenNode>& orderedNodes();

private:
    void commitAt(tk::Offset point);
    void commitId(const QString& id);
    void commitHovered();
    void setSelectMode(bool enabled);
    [[nodiscard]] std::optional<tk::Offset> toContent(tk::Offset globalPoint);
    [[nodiscard]] std::vector<int> pickListAt(tk::Offset point);
    [[nodiscard]] std::shared_ptr<QuorlElement> elementForId(const QString& id);
    [[nodiscard]] Value highlightReply(const Value& id, bool marked);
    [[nodiscard]] Value collectSelection();
    [[nodiscard]] Value collectTree();
    [[nodiscard]] Value rootSize();
    void updateBadge(const std::shared_ptr<QuorlElement>& element, bool selection);
    void setBadge(std::optional<PreviewBadge>& holder, std::optional<PreviewBadge> badge);
    void scheduleBadgeSync();

    Hooks m_hooks;
    std::shared_ptr<GuestInspector> m_inspector;
    std::vector<ScreenNode> m_nodes;
    std::optional<std::int64_t> m_nodesFrame;
    std::optional<std::vector<int>> m_selectionPath;
    std::optional<QString> m_hoveredId;
    std::optional<tk::Offset> m_hoverPoint;
    std::optional<tk::Offset> m_lastPickPoint;
    int m_lastDrillIndex = 0;
    bool m_selectMode = false;
    std::optional<PreviewBadge> m_selectionBadge;
    std::optional<PreviewBadge> m_hoverBadge;
    bool m_badgeSyncScheduled = false;
    // Ends with the object, so a pending end-of-frame callback does nothing after it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorl
