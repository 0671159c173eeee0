#pragma once

// ChromeFragmentSource: a markup text of the editor's chrome that a view parses itself (a chat
// message's layout). It reads the text once when started and again after every markup change in
// the development folder, and notifies once each time the text actually changes; a loader that
// fails or gives an empty text keeps the text it had.
//
// Owned by the view that uses it, which calls dispose() before letting it go. Engine thread only.

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/subscription.h"
#include "async/task.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class ChromeFragmentSource final : public ChangeNotifier {
public:
    using Loader = std::function<Task<std::optional<QString>>()>;

    explicit ChromeFragmentSource(Loader loader);
    ~ChromeFragmentSource() override;

    // Subscribes to the markup changes, then reads once.
    void start();
    // "" until a first text was read.
    const QString& text() const { return m_text; }
    // Ends the subscription; reads still running change nothing.
    void dispose();
    [[nodiscard]] bool disposed() const { return m_disposed; }

private:
    [[nodiscard]] Task<> read();

    Loader m_loader;
    QString m_text;
    bool m_disposed = false;
    Subscription m_markupChanges;
    LifetimeToken m_lifetime;
};

} // namespace quorl
