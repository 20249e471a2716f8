/*
 * Fills a RealtimeConfig from a JSON file laid over the values the caller already put in it.
 * loadConfigFile reads and parses the file, copies the settings one by one, then checks the limits
 * on the merged result. A failure is reported through the return value and an optional error text
 * that starts with the path.
 */
#include "servers/realtime/RealtimeConfig.h"

#include <fstream>
#include <sstream>

#include "servers/Json.h"

namespace servers::rt {

// Gives levels 1 to 20, each with room for 20 players.
std::vector<RoomType> RealtimeConfig::defaultRooms() {
    std::vector<RoomType> rooms;
    for (int level = 1; level <= 20; ++level) rooms.push_back(RoomType{static_cast<uint8_t>(level), 20});
    return rooms;
}

namespace {

// An absent list keeps what out already holds, while an empty one clears it. When an item is not a
// string the result is false and out keeps only the strings read before it.
bool readStrings(json_t* array, std::vector<std::string>& out) {
    if (!array) return true;
    out.clear();
    size_t i;
    json_t* item;
    json_array_foreach(array, i, item) {
        if (!json_is_string(item)) return false;
        out.emplace_back(json_string_value(item));
    }
    return true;
}

}  // namespace

// Settings are written as they are read, so after a false return config may be partly changed and
// should not be used. Both stateFile and error may be null.
bool loadConfigFile(const std::string& path, RealtimeConfig& config, std::string* stateFile, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot read the file");
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string why;
    JsonPtr root = parseJson(buffer.str(), &why);
    // json_is_object is false for a null root as well, so this covers a parse failure, reported
    // with the parser's text, and valid JSON of another kind.
    if (!json_is_object(root.get())) return fail(root ? "not a JSON object" : why);
    json_t* o = root.get();

    config.host = jsonString(o, "host", config.host);
    config.masterPort = static_cast<int>(jsonInt(o, "masterPort", config.masterPort));
    config.gamePort = static_cast<int>(jsonInt(o, "gamePort", config.gamePort));
    config.applicationId = jsonString(o, "applicationId", config.applicationId);
    config.allowGuests = jsonBool(o, "allowGuests", config.allowGuests);
    config.peerTimeoutMs = static_cast<int>(jsonInt(o, "peerTimeoutMs", config.peerTimeoutMs));
    config.secretLifetimeSeconds = jsonInt(o, "secretLifetimeSeconds", config.secretLifetimeSeconds);
    config.reservationSeconds = jsonInt(o, "reservationSeconds", config.reservationSeconds);
    config.maxRooms = static_cast<int>(jsonInt(o, "maxRooms", config.maxRooms));
    config.authenticationsPerMinute =
        static_cast<int>(jsonInt(o, "authenticationsPerMinute", config.authenticationsPerMinute));
    config.maxConnections = static_cast<int>(jsonInt(o, "maxConnections", config.maxConnections));
    config.handshakeTimeoutMs = static_cast<int>(jsonInt(o, "handshakeTimeoutMs", config.handshakeTimeoutMs));
    if (!readStrings(jsonArray(o, "acceptedVersions"), config.acceptedVersions))
        return fail("acceptedVersions must be a list of texts");
    if (!readStrings(jsonArray(o, "acceptedApplicationNames"), config.acceptedApplicationNames))
        return fail("acceptedApplicationNames must be a list of texts");
    // A rooms list replaces the earlier one as a whole instead of adding to it.
    if (json_t* rooms = jsonArray(o, "rooms")) {
        config.rooms.clear();
        size_t i;
        json_t* room;
        json_array_foreach(rooms, i, room) {
            // A missing level becomes 0 and fails the range check below, so it is mandatory; a
            // missing maxPlayers becomes 20.
            const int64_t level = jsonInt(room, "level", 0);
            const int64_t maxPlayers = jsonInt(room, "maxPlayers", 20);
            if (level < 1 || level > 255 || maxPlayers < 1 || maxPlayers > 255)
                return fail("rooms[" + std::to_string(i) + "] needs a level 1-255 and maxPlayers 1-255");
            config.rooms.push_back(RoomType{static_cast<uint8_t>(level), static_cast<int>(maxPlayers)});
        }
    }
    if (stateFile) *stateFile = jsonString(o, "stateFile", *stateFile);
    // These checks see the merged values, so an unusable value passed in by the caller is refused
    // even when the file does not mention it.
    if (config.secretLifetimeSeconds <= 0) return fail("secretLifetimeSeconds must be positive");
    if (config.maxRooms <= 0 || config.authenticationsPerMinute <= 0 || config.maxConnections <= 0 ||
        config.handshakeTimeoutMs <= 0)
        return fail("maxRooms, authenticationsPerMinute, maxConnections and handshakeTimeoutMs must be positive");
    return true;
}

}  // namespace servers::rt
