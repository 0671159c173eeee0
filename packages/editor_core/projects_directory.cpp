/*
 * Works out the projects folder, creates it and lets it be replaced, reaching storage, picker and
 * disk through the callbacks in the options. Ensuring and choosing share one flag: a refused
 * creation sets it, a completed pick clears it, and listeners are told after the change.
 */
#include "editor_core/projects_directory.h"

#include <QDebug>
#include <QFile>

#include <filesystem>

namespace quorl {

namespace {

bool isAccessRefusal(const std::error_code& error)
{
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
           error == std::errc::read_only_file_system;
}

} // namespace

ProjectsDirectory::ProjectsDirectory(Options options)
    : m_options(std::move(options))
{}

QString ProjectsDirectory::base() const
{
    const std::optional<QString> preference =
        m_options.preference ? m_options.preference() : std::nullopt;
    // Trimming serves only the blank test; the folder is returned with its spaces.
    if (preference && !preference->trimmed().isEmpty())
        return *preference;
    return m_options.defaultBaseFolder ? m_options.defaultBaseFolder() : QString();
}

std::optional<QString> ProjectsDirectory::ensure()
{
    const QString folder = base();
    if (folder.isEmpty())
        return std::nullopt;
    const std::error_code error =
        m_options.createDirectory ? m_options.createDirectory(folder) : std::error_code();
    if (!error)
        return folder;
    qWarning().noquote() << "[projects] cannot create the projects folder" << folder << ":"
                         << QString::fromStdString(error.message());
    // While the flag is set, further refusals are logged but not announced again.
    if (isAccessRefusal(error) && !m_unavailable) {
        m_unavailable = true;
        notifyListeners();
    }
    return std::nullopt;
}

Task<> ProjectsDirectory::choose()
{
    if (!m_options.pickDirectory)
        co_return;
    auto picking = m_options.pickDirectory();
    const std::optional<QString> picked = co_await std::move(picking);
    if (!picked || picked->trimmed().isEmpty())
        co_return;
    // Stored before the notice, so listeners run once the new folder has been handed over.
    if (m_options.storePreference)
        m_options.storePreference(*picked);
    m_unavailable = false;
    notifyListeners();
}

std::error_code ProjectsDirectory::createFolderTree(const QString& folder)
{
    std::error_code error;
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    std::filesystem::create_directories(path, error);
    // The path must also prove to be a directory. The lookup writes to the same error, so its own
    // failure is kept and not_a_directory is set only when it reported none.
    if (!error && !std::filesystem::is_directory(path, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    return error;
}

} // namespace quorl
