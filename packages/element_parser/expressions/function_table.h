#pragma once

// QuorlFunctionTable: the engine's table of named expression functions, in registration order.
// It starts empty; the function library registers its groups at start-up and hosts add their
// own. QuorlExpressionContext's registerFunction, hasFunction, getFunction and functionNames
// read and write it.
//
// Per engine: the table lives in the calling thread's EngineContext and is used on that thread
// only. Another thread reads a snapshot of it, through a ReadingScope.

#include <QString>
#include <QStringList>

#include <memory>

namespace quorl {

class QuorlExpressionFunction;
struct QuorlFunctionTableSnapshot;

class QuorlFunctionTable {
public:
    // Stores the function under its name; one registered earlier under the name is replaced and
    // the name keeps its place in the order. A null function is ignored.
    static void add(std::shared_ptr<const QuorlExpressionFunction> function);
    [[nodiscard]] static bool contains(const QString& name);
    // Null when absent.
    [[nodiscard]] static std::shared_ptr<const QuorlExpressionFunction> find(const QString& name);
    // The names in table order; the list follows later registrations.
    [[nodiscard]] static const QStringList& names();

    // The table as it stands, to be read where the engine is not (a worker thread). Cheap: its
    // lists share their data with the engine's table until that changes.
    [[nodiscard]] static std::shared_ptr<const QuorlFunctionTableSnapshot> snapshot();

    // While it lives, contains, find and names on the calling thread answer from `snapshot`,
    // whatever engine is current there (none on a worker), and add is refused.
    class ReadingScope {
    public:
        explicit ReadingScope(std::shared_ptr<const QuorlFunctionTableSnapshot> snapshot);
        ~ReadingScope();
        ReadingScope(const ReadingScope&) = delete;
        ReadingScope& operator=(const ReadingScope&) = delete;

    private:
        std::shared_ptr<const QuorlFunctionTableSnapshot> m_snapshot;
        const QuorlFunctionTableSnapshot* m_previous;
    };
};

} // namespace quorl
