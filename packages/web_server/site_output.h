#pragma once

// SiteOutput: the folder a site build writes into, replaced whole or not at all. The build
// writes into a new folder beside the output folder; `commit` swaps it in for the old output in
// one step and removes the old files, and a build that fails or is dropped before `commit` removes
// its new folder and leaves the old output as it was. So a reader of the output never sees half
// a site, and files of pages that no longer exist do not linger.
//
// An existing output folder is only replaced when it is empty or a site build made it (it holds
// the marker file): a folder of other files given by mistake is never removed.
//
// Owned by one build; not thread-safe (the build's threads write files into `stagingDir`, which
// the platform's atomic writes allow).

#include "base/result.h"

#include <QString>

#include <memory>

class QTemporaryDir;

namespace quorl {

class SiteOutput {
public:
    // The name of the marker file every built site holds at its top.
    static constexpr char kMarkerFile[] = ".quorl-site";

    // Checks the output folder (`outDir`, already resolved) and makes the new folder beside it.
    [[nodiscard]] static Result<std::unique_ptr<SiteOutput>> begin(const QString& outDir);
    ~SiteOutput();
    SiteOutput(const SiteOutput&) = delete;
    SiteOutput& operator=(const SiteOutput&) = delete;

    // The folder the build writes into.
    [[nodiscard]] const QString& stagingDir() const { return m_stagingDir; }
    // Writes the marker and puts the new folder in the place of the output folder.
    [[nodiscard]] Result<void> commit();

private:
    SiteOutput() = default;

    QString m_outDir;
    QString m_stagingDir;
    std::unique_ptr<QTemporaryDir> m_staging;
};

} // namespace quorl
