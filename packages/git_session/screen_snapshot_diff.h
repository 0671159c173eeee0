#pragma once

// OffscreenScreenSnapshots: pictures of a changed screen before and after the change and of the
// pixels that differ, for the whole screen and for each branch of its state switchers. A side is
// rendered with the in-process artboard in an overlay entry placed outside the window, in a
// "git-snap:" runtime scope with the theme and strings of that side's revision, and captured
// after the layout settles; the two captures are compared with pixelmatch and the three PNGs are
// kept in a small cache from which the git window's pictures are fetched by key.
//
// A render fetches nothing from the network: its revision data answers the revision's files and
// nothing else, since old revisions may come from other people.
//
// Owned by the git service; one comparison runs at a time, in call order. Engine thread only.

#include "git_session/snapshot_diff_result.h"

#include "render/data/strings_controller.h"
#include "render/theme_controller.h"
#include "visual_edit/screen_variants.h"

#include "async/serial_turns.h"
#include "async/task.h"
#include "base/value_map.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tk {
class OverlayState;
}

namespace quorl {

// Project-relative path ("/" separators) to text, in the order the revision listed them.
using SnapshotFiles = std::vector<std::pair<QString, QString>>;

struct SnapshotSide {
    QString source;
    // Every file of the project at that revision; empty: the working tree on disk.
    SnapshotFiles files;
};

// The editor's ambient recipe: what a revision's theme and strings are made of.
struct SnapshotRecipe {
    ValueMap baseThemeDocuments;
    QuorlThemeLayers themeLayers;
    QuorlStringSources stringTables;
    std::optional<QString> themeMode;
    std::optional<QString> locale;
    std::optional<QString> fallbackLocale;
};

// One pair to compare: the whole screen (empty label) or one switcher branch.
struct SnapshotPairSpec {
    QString label;
    // "added", "removed", "same" or "changed".
    QString state;
    std::optional<ArtboardPin> beforePin;
    std::optional<ArtboardPin> afterPin;
};

struct SnapshotBranch {
    ArtboardPin pin;
    // The branch's structural dump.
    QString text;
};

class OffscreenScreenSnapshots : public std::enable_shared_from_this<OffscreenScreenSnapshots> {
public:
    static constexpr double kWidth = 390;
    static constexpr double kHeight = 844;
    // How far left of the overlay's origin the render is placed (outside the window).
    static constexpr double kOffscreenLeft = 1390;
    static constexpr int kSettleMs = 300;
    static constexpr int kFrameLimitMs = 8000;
    static constexpr int kVariantLimit = 8;
    // How many PNGs and memoised pairs are kept, the oldest dropped first.
    struct Limits {
        int pngs = 48;
        int pairs = 256;
    };

    std::function<tk::OverlayState*()> overlayProvider;
    // A working-tree file's text by absolute path; none on any failure (a path outside the
    // project among them).
    std::function<std::optional<QString>(const QString& path)> diskLoader;
    // The working tree's project folder, whose data files (its theme layers, its strings) the
    // working-tree side reads through `diskLoader`; none: that side is drawn in the editor's
    // own theme.
    std::function<std::optional<QString>()> workingTreeRoot;
    std::function<std::optional<SnapshotRecipe>()> recipeProvider;
    Limits limits;

    // None for an app-shell screen, a new screen, or when nothing could be drawn. `path` is the
    // screen file's absolute path.
    [[nodiscard]] Task<std::optional<SnapshotDiffResult>>
    compare(SnapshotSide after, std::optional<SnapshotSide> before, QString path);
    // A remembered PNG by its key.
    [[nodiscard]] std::optional<QByteArray> bytes(const QString& key) const;

    // Whether some line of the source starts with the word "AppMainBuilder".
    [[nodiscard]] static bool isAppShellSource(const QString& source);
    // The pairs to compare: the whole screen first, then the branches of both sources.
    [[nodiscard]] static std::vector<SnapshotPairSpec>
    pairSpecs(const std::optional<QString>& beforeSource, const QString& afterSource,
              const QString& path);
    // Label ("<switcher> → <variant>") to branch, in walk order; what was found before a
    // failure.
    [[nodiscard]] static std::vector<std::pair<QString, SnapshotBranch>>
    branchesOf(const QString& source, const QString& path);
    // The revision's root: `path` without the first file name it ends with, else its folder.
    [[nodiscard]] static QString rootOf(const QString& path, const SnapshotFiles& files);

private:
    struct Pair {
        QString beforeKey;
        QString afterKey;
        QString diffKey;
        double ratio = 0;
    };
    struct Capture {
        QByteArray png;
        QByteArray rgba;
    };
    struct World;
    using ImportLoader = std::function<Task<std::optional<QString>>(QString name)>;


    Task<std::optional<SnapshotDiffResult>> compareNow(SnapshotSide after,
                                                       std::optional<SnapshotSide> before,
                                                       QString path);
    Task<std::optional<Pair>> drawPair(QString path, SnapshotSide before, SnapshotSide after,
                                       SnapshotPairSpec spec);
    [[nodiscard]] QString cacheKey(const QString& path, const SnapshotSide& before,
                                   const SnapshotSide& after, const SnapshotPairSpec& spec) const;
    Task<std::optional<Capture>> render(SnapshotSide side, QString path,
                                        std::optional<ArtboardPin> pin);
    Task<std::shared_ptr<World>> worldFor(SnapshotSide side);
    [[nodiscard]] ImportLoader loaderFor(const SnapshotSide& side, const QString& path) const;
    void remember(const QString& key, QByteArray bytes);
    [[nodiscard]] bool holdsPictures(const Pair& pair) const;

    std::vector<std::pair<QString, QByteArray>> m_pngCache;
    std::vector<std::pair<QString, Pair>> m_pairCache;
    SerialTurns m_turns;
};

} // namespace quorl
