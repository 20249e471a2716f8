/*
 * Arms faults for chosen operations and turns a fired one back into a typed Armed value. Each
 * arming method packs its setting into a generic Fault, with a kind string and one number, and
 * stores it in registry_ under a target made of role and operation code. fire looks up the same
 * target and unpacks the number according to the kind, so both sides must agree on the kind
 * strings.
 */
#include "servers/realtime/RealtimeFaults.h"

namespace servers::rt {

namespace {

// Operation 230 on the master gives "master:230", which keeps the same code apart on the two
// roles.
std::string target(Role role, uint8_t operationCode) {
    return std::string(role == Role::Master ? "master:" : "game:") + std::to_string(operationCode);
}

}  // namespace

void RealtimeFaults::answer(Role role, uint8_t operationCode, int16_t returnCode, const std::string& message,
                            int times) {
    registry_.arm(target(role, operationCode), Fault{"answer", returnCode, message, false}, times);
}

void RealtimeFaults::silence(Role role, uint8_t operationCode, int times) {
    registry_.arm(target(role, operationCode), Fault{"silence", 0, "", false}, times);
}

void RealtimeFaults::kickOn(Role role, uint8_t operationCode, uint16_t reason, int times) {
    registry_.arm(target(role, operationCode), Fault{"kick", reason, "", false}, times);
}

void RealtimeFaults::withoutProperties(Role role, uint8_t operationCode, int times) {
    registry_.arm(target(role, operationCode), Fault{"withoutProperties", 0, "", false}, times);
}

void RealtimeFaults::answerLate(Role role, uint8_t operationCode, int delayMs, int times) {
    registry_.arm(target(role, operationCode), Fault{"late", delayMs, "", false}, times);
}

void RealtimeFaults::clear() { registry_.clearAll(); }

// Returns nullopt when nothing is armed for the operation, and the caller then handles the request
// normally.
std::optional<RealtimeFaults::Armed> RealtimeFaults::fire(Role role, uint8_t operationCode) {
    const std::vector<Fault> fired = registry_.fire(target(role, operationCode));
    if (fired.empty()) return std::nullopt;
    // The earliest armed fault decides.
    const Fault& fault = fired.front();
    Armed armed;
    if (fault.kind == "silence") {
        armed.kind = Armed::Kind::Silence;
    } else if (fault.kind == "withoutProperties") {
        armed.kind = Armed::Kind::WithoutProperties;
    } else if (fault.kind == "late") {
        armed.kind = Armed::Kind::Late;
        armed.delayMs = static_cast<int>(fault.number);
    } else if (fault.kind == "kick") {
        armed.kind = Armed::Kind::Kick;
        armed.reason = static_cast<uint16_t>(fault.number);
    } else {
        // The "answer" kind ends up here, as would a new kind string that has no branch above.
        armed.kind = Armed::Kind::Answer;
        armed.returnCode = static_cast<int16_t>(fault.number);
        armed.message = fault.text;
    }
    return armed;
}

}  // namespace servers::rt
