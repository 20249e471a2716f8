/*
 * Checks how rooms cache properties, which changes a joined room passes to its client, how the
 * master client follows the player list, and who frees players when rooms are copied, assigned,
 * left or destroyed. Tests feed data in through the cacher and informant classes, then read it
 * back through getters or from the RecordingClient. Ownership ties the player tests together: a
 * room frees the remote players it created and the duplicates it made while copying, whereas a
 * local player belongs to the test. Declaration and reset order therefore matter wherever a local
 * player is involved.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "Network/LoadBalancing/Factories.h"
#include "Network/LoadBalancing/Internals.h"
#include "Network/LoadBalancing/MutableRoom.h"
#include "Network/LoadBalancing/Player.h"
#include "Network/LoadBalancing/RoomOptions.h"

using namespace ExitGames::LoadBalancing;
using namespace nettest;
using ExitGames::Common::JVector;
using Internal::PlayerMovementInformant;
using Internal::PlayerPropertiesUpdateInformant;

namespace {

// ---------------------------------------------------------------- property caching

struct CacheCase {
    // A row pairs an update with the full state expected after it, so fields that the update
    // leaves out are checked for not moving.
    const char* name;
    Hashtable update;
    uint8_t maxPlayers;
    uint8_t level;
    const wchar_t* tag;
    bool open;
    // Compared for the lobby room alone, because a joined room counts the players in its own list.
    uint8_t playerCount;
    bool visible;  // of a joined room
    Hashtable custom;
};

void PrintTo(const CacheCase& c, std::ostream* os) { *os << c.name; }

// Gives max players (255), level (249), tag (247), open (253) and player count (252) values other
// than zero, empty or false, so a reset field can't be mistaken for an untouched one. Visibility
// (254) is left out, so rows that don't set it rely on its default of true.
Hashtable cachedBase() {
    return table(
        {{b(255), b(6)}, {b(249), b(5)}, {b(247), s(L"1_2")}, {b(253), o(true)}, {b(252), b(2)}, {s(L"keep"), i(1)}});
}

// A missing key keeps the cached value, but a value of the wrong kind is not converted: it resets
// the field. A level sent as short 3 over a cached 5 gives 0, neither 3 nor 5. An unknown byte key
// such as 100 is dropped instead of landing among the custom properties.
std::vector<CacheCase> cacheCases() {
    const Hashtable keep = table({{s(L"keep"), i(1)}});
    return {
        {"EmptyUpdateChangesNothing", {}, 6, 5, L"1_2", true, 2, true, keep},
        {"LevelAsShortReadsAsZero", table({{b(249), k(3)}}), 6, 0, L"1_2", true, 2, true, keep},
        {"MaxPlayersAsArrayReadsAsZero", table({{b(255), array<uint8_t>({8})}}), 0, 5, L"1_2", true, 2, true, keep},
        {"TagOfAnotherKindReadsEmpty", table({{b(247), i(5)}}), 6, 5, L"", true, 2, true, keep},
        {"OpenAsByteReadsFalse", table({{b(253), b(1)}}), 6, 5, L"1_2", false, 2, true, keep},
        {"PlayerCountAsIntReadsZero", table({{b(252), i(3)}}), 6, 5, L"1_2", true, 0, true, keep},
        {"EveryKeyOfItsKind",
         table({{b(255), b(8)}, {b(249), b(9)}, {b(247), s(L"3_4")}, {b(253), o(false)}, {b(252), b(7)}}), 8, 9, L"3_4",
         false, 7, true, keep},
        {"VisibleFalse", table({{b(254), o(false)}}), 6, 5, L"1_2", true, 2, false, keep},
        {"VisibleOfAnotherKindReadsFalse", table({{b(254), i(1)}}), 6, 5, L"1_2", true, 2, false, keep},
        {"NullValueDeletesCustomProperty", table({{s(L"keep"), Object()}}), 6, 5, L"1_2", true, 2, true, {}},
        {"NullValueForAbsentPropertyChangesNothing", table({{s(L"gone"), Object()}}), 6, 5, L"1_2", true, 2, true,
         keep},
        {"UnknownByteKeyLeavesCustomProperties", table({{b(100), i(1)}}), 6, 5, L"1_2", true, 2, true, keep},
        {"CustomPropertiesAddedAndReplaced", table({{s(L"keep"), i(2)}, {s(L"new"), s(L"x")}}), 6, 5, L"1_2", true, 2,
         true, table({{s(L"keep"), i(2)}, {s(L"new"), s(L"x")}})},
    };
}

// Both tests below share this fixture, so every row runs once against a lobby room and once
// against a joined room.
class RoomCacheTest : public ::testing::TestWithParam<CacheCase> {
protected:
    // Holds the checks common to both room kinds. Player count and visibility are left to the
    // callers, because the two kinds are checked differently there.
    static void expectFields(const Room& room, const CacheCase& c) {
        EXPECT_EQ(room.getMaxPlayers(), c.maxPlayers);
        EXPECT_EQ(room.getLevel(), c.level);
        EXPECT_EQ(room.getABTestInfo(), JString(c.tag));
        EXPECT_EQ(room.getIsOpen(), c.open);
        EXPECT_EQ(room.getCustomProperties(), c.custom) << text(room.getCustomProperties());
    }
};

TEST_P(RoomCacheTest, LobbyRoomCachesWellKnownAndCustomProperties) {
    Room room(L"R", cachedBase());
    // The constructor has already cached the base table, so this second pass shows how an update
    // acts on existing values.
    Internal::RoomPropertiesCacher::cache(room, GetParam().update);
    expectFields(room, GetParam());
    // A lobby room has no player list to count, so the number comes from key 252: byte 7 gives 7,
    // while an int 3 is of the wrong kind and gives 0.
    EXPECT_EQ(room.getPlayerCount(), GetParam().playerCount);
}

// The cacher call is the same as for the lobby room, yet it must also reach the visibility that a
// joined room keeps.
TEST_P(RoomCacheTest, JoinedRoomCachesTheSameAndItsVisibility) {
    MutableRoom room(L"R", cachedBase(), nullptr);
    Internal::RoomPropertiesCacher::cache(room, GetParam().update);
    expectFields(room, GetParam());
    EXPECT_EQ(room.getIsVisible(), GetParam().visible);
}

INSTANTIATE_TEST_SUITE_P(Updates, RoomCacheTest, ::testing::ValuesIn(cacheCases()),
                         [](const ::testing::TestParamInfo<CacheCase>& row) { return std::string(row.param.name); });

TEST(RoomTest, ConstructionDefaults) {
    // A default room is closed, whereas a room built with a name and properties starts open.
    Room empty;
    EXPECT_TRUE(empty.getName().isEmpty());
    EXPECT_FALSE(empty.getIsOpen());
    EXPECT_EQ(empty.getLevel(), 0);
    EXPECT_EQ(empty.getPlayerCount(), 0);
    EXPECT_FALSE(empty.getIsMutable());

    // A null value in the initial table creates no entry, just as it would delete one in a later
    // update.
    Room named(L"R", table({{s(L"a"), Object()}}));
    EXPECT_TRUE(named.getIsOpen());
    EXPECT_TRUE(named.getCustomProperties().isEmpty());
    // Equality goes by name: these two rooms hold different properties and still compare equal.
    EXPECT_TRUE(named == Room(L"R", cachedBase()));
    EXPECT_FALSE(named == Room(L"S", Hashtable()));

    RecordingClient client;
    MutableRoom joined(L"R", table({{b(254), o(false)}}), &client, JVector<JString>{JString(L"a")}, 10, 20);
    EXPECT_TRUE(joined.getIsMutable());
    EXPECT_TRUE(joined.getIsOpen());
    EXPECT_FALSE(joined.getIsVisible());
    // The two "nobody" values differ: 0 stands for no master client and -1 for no local player.
    EXPECT_EQ(joined.getMasterClientID(), 0);
    EXPECT_EQ(joined.getLocalPlayerNumber(), -1);
    EXPECT_EQ(joined.getPlayerTtl(), 10);
    EXPECT_EQ(joined.getEmptyRoomTtl(), 20);
    EXPECT_EQ(joined.getPropsListedInLobby(), JVector<JString>{JString(L"a")});
    // Properties given at construction are cached without being sent back through the client.
    EXPECT_TRUE(client.sent.empty());
}

// ---------------------------------------------------------------- property changes of the joined room

struct ChangeCase {
    const char* name;
    std::function<void(MutableRoom&)> change;
    // With nullopt the room must send nothing. With a table it must send exactly that, once.
    std::optional<Hashtable> sent;
    // Compared when something is expected to be sent; in the other rows its value plays no part.
    bool webForward;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

// Every row starts from the room built in the test below: max players 4, level 2, tag 1_1, {a: 1},
// [a] listed in the lobby, and open and visible by default. Setters compare with the current value
// and stay silent if it is equal. The tag setter is the exception and sends even an unchanged tag.
std::vector<ChangeCase> changeCases() {
    using R = MutableRoom;
    return {
        {"SetLevelCurrentSendsNothing", [](R& r) { r.setLevel(2); }, std::nullopt, false},
        {"SetLevelNew",
         [](R& r) {
             // The second argument asks for web forwarding. The new level is readable at once,
             // without waiting for any answer.
             r.setLevel(3, true);
             EXPECT_EQ(r.getLevel(), 3);
         },
         table({{b(249), b(3)}}), true},
        {"SetMaxPlayersCurrentSendsNothing", [](R& r) { r.setMaxPlayers(4); }, std::nullopt, false},
        {"SetMaxPlayersNew", [](R& r) { r.setMaxPlayers(6); }, table({{b(255), b(6)}}), false},
        {"SetIsOpenCurrentSendsNothing", [](R& r) { r.setIsOpen(true); }, std::nullopt, false},
        {"Close",
         [](R& r) {
             r.setIsOpen(false);
             EXPECT_FALSE(r.getIsOpen());
         },
         table({{b(253), o(false)}}), false},
        {"SetIsVisibleCurrentSendsNothing", [](R& r) { r.setIsVisible(true); }, std::nullopt, false},
        {"Hide", [](R& r) { r.setIsVisible(false, true); }, table({{b(254), o(false)}}), true},
        {"SetABTestInfoSendsEvenTheCurrentTag", [](R& r) { r.setABTestInfo(L"1_1"); }, table({{b(247), s(L"1_1")}}),
         false},
        {"PropsListedInLobbySameSendsNothing", [](R& r) { r.setPropsListedInLobby(JVector<JString>{JString(L"a")}); },
         std::nullopt, false},
        {"PropsListedInLobbyNew",
         [](R& r) {
             // The whole new list is sent, not just the added name.
             r.setPropsListedInLobby(JVector<JString>{JString(L"a"), JString(L"b")}, true);
         },
         table({{b(250), array<JString>({L"a", L"b"})}}), true},
        {"MergeOnlyByteKeysSendsNothing",
         [](R& r) {
             // Merging strips byte keys, so built-in properties such as open (253) can't be
             // changed this way. Nothing is left of this table, so nothing is sent.
             r.mergeCustomProperties(table({{b(253), o(false)}}));
         },
         std::nullopt, false},
        {"MergeNullForAbsentPropertySendsNothing",
         [](R& r) {
             // Deleting a property that doesn't exist changes nothing and is filtered out before
             // sending.
             r.mergeCustomProperties(table({{s(L"zz"), Object()}}));
         },
         std::nullopt, false},
        {"MergeNullForPresentPropertyRemovesAndSendsIt",
         [](R& r) {
             // The property is gone locally, while the sent table still carries the null so the
             // deletion is passed on.
             r.mergeCustomProperties(table({{s(L"a"), Object()}}), true);
             EXPECT_FALSE(r.getCustomProperties().contains(JString(L"a")));
         },
         table({{s(L"a"), Object()}}), true},
        {"MergeSameValueSendsNothing",
         [](R& r) {
             r.mergeCustomProperties(table({{s(L"a"), i(1)}}));
         },
         std::nullopt, false},
        {"MergeSendsOnlyTheStringKeys",
         [](R& r) {
             r.mergeCustomProperties(table({{s(L"a"), i(2)}, {b(1), i(3)}}));
         },
         table({{s(L"a"), i(2)}}), false},
        {"AddOnlyNullsSendsAndRemovesNothing",
         [](R& r) {
             // Adding removes nulls before anything else, which leaves an empty table here, so the
             // existing property survives. Deleting takes a merge.
             r.addCustomProperties(table({{s(L"a"), Object()}}));
             EXPECT_TRUE(r.getCustomProperties().contains(JString(L"a")));
         },
         std::nullopt, false},
        {"AddDropsNullsAndSendsTheRest",
         [](R& r) {
             r.addCustomProperties(table({{s(L"a"), Object()}, {s(L"b"), i(5)}}));
         },
         table({{s(L"b"), i(5)}}), false},
    };
}

class RoomChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(RoomChangeTest, SendsOnlyRealChanges) {
    const ChangeCase& c = GetParam();
    RecordingClient client;
    // Properties that rows try to set again need a known current value here, so changing this
    // table changes what counts as a real change in the case list.
    MutableRoom room(L"R", table({{b(255), b(4)}, {b(249), b(2)}, {b(247), s(L"1_1")}, {s(L"a"), i(1)}}), &client,
                     JVector<JString>{JString(L"a")});
    c.change(room);
    if (!c.sent) {
        EXPECT_TRUE(client.sent.empty());
        return;
    }
    // Besides protecting the index below, this catches a setter that sends more than one message
    // for a single change.
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_FALSE(client.sent[0].ofPlayer);
    EXPECT_EQ(client.sent[0].properties, *c.sent) << text(client.sent[0].properties);
    EXPECT_EQ(client.sent[0].webForward, c.webForward);
}

INSTANTIATE_TEST_SUITE_P(Changes, RoomChangeTest, ::testing::ValuesIn(changeCases()),
                         [](const ::testing::TestParamInfo<ChangeCase>& row) { return std::string(row.param.name); });

// A null client has to mean "don't send", not "don't change": the local values must still be
// updated.
TEST(RoomTest, ChangesWithoutAClientStayLocal) {
    MutableRoom room(L"R", Hashtable(), nullptr);
    room.setLevel(9);
    room.setABTestInfo(L"2_2");
    room.mergeCustomProperties(table({{s(L"a"), i(1)}}));
    EXPECT_EQ(room.getLevel(), 9);
    EXPECT_EQ(room.getABTestInfo(), JString(L"2_2"));
    EXPECT_TRUE(room.getCustomProperties().contains(JString(L"a")));
}

// ---------------------------------------------------------------- players and the master client

struct Step {
    // For EnterLocal the test creates the player and hands it over; for EnterRemote the room
    // creates its own. That decides who frees it.
    enum Kind { EnterLocal, EnterRemote, LeaveRemote } kind;
    int64_t number;
    int64_t master;      // master client id afterwards
    // Since it defaults to true, rows spell it out just for a leave that is expected to fail.
    bool answer = true;  // what a leave answers
};

struct MasterCase {
    const char* name;
    std::vector<Step> steps;
    // Compared in list order, so the order of the players matters as well as their numbers.
    std::vector<int64_t> numbersLeft;
};

void PrintTo(const MasterCase& c, std::ostream* os) { *os << c.name; }

// The master is the lowest number present, or 0 in an empty room. In the first row 7 enters and is
// master, 3 takes over, 9 changes nothing; then 3 leaves and 7 follows, 7 leaves and 9 follows,
// and after 9 leaves the value is 0. An unknown number leaving answers false and keeps the master.
std::vector<MasterCase> masterCases() {
    using S = Step;
    return {
        {"LowestNumberIsMasterAndPassesItOn",
         {{S::EnterRemote, 7, 7},
          {S::EnterRemote, 3, 3},
          {S::EnterRemote, 9, 3},
          {S::LeaveRemote, 3, 7},
          {S::LeaveRemote, 7, 9},
          {S::LeaveRemote, 9, 0}},
         {}},
        {"LeavingNonMasterKeepsMaster", {{S::EnterRemote, 2, 2}, {S::EnterRemote, 5, 2}, {S::LeaveRemote, 5, 2}}, {2}},
        {"LocalPlayerTakesPartInTheChoice",
         {{S::EnterLocal, 4, 4}, {S::EnterRemote, 6, 4}, {S::EnterRemote, 1, 1}, {S::LeaveRemote, 1, 4}},
         {4, 6}},
        {"UnknownPlayerLeavingAnswersFalse", {{S::EnterRemote, 2, 2}, {S::LeaveRemote, 8, 2, false}}, {2}},
        {"EnteringAgainAddsNoSecondEntry", {{S::EnterRemote, 5, 5}, {S::EnterRemote, 5, 5}}, {5}},
        {"LocalPlayerLeavingAsRemoteIsNotFreed",
         {{S::EnterLocal, 2, 2}, {S::EnterRemote, 3, 2}, {S::LeaveRemote, 2, 3}},
         {3}},
    };
}

class MasterClientTest : public ::testing::TestWithParam<MasterCase> {};

TEST_P(MasterClientTest, FollowsThePlayerList) {
    const MasterCase& c = GetParam();
    RecordingClient client;
    // Declared before the room: the client's player outlives it, as in the client.
    std::unique_ptr<MutablePlayer> local;
    MutableRoom room(L"R", Hashtable(), &client);
    for (const Step& step : c.steps) {
        switch (step.kind) {
            case Step::EnterLocal:
                // Assigning here frees any earlier local player, so a row with two EnterLocal
                // steps would leave the room with a dangling entry until the next call. The
                // present rows have at most one.
                local = std::make_unique<MutablePlayer>(step.number, table({{b(255), s(L"me")}}), &room, &client);
                PlayerMovementInformant::onEnterLocal(room, *local);
                break;
            case Step::EnterRemote:
                PlayerMovementInformant::onEnterRemote(room, step.number, Hashtable());
                break;
            case Step::LeaveRemote:
                // May also be given the local player's number, as in the last row. The room then
                // has to drop the entry without freeing the player, which the unique_ptr would
                // free a second time.
                EXPECT_EQ(PlayerMovementInformant::onLeaveRemote(room, step.number), step.answer);
                break;
        }
        // Checked after every step, so a wrong master in the middle of a sequence can't be hidden
        // by a correct final one.
        EXPECT_EQ(room.getMasterClientID(), step.master) << "after player " << step.number;
    }
    std::vector<int64_t> left;
    for (const Player* p : room.getPlayers()) left.push_back(p->getNumber());
    EXPECT_EQ(left, c.numbersLeft);
    EXPECT_EQ(room.getPlayerCount(), c.numbersLeft.size());
    if (local) {
        EXPECT_EQ(local->getName(), JString(L"me"));  // still alive whatever the room did
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, MasterClientTest, ::testing::ValuesIn(masterCases()),
                         [](const ::testing::TestParamInfo<MasterCase>& row) { return std::string(row.param.name); });

// Entering with a known number updates the existing player instead of adding one: it becomes
// active again and the new properties are merged into the old.
TEST(RoomPlayersTest, EnteringAgainReactivatesAndCachesTheKnownPlayer) {
    MutableRoom room(L"R", Hashtable(), nullptr);
    PlayerMovementInformant::onEnterRemote(room, 5, table({{b(255), s(L"ann")}, {s(L"x"), i(1)}}));
    EXPECT_TRUE(PlayerPropertiesUpdateInformant::setIsInactive(room, 5, true));
    // Number 6 never entered, so the call reports false and must not create an entry.
    EXPECT_FALSE(PlayerPropertiesUpdateInformant::setIsInactive(room, 6, true));
    ASSERT_TRUE(room.getPlayerForNumber(5)->getIsInactive());
    EXPECT_EQ(room.getPlayerForNumber(6), nullptr);

    // The update has no name, so ann is kept, and {x: 1} merged with {y: 2} gives both.
    PlayerMovementInformant::onEnterRemote(room, 5, table({{s(L"y"), i(2)}}));
    ASSERT_EQ(room.getPlayers().getSize(), 1);
    // This pointer is read again after the update below, so the update has to change the player in
    // place rather than replace it.
    const Player* ann = room.getPlayerForNumber(5);
    EXPECT_FALSE(ann->getIsInactive());
    EXPECT_EQ(ann->getName(), JString(L"ann"));
    EXPECT_EQ(ann->getCustomProperties(), table({{s(L"x"), i(1)}, {s(L"y"), i(2)}}));
    EXPECT_EQ(ann->getRoom(), &room);
    EXPECT_TRUE(ann->getIsMasterClient());

    // Renames and deletes in one update: the null removes x and leaves {y: 2}.
    PlayerPropertiesUpdateInformant::onUpdate(room, 5, table({{b(255), s(L"anna")}, {s(L"x"), Object()}}));
    EXPECT_EQ(ann->getName(), JString(L"anna"));
    EXPECT_EQ(ann->getCustomProperties(), table({{s(L"y"), i(2)}}));
}

TEST(RoomPlayersTest, LeavingLocallyEmptiesTheListButSparesTheLocalPlayer) {
    RecordingClient client;
    // Declared outside the inner block so that it outlives the room listing it.
    MutablePlayer local(1, Hashtable(), nullptr, &client);
    {
        MutableRoom room(L"R", Hashtable(), &client);
        PlayerMovementInformant::onEnterLocal(room, local);
        PlayerMovementInformant::onEnterRemote(room, 2, Hashtable());
        PlayerMovementInformant::onEnterRemote(room, 3, Hashtable());
        EXPECT_EQ(room.getLocalPlayerNumber(), 1);
        // Leaving locally clears the whole list, remote players 2 and 3 included, but must not
        // free the local one, which lives on the stack.
        EXPECT_TRUE(PlayerMovementInformant::onLeaveLocal(room, 1));
        EXPECT_EQ(room.getPlayerCount(), 0);
        // The same player object can enter again after leaving.
        PlayerMovementInformant::onEnterLocal(room, local);
        PlayerMovementInformant::onEnterRemote(room, 4, Hashtable());
    }  // the room's destructor frees player 4 and leaves the client's player alone
    // The room is destroyed by now. The player still reaches its own client, which shows that it
    // was not freed along with the room.
    local.setName(L"still here");
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_EQ(client.sent[0].playerNr, 1);
}

TEST(RoomPlayersTest, ANewLocalPlayerReplacesTheOneBefore) {
    // The client rebuilds its player on every join and frees the old one first.
    MutablePlayer second(4, Hashtable(), nullptr, nullptr);
    MutableRoom room(L"R", Hashtable(), nullptr);
    auto first = std::make_unique<MutablePlayer>(2, Hashtable(), &room, nullptr);
    PlayerMovementInformant::onEnterLocal(room, *first);
    PlayerMovementInformant::onEnterRemote(room, 3, Hashtable());
    // The room still lists this player when it is freed. The next local enter must therefore
    // replace the old entry without reading through its pointer.
    first.reset();
    PlayerMovementInformant::onEnterLocal(room, second);
    std::vector<int64_t> numbers;
    for (const Player* p : room.getPlayers()) numbers.push_back(p->getNumber());
    // Player 2 is gone rather than kept next to 4, so the lowest number left, and with it the
    // master, is 3.
    EXPECT_EQ(numbers, (std::vector<int64_t>{3, 4}));
    EXPECT_EQ(room.getMasterClientID(), 3);
    EXPECT_EQ(room.getLocalPlayerNumber(), 4);
}

// ---------------------------------------------------------------- copies of the joined room

class RoomCopyTest : public ::testing::Test {
protected:
    // Creates the room first, because the local player takes a pointer to it. The result is a
    // mutable local player 1 and plain remote players 2 and 3.
    void SetUp() override {
        room = std::make_unique<MutableRoom>(L"R", table({{b(249), b(7)}, {s(L"theme"), s(L"gold")}}), &client,
                                             JVector<JString>{JString(L"theme")}, 5, 6);
        local = std::make_unique<MutablePlayer>(1, table({{b(255), s(L"me")}}), room.get(), &client);
        PlayerMovementInformant::onEnterLocal(*room, *local);
        PlayerMovementInformant::onEnterRemote(*room, 2, table({{b(255), s(L"ann")}}));
        PlayerMovementInformant::onEnterRemote(*room, 3, table({{b(255), s(L"bob")}}));
        // Copying a player resets this flag, so an inactive player in the set shows whether a room
        // copy restores it.
        PlayerPropertiesUpdateInformant::setIsInactive(*room, 3, true);
    }
    // The room goes first because it still lists the local player. Left to themselves, the members
    // would be destroyed in reverse order of declaration, with the local player before the room.
    void TearDown() override {
        room.reset();
        local.reset();
    }

    // The original keeps working: its players are alive and it still frees the remote ones.
    void expectOriginalIntact() {
        // A failed ASSERT returns from this helper alone, not from the test that called it.
        ASSERT_EQ(room->getPlayerCount(), 3);
        EXPECT_EQ(room->getPlayerForNumber(2)->getName(), JString(L"ann"));
        EXPECT_EQ(room->getPlayerForNumber(2)->getRoom(), room.get());
        // Removes player 2 from the fixture's room, so the helper must be the last check in a
        // test: a second call would find two players instead of three.
        EXPECT_TRUE(PlayerMovementInformant::onLeaveRemote(*room, 2));
        EXPECT_EQ(local->getName(), JString(L"me"));
    }

    // Declared first and so destroyed last, because the room and the local player both hold its
    // address.
    RecordingClient client;
    std::unique_ptr<MutableRoom> room;
    std::unique_ptr<MutablePlayer> local;
};

TEST_F(RoomCopyTest, ACopyOwnsDuplicatesOfThePlayers) {
    // Kept on the heap so that it can be destroyed before the original is checked.
    auto copy = std::make_unique<MutableRoom>(*room);
    EXPECT_EQ(copy->getName(), JString(L"R"));
    EXPECT_EQ(copy->getLevel(), 7);
    EXPECT_EQ(copy->getCustomProperties(), room->getCustomProperties());
    EXPECT_EQ(copy->getPropsListedInLobby(), room->getPropsListedInLobby());
    EXPECT_EQ(copy->getMasterClientID(), 1);
    EXPECT_EQ(copy->getLocalPlayerNumber(), 1);
    EXPECT_EQ(copy->getPlayerTtl(), 5);
    EXPECT_EQ(copy->getEmptyRoomTtl(), 6);
    // The client is shared between the copies, unlike the players.
    EXPECT_EQ(copy->getClient(), &client);
    ASSERT_EQ(copy->getPlayerCount(), 3);
    for (int n = 0; n < 3; ++n) {
        const Player* mine = copy->getPlayers()[n];
        const Player* theirs = room->getPlayers()[n];
        // Each room frees the players it owns, so a shared pointer here would be freed twice.
        EXPECT_NE(mine, theirs);
        EXPECT_EQ(mine->getNumber(), theirs->getNumber());
        EXPECT_EQ(mine->getName(), theirs->getName());
        // True for player 3, although copying a player on its own yields an active one. The room
        // has to carry the flag over separately.
        EXPECT_EQ(mine->getIsInactive(), theirs->getIsInactive());
        // Entry 1 must stay a MutablePlayer and not be cut down to a plain one.
        EXPECT_EQ(mine->getIsMutable(), theirs->getIsMutable());
        // The duplicates must point to the new room. If they kept the old pointer, master client
        // checks would ask the original, even after it had been destroyed.
        EXPECT_EQ(mine->getRoom(), copy.get());
    }
    EXPECT_TRUE(copy->getPlayerForNumber(1)->getIsMasterClient());
    // Frees the duplicates, including that of the local player, and must leave the originals
    // untouched.
    copy.reset();
    expectOriginalIntact();
}

TEST_F(RoomCopyTest, AssigningOverARoomWithPlayersFreesOnlyItsOwn) {
    MutableRoom other(L"S", Hashtable(), nullptr);
    PlayerMovementInformant::onEnterRemote(other, 8, Hashtable());
    // The target has a player of its own, so assignment must free player 8 as well as duplicate
    // the three from the source.
    other = *room;
    EXPECT_EQ(other.getName(), JString(L"R"));
    ASSERT_EQ(other.getPlayerCount(), 3);
    EXPECT_EQ(other.getPlayerForNumber(8), nullptr);
    const MutableRoom& same = other;
    // Source and target are one object here, so freeing the old players before copying would
    // destroy the list about to be copied.
    other = same;  // self-assignment keeps everything
    ASSERT_EQ(other.getPlayerCount(), 3);

    // Copies a room whose own list consists of duplicates, so copying may not depend on the source
    // being the room that the players first entered.
    MutableRoom copyOfCopy(other);
    EXPECT_EQ(copyOfCopy.getPlayerForNumber(3)->getName(), JString(L"bob"));
    expectOriginalIntact();
}

TEST_F(RoomCopyTest, APlainRoomCopiesOnlyTheRoomPart) {
    // Copying a joined room into a plain one keeps the room data and drops the joined part, so the
    // result isn't mutable.
    Room lobbyCopy(*room);
    EXPECT_EQ(lobbyCopy.getLevel(), 7);
    EXPECT_FALSE(lobbyCopy.getIsMutable());

    MutableRoom target(L"T", Hashtable(), nullptr);
    PlayerMovementInformant::onEnterRemote(target, 9, Hashtable());
    // Assigning through the base type replaces name and level but leaves the player list alone, so
    // player 9 is still there afterwards.
    Room& asRoom = target;
    asRoom = Room(L"L", table({{b(249), b(3)}}));
    EXPECT_EQ(target.getName(), JString(L"L"));
    EXPECT_EQ(target.getLevel(), 3);
    EXPECT_NE(target.getPlayerForNumber(9), nullptr);
    expectOriginalIntact();
}

TEST_F(RoomCopyTest, TheLocalPlayersCopySendsThroughTheClient) {
    MutableRoom copy(*room);
    const Player* mine = copy.getPlayerForNumber(1);
    // The downcast below is valid for a real MutablePlayer and undefined for a plain one, so the
    // test must stop here if the check fails.
    ASSERT_TRUE(mine->getIsMutable());
    const_cast<MutablePlayer*>(static_cast<const MutablePlayer*>(mine))->setName(L"renamed");
    // The duplicate carries the client and sends under number 1. The test's own player is a
    // separate object and keeps its name.
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_EQ(client.sent[0].playerNr, 1);
    EXPECT_EQ(local->getName(), JString(L"me"));
}

// ---------------------------------------------------------------- factories, options and text

TEST(RoomFactoryTest, MakeAndFreeRoomsAndIgnoreNull) {
    RecordingClient client;
    MutableRoomFactory factory;
    MutableRoom* room = factory.create(L"R", table({{b(249), b(4)}}), &client, JVector<JString>{JString(L"x")}, 1, 2);
    EXPECT_EQ(room->getLevel(), 4);
    EXPECT_EQ(room->getClient(), &client);
    EXPECT_EQ(room->getPlayerTtl(), 1);
    // Leaves the room with a player of its own, so destroying it through the factory also covers
    // freeing a non-empty list.
    PlayerMovementInformant::onEnterRemote(*room, 2, Hashtable());
    factory.destroy(room);
    factory.destroy(nullptr);

    Room* plain = Internal::RoomFactory::create(L"P", table({{b(252), b(3)}}));
    EXPECT_EQ(plain->getPlayerCount(), 3);
    Internal::RoomFactory::destroy(plain);
    Internal::RoomFactory::destroy(nullptr);
}

TEST(RoomOptionsTest, LevelAndTagStartAtTheirDefaultsWhateverTheArguments) {
    // No argument sets the game level or the tag; they start at 1 and empty, and setters change
    // them. The last three numbers are the lobby type 2, player TTL 3 and empty room TTL 4.
    RoomOptions options(false, false, 8, table({{s(L"a"), i(1)}}), JVector<JString>{JString(L"a")}, L"lobby", 2, 3, 4);
    EXPECT_EQ(options.getGameLevel(), 1);
    EXPECT_TRUE(options.getABTestInfo().isEmpty());
    EXPECT_FALSE(options.getIsVisible());
    EXPECT_EQ(options.getMaxPlayers(), 8);
    EXPECT_EQ(options.getLobbyType(), 2);
    EXPECT_EQ(options.getEmptyRoomTtl(), 4);

    RoomOptions copy(options.setGameLevel(5).setABTestInfo(L"1_2"));
    EXPECT_EQ(copy.getGameLevel(), 5);
    EXPECT_EQ(copy.getABTestInfo(), JString(L"1_2"));
    // Level 5 and tag 1_2 are set by now but don't appear in the text.
    EXPECT_EQ(copy.toStringCopy(),
              JString(L"{isVisible=false, isOpen=false, maxPlayers=8, customRoomProperties={\"a\"=1}, "
                      L"propsListedInLobby=[a], lobbyName=lobby, lobbyType=2, playerTtl=3, emptyRoomTtl=4}"));
}

TEST(RoomTextTest, RoomAndJoinedRoomTextForms) {
    // The player count of 3 comes from key 252, since a plain room has no list to count.
    Room room(L"R", table({{b(255), b(4)}, {b(249), b(2)}, {b(252), b(3)}, {s(L"a"), i(1)}}));
    EXPECT_EQ(room.toString(false, false), JString(L"R={R pl: 3 max: 4 level: 2 open: true}"));
    EXPECT_EQ(room.toString(false, true), JString(L"R={R pl: 3 max: 4 level: 2 open: true props:{\"a\"=1}}"));
    EXPECT_EQ(room.toStringCopy(true), room.toString(true, false));
    // An empty property table prints no props part, even when properties are requested.
    EXPECT_EQ(Room(L"E", Hashtable()).toString(false, true), JString(L"E={E pl: 0 max: 0 level: 0 open: true}"));

    // Declared before the joined room that lists it, so it outlives the room.
    MutablePlayer local(1, table({{b(255), s(L"me")}}), nullptr, nullptr);
    MutableRoom joined(L"R", table({{b(255), b(4)}, {b(249), b(2)}, {s(L"a"), i(1)}}), nullptr,
                       JVector<JString>{JString(L"a")});
    PlayerMovementInformant::onEnterLocal(joined, local);
    PlayerMovementInformant::onEnterRemote(joined, 3, table({{b(255), s(L"ann")}}));
    // The flags ask for types, properties and players, in that order. The count of 2 comes from
    // the list, as the table has no key 252. The text is compared exactly, so the space after
    // "props:" counts; a plain room prints none there.
    EXPECT_EQ(joined.toString(false, true, true),
              JString(L"R={masterClient: 1 R pl: 2 max: 4 level: 2 open: true visible: true "
                      L"propsListedInLobby: [a] props: {\"a\"=1} players: 1={num: 1 name: me}, 3={num: 3 name: ann}}"));
    // Switching all flags off removes properties and players, but the names listed in the lobby
    // are still printed.
    EXPECT_EQ(joined.toString(false, false, false),
              JString(L"R={masterClient: 1 R pl: 2 max: 4 level: 2 open: true visible: true propsListedInLobby: [a]}"));
}

}  // namespace
