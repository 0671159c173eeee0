#pragma once

// One project template as the studio's screens list it.

#include <QString>
#include <QStringList>

namespace quorl {

struct TemplateInfo {
    QString id;
    QString name;
    QString description;
    QStringList tags;

    friend bool operator==(const TemplateInfo&, const TemplateInfo&) = default;
};

} // namespace quorl
