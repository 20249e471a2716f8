/*
 * Gives objects a readable type name and a default text form that adds nothing, and funnels the
 * logging settings into one logger shared by the whole process.
 */
#include "ExitGames/Common/Base.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "ExitGames/Common/Logger.h"

namespace ExitGames {
namespace Common {

JString ToString::typeToString() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If it
    // fails, the mangled name is returned instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return JString(status == 0 && demangled ? demangled.get() : mangled);
}

JString& ToString::toString(JString& retStr, bool /*withTypes*/) const { return retStr; }

JString ToString::toStringCopy(bool withTypes) const {
    JString out;
    toString(out, withTypes);
    return out;
}

Logger& Base::getLogger() {
    // Constructed on first use, so it is ready even when called during static initialisation
    // elsewhere.
    static Logger logger(DebugLevel::Error);
    return logger;
}

void Base::setListener(const BaseListener* listener) {
    if (listener)
        getLogger().setListener(*listener);
    else
        getLogger().clearListener();
}

bool Base::setDebugOutputLevel(int debugLevel) { return getLogger().setDebugOutputLevel(debugLevel); }

int Base::getDebugOutputLevel() { return getLogger().getDebugOutputLevel(); }

}  // namespace Common
}  // namespace ExitGames
