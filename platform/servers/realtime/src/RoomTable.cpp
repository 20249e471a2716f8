// The shipped room and level tables as the rounds read them.
#include "servers/realtime/RoomTable.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace servers::rt {

namespace {

// Turns the XML texts of rooms and levels into a RoomTable and copies that table into the round
// settings. loadRoomTable reads both files from a folder and passes their bytes to parseRoomTable,
// which parses them with libxml2, builds the rooms through roomFrom, then derives the card limits
// and has parseLevelTable scan the same level text for the level steps. The result is assembled
// aside and reaches the caller only when both documents parsed and at least one room was found.
// applyRoomTable is a separate step for the caller to take afterwards.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

Doc parse(const std::string& text) {
    // xmlReadMemory takes its length as an int, so a text above INT_MAX is refused before the cast
    // could change its size.
    if (text.empty() || text.size() > INT_MAX) return nullptr;
    // The flags forbid network access and silence libxml2's own messages, so a null Doc is the
    // only sign of a failed parse.
    return Doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "table.xml", nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Looks at direct children only. A null parent gives null, so a lookup can be chained onto one
// that found nothing.
const xmlNode* child(const xmlNode* parent, const char* name) {
    for (const xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (named(n, name)) return n;
    return nullptr;
}

std::string textOf(const xmlNode* node) {
    std::string out;
    if (!node) return out;
    // xmlNodeGetContent returns an allocated copy that belongs to the caller, hence the xmlFree
    // after copying it into the string.
    if (xmlChar* content = xmlNodeGetContent(node)) {
        out = reinterpret_cast<const char*>(content);
        xmlFree(content);
    }
    return out;
}

// Nothing is returned for a missing element, a text without leading digits or a value outside int,
// so callers may cast the result to int. Text after the number is ignored: "12 coins" reads as 12.
std::optional<long> integerOf(const xmlNode* parent, const char* name) {
    const xmlNode* node = child(parent, name);
    if (!node) return std::nullopt;
    const std::string text = textOf(node);
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX) return std::nullopt;
    return value;
}

std::optional<double> realOf(const xmlNode* parent, const char* name) {
    const xmlNode* node = child(parent, name);
    if (!node) return std::nullopt;
    const std::string text = textOf(node);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Only NaN differs from itself, so the second test drops it before it can reach a comparison
    // such as std::max.
    if (end == text.c_str() || !(value == value)) return std::nullopt;
    return value;
}

// A missing element yields nothing, which leaves the caller's default alone, while a present
// element with other text than "true" or "1" yields false.
std::optional<bool> flagOf(const xmlNode* parent, const char* name) {
    const xmlNode* node = child(parent, name);
    if (!node) return std::nullopt;
    const std::string text = textOf(node);
    return text == "true" || text == "1";
}

// Leaves out untouched when the element is missing or unreadable, and otherwise raises the value
// to low: a ballInterval of 1000 is stored as 3000.
void read(const xmlNode* room, const char* name, int& out, int low) {
    if (auto v = integerOf(room, name)) out = std::max<int>(low, static_cast<int>(*v));
}

RoundRoom roomFrom(const xmlNode* node, uint8_t id) {
    RoundRoom room;
    room.level = id;
    read(node, "oneCardCost", room.cardCost, 0);
    read(node, "autoDaubCost", room.autoDaubCost, 0);
    read(node, "ballInterval", room.ballIntervalMs, 3000);
    if (auto v = flagOf(node, "blackout")) room.blackout = *v;
    // Not part of the game's copy of the table: a served table may still name them.
    read(node, "patternTrophies", room.patternTrophies, 0);
    read(node, "extendCost", room.extendCost, 0);
    read(node, "numXPPerDaub", room.xpPerDaub, 0);
    // Keeps the low 25 bits, so the stored pattern lies between 0 and 0x1FFFFFF; 0x2000001 becomes
    // 1.
    if (auto v = integerOf(node, "specialPattern")) room.specialPattern = static_cast<int>(*v & 0x1FFFFFF);
    read(node, "payoutMinNumCoin", room.minCoins, 0);
    read(node, "payoutMaxNumCoin", room.maxCoins, 0);
    // Runs after both bounds are read, so the range is never inverted: a minimum of 50 with a
    // maximum of 20 gives 50 to 50.
    room.maxCoins = std::max(room.minCoins, room.maxCoins);
    read(node, "payoutMinNumDiamond", room.minDiamonds, 0);
    read(node, "payoutMaxNumDiamond", room.maxDiamonds, 0);
    room.maxDiamonds = std::max(room.minDiamonds, room.maxDiamonds);
    if (auto v = realOf(node, "payoutRank")) room.payoutRank = std::max(0.0, *v);
    read(node, "maxItemsPerEgg", room.maxItemsPerEgg, 1);
    read(node, "numCoinsPerBoost", room.coinsPerBoost, 0);
    read(node, "numDiamondsPerBoost", room.diamondsPerBoost, 0);
    return room;
}

// An empty file still counts as read; parse then refuses its empty text.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream bytes;
    bytes << in.rdbuf();
    out = bytes.str();
    return true;
}

}  // namespace

