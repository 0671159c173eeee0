#pragma once

// "EditorHeaderData": what the studio header screen and the chat pane's mode strip show: the
// project's name, the selected build configuration's kind and target, the synced revision, the
// open document's save state, the studio mode, the header's action buttons and its back, share
// and export actions. Its children are lifecycle slots, always "ready"; every publication
// notifies.
//
// handleEditorHeaderAction is the router the studio shell calls with its header action handler.
//
// Engine thread only.

#include "editor_builders/data_element.h"

#include <QString>

#include <functional>
#include <memory>

namespace quorl {

class EditorProjectSource;

struct EditorHeaderServices {
    std::shared_ptr<EditorProjectSource> project{};
    // The open document's save state: its name ("idle", "saved", "dirty", "error") and the
    // notifier that tells its changes. Both belong to the window's plug-in.
    std::function<QString()> saveState{};
    ChangeNotifier* saveStatus = nullptr;
    // The platform sync state: its revision label (empty until a sync or a synced project is
    // known) and its notifier; none without platform sync.
    std::function<QString()> revisionLabel{};
    ChangeNotifier* syncState = nullptr;
};

// Accepts "mode:designer", "mode:developer" and "studio:" followed by "skills", "history",
// "export" or "tour", passing them whole to `onAction`; false for every other text.
bool handleEditorHeaderAction(const QString& action,
                              const std::function<void(const QString&)>& onAction);

class EditorHeaderDataBuilder final : public EditorDataBuilder {
public:
    explicit EditorHeaderDataBuilder(EditorHeaderServices services);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;

    static const std::vector<QString>& outputKeys();

private:
    std::shared_ptr<const EditorHeaderServices> m_services;
};

} // namespace quorl
