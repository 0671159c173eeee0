#pragma once

// The element vocabulary's descriptor model: what the descriptor documents say about each markup
// element (BuilderMetadata), its parameters and nested fields (ParamDescriptor), tagged forms
// (VariantDescriptor), child slots and child parameters, documentation blocks and value types.
// The readers that build these from parsed descriptor documents are in descriptor_readers.h; the
// registry that holds them is builder_registry.h.
//
// Everything here is immutable once read; lists keep document order. The registry owns the
// metadata and hands out shared references; readers and checks never copy what they are given.

#include "vocabulary/builder_type.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

struct ParamDescriptor;

// A documentation paragraph or an example.
struct ContentBlock {
    enum class Kind { doc, example };
    Kind kind = Kind::doc;
    // Doc: the paragraph.
    QString text;
    // Example: its title (none when not given) and its markup source.
    std::optional<QString> title;
    QString code;

    [[nodiscard]] bool isDoc() const { return kind == Kind::doc; }
    [[nodiscard]] bool isExample() const { return kind == Kind::example; }

    friend bool operator==(const ContentBlock&, const ContentBlock&) = default;
};

// The text of the first doc block, or none.
[[nodiscard]] std::optional<QString> summaryOf(const std::vector<ContentBlock>& content);

// One tagged form of an object parameter. At most one of `tag` and `typeKind` is set.
struct VariantDescriptor {
    std::optional<QString> tag;
    std::optional<QString> typeKind;
    // The variant's fields and positional arguments.
    std::vector<ParamDescriptor> params;
    std::optional<QStringList> allowedValues;

    friend bool operator==(const VariantDescriptor&, const VariantDescriptor&) = default;
};

// One parameter; also a nested field, a variant field, a positional argument or a value type.
struct ParamDescriptor {
    // "arg" + index for a positional argument; empty when the descriptor gives none.
    QString name;
    // The value type as written ("double?", "String", "Color"); empty when absent. A trailing "?"
    // marks an optional value.
    QString hostType;
    std::optional<int> since;
    bool isPositional = false;
    std::optional<int> index;
    std::optional<QString> access;
    std::optional<QStringList> allowedValues;
    std::optional<std::vector<VariantDescriptor>> variants;
    // The positional-argument form of the parameter, when that form has variants.
    std::shared_ptr<const ParamDescriptor> argument;
    std::optional<std::vector<ParamDescriptor>> fields;
    std::vector<ContentBlock> content;
    // Index of the positional value that may stand for this named parameter.
    std::optional<int> alias;
    std::optional<QString> defaultValue;
    // Name of a resolver-key set: the parameter is an object whose keys are that set, each key
    // taking the parameter's own type.
    std::optional<QString> resolver;
    bool isList = false;
    // Item type of a list parameter, when given.
    std::optional<QString> listType;

    [[nodiscard]] std::optional<QString> summary() const { return summaryOf(content); }

    friend bool operator==(const ParamDescriptor& a, const ParamDescriptor& b);
};

// The parent element reads parameter `name` from a child whose "id" parameter equals `id`.
struct ChildParamDescriptor {
    QString id;
    QString name;

    friend bool operator==(const ChildParamDescriptor&, const ChildParamDescriptor&) = default;
};

// A child slot; a none name is the element's default slot.
struct ChildMacroDescriptor {
    std::optional<QString> name;
    bool required = false;
    // Several children may carry the slot's id (an app bar's actions); each is shown.
    bool repeated = false;

    friend bool operator==(const ChildMacroDescriptor&, const ChildMacroDescriptor&) = default;
};

// One markup element of the vocabulary.
struct BuilderMetadata {
    QString name;
    BuilderType type = BuilderType::widget;
    // Named and positional parameters together, in document order.
    std::vector<ParamDescriptor> params;
    std::vector<ChildMacroDescriptor> childMacros;
    std::vector<ChildParamDescriptor> childParams;
    bool navigationSource = false;
    std::vector<ContentBlock> content;
    // The element accepts parameters it does not declare.
    bool dynamicParams = false;
    bool variantContainer = false;
    bool sliver = false;
    bool viewport = false;
    // The element draws no child: a line under it renders nothing (Text, Divider, Switch).
    bool childless = false;
    std::optional<int> since;
    QStringList seeAlso;

    [[nodiscard]] std::optional<QString> summary() const { return summaryOf(content); }
};

// One value type of parameter values ("@QuorlValueParser.Color" in the descriptors).
struct ValueTypeMetadata {
    QString name;
    ParamDescriptor descriptor;

    [[nodiscard]] std::optional<QString> summary() const { return descriptor.summary(); }
};

// ---- Lookups over parameter lists

// The first named (not positional) descriptor called `name`, or null.
[[nodiscard]] const ParamDescriptor* findNamedParam(const std::vector<ParamDescriptor>& params,
                                                    const QString& name);
// The first positional descriptor at `index`, or null.
[[nodiscard]] const ParamDescriptor* findPositionalParam(const std::vector<ParamDescriptor>& params,
                                                         int index);
// The names of the named descriptors, in order.
[[nodiscard]] QStringList namedParamNames(const std::vector<ParamDescriptor>& params);
// "String", "int", "double", "bool" or "num" (without a trailing "?").
[[nodiscard]] bool isScalarHostType(QStringView type);

// What a value type is used by. Nothing records usages yet; the registry's table stays empty.
struct ValueTypeUsage {
    QStringList elements;
};

} // namespace quorl