bool parseRoomTable(const std::string& roomData, const std::string& levelData, RoomTable& table, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    Doc rooms = parse(roomData);
    if (!rooms) return fail("the room table is not readable XML");
    Doc levels = parse(levelData);
    if (!levels) return fail("the level table is not readable XML");

    RoomTable out;
    const xmlNode* list = child(xmlDocGetRootElement(rooms.get()), "Rooms");
    for (const xmlNode* n = list ? list->children : nullptr; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        const std::optional<long> id = integerOf(n, "id");
        // The level is kept in a uint8_t, so an id outside 1 to 255 would wrap. Such an entry is
        // skipped and the others still load.
        if (!id || *id < 1 || *id > 255) continue;
        const auto level = static_cast<uint8_t>(*id);
        auto same =
            std::find_if(out.rooms.begin(), out.rooms.end(), [&](const RoundRoom& r) { return r.level == level; });
        // A repeated id replaces the earlier room in its place. roomFrom starts from the defaults,
        // so nothing of the earlier entry survives.
        if (same != out.rooms.end())
            *same = roomFrom(n, level);
        else
            out.rooms.push_back(roomFrom(n, level));
    }
    if (out.rooms.empty()) return fail("the room table holds no room");

    const xmlNode* root = xmlDocGetRootElement(levels.get());
    const long size = integerOf(root, "ListSize").value_or(0);
    for (long level = 1; level <= std::min<long>(size, 1000); ++level) {
        const std::string key = "Level" + std::to_string(level) + "_cardLimit";
        // A level without a limit of its own inherits the one before it: 2, missing, 4 gives 2, 2,
        // 4. Every level gets an entry, so index level - 1 stays right.
        const int previous = out.cardLimits.empty() ? 1 : out.cardLimits.back();
        out.cardLimits.push_back(std::max(1, static_cast<int>(integerOf(root, key.c_str()).value_or(previous))));
    }
    parseLevelTable(levelData, out.levels);
    // The caller's table is written here only, so a failed load leaves it as it was.
    table = std::move(out);
    return true;
}

bool loadRoomTable(const std::string& folder, RoomTable& table, std::string* error) {
    std::string rooms, levels;
    if (!readFile(folder + "/RoomData.xml", rooms) || !readFile(folder + "/LevelData.xml", levels)) {
        if (error) *error = "cannot read RoomData.xml and LevelData.xml in " + folder;
        return false;
    }
    return parseRoomTable(rooms, levels, table, error);
}

void applyRoomTable(const RoomTable& table, RoundSettings& settings) {
    settings.rooms = table.rooms;
    settings.cardLimits = table.cardLimits;
    settings.levels = table.levels;
}

}  // namespace servers::rt
