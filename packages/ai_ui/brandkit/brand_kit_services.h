#pragma once

// What the studio's brand kit screens and their data elements are made with: the operations of
// the window's brand-kit library, font library and icon library, the counters that tell them to
// read again, and the chat panel of the edit screen. The editor fills it once per window; an
// operation left empty means the window cannot do that (the screens then offer less, never
// fail).
//
// Engine thread only.

#include "ai_ui/brandkit/brand_kit_summary.h"
#include "editor_core/brand_kit_view.h"
#include "editor_core/library_font_entries.h"

#include "async/notifier.h"
#include "async/task.h"
#include "base/result.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tk {
class BuildContext;
class View;
using ViewPtr = std::shared_ptr<const View>;
} // namespace tk

namespace quorl {

struct BrandKitServices {
    // The kits of the library, by folder name.
    std::function<Task<Result<std::vector<BrandKitSummary>>>()> catalog{};
    // Grows by one after every create, delete and save of a kit.
    std::shared_ptr<ValueNotifier<int>> revision = std::make_shared<ValueNotifier<int>>(0);
    // Grows by one after every change of the open project's ambient files.
    std::shared_ptr<ValueNotifier<int>> assetsRevision = std::make_shared<ValueNotifier<int>>(0);
    std::function<Task<Result<void>>(QString name)> create{};
    std::function<Task<Result<void>>(QString uid)> remove{};
    std::function<Task<Result<void>>(BrandKitSaveRequest request)> save{};
    // None when no kit has the uid.
    std::function<Task<std::optional<BrandKitView>>(QString uid)> loadView{};
    // The names of the projects that use the kit.
    std::function<Task<std::optional<QStringList>>(QString uid)> usage{};
    // Describes the kit to the agent (the draft's context snapshot), or clears that (none).
    std::function<void(std::optional<Value> snapshot)> context{};

    std::function<Task<Result<std::vector<AiFontEntry>>>()> fontCatalog{};
    // Whether the family can now be drawn in its own face.
    std::function<Task<bool>(QString slug, QString family)> ensureFontPreview{};
    // Copies the library's font into the kit's folder.
    std::function<Task<Result<KitLibraryFile>>(QString uid, QString slug)> vendorFont{};
    // Asks for a font file and adds it to the library; none when the person cancelled.
    std::function<Task<Result<std::optional<AiFontEntry>>>()> importLocalFont{};

    std::function<Task<Result<std::vector<AiIconFontEntry>>>()> iconCatalog{};
    // The first glyph names of the set, registered for previews; none when unavailable.
    std::function<Task<std::optional<QStringList>>(QString slug, QString family)>
        ensureIconPreview{};
    // Copies the library's icon font into the kit's folder.
    std::function<Task<Result<KitLibraryFile>>(QString uid, QString slug)> vendorIcon{};
    // Every glyph name of the set, sorted; none when unavailable.
    std::function<Task<std::optional<QStringList>>(QString slug, QString family)> iconNames{};

    // The agent chat panel of the edit screen's left column; none shows nothing there.
    std::function<tk::ViewPtr(tk::BuildContext&)> chatPanel{};
    // Puts plain text on the clipboard.
    std::function<void(const QString& text)> copyText{};
};

} // namespace quorl
