#pragma once

// The scripts the web preview server puts into every page it serves: in the head, the error
// capture and the fetch fallback through the server's proxy; before the end of the body, the
// bridge client that connects back over "/_bridge", answers the editor's requests with the
// element tree and the screen facts, follows its commands and runs pick mode.
//
// Constants and a pure function.

#include <QString>

namespace quorl {

// Each a whole <script> element.
[[nodiscard]] const QString& errorCaptureScript();
[[nodiscard]] const QString& fetchFallbackScript();
[[nodiscard]] const QString& bridgeClientScript();

// The page with the bridge client before its last "</body>" (else at its end) and then the two
// head scripts right after its first "<head>" (else at its very start).
[[nodiscard]] QString injectBridge(const QString& html);

} // namespace quorl
