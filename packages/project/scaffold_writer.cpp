#include "project/scaffold_writer.h"

#include "fs/files.h"
#include "fs/path_guard.h"
#include "project/scaffold_file.h"

#include <QStringList>

namespace quorl {

Result<void> writeScaffoldPlan(const QString& folder, const ScaffoldPlan& plan)
{
    QStringList targets;
    for (const ScaffoldFile& file : plan.files) {
        TRY(checkScaffoldPath(file.path));
        TRY_ASSIGN(target, resolveInside(folder, file.path));
        targets << target;
    }
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        const ScaffoldFile& file = plan.files[i];
        const QByteArray bytes = file.bytes ? *file.bytes : file.content.toUtf8();
        TRY(writeFileAtomically(targets[qsizetype(i)], bytes));
    }
    return {};
}

} // namespace quorl
