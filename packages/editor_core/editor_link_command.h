#pragma once

// What an editor window is asked to do by a launch, a second launch or a "quorl:" link: open a
// project folder, open an empty window, start the new-project flow, or let the user pick a
// project folder.
//
//   quorl://open?path=/home/me/site   OpenProject
//   quorl://new-window                NewWindow
//   quorl://new-project               NewProject
//   quorl://open-project              PickProject
//
// The forms without "//" ("quorl:new-window") work too.

#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace quorl {

struct OpenProject {
    // Absolute path of the project folder.
    QString path;
    // The command came from a "quorl:" link, which any program or web page can hand the
    // editor: the project must pass the workspace-trust check before anything of it runs.
    bool fromLink = false;

    // quorl://open?path=<path>
    [[nodiscard]] QUrl link() const;

    friend bool operator==(const OpenProject&, const OpenProject&) = default;
};

struct NewWindow {
    friend bool operator==(const NewWindow&, const NewWindow&) = default;
};

struct NewProject {
    friend bool operator==(const NewProject&, const NewProject&) = default;
};

struct PickProject {
    friend bool operator==(const PickProject&, const PickProject&) = default;
};

using EditorLinkCommand = std::variant<OpenProject, NewWindow, NewProject, PickProject>;

// The command of a "quorl:" link; nothing for another scheme, an unknown target, or "open"
// without a non-empty absolute "path". An OpenProject from a link is marked fromLink.
[[nodiscard]] std::optional<EditorLinkCommand> editorCommandFromLink(const QUrl& link);

// The command's canonical link: "quorl://open?path=..." (the path query-encoded),
// "quorl://new-window", "quorl://new-project" or "quorl://open-project". Two links for one command
// written differently have one canonical form.
[[nodiscard]] QUrl editorCommandLink(const EditorLinkCommand& command);

} // namespace quorl
