#pragma once

// MacroIndex: which project documents declare each macro ("@Name" at the start of a line), so
// that a fix can import the document a macro comes from.
//
// An immutable value; build one per project state with fromFiles.

#include <QString>
#include <QStringList>

#include <map>

namespace quorl {

class MacroIndex {
public:
    MacroIndex() = default;

    // `files` maps project-relative paths ("/" separators) to their texts.
    [[nodiscard]] static MacroIndex fromFiles(const std::map<QString, QString>& files);

    // The declaring paths without ".quorl": those under a "components/" folder first, each group
    // in ascending order of character codes; empty for a macro no document declares.
    [[nodiscard]] QStringList pathsFor(const QString& name) const;

    // Macro name to its declaring paths (without ".quorl", each once, ascending).
    [[nodiscard]] const std::map<QString, QStringList>& pathsByMacro() const
    {
        return m_pathsByMacro;
    }

private:
    std::map<QString, QStringList> m_pathsByMacro;
};

} // namespace quorl
