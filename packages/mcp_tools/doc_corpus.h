#pragma once

// Documentation corpora: sets of documents addressed by "/"-separated paths, which the knowledge
// engine searches and the knowledge tools read. A file corpus serves the Markdown files below
// some folders of a project (never a file whose links lead out of it), an in-memory corpus the
// packed documentation library that comes with the editor, a merged corpus several of them under
// mount names ("library/…").
//
// Immutable once made except for the files a file corpus reads at each call; engine thread.

#include "base/result.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class DocCorpus {
public:
    virtual ~DocCorpus();
    // Sorted ascending by code unit.
    [[nodiscard]] virtual QStringList documents() const = 0;
    [[nodiscard]] virtual std::optional<QString> read(const QString& path) const = 0;
};

using DocCorpusRef = std::shared_ptr<const DocCorpus>;

// The ".md" files below `folders` (relative to `root`), by their path relative to the root.
class FileDocCorpus : public DocCorpus {
public:
    // A document is read up to this size; a bigger one reads as nothing.
    static constexpr qint64 kMaxDocumentBytes = qint64(4) << 20;

    FileDocCorpus(QString root, QStringList folders);

    [[nodiscard]] QStringList documents() const override;
    [[nodiscard]] std::optional<QString> read(const QString& path) const override;

private:
    // The resolved file of a document path inside one of the folders, or nothing.
    [[nodiscard]] std::optional<QString> fileOf(const QString& path) const;

    QString m_root;
    QStringList m_folders;
};

class InMemoryDocCorpus : public DocCorpus {
public:
    explicit InMemoryDocCorpus(QHash<QString, QString> documents);

    // A JSON object of path to text; fails ("format") when the root is no object.
    [[nodiscard]] static Result<std::shared_ptr<InMemoryDocCorpus>> fromPacked(const QString& text);

    [[nodiscard]] QStringList documents() const override;
    [[nodiscard]] std::optional<QString> read(const QString& path) const override;

private:
    QHash<QString, QString> m_documents;
};

// Corpora under mount names, in order; the empty name mounts at the top.
class MergedDocCorpus : public DocCorpus {
public:
    explicit MergedDocCorpus(std::vector<std::pair<DocCorpusRef, QString>> mounts);

    [[nodiscard]] QStringList documents() const override;
    // The first mount whose prefix the path has and that holds the rest of it.
    [[nodiscard]] std::optional<QString> read(const QString& path) const override;

private:
    std::vector<std::pair<DocCorpusRef, QString>> m_mounts;
};

} // namespace quorl
