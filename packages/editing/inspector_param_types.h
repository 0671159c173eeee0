#pragma once

// How the inspector types an element's parameters from the element vocabulary, and checks and
// shows what the user types before it becomes a markup value. Messages to the user are in English,
// or in Russian when asked. Pure functions; thread-safe.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

class BuilderRegistry;
struct ParamDescriptor;

// The kind of editor a parameter gets.
enum class InspectorFieldType { text, number, boolean, colour, enumeration };

// A parameter path goes from the element down through object parameters; a segment may begin
// with "#" (a block written on its own line).

// The fields of the object parameter the path names; nothing without a registry, for an empty
// path, or when a segment names no object parameter.
[[nodiscard]] std::optional<std::vector<ParamDescriptor>>
paramFieldsFor(const BuilderRegistry* registry, const QString& elementName,
               const QStringList& path);
// The named (not positional) descriptor the path ends at, or nothing.
[[nodiscard]] std::optional<ParamDescriptor> paramDescriptorFor(const BuilderRegistry* registry,
                                                                const QString& elementName,
                                                                const QStringList& path);
// The allowed values of the descriptor, or none.
[[nodiscard]] QStringList optionsFor(const BuilderRegistry* registry,
                                     const std::optional<ParamDescriptor>& descriptor);
[[nodiscard]] InspectorFieldType fieldTypeOf(const ParamDescriptor& descriptor,
                                             const QStringList& options);
// As fieldTypeOf; a text parameter whose variants all hold colours or all hold numbers counts
// as that.
[[nodiscard]] InspectorFieldType fieldTypeFor(const BuilderRegistry* registry,
                                              const ParamDescriptor& descriptor);

// The result of checking a typed value: exactly one of the two is present.
struct ParamValueCheck {
    std::optional<QString> error;
    std::optional<QString> value;
};

// Checks and shapes what the user typed for a parameter of the type: the markup value to write,
// or the message (Russian when asked) that says what is expected.
[[nodiscard]] ParamValueCheck checkParamValue(const QString& raw, const QStringList& options,
                                              InspectorFieldType type, bool russian);
// "The value could not be read", or its Russian.
[[nodiscard]] QString unparsedValueMessage(bool russian);

// How a value written in the source is shown in a field.
[[nodiscard]] QString displayParamValue(const QString& value, InspectorFieldType type);

} // namespace quorl
