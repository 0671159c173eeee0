#pragma once

// The assets installed with the application: the element descriptor documents, their manifest and
// the documentation translations, in a folder laid out like the application's asset bundle (an
// asset's key is its path below the folder, "packages/quorl_builder_loader/assets/..."). The
// folder is "share/quorl/assets" under the executable's folder or under one of the three folders
// above it: "<prefix>/bin/quorl" finds "<prefix>/share/quorl/assets", and every program of the
// build tree finds the copy the build puts at "<build>/share/quorl/assets".
//
// The loaders of the vocabulary (builder_registry_loader.h, descriptor_docs.h) read these assets
// unless the host hands them a bundle of its own. Reads run on the engine's file worker and resume
// on the calling engine's thread.

#include "async/task.h"
#include "base/result.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

// Where the packaged assets live below an installation prefix or a build folder.
inline constexpr QLatin1StringView kPackagedAssetsPath{"share/quorl/assets"};

// The packaged asset folder of the running executable, or none when there is none.
[[nodiscard]] std::optional<QString> packagedAssetFolder();

// The packaged asset folder found from `executableFolder`, or none.
[[nodiscard]] std::optional<QString> packagedAssetFolderFrom(const QString& executableFolder);

// Reads one asset of `folder` as UTF-8 text. A key the folder does not hold, or one that leads
// outside it, fails with "content.missing".
[[nodiscard]] Task<Result<QString>> readPackagedAsset(QString folder, QString key);

// A reader over the running executable's packaged assets; empty when there are none.
[[nodiscard]] std::function<Task<Result<QString>>(QString key)> packagedAssetReader();

} // namespace quorl
