#pragma once

// The Markdown outline of one document: its headings (outside code fences) cut it into sections,
// each of which runs to the next heading of its own level or a higher one, so a section holds its
// sub-sections. Sections are found by path, title or slug. Lines are cut at "\n"; a carriage
// return that ends a line is dropped first, so a document saved with Windows line ends has the
// same headings. Plain text processing; any thread.

#include "mcp_tools/knowledge_types.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quorl {

struct DocSection {
    QString title;
    // 1-6, the number of "#".
    int level = 1;
    // The titles from the outermost enclosing heading down to this one.
    QStringList path;
    // 0-based line indices: the heading, and the section's last non-blank line.
    int startLine = 0;
    int endLine = 0;
    QString body;
    std::vector<DocLink> links;
};

// The document's lines, without the carriage return that may end each.
[[nodiscard]] QStringList documentLines(const QString& text);

enum class SectionBodies { with, without };

// In document order; empty when the document has no heading. Without bodies, every section's
// body and path are left empty (its links are still read): for listing a document's headings.
[[nodiscard]] std::vector<DocSection> parseSections(const QString& text,
                                                    SectionBodies bodies = SectionBodies::with);

// The sections a citation or a read request names: the first non-empty of the path joined with
// "/", the title, the title's slug and the slug of the path joined with " ", each in document
// order. Several sections mean the query is ambiguous; the caller says so.
[[nodiscard]] std::vector<const DocSection*> findSections(const std::vector<DocSection>& sections,
                                                          const QString& query);

[[nodiscard]] QString slugifyHeading(const QString& text);

[[nodiscard]] std::vector<SectionRef> sectionRefs(std::vector<DocSection> sections);

} // namespace quorl
