#include "view_file_picker.h"

#include "file_dialogs.h"

#include "editor_core/file_picker.h"

#include <QCoroSignal>
#include <QFileDialog>

#include <memory>

namespace quorl {

Task<std::vector<QuorlPickedFile>> ViewFilePicker::pickFiles(QuorlFilePickRequest request)
{
    QFileDialog* dialog = newFilesDialog(filePickArguments(request));
    // Deleted here once its answer is read: the awaited signal is delivered queued, and a dialog
    // deleted on closing would take that delivery with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const std::unique_ptr<QFileDialog, void (*)(QFileDialog*)> owned(
        dialog, [](QFileDialog* closed) { closed->deleteLater(); });
    auto closing = qCoro(dialog, &QFileDialog::finished);
    dialog->open();
    co_await std::move(closing);
    const QStringList chosen =
        dialog->result() == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    co_return pickedFilesFrom(chosenFilesAnswer(chosen), request.multiple);
}

} // namespace quorl
