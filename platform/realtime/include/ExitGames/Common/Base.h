#pragma once

#include "ExitGames/Common/JString.h"

namespace ExitGames {
namespace Common {

// Debug output levels of the SDK's loggers.
struct DebugLevel {
    static constexpr int None = 0;
    static constexpr int Error = 1;
    static constexpr int Warning = 2;
    static constexpr int Info = 3;
    static constexpr int All = 4;
};

// Receives the log lines of a logger.
class BaseListener {
public:
    virtual ~BaseListener() = default;
    virtual void debugReturn(int debugLevel, const JString& string) = 0;
};

// Text interface of printable objects.
class ToString {
public:
    virtual ~ToString() = default;
    // The class name of the most derived type.
    virtual JString typeToString() const;
    // Appends this object's text to retStr and returns retStr. The default appends nothing.
    virtual JString& toString(JString& retStr, bool withTypes = false) const;
    // Convenience: the object's text on its own.
    JString toStringCopy(bool withTypes = false) const;
};

class Logger;

// Base of the SDK's objects. Carries the process-wide debug listener and level that SDK classes
// use for their own diagnostics.
class Base : public ToString {
public:
    ~Base() override = default;

    static void setListener(const BaseListener* listener);
    // false (and no change) outside DebugLevel::None .. DebugLevel::All.
    static bool setDebugOutputLevel(int debugLevel);
    static int getDebugOutputLevel();
    static Logger& getLogger();
};

}  // namespace Common
}  // namespace ExitGames
