#pragma once

#include <cstdint>

namespace servers::rt {

// Operation codes and reply keys both roles speak.
namespace op {
constexpr uint8_t kJoinCreateRandomRoom = 100;
constexpr uint8_t kSwitchUser = 101;
constexpr uint8_t kLeaveLobby = 228;
constexpr uint8_t kJoinLobby = 229;
constexpr uint8_t kAuthenticate = 230;
constexpr uint8_t kLeaveRoom = 254;
}  // namespace op

namespace key {
constexpr uint8_t kNickname = 200;
constexpr uint8_t kOsName = 214;
constexpr uint8_t kPlayerLevel = 215;
constexpr uint8_t kDeviceId = 216;
constexpr uint8_t kVersion = 220;
constexpr uint8_t kSecret = 221;  // also the login password
constexpr uint8_t kAppName = 224;
constexpr uint8_t kUserId = 225;
constexpr uint8_t kAddress = 230;
constexpr uint8_t kIsInactive = 233;
constexpr uint8_t kRoomProperties = 248;
constexpr uint8_t kPlayerProperties = 249;
constexpr uint8_t kActorList = 252;
constexpr uint8_t kActor = 254;
constexpr uint8_t kRoomName = 255;
}  // namespace key

namespace rc {
constexpr int16_t kOk = 0;
constexpr int16_t kNotSupported = -2;
constexpr int16_t kNotAllowed = -3;  // not authenticated, not in a room
constexpr int16_t kBadLogin = 32755;
constexpr int16_t kGameFull = 32765;
constexpr int16_t kUnknownRoom = 32758;  // also an unknown level
constexpr int16_t kVersionRefused = 32767;
}  // namespace rc

}  // namespace servers::rt
