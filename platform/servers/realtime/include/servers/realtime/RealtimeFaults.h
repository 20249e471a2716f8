#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "servers/FaultRegistry.h"

namespace servers::rt {

enum class Role { Master, Game };

// Misbehaviour armed per role and operation, for a number of requests (FaultRegistry::kPersistent:
// until cleared). Thread-safe: tests arm on their thread while the server runs on its own.
class RealtimeFaults {
public:
    struct Armed {
        enum class Kind { Answer, Silence, Kick, WithoutProperties, Late };
        Kind kind = Kind::Answer;
        int16_t returnCode = 0;
        std::string message;
        uint16_t reason = 0;
        int delayMs = 0;
    };

    // The operation is answered with this return code and message and not carried out.
    void answer(Role role, uint8_t operationCode, int16_t returnCode, const std::string& message = "", int times = 1);
    // The operation gets no answer at all.
    void silence(Role role, uint8_t operationCode, int times = 1);
    // The peer is disconnected with this reason (1 to 4) instead of being answered.
    void kickOn(Role role, uint8_t operationCode, uint16_t reason, int times = 1);
    // The operation is carried out, but its answer leaves out the player's properties (the claim
    // replies' keys 12 and 14).
    void withoutProperties(Role role, uint8_t operationCode, int times = 1);
    // The operation is carried out at once and answered this many milliseconds (engine clock) later.
    void answerLate(Role role, uint8_t operationCode, int delayMs, int times = 1);
    void clear();

    // The fault to apply to this request, if any (one firing used up).
    std::optional<Armed> fire(Role role, uint8_t operationCode);

private:
    FaultRegistry registry_;
};

}  // namespace servers::rt
