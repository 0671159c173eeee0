#pragma once

// The system clipboard as the engine sees it: plain text only. The host installs its own on the
// engine's Binding (the window's clipboard, a fake in tests); without one nothing is copied and
// the clipboard reads empty.
//
// Used on the engine's thread; an implementation whose clipboard lives on another thread posts
// its writes there and answers reads from what it last heard.

#include <QString>

namespace tk {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    // The clipboard's text; empty when it holds none.
    virtual QString text() const = 0;
};

} // namespace tk
