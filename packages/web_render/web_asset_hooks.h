#pragma once

// The asset hooks every web builder shares for the time of one compile: readers of project asset
// texts and file heads, the notices of used and probed assets, the notice of text refused on its
// way into CSS, the code highlighter of code blocks, the counter that numbers code blocks and the
// locale of their labels.
//
// Per engine: the hooks live in the calling thread's EngineContext, so a compile on one engine
// never changes what another engine's builders see. The compiler sets them with a
// WebAssetHooksScope around the synchronous part of a compile; the scope puts the previous hooks
// back when it ends, also when the compile throws.

#include "web_render/code_highlight.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace quorl {

struct WebAssetHooks {
    using TextReader = std::function<std::optional<QString>(const QString& path)>;
    using HeadReader = std::function<std::optional<QByteArray>(const QString& path)>;
    using AssetNotice = std::function<void(const QString& path)>;
    // Told every text that `checkedCssText` refuses.
    using CssRefusalNotice = std::function<void(const QString& text)>;
    // Told, for the author, why a picture shows nothing.
    using PictureNotice = std::function<void(const QString& message)>;
    // Colours the code of a code block: its language and code to coloured runs, or none for a
    // language it does not know.
    using CodeHighlighter = std::function<std::optional<WebHighlightedCode>(const QString& language,
                                                                            const QString& code)>;

    TextReader readAssetText;
    HeadReader readAssetHead;
    AssetNotice onAssetUrl;
    AssetNotice onAssetProbe;
    CssRefusalNotice onUnsafeCss;
    PictureNotice onMissingPicture;
    CodeHighlighter highlighter;
    int codeBlockCounter = 0;
    std::optional<QString> codeLocale;

    // The hooks of the calling engine (empty ones outside any engine or compile).
    [[nodiscard]] static WebAssetHooks& current();
};

// Installs hooks for the calling engine and puts the previous ones back when it ends.
class WebAssetHooksScope {
public:
    explicit WebAssetHooksScope(WebAssetHooks hooks);
    ~WebAssetHooksScope();
    WebAssetHooksScope(const WebAssetHooksScope&) = delete;
    WebAssetHooksScope& operator=(const WebAssetHooksScope&) = delete;

private:
    WebAssetHooks m_previous;
};

} // namespace quorl
