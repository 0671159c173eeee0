#pragma once

// "LocalModelsData": the editor's local models for the models screen, read from the local-model
// services the getter gives each time the element is built. It publishes silently when mounted
// and with notification after every change (download progress included), and shows its
// "loading" child never: the catalogue is local.
//
// Outputs, in writing order: "models" (rows id, name, size ("1.2 GB", empty when unknown),
// state ("available", "downloading", "installed", "failed"), progress (0 to 1; 0 when the total
// is unknown), error, loaded, and the row's actions downloadAction "models:download:<id>",
// cancelAction "models:cancel:<id>", removeAction "models:remove:<id>", each empty where the
// state does not offer it), "count", "installedCount", "downloading", "storeRoot", "consent"
// ("unasked", "granted", "refused"), "loadedModel" (empty when none).
//
// The element answers the screen's "models:" actions itself, through the services: "consent:yes"
// and "consent:no", "download:", "cancel:" and "remove:" with a model id, "unload" and
// "store-root". A download before consent was granted is refused. Other texts pass on.
//
// Engine thread only.

#include "editor_builders/data_rows.h"

#include "render/builder_kinds.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace quorl {

class LocalModelServices;

using LocalModelServicesGetter = std::function<std::shared_ptr<LocalModelServices>()>;

[[nodiscard]] QuorlElementBuilderRef makeLocalModelsDataBuilder(LocalModelServicesGetter services);

// The 7 keys in writing order, and one publication.
[[nodiscard]] const QStringList& localModelsDataKeys();
[[nodiscard]] DataOutputs localModelsOutputs(const LocalModelServices& services);

// Runs one "models:" action; false for other texts, unknown verbs, a missing model id and a
// download without consent.
bool handleLocalModelsAction(LocalModelServices& services, const QString& action);

// A size in bytes as "850 MB" or "1.2 GB" (decimal units, one decimal from GB up).
[[nodiscard]] QString modelSizeText(std::int64_t bytes);

} // namespace quorl
