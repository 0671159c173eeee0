#pragma once

// Loading one chrome document: read its text, parse it with its imports, check it and prepare its
// root for the "editor-chrome" scope. The chrome surface runs one load at its first build and one
// after every markup change; a load never throws, its failures are reasons for the one
// "[chrome]" line, checked in this order:
//
//   "не прочитался: " + error                     the text loader threw
//   "пуст или не найден"                          no text, or only white space
//   "не разобрался: " + error                     the parser failed
//   the degrade messages joined by "; "           missing imports, unresolved macros
//   "в корне нечего рисовать — только макросы и импорты"
//
// Engine thread only.

#include "async/task.h"
#include "base/value.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class QuorlRootElement;

using ChromeTextLoader = std::function<Task<std::optional<QString>>()>;
using ChromeImportLoader = std::function<Task<std::optional<QString>>(QString path)>;
// Each import path a parse read, with what the import loader gave, in reading order.
using ChromeImportTexts = std::vector<std::pair<QString, std::optional<QString>>>;

struct ChromeLoadRequest {
    ChromeTextLoader load;
    ChromeImportLoader importLoader;
    // The document's path with its extension ("chrome/export.quorl").
    QString path;
    // Added to the document's variables before it renders.
    std::vector<std::pair<QString, Value>> variables;
    // What the surface shows now, when it shows a document: its text and its imports' texts.
    std::optional<std::pair<QString, ChromeImportTexts>> shown;
};

struct ChromeLoadOutcome {
    enum class Kind {
        // The shown document's text and every import are as they were: nothing to do.
        unchanged,
        loaded,
        failed,
    };
    Kind kind = Kind::failed;
    // loaded: the prepared root, the text it was parsed from and the imports read.
    std::shared_ptr<QuorlRootElement> root;
    QString text;
    ChromeImportTexts importTexts;
    // failed: the reason.
    QString reason;
};

[[nodiscard]] Task<ChromeLoadOutcome> loadChromeDocument(ChromeLoadRequest request);

// The line a failed document writes: "[chrome] " + path + ": " + reason + " — показан нативный
// экран" (the tag is the log's).
void logChromeFallback(const QString& path, const QString& reason);

} // namespace quorl
