#pragma once

// A project page shown as "quorl view" shows it (its storage, records, strings, fonts, images,
// precached data, under an app root and a navigator), but in the headless view tester instead of
// a window, so that a script of user steps can drive it and read what it shows after each step.
//
// The steps are those of the parity kit's step scripts: tap the text X, type Y into the field
// labelled or hinted L, press a key, reload the page, resize the window. Each step is followed
// by settling: frames on fake time while real events (file reads, loopback HTTP replies) are
// served, until every HTTP request has its answer and the shown texts have stayed the same for
// a while.
//
// Create, use and destroy on the thread that made the QGuiApplication; one session at a time.

#include "base/result.h"

#include "toolkit/foundation/geometry.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tk {
class Element;
class ViewTester;
} // namespace tk

namespace quorl {

class PageReports;
class PageRuntime;
class QuorlRootElement;
class QuorlThemeController;

class NativePageSession {
public:
    // Installs the page's hosts in `tester`'s engine; show() parses and shows the page.
    NativePageSession(tk::ViewTester& tester, QString page, tk::Size size);
    ~NativePageSession();
    NativePageSession(const NativePageSession&) = delete;
    NativePageSession& operator=(const NativePageSession&) = delete;

    // Parses the page anew and shows it (a reload keeps what the page stored).
    [[nodiscard]] Result<void> show();
    [[nodiscard]] Result<void> tapText(const QString& text);
    [[nodiscard]] Result<void> typeInto(const QString& field, const QString& text);
    // A key by name: "Enter", "Tab", "Escape", "Backspace".
    [[nodiscard]] Result<void> press(const QString& key);
    void resize(double width);
    // Frames and events until the texts stay the same.
    void settle();

    // The texts the page shows, one entry per line of a shown text view (icons left out).
    [[nodiscard]] QStringList shownTexts() const;
    // The colour of the window's bottom left corner (the page's background unless something
    // covers it), as "#rrggbb".
    [[nodiscard]] QString cornerColor() const;
    // Render errors, error views, parse warnings and toolkit issues since the last call.
    [[nodiscard]] QStringList takeProblems();
    // Addresses the page asked to open outside the app since the last call.
    [[nodiscard]] QStringList takeOpenedOutside();

private:
    // The first shown text view whose text is `text`, or null.
    tk::Element* shownTextElement(const QString& text) const;
    void tapElement(tk::Element& element);
    void pumpFor(int fakeMilliseconds);

    tk::ViewTester& m_tester;
    QString m_page;
    tk::Size m_size;
    std::shared_ptr<PageReports> m_reports;
    std::unique_ptr<PageRuntime> m_runtime;
    std::shared_ptr<QuorlThemeController> m_theme;
    std::shared_ptr<QuorlRootElement> m_root;
    int m_reportedProblems = 0;
    std::shared_ptr<QStringList> m_openedOutside = std::make_shared<QStringList>();
    // HTTP requests of the page that have not been answered yet.
    std::shared_ptr<int> m_requestsUnderWay = std::make_shared<int>(0);
};

} // namespace quorl
