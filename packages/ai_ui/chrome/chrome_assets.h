#pragma once

// The runtime scope "editor-chrome" in which the editor's own markup screens render: data and
// asset reads of those documents go through the chrome asset loader, and their expressions see
// the application's runtime ambient scope.
//
// Per engine; engine thread only.

#include "render/host_interfaces.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class ChromeAssetLoader;

inline constexpr char16_t kEditorChromeScope[] = u"editor-chrome";

// Puts the scope "editor-chrome" into the register's scopes, replacing an earlier one: `loader`
// reads its data and assets, the application's runtime ambient scope of this moment (may be none)
// is its ambient.
void registerEditorChromeAssets(std::shared_ptr<QuorlDataLoaderInterface> loader);

// When the scope exists, an application runtime ambient is set and the scope holds another one,
// replaces the scope by one with the same id and loader and the current ambient. Otherwise
// nothing. Every chrome load calls it, so documents see the ambient of the running application
// also when it was made after the registration.
void ensureEditorChromeAmbient();

// The chrome asset loader's text and byte reads as the renderer's data loader. It holds the
// loader's callbacks, so it must not outlive the loader.
class ChromeAssetsDataLoader final : public QuorlDataLoaderInterface,
                                     public QuorlBytesLoaderInterface {
public:
    using StringLoader = std::function<Task<std::optional<QString>>(QString path)>;
    using BytesLoader = std::function<Task<std::optional<QByteArray>>(QString path)>;

    explicit ChromeAssetsDataLoader(ChromeAssetLoader& loader);
    ChromeAssetsDataLoader(StringLoader strings, BytesLoader bytes);

    Task<std::optional<QString>> loadString(QString path) override;
    Task<std::optional<QByteArray>> loadBytes(QString path) override;

private:
    StringLoader m_strings;
    BytesLoader m_bytes;
};

} // namespace quorl
