#include "view_file_picker.h"

#include "file_dialogs.h"

#include "editor_core/file_picker.h"
#include "render/host_interfaces.h"

#include <QCoroSignal>
#include <QFileDialog>

#include <memory>

namespace quorl {

namespace {

class ViewFilePicker final : public QuorlFilePickerInterface {
public:
    Task<std::vector<QuorlPickedFile>> pickFiles(QuorlFilePickRequest request) override;
};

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

} // namespace

std::shared_ptr<QuorlFilePickerInterface> makeViewFilePicker()
{
    return std::make_shared<ViewFilePicker>();
}

} // namespace quorl
