/*
 * Turns what a person does in a file, folder, save or question dialog into one method reply. Each
 * show function creates a parentless dialog that deletes itself on close, moves the reply into a
 * shared holder for the signal handlers and returns right after open(), so the answer comes later
 * from the event loop. The file dialogs share one remembered folder, kept in a static without a
 * lock; like all widgets, they belong to the GUI thread.
 */
#include "file_dialogs.h"

#include "shown_path.h"

#include "base/value_map.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>

#include <memory>

namespace quorl {

namespace {

// For "png" and "jpg" this gives "files (*.png *.PNG *.jpg *.JPG)"; the upper-case twins matter
// where patterns are matched case-sensitively. A missing or empty list gives an empty string,
// which the caller takes as no filter.
QString filterFor(const Value& extensions)
{
    if (!extensions.isList() || extensions.toList()->empty())
        return QString();
    QStringList patterns;
    for (const Value& extension : *extensions.toList()) {
        if (extension.isString() && !extension.toString().isEmpty())
            patterns << u"*."_qs + extension.toString()
                     << u"*."_qs + extension.toString().toUpper();
    }
    return u"files ("_qs + patterns.join(u' ') + u')';
}

// Where the dialogs open: the folder of the last choice in this run, else the home folder (never
// the working folder the program happened to start in).
QString& lastFolder()
{
    static QString folder;
    return folder;
}

QString startFolder()
{
    return lastFolder().isEmpty() ? QDir::homePath() : lastFolder();
}

void rememberFolderOf(const QString& chosen, bool isFolder)
{
    // Choosing the file "/home/ada/a.png" keeps "/home/ada", while a chosen folder is kept as it
    // is.
    if (!chosen.isEmpty())
        lastFolder() = isFolder ? chosen : QFileInfo(chosen).absolutePath();
}

// One answer per dialog, whichever way it closes.
std::shared_ptr<MethodReply> once(MethodReply reply)
{
    // The handlers for accepting and rejecting both need the same reply, so they share it; it is
    // freed once the dialog and its connections are gone.
    return std::make_shared<MethodReply>(std::move(reply));
}

} // namespace

// The dialog comes back configured but not shown. It frees itself only on closing, so a caller
// that never opens it must delete it.
QFileDialog* newFilesDialog(const Value& arguments)
{
    const ValueMap empty;
    const ValueMap& options = arguments.isMap() ? *arguments.toMap() : empty;
    const Value multiple = options.value(u"multiple"_qs);
    auto* dialog = new QFileDialog(nullptr, u"Choose files"_qs, startFolder());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Anything but a boolean true, a missing value included, means a single file.
    dialog->setFileMode(multiple.isBool() && multiple.toBool() ? QFileDialog::ExistingFiles
                                                               : QFileDialog::ExistingFile);
    if (const QString filter = filterFor(options.value(u"extensions"_qs)); !filter.isEmpty())
        dialog->setNameFilter(filter);
    return dialog;
}

Value chosenFilesAnswer(const QStringList& paths)
{
    auto list = std::make_shared<ValueList>();
    const QMimeDatabase mimes;
    for (const QString& path : paths) {
        auto file = std::make_shared<ValueMap>();
        file->insert(u"path"_qs, path);
        // Matching by extension goes by the name alone and does not read the file. An unknown
        // extension yields the default type, and the key is then left out.
        const QMimeType type = mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
        if (type.isValid() && !type.isDefault())
            file->insert(u"mimeType"_qs, type.name());
        list->push_back(Value(file));
    }
    return Value(list);
}

void showFilesDialog(const Value& arguments, MethodReply reply)
{
    QFileDialog* dialog = newFilesDialog(arguments);
    auto answer = once(std::move(reply));
    QObject::connect(
        dialog, &QFileDialog::filesSelected, dialog,
        [answer](const QStringList& paths) {
            if (!paths.isEmpty())
                rememberFolderOf(paths.front(), false);
            answer->success(chosenFilesAnswer(paths));
        });
    // Cancelling answers with an empty list here, whereas the folder and save dialogs answer null.
    QObject::connect(dialog, &QFileDialog::rejected, dialog,
                     [answer] { answer->success(Value(std::make_shared<ValueList>())); });
    dialog->open();
}

void showDirectoryDialog(MethodReply reply)
{
    auto* dialog = new QFileDialog(nullptr, u"Choose a folder"_qs, startFolder());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    auto answer = once(std::move(reply));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& path) {
        rememberFolderOf(path, true);
        answer->success(path);
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog,
                     [answer] { answer->success(Value()); });
    dialog->open();
}

void showSaveFileDialog(const Value& arguments, MethodReply reply)
{
    // A missing key or a value that is no string reads as empty text.
    const auto text = [&arguments](const char16_t* key) {
        const Value value = arguments.isMap() ? arguments.toMap()->value(QString::fromUtf16(key))
                                              : Value();
        return value.isString() ? value.toString() : QString();
    };
    auto* dialog = new QFileDialog(nullptr, u"Save"_qs, startFolder());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const QString extension = text(u"extension");
    // With "Image" and "png" the filter reads "Image (*.png)", and a typed "cat" is returned as
    // "cat.png".
    if (!extension.isEmpty()) {
        dialog->setNameFilter(text(u"typeLabel") + u" (*."_qs + extension + u')');
        dialog->setDefaultSuffix(extension);
    }
    dialog->selectFile(text(u"suggestedName"));
    auto answer = once(std::move(reply));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& path) {
        rememberFolderOf(path, false);
        answer->success(path);
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog,
                     [answer] { answer->success(Value()); });
    dialog->open();
}

// A non-empty question replaces the default text and also switches the title and the accept
// button; the path is then not shown.
void showOpenProjectQuestion(const QString& path, MethodReply reply, const QString& question)
{
    const QString text = !question.isEmpty()
                             ? question
                             : u"A link asks Quorl to open the folder\n\n"_qs + shownPath(path) +
                                   u"\n\nAgents may read and change its files. Open it only "
                                   u"if you trust where the link came from."_qs;
    auto* box = new QMessageBox(QMessageBox::Question,
                                question.isEmpty() ? u"Open project"_qs : u"Agent request"_qs, text);
    // The path is someone else's text: never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* open =
        box->addButton(question.isEmpty() ? u"&Open"_qs : u"&Allow"_qs, QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    // Pressing Enter at once must not accept.
    box->setDefaultButton(QMessageBox::Cancel);
    auto answer = once(std::move(reply));
    // This signal also arrives on Escape or when the box is closed, so only a click on the accept
    // button answers true.
    QObject::connect(box, &QMessageBox::finished, box,
                     [answer, box, open](int) { answer->success(box->clickedButton() == open); });
    box->open();
}

} // namespace quorl
