/*
 * Serves assets from a hash that a test fills directly, so code written against ContentBundle can
 * run without files on disk.
 */
#pragma once

// An asset bundle held in memory, for the window's view tests.

#include "editor_core/content_bundle.h"

#include <QHash>

namespace quorl::shell_view_testing {

class MemoryBundle final : public ContentBundle {
public:
    QStringList assetKeys() const override
    {
        // QHash has no fixed key order, so sorting keeps the listing the same from run to run.
        QStringList keys = files.keys();
        keys.sort();
        return keys;
    }
    Task<Result<QByteArray>> load(QString key) const override
    {
        // An empty asset counts as present; value() alone would give empty bytes for an absent key
        // too.
        if (!files.contains(key))
            co_return fail(QStringLiteral("content.missing"), key + QStringLiteral(" is missing"));
        co_return files.value(key);
    }
    Task<Result<QString>> loadString(QString key) const override
    {
        if (!files.contains(key))
            co_return fail(QStringLiteral("content.missing"), key + QStringLiteral(" is missing"));
        co_return QString::fromUtf8(files.value(key));
    }

    QHash<QString, QByteArray> files;
};

} // namespace quorl::shell_view_testing
