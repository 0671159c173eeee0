#pragma once

// The project tools' answer to a request for one template, over the files the editor loaded.
// A unit of its own: the tools' name for a template's files and the editor's differ.

#include "base/value.h"
#include "project/named_entries.h"

#include <QStringList>

namespace quorl {

[[nodiscard]] Value agentTemplateReply(const QString& id, const NamedEntries<QString>& texts,
                                       const QStringList& knownIds);

} // namespace quorl
