#pragma once

#include <cstdint>
#include <utility>

#include "ExitGames/Common.h"

namespace ExitGames {
namespace Photon {

using ParameterTable = Common::Dictionary<uint8_t, Common::Object>;

// A request: an operation code and a table of parameters keyed by one-byte codes.
class OperationRequest : public Common::Base {
public:
    explicit OperationRequest(uint8_t code = 0, ParameterTable parameters = ParameterTable())
        : code_(code), parameters_(std::move(parameters)) {}

    uint8_t opCode() const { return code_; }
    const ParameterTable& parameters() const { return parameters_; }
    // The value of one parameter; the null object when absent.
    Common::Object parameter(uint8_t key) const;

    Common::JString toString(bool withParameters = false, bool withTypes = false) const;
    Common::JString& toString(Common::JString& retStr, bool withTypes = false) const override;

private:
    uint8_t code_;
    ParameterTable parameters_;
};

// The server's answer to a request.
class OperationResponse : public Common::Base {
public:
    OperationResponse() = default;
    OperationResponse(uint8_t opCode, int16_t returnCode, const Common::JString& debugMessage = Common::JString(),
                      ParameterTable parameters = ParameterTable())
        : opCode_(opCode), returnCode_(returnCode), debugMessage_(debugMessage), parameters_(std::move(parameters)) {}

    uint8_t opCode() const { return opCode_; }
    int16_t returnCode() const { return returnCode_; }
    const Common::JString& debugMessage() const { return debugMessage_; }
    const ParameterTable& parameters() const { return parameters_; }
    Common::Object parameter(uint8_t key) const;

    // "OperationResponse <op>: ReturnCode: <rc>", with " (<debug message>)" and the parameters
    // when asked.
    Common::JString toString(bool withDebugMessage = false, bool withParameters = false) const;
    Common::JString& toString(Common::JString& retStr, bool withTypes = false) const override;

private:
    uint8_t opCode_ = 0;
    int16_t returnCode_ = 0;
    Common::JString debugMessage_;
    ParameterTable parameters_;
};

// An event raised by the server.
class OperationEvent : public Common::Base {
public:
    OperationEvent() = default;
    explicit OperationEvent(uint8_t code, ParameterTable parameters = ParameterTable())
        : code_(code), parameters_(std::move(parameters)) {}

    uint8_t code() const { return code_; }
    const ParameterTable& parameters() const { return parameters_; }
    Common::Object parameter(uint8_t key) const;

    Common::JString toString(bool withParameters = false, bool withTypes = false) const;
    Common::JString& toString(Common::JString& retStr, bool withTypes = false) const override;

private:
    uint8_t code_ = 0;
    ParameterTable parameters_;
};

}  // namespace Photon
}  // namespace ExitGames
