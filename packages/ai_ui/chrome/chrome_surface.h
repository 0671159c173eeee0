#pragma once

// ChromeSurface: the native view that shows one of the editor's own markup screens. It reads the
// document's text, parses it with its imports, checks it and renders it in the runtime scope
// "editor-chrome"; it hands the document's action texts to its host, loads again after every
// markup change while a development folder supplies the markup, and shows the host's native
// fallback, with one "[chrome]" line giving the reason, whenever the document cannot be shown
// (chrome_document_load.h lists the reasons).
//
//   tk::make<ChromeSurface>({.load = [loader] { return loader->loadMarkup(u"chrome/export"_qs); },
//                            .fallback = [](tk::BuildContext&) { return nativeExportScreen(); },
//                            .path = u"chrome/export.quorl"_qs,
//                            .importLoader = [loader](QString path) { ... },
//                            .onAction = [this](const QString& a) { return handleExport(a); }})
//
// States: loading (no document yet: the placeholder), showing (the last document that loaded),
// fallen back (the fallback). A failure keeps the last document and its texts; a markup change
// clears the fallback and loads again, so a screen repaired during development replaces the
// native one without reopening. Loads that end after the surface left the screen change
// nothing; of two overlapping loads the later completion wins.
//
// Actions: a text the document sends (with the markup function action(...) or an action intent
// from a view inside it) goes to `onAction` first; one it declines is dispatched as an action
// intent from the surface's own position to the enclosing action views, and counts as handled
// only when one of them says so.
//
// Engine thread only.

#include "ai_ui/chrome/chrome_document_load.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace quorl {

class ChromeSurface final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // Gives the document's text, or none.
        ChromeTextLoader load{};
        // The native screen shown when the document cannot be shown.
        std::function<tk::ViewPtr(tk::BuildContext&)> fallback{};
        // The document's path with its extension ("chrome/export.quorl"): its relative imports
        // resolve against it and log lines name it.
        QString path{};
        ChromeImportLoader importLoader{};
        // Added to the document's variables before it renders. "language" ("en", "ru") is the
        // interface's language unless given here. Other variables on a later build load the
        // document again with them.
        std::vector<std::pair<QString, Value>> variables{};
        // The host's action handler; answers whether it handled the text.
        std::function<bool(const QString& action)> onAction{};
        // Shown until the first document is ready; an empty box when absent.
        tk::ViewPtr placeholder{};
        // After each successful load, once the frame that shows the document was drawn.
        std::function<void()> onReady{};
    };
    TK_VIEW_CLASS(ChromeSurface)
    TK_VIEW_FACTORY(ChromeSurface)
    explicit ChromeSurface(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
