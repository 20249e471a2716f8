#pragma once

#include <cstdint>
#include <string>

#include "ExitGames/Common.h"
#include "ExitGames/Photon/Operations.h"
#include "engine/Clock.h"

namespace servers::rt {

// The value and operation types every role file uses.
using ExitGames::Common::Hashtable;
using ExitGames::Common::JString;
using ExitGames::Common::Object;
using ExitGames::Common::TypedValue;
using ExitGames::Photon::OperationEvent;
using ExitGames::Photon::OperationRequest;
using ExitGames::Photon::OperationResponse;
using ExitGames::Photon::ParameterTable;

// A text parameter as UTF-8 (empty when missing or of another type).
inline std::string text(const ParameterTable& parameters, uint8_t k) {
    return TypedValue<JString>(parameters.getValue(k)).value().toUtf8();
}

inline bool has(const ParameterTable& parameters, uint8_t k) { return parameters.contains(k); }

// A number written with any integer kind (0 when missing or of another type).
inline int64_t integer(const Object* value) {
    if (!value || value->isArray()) return 0;
    switch (value->type()) {
        case ExitGames::Common::TypeLetter::Byte:
            return TypedValue<uint8_t>(*value).value();
        case ExitGames::Common::TypeLetter::Short:
            return TypedValue<int16_t>(*value).value();
        case ExitGames::Common::TypeLetter::Int:
            return TypedValue<int32_t>(*value).value();
        case ExitGames::Common::TypeLetter::Long:
            return TypedValue<int64_t>(*value).value();
        default:
            return 0;
    }
}

}  // namespace servers::rt
