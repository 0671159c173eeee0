#pragma once

// The element vocabulary as the inspector reads it: the metadata of a registered element and its
// parameter descriptors. The analyzer's builder registry provides it; this is the part the
// inspector relies on, with a small interface that the application fills in.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

struct ParamDescriptor;

// One alternative shape of a parameter's value, with its own fields.
struct VariantDescriptor {
    std::vector<ParamDescriptor> fields;
};

struct ParamDescriptor {
    QString name;
    // The declared type; may end in "?" ("double?").
    QString type;
    bool isPositional = false;
    // How the value is read; "getColor" marks a colour.
    std::optional<QString> access;
    std::optional<QStringList> allowedValues;
    std::vector<VariantDescriptor> variants;
    // The fields of an object parameter.
    std::optional<std::vector<ParamDescriptor>> fields;
    // The index of the positional argument the parameter may also be written as.
    std::optional<int> positionalAlias;
};

struct ElementMetadata {
    std::vector<ParamDescriptor> params;
};

class BuilderRegistry {
public:
    virtual ~BuilderRegistry();
    // The metadata of the element registered under the name, or null.
    virtual const ElementMetadata* getBuilder(const QString& elementName) const = 0;
};

} // namespace quorl
