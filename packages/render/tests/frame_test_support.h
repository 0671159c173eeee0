/*
 * Puts a markup document on screen the way a page appears in an app: parsed, turned into views,
 * wrapped in an actions handler and placed in an overlay. Tests call showPage first, then tap or
 * look up elements by their markup key and read the actions collected in heardActions.
 */
#pragma once

// A fixture for the page-frame elements: markup shown through the page pipeline under an
// actions handler that records the actions reaching it, with the document's variables at hand.

#include "text_input_fixture.h"

#include "render/document_render.h"
#include "render/quorl_actions.h"

#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/overlay.h"

namespace quorl::testing {

class FramePageTest : public TextInputTest {
protected:
    void showPage(const QString& markup, tk::Size size = {400, 600})
    {
        parse(markup);
        tk::ViewPtr page = tk::make<QuorlActions>({.onAction =
                                                       [this](const QString& action) {
                                                           heardActions << action;
                                                           return true;
                                                       },
                                                   .child = quorlDocumentView(root)});
        m_pageEntry = std::make_shared<tk::OverlayEntry>(tk::OverlayEntry::Options{
            .builder = [page](tk::BuildContext&) -> tk::ViewPtr { return page; }});
        // The counter gives the Overlay a new key on each call, so a second page in the same test
        // starts a new overlay with its own entry instead of updating the one before.
        tester.pumpView(tk::make<tk::AppRoot>({.child = tk::make<tk::Overlay>(
                                                   {.key = tk::valueKey(Value(++m_pageCount)),
                                                    .initialEntries = {m_pageEntry}})}),
                        size);
    }
    void tapKey(const QString& key)
    {
        tester.tap(tk::Finder::byKey(Value(key)));
        tester.pump();
    }
    bool shows(const QString& key) const
    {
        return !tester.findAll(tk::Finder::byKey(Value(key))).empty();
    }

    // Grows over the whole test: showing another page does not clear it.
    QStringList heardActions;

private:
    std::shared_ptr<tk::OverlayEntry> m_pageEntry;
    int m_pageCount = 0;
};

} // namespace quorl::testing
