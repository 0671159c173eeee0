#include "project/scaffold_writer.h"

#include "fs/files.h"
#include "fs/path_guard.h"
#include "project/scaffold_file.h"

namespace quorl {

Result<void> writeScaffoldPlan(const QString& folder, const ScaffoldPlan& plan)
{
    // Every path is checked before the first file is written.
    for (const ScaffoldFile& file : plan.files) {
        TRY(checkScaffoldPath(file.path));
        TRY(resolveInside(folder, file.path));
    }
    for (const ScaffoldFile& file : plan.files) {
        const QByteArray bytes = file.bytes ? *file.bytes : file.content.toUtf8();
        TRY(writeFileAtomicallyInside(folder, file.path, bytes));
    }
    return {};
}

} // namespace quorl
