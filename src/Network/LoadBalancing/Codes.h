#pragma once

#include <cstdint>

namespace ExitGames {
namespace LoadBalancing {

// Operation codes of the room protocol.
struct OperationCode {
    static constexpr uint8_t JOIN_CREATE_RANDOM_ROOM = 100;  // the game's: a random room of a level
    static constexpr uint8_t WEB_RPC = 219;
    static constexpr uint8_t GET_REGIONS = 220;
    static constexpr uint8_t GET_LOBBY_STATS = 221;
    static constexpr uint8_t FIND_FRIENDS = 222;
    static constexpr uint8_t JOIN_RANDOM_ROOM = 225;
    static constexpr uint8_t JOIN_ROOM = 226;
    static constexpr uint8_t CREATE_ROOM = 227;
    static constexpr uint8_t LEAVE_LOBBY = 228;
    static constexpr uint8_t JOIN_LOBBY = 229;
    static constexpr uint8_t AUTHENTICATE = 230;
    static constexpr uint8_t CHANGE_GROUPS = 248;
    static constexpr uint8_t SET_PROPERTIES = 252;
    static constexpr uint8_t RAISE_EVENT = 253;
    static constexpr uint8_t LEAVE_ROOM = 254;
};

// Keys of an operation request's parameter table.
struct ParameterCode {
    static constexpr uint8_t FIND_FRIENDS_REQUEST_LIST = 1;           // string array
    static constexpr uint8_t NICKNAME = 200;                          // string (in authenticate replies)
    static constexpr uint8_t CACHE_SLICE_INDEX = 201;                 // int
    static constexpr uint8_t WEB_RPC_PARAMETERS = 204;                // any
    static constexpr uint8_t WEB_RPC_PATH = 205;                      // string
    static constexpr uint8_t REGION = 206;                            // string
    static constexpr uint8_t LOBBY_STATS = 207;                       // bool
    static constexpr uint8_t LOBBY_TYPE = 208;                        // byte; byte array in lobby statistics
    static constexpr uint8_t LOBBY_NAME = 209;                        // string; string array in lobby statistics
    static constexpr uint8_t CLIENT_AUTHENTICATION_DATA = 210;        // byte array
    static constexpr uint8_t JOIN_MODE = 211;                         // byte
    static constexpr uint8_t CLIENT_AUTHENTICATION_PARAMETERS = 212;  // string
    static constexpr uint8_t CLIENT_AUTHENTICATION_TYPE = 213;        // byte
    static constexpr uint8_t APPLICATION_INFO = 214;                  // string: the operating-system name
    static constexpr uint8_t PLAYER_LEVEL = 215;                      // short (operation 100)
    static constexpr uint8_t DEVICE_ID = 216;                         // string
    static constexpr uint8_t APP_VERSION = 220;                       // string
    static constexpr uint8_t SECRET = 221;                            // string: the secret, or the login password
    static constexpr uint8_t LOGIN_PASSWORD = 221;
    static constexpr uint8_t MATCHMAKING_MODE = 223;        // byte
    static constexpr uint8_t APPLICATION_ID = 224;          // string: the application name
    static constexpr uint8_t USER_ID = 225;                 // string: login user id or custom user id
    static constexpr uint8_t CHECK_USER_ON_JOIN = 232;      // bool
    static constexpr uint8_t IS_COMING_BACK = 233;          // bool
    static constexpr uint8_t WEB_FORWARD = 234;             // bool
    static constexpr uint8_t PLAYER_TTL = 235;              // int
    static constexpr uint8_t EMPTY_ROOM_TTL = 236;          // int
    static constexpr uint8_t ADD_GROUPS = 238;              // byte array
    static constexpr uint8_t REMOVE_GROUPS = 239;           // byte array
    static constexpr uint8_t INTEREST_GROUP = 240;          // byte
    static constexpr uint8_t CLEANUP_CACHE_ON_LEAVE = 241;  // bool
    static constexpr uint8_t EVENT_CODE = 244;              // byte
    static constexpr uint8_t EVENT_DATA = 245;              // any
    static constexpr uint8_t SQL_LOBBY_FILTER = 245;        // string (join random room)
    static constexpr uint8_t RECEIVER_GROUP = 246;          // byte
    static constexpr uint8_t EVENT_CACHING = 247;           // byte
    static constexpr uint8_t ROOM_PROPERTIES = 248;         // hashtable
    static constexpr uint8_t PLAYER_PROPERTIES = 249;       // hashtable
    static constexpr uint8_t BROADCAST = 250;               // bool
    static constexpr uint8_t PROPERTIES = 251;              // hashtable
    static constexpr uint8_t TARGET_PLAYERS = 252;          // int64 array
    static constexpr uint8_t PLAYER_NUMBER = 254;           // int64
    static constexpr uint8_t ROOM_NAME = 255;               // string
};

// Keys the client reads from responses and events (some share a number with a request key).
struct ReplyParameterCode {
    static constexpr uint8_t FIND_FRIENDS_ONLINE_LIST = 1;      // bool array
    static constexpr uint8_t FIND_FRIENDS_ROOM_LIST = 2;        // string array
    static constexpr uint8_t WEB_RPC_RETURN_CODE = 203;         // int
    static constexpr uint8_t WEB_RPC_RETURN_DATA = 204;         // dictionary
    static constexpr uint8_t AVAILABLE_REGIONS = 206;           // string array
    static constexpr uint8_t ROOM_LIST = 222;                   // hashtable: room name -> properties
    static constexpr uint8_t MASTER_PEER_COUNT = 227;           // int
    static constexpr uint8_t GAME_COUNT = 228;                  // int; int array in lobby statistics
    static constexpr uint8_t PEER_COUNT = 229;                  // int; int array in lobby statistics
    static constexpr uint8_t ADDRESS = 230;                     // string; string array in get regions
    static constexpr uint8_t IS_INACTIVE = 233;                 // bool
    static constexpr uint8_t CUSTOM_AUTHENTICATION_DATA = 245;  // dictionary (authenticate replies)
    static constexpr uint8_t ROOM_REMOVED = 251;                // bool, inside a room's properties
    static constexpr uint8_t PLAYER_LIST = 252;                 // int64 array
    static constexpr uint8_t TARGET_PLAYER_NUMBER = 253;        // int64
};

// Codes of the events the room protocol defines; every other code is the game's.
struct EventCode {
    static constexpr uint8_t LOBBY_STATS = 224;
    static constexpr uint8_t APP_STATS = 226;
    static constexpr uint8_t ROOM_LIST_UPDATE = 229;
    static constexpr uint8_t ROOM_LIST = 230;
    static constexpr uint8_t CACHE_SLICE_CHANGED = 250;
    static constexpr uint8_t PROPERTIES_CHANGED = 253;
    static constexpr uint8_t LEAVE = 254;
    static constexpr uint8_t JOIN = 255;
};

// Return codes of authenticate that the client tells apart.
struct ErrorCode {
    static constexpr int OK = 0;
    static constexpr int OPERATION_NOT_ALLOWED_IN_CURRENT_STATE = -3;
    static constexpr int CUSTOM_AUTHENTICATION_FAILED = 32755;  // also a refused login
    static constexpr int INVALID_REGION = 32756;
    static constexpr int MAX_PLAYERS_REACHED = 32757;
    static constexpr int INVALID_AUTHENTICATION = 32767;  // also a version the server refuses
};

// Byte keys of the well-known entries of room and player property tables. String keys are the
// game's custom properties.
namespace Properties {
struct Room {
    static constexpr uint8_t AB_TEST_INFO = 247;           // string: "<test id>_<group id>"
    static constexpr uint8_t LEVEL = 249;                  // byte: the themed room's id
    static constexpr uint8_t PROPS_LISTED_IN_LOBBY = 250;  // string array
    static constexpr uint8_t PLAYER_COUNT = 252;           // byte
    static constexpr uint8_t IS_OPEN = 253;                // bool
    static constexpr uint8_t IS_VISIBLE = 254;             // bool
    static constexpr uint8_t MAX_PLAYERS = 255;            // byte
};
struct Player {
    static constexpr uint8_t IS_INACTIVE = 254;  // bool
    static constexpr uint8_t PLAYER_NAME = 255;  // string
};
}  // namespace Properties

// Values of the join-mode parameter.
struct JoinMode {
    static constexpr uint8_t DEFAULT = 0;
    static constexpr uint8_t CREATE_IF_NOT_EXISTS = 1;
    static constexpr uint8_t REJOIN = 3;
};

struct LobbyType {
    static constexpr uint8_t DEFAULT = 0;
};

struct MatchmakingMode {
    static constexpr uint8_t FILL_ROOM = 0;
};

// Event-caching commands that work on cache slices: only the command (and the slice index
// where one is needed) is sent.
struct EventCache {
    static constexpr uint8_t DO_NOT_CACHE = 0;
    static constexpr uint8_t SLICE_INC_INDEX = 10;
    static constexpr uint8_t SLICE_SET_INDEX = 11;
    static constexpr uint8_t SLICE_PURGE_INDEX = 12;
    static constexpr uint8_t SLICE_PURGE_UP_TO_INDEX = 13;

    static constexpr bool isSliceCommand(uint8_t caching) {
        return caching >= SLICE_INC_INDEX && caching <= SLICE_PURGE_UP_TO_INDEX;
    }
};

struct CustomAuthenticationType {
    static constexpr uint8_t NONE = 255;
};

}  // namespace LoadBalancing
}  // namespace ExitGames
