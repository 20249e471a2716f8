/*
 * Gives requests, responses and events their parameter lookup and their text form. Parameters are
 * read by key through one shared helper. One toString of each type builds a new string, with flags
 * for what to include; the other appends to the caller's string and returns it.
 */
#include "ExitGames/Photon/Operations.h"

namespace ExitGames {
namespace Photon {

using Common::JString;
using Common::Object;

namespace {
// A missing key gives a default-made Object, so callers have no null pointer to check.
Object lookup(const ParameterTable& table, uint8_t key) {
    const Object* value = table.getValue(key);
    return value ? *value : Object();
}
}  // namespace

Object OperationRequest::parameter(uint8_t key) const { return lookup(parameters_, key); }

// The cast makes the code print as a number: code 5 without parameters gives "OperationRequest 5".
JString OperationRequest::toString(bool withParameters, bool withTypes) const {
    JString out = L"OperationRequest ";
    out += static_cast<int>(code_);
    if (withParameters) {
        out += L": ";
        parameters_.toString(out, withTypes);
    }
    return out;
}

JString& OperationRequest::toString(JString& retStr, bool withTypes) const {
    return retStr += toString(true, withTypes);
}

Object OperationResponse::parameter(uint8_t key) const { return lookup(parameters_, key); }

JString OperationResponse::toString(bool withDebugMessage, bool withParameters) const {
    JString out = L"OperationResponse ";
    out += static_cast<int>(opCode_);
    out += L": ReturnCode: ";
    out += static_cast<int>(returnCode_);
    if (withDebugMessage) {
        out += L" (";
        out += debugMessage_;
        out += L")";
    }
    if (withParameters) {
        out += L": ";
        parameters_.toString(out, false);
    }
    return out;
}

// The other toString prints parameters without types, so it is told to leave them out and the
// table is appended here with withTypes. The debug message is included in any case.
JString& OperationResponse::toString(JString& retStr, bool withTypes) const {
    retStr += toString(true, false);
    retStr += L": ";
    return parameters_.toString(retStr, withTypes);
}

Object OperationEvent::parameter(uint8_t key) const { return lookup(parameters_, key); }

JString OperationEvent::toString(bool withParameters, bool withTypes) const {
    JString out = L"OperationEvent ";
    out += static_cast<int>(code_);
    if (withParameters) {
        out += L": ";
        parameters_.toString(out, withTypes);
    }
    return out;
}

JString& OperationEvent::toString(JString& retStr, bool withTypes) const { return retStr += toString(true, withTypes); }

}  // namespace Photon
}  // namespace ExitGames
