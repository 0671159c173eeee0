#pragma once

// WebRegister: the table from element name to web builder that the compiler's element dispatch
// asks for every element without a compiler of its own. Each compiler owns one, made by
// defaults(); the builders are constant and hold nothing but their name.

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorl {

class WebBuilder;

class WebRegister {
public:
    // The default table of 141 rows.
    [[nodiscard]] static WebRegister defaults();

    // The builder registered under the name, or null.
    [[nodiscard]] const WebBuilder* find(const QString& name) const;
    [[nodiscard]] qsizetype size() const { return m_builders.size(); }
    // The names in registration order.
    [[nodiscard]] const QStringList& names() const { return m_order; }

    // Registers a builder under its name; a later one with the same name replaces the earlier.
    void add(std::shared_ptr<const WebBuilder> builder);

private:
    QHash<QString, std::shared_ptr<const WebBuilder>> m_builders;
    QStringList m_order;
};

} // namespace quorl
