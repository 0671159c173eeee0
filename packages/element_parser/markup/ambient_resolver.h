#pragma once

// The engine-wide ambient resolver: the hook that a variable lookup asks when it reaches the top
// of an element chain without an answer. The renderer's ambient scope and the web compiler
// install theirs; without one, such lookups give null.
//
// Per engine: the hook lives in the calling thread's EngineContext.

#include <QString>

#include <functional>

namespace quorl {

class Value;

class QuorlAmbientResolver {
public:
    using Resolver = std::function<Value(const QString& name)>;

    // Installs the hook, replacing an earlier one; an empty function clears it.
    static void set(Resolver resolver);
    static void clear();
    static bool isSet();
    // The installed hook (empty when none), so that a caller that replaces it for a while can put
    // it back.
    [[nodiscard]] static Resolver current();
    // The hook's answer for the name, or null when no hook is installed (or no engine is current).
    [[nodiscard]] static Value resolve(const QString& name);
};

} // namespace quorl
