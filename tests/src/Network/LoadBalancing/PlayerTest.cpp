/*
 * Exercises players, friend infos, lobby statistics and event options by building them directly
 * and comparing getters and exact text. Two case tables carry most of the player checks: one
 * pushes property updates into a cached player and compares its state, the other runs a change on
 * a mutable player and compares what a RecordingClient was handed. In the property tables, byte
 * keys carry built-in values and string keys carry custom ones, and much of what is checked rests
 * on that split.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "Network/LoadBalancing/Factories.h"
#include "Network/LoadBalancing/FriendInfo.h"
#include "Network/LoadBalancing/Internals.h"
#include "Network/LoadBalancing/LobbyStats.h"
#include "Network/LoadBalancing/MutableRoom.h"
#include "Network/LoadBalancing/Player.h"
#include "Network/LoadBalancing/RaiseEventOptions.h"

using namespace ExitGames::LoadBalancing;
using namespace nettest;
using Internal::PlayerPropertiesCacher;

namespace {

// Shared starting state: the name under byte key 255, the inactivity flag under 254 and one custom
// property under a string key. The flag starts as true, the opposite of its default, so a case can
// tell a kept flag from a reset one.
Hashtable annProperties() { return table({{b(255), s(L"ann")}, {b(254), o(true)}, {s(L"a"), i(1)}}); }

// Each row gives the complete state expected after the update, so fields the update doesn't
// mention are checked for staying unchanged.
struct PlayerCacheCase {
    const char* name;
    Hashtable update;
    const wchar_t* playerName;
    bool inactive;
    Hashtable custom;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in
// failures instead of its raw bytes.
void PrintTo(const PlayerCacheCase& c, std::ostream* os) { *os << c.name; }

// An absent key and a key with a value of the wrong kind are different cases. Absent keeps the
// cached value; the wrong kind resets the field to its default. So {} leaves the inactive flag
// true, while byte 1 under key 254 turns it to false.
std::vector<PlayerCacheCase> playerCacheCases() {
    const Hashtable a1 = table({{s(L"a"), i(1)}});
    return {
        {"EmptyUpdateChangesNothing", {}, L"ann", true, a1},
        {"NameAsNumberReadsEmpty", table({{b(255), i(5)}}), L"", true, a1},
        {"NameAsStringArrayReadsEmpty", table({{b(255), array<JString>({L"x"})}}), L"", true, a1},
        {"NewName", table({{b(255), s(L"bob")}}), L"bob", true, a1},
        {"InactiveFalse", table({{b(254), o(false)}}), L"ann", false, a1},
        {"InactiveOfAnotherKindReadsFalse", table({{b(254), b(1)}}), L"ann", false, a1},
        {"NullValueDeletesCustomProperty", table({{s(L"a"), Object()}}), L"ann", true, {}},
        {"ByteKeysStayOutOfCustomProperties", table({{b(7), i(1)}}), L"ann", true, a1},
        {"CustomPropertiesMerge", table({{s(L"b"), s(L"x")}}), L"ann", true,
         table({{s(L"a"), i(1)}, {s(L"b"), s(L"x")}})},
    };
}

class PlayerCacheTest : public ::testing::TestWithParam<PlayerCacheCase> {};

TEST_P(PlayerCacheTest, CachesNameInactivityAndCustomProperties) {
    const PlayerCacheCase& c = GetParam();
    Player player(5, annProperties(), nullptr);
    // Guards the premise: if the player started active, the rows expecting false would pass
    // without the cacher doing anything.
    ASSERT_TRUE(player.getIsInactive());
    // Custom properties are merged, not replaced: {b: x} applied to {a: 1} leaves both entries,
    // and a null value removes its key.
    PlayerPropertiesCacher::cache(player, c.update);
    EXPECT_EQ(player.getName(), JString(c.playerName));
    EXPECT_EQ(player.getIsInactive(), c.inactive);
    EXPECT_EQ(player.getCustomProperties(), c.custom) << text(player.getCustomProperties());
}

// The lambda turns row names into test names, so GoogleTest needs each one to be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Updates, PlayerCacheTest, ::testing::ValuesIn(playerCacheCases()),
                         [](const ::testing::TestParamInfo<PlayerCacheCase>& row) {
                             return std::string(row.param.name);
                         });

// A player without a room has to answer the master client question with false instead of following
// the null pointer.
TEST(PlayerTest, DefaultPlayerHasNoNumberAndIsNotMasterClient) {
    Player player;
    EXPECT_EQ(player.getNumber(), -1);
    EXPECT_EQ(player.getRoom(), nullptr);
    EXPECT_FALSE(player.getIsMasterClient());
    EXPECT_FALSE(player.getIsInactive());
    EXPECT_FALSE(player.getIsMutable());
}

// Master status isn't kept in the player. It comes from comparing the player's number with the
// master of the room it points to, so changing the room pointer changes the answer.
TEST(PlayerTest, MasterClientFollowsTheRoom) {
    MutableRoom room(L"R", Hashtable(), nullptr);
    // The first player to enter an empty room becomes its master, so the master is now number 4.
    // The players built below are separate objects that never enter the list.
    Internal::PlayerMovementInformant::onEnterRemote(room, 4, Hashtable());
    Player same(4, Hashtable(), &room);
    Player other(5, Hashtable(), &room);
    Player elsewhere(4, Hashtable(), nullptr);
    EXPECT_TRUE(same.getIsMasterClient());
    EXPECT_FALSE(other.getIsMasterClient());
    EXPECT_FALSE(elsewhere.getIsMasterClient());
    Internal::PlayerMutableRoomPointerSetter::setMutableRoomPointer(elsewhere, &room);
    EXPECT_TRUE(elsewhere.getIsMasterClient());
    EXPECT_TRUE(same == elsewhere);
    EXPECT_FALSE(same == other);
}

// The inactivity flag is left out of both ways of copying: a copy starts active, and an assigned
// player keeps the flag it had.
TEST(PlayerTest, CopiesAreActiveAndAssignmentKeepsTheTargetsFlag) {
    Player inactive(5, annProperties(), nullptr);
    Player copy(inactive);
    EXPECT_FALSE(copy.getIsInactive());
    EXPECT_EQ(copy.getNumber(), 5);
    EXPECT_EQ(copy.getName(), JString(L"ann"));
    EXPECT_EQ(copy.getCustomProperties(), inactive.getCustomProperties());

    // The target is inactive and the source is active, so the final true can come from nowhere but
    // the target itself.
    Player target(9, table({{b(254), o(true)}}), nullptr);
    target = Player(6, table({{b(255), s(L"bob")}}), nullptr);
    EXPECT_EQ(target.getNumber(), 6);
    EXPECT_EQ(target.getName(), JString(L"bob"));
    EXPECT_TRUE(target.getIsInactive());

    RecordingClient client;
    MutablePlayer mine(1, Hashtable(), nullptr, &client);
    MutablePlayer assigned(2, Hashtable(), nullptr, nullptr);
    // Assigning from another mutable player takes over its client, here replacing null.
    assigned = mine;
    EXPECT_EQ(assigned.getClient(), &client);
    assigned = Player(3, Hashtable(), nullptr);  // a plain player carries no client
    EXPECT_EQ(assigned.getClient(), &client);
    EXPECT_EQ(MutablePlayer(mine).getClient(), &client);
}

// In sent, nullopt means that nothing may be sent, which is distinct from expecting an empty
// table.
struct PlayerChangeCase {
    const char* name;
    std::function<void(MutablePlayer&)> change;
    std::optional<Hashtable> sent;
};

void PrintTo(const PlayerChangeCase& c, std::ostream* os) { *os << c.name; }

// Every row starts from a player named ann with {a: 1}. Merging treats null as a deletion, while
// adding drops null entries first and so can't delete.
std::vector<PlayerChangeCase> playerChangeCases() {
    using P = MutablePlayer;
    return {
        {"SetNameCurrentSendsNothing", [](P& p) { p.setName(L"ann"); }, std::nullopt},
        {"SetNameNew",
         [](P& p) {
             p.setName(L"bob");
             EXPECT_EQ(p.getName(), JString(L"bob"));
         },
         table({{b(255), s(L"bob")}})},
        {"MergeOnlyByteKeysSendsNothing",
         [](P& p) {
             p.mergeCustomProperties(table({{b(255), s(L"x")}}));
         },
         std::nullopt},
        {"MergeNullForAbsentSendsNothing",
         [](P& p) {
             p.mergeCustomProperties(table({{s(L"z"), Object()}}));
         },
         std::nullopt},
        {"MergeNullForPresentRemovesAndSends",
         [](P& p) {
             // The key disappears locally, yet the null stays in the sent table as the mark of the
             // deletion.
             p.mergeCustomProperties(table({{s(L"a"), Object()}}));
             EXPECT_TRUE(p.getCustomProperties().isEmpty());
         },
         table({{s(L"a"), Object()}})},
        {"MergeSameValueSendsNothing",
         [](P& p) {
             p.mergeCustomProperties(table({{s(L"a"), i(1)}}));
         },
         std::nullopt},
        {"MergeNewValue",
         [](P& p) {
             // The byte key is filtered out before sending: {a: 2, 3: 3} goes out as {a: 2}.
             p.mergeCustomProperties(table({{s(L"a"), i(2)}, {b(3), i(3)}}));
         },
         table({{s(L"a"), i(2)}})},
        {"AddOnlyNullsSendsAndRemovesNothing",
         [](P& p) {
             p.addCustomProperties(table({{s(L"a"), Object()}}));
             EXPECT_TRUE(p.getCustomProperties().contains(JString(L"a")));
         },
         std::nullopt},
        {"AddSendsTheNonNullEntries",
         [](P& p) {
             p.addCustomProperties(table({{s(L"a"), Object()}, {s(L"b"), i(4)}}));
         },
         table({{s(L"b"), i(4)}})},
    };
}

class PlayerChangeTest : public ::testing::TestWithParam<PlayerChangeCase> {};

TEST_P(PlayerChangeTest, SendsOnlyRealChangesForItsNumber) {
    const PlayerChangeCase& c = GetParam();
    RecordingClient client;
    MutablePlayer player(7, table({{b(255), s(L"ann")}, {s(L"a"), i(1)}}), nullptr, &client);
    c.change(player);
    if (!c.sent) {
        EXPECT_TRUE(client.sent.empty());
        return;
    }
    // Stops the test before sent[0] is read from an empty list, and also catches a change that is
    // sent twice.
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_TRUE(client.sent[0].ofPlayer);
    EXPECT_EQ(client.sent[0].playerNr, 7);
    EXPECT_EQ(client.sent[0].properties, *c.sent) << text(client.sent[0].properties);
}

INSTANTIATE_TEST_SUITE_P(Changes, PlayerChangeTest, ::testing::ValuesIn(playerChangeCases()),
                         [](const ::testing::TestParamInfo<PlayerChangeCase>& row) {
                             return std::string(row.param.name);
                         });

// Every create is paired with a destroy, and destroying null has to be harmless in both factories.
TEST(PlayerFactoryTest, MakeAndFreePlayersAndIgnoreNull) {
    RecordingClient client;
    MutableRoom room(L"R", Hashtable(), &client);
    MutablePlayerFactory factory;
    MutablePlayer* local = factory.create(-1, table({{b(255), s(L"me")}}), &room, &client);
    EXPECT_TRUE(local->getIsMutable());
    EXPECT_EQ(local->getRoom(), &room);
    EXPECT_EQ(local->getName(), JString(L"me"));
    factory.destroy(local);
    factory.destroy(nullptr);

    Player* plain = Internal::PlayerFactory::create(3, Hashtable(), &room);
    EXPECT_FALSE(plain->getIsMutable());
    Internal::PlayerFactory::destroy(plain);
    Internal::PlayerFactory::destroy(nullptr);
}

// The first flag adds type marks and the second adds properties. Type marks show up on properties
// alone, so the first flag by itself changes nothing.
TEST(PlayerTextTest, NumberNameAndPropertiesOnlyWhenAsked) {
    Player player(5, table({{b(255), s(L"ann")}, {s(L"a"), i(1)}}), nullptr);
    EXPECT_EQ(player.toString(false, false), JString(L"5={num: 5 name: ann}"));
    EXPECT_EQ(player.toString(true, false), JString(L"5={num: 5 name: ann}"));
    EXPECT_EQ(player.toString(false, true), JString(L"5={num: 5 name: ann props: {\"a\"=1}}"));
    EXPECT_EQ(player.toString(true, true), JString(L"5={num: 5 name: ann props: {\"a\"(s)=1(i)}}"));
    EXPECT_EQ(player.toStringCopy(true), player.toString(true, false));
    // With no custom properties the props part is left out even when asked for.
    EXPECT_EQ(Player(2, Hashtable(), nullptr).toString(false, true), JString(L"2={num: 2 name: }"));
}

// Being in a room follows from a non-empty room name, whatever the online state. The text looks at
// the online state first, so an offline friend with room R7 counts as in a room but prints as off.
TEST(FriendInfoTest, OnlineStateAndRoom) {
    struct Case {
        bool online;
        const wchar_t* room;
        bool inRoom;
        const wchar_t* text;
    };
    const Case cases[] = {
        {true, L"R7", true, L"{ann on, in room R7}"},
        {true, L"", false, L"{ann on, not in a room}"},
        {false, L"", false, L"{ann off}"},
        {false, L"R7", true, L"{ann off}"},
    };
    for (const Case& c : cases) {
        FriendInfo info(L"ann", c.online, c.room);
        EXPECT_EQ(info.getName(), JString(L"ann"));
        EXPECT_EQ(info.getIsOnline(), c.online);
        EXPECT_EQ(info.getRoom(), JString(c.room));
        EXPECT_EQ(info.getIsInRoom(), c.inRoom);
        EXPECT_EQ(info.toStringCopy(), JString(c.text));
    }
}

TEST(LobbyStatsTest, RequestAndResponseText) {
    LobbyStatsRequest request(L"bingo", 2);
    EXPECT_EQ(request.getName(), JString(L"bingo"));
    EXPECT_EQ(request.getType(), 2);
    EXPECT_EQ(request.toStringCopy(), JString(L"{name=bingo, type=2}"));

    // The two counts differ, so swapping peers and rooms would show in both getters and text.
    LobbyStatsResponse response(L"bingo", 2, 40, 7);
    EXPECT_EQ(response.getPeerCount(), 40);
    EXPECT_EQ(response.getRoomCount(), 7);
    EXPECT_EQ(response.toStringCopy(), JString(L"{name=bingo, type=2, peerCount=40, roomCount=7}"));
}

TEST(RaiseEventOptionsTest, SettersChainAndCopiesShareTheTargetList) {
    // The options keep this pointer rather than the elements, so the array has to outlive every
    // options object that uses it.
    const int64_t targets[] = {3, 8};
    RaiseEventOptions options;
    EXPECT_EQ(options.getTargetPlayers(), nullptr);
    EXPECT_EQ(options.toStringCopy(),
              JString(L"{channelID=0, eventCaching=0, targetPlayers=[], numTargetPlayers=0, receiverGroup=0, "
                      L"interestGroup=0, forwardToWebhook=false, cacheSliceIndex=0}"));
    options.setChannelID(1)
        .setEventCaching(4)
        .setTargetPlayers(targets)
        .setNumTargetPlayers(2)
        .setReceiverGroup(2)
        .setInterestGroup(6)
        .setForwardToWebhook(true)
        .setCacheSliceIndex(9);
    RaiseEventOptions copy(options);
    // Compares addresses, not contents: a duplicated list holding 3 and 8 would fail here.
    EXPECT_EQ(copy.getTargetPlayers(), targets);
    EXPECT_EQ(copy.getNumTargetPlayers(), 2);
    EXPECT_EQ(copy.getCacheSliceIndex(), 9);
    EXPECT_EQ(copy.toStringCopy(),
              JString(L"{channelID=1, eventCaching=4, targetPlayers=[3, 8], numTargetPlayers=2, receiverGroup=2, "
                      L"interestGroup=6, forwardToWebhook=true, cacheSliceIndex=9}"));
}

}  // namespace
