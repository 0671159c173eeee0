#pragma once

// A clipboard in memory for tests: it holds the text last set and counts the writes, so a test
// can tell "copied an empty text" from "copied nothing". ViewTester installs one on its Binding.

#include "toolkit/services/clipboard.h"

namespace tk {

class FakeClipboard final : public Clipboard {
public:
    void setText(const QString& text) override
    {
        m_text = text;
        ++m_writes;
    }
    QString text() const override { return m_text; }

    int writes() const { return m_writes; }

private:
    QString m_text;
    int m_writes = 0;
};

} // namespace tk
