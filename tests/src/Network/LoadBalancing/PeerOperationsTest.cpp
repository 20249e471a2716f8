/*
 * Checks, operation by operation, which request the Peer hands to the SDK layer below it. A table
 * of cases pairs a call on the Peer with the operation code, parameter table, reliability, channel
 * and encryption it must produce, or states that it must be refused. One parameterized test runs
 * each case against a scripted SDK peer that records operations instead of sending them. Separate
 * tests cover a refusal by the SDK peer and the masking of secrets in the log. Parameter tables
 * are compared as a whole, so a surplus key fails just as a missing one does.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "Network/LoadBalancing/Peer.h"

using namespace ExitGames::LoadBalancing;
using namespace nettest;
using ExitGames::Common::JVector;

namespace {

// One row of the table. For a refused call only the name, the call and sent matter, as the test
// returns before it looks at the rest.
struct OpCase {
    // Held as a plain pointer, so it must be a string that outlives the row; the rows use
    // literals.
    const char* name;
    std::function<bool(Peer&)> call;
    bool sent;
    uint8_t code;
    ParameterTable expected;
    bool reliable;
    uint8_t channel;
    bool encrypt;
};

// gtest finds this by its name and prints the case name in failures, where it would otherwise dump
// the bytes of the struct.
void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }

// The defaults fit most operations: reliable, channel 0, unencrypted. Rows that differ give the
// values in that order, so true, 0, true at the end of a row means encrypted.
OpCase sends(const char* name, std::function<bool(Peer&)> call, uint8_t code, ParameterTable expected,
             bool reliable = true, uint8_t channel = 0, bool encrypt = false) {
    return OpCase{name, std::move(call), true, code, std::move(expected), reliable, channel, encrypt};
}

// For calls the Peer must reject by itself, before anything reaches the SDK peer. The values after
// false are fillers.
OpCase refuses(const char* name, std::function<bool(Peer&)> call) {
    return OpCase{name, std::move(call), false, 0, ParameterTable(), true, 0, false};
}

// Passed with an explicit count, so a row can offer fewer names than the array holds: a count of 1
// must send only ann.
const JString kFriends[] = {L"ann", L"bob"};
const int64_t kTargets[] = {2, 3};

// Sets each option to something other than its default, so each leaves a trace in the request. The
// custom property under the byte key 5 is there to be dropped, since byte keys are kept for the
// room's own properties.
RoomOptions fullOptions() {
    return RoomOptions(false, false, 4, table({{s(L"color"), s(L"red")}, {b(5), i(1)}}),
                       JVector<JString>{JString(L"color")}, L"bingo", 2, 1000, 2000)
        .setGameLevel(7)
        .setABTestInfo(L"3_1");
}

// What enterRoomImplementation puts in for fullOptions() and the player properties
// {"nick": "x", 255: "n"}.
ParameterTable fullEnterTable() {
    // The options end up in two places. Lobby name, lobby type and the two times to live (1000 and
    // 2000) are parameters of their own, while the flags, the player limit 4, the level 7 and the
    // tag go into the room table under 248 beside the custom property color. The player's byte key
    // 255 is dropped, and only nick remains under 249.
    return params({{249, h(table({{s(L"nick"), s(L"x")}}))},
                   {250, o(true)},
                   {248, h(table({{s(L"color"), s(L"red")},
                                  {b(253), o(false)},
                                  {b(254), o(false)},
                                  {b(255), b(4)},
                                  {b(249), b(7)},
                                  {b(247), s(L"3_1")},
                                  {b(250), array<JString>({L"color"})}}))},
                   {241, o(true)},
                   {209, s(L"bingo")},
                   {208, b(2)},
                   {235, i(1000)},
                   {236, i(2000)},
                   {232, o(true)}});
}

// One text key that must be sent and one byte key that must be filtered out.
Hashtable playerProps() { return table({{s(L"nick"), s(L"x")}, {b(255), s(L"n")}}); }

// Values as they stand after a first login, when the server has issued a secret. The public
// setters used in this table do not cover the secret, hence the internal helper.
AuthenticationValues secretValues() {
    AuthenticationValues values;
    Internal::AuthenticationValuesSecretSetter::setSecret(values, L"session-token");
    return values;
}

// authenticate with the application data, a login and a device id.
bool authenticate(Peer& peer, const JString& user, const JString& password, const AuthenticationValues& values,
                  bool lobbyStats = false, const JString& region = JString(), const JString& device = L"7",
                  bool encrypted = true) {
    // The wrapper takes its arguments in another order than opAuthenticate, which wants encrypted
    // third and the device after the password. Many of them are strings, so a swap would still
    // compile.
    return peer.opAuthenticate(L"BingoApp", L"1.2", encrypted, L"Android", user, password, device, values, lobbyStats,
                               region);
}

// The three application entries that go with a login without a secret, plus what the row adds. A
// key given in more replaces an entry with the same key.
ParameterTable appTable(std::initializer_list<std::pair<uint8_t, Object>> more) {
    ParameterTable t = params({{224, s(L"BingoApp")}, {220, s(L"1.2")}, {214, s(L"Android")}});
    for (const auto& e : more) t.put(e.first, e.second);
    return t;
}

std::vector<OpCase> operationCases() {
    // What default options amount to. Level 1 is the default and is sent under 249, while the
    // player limit, visibility, lobby and times to live are left out. Several rows share this
    // table because their input must change nothing: negative times to live, for example, give the
    // same request as none.
    const ParameterTable defaultCreate =
        params({{250, o(true)}, {248, h(table({{b(249), b(1)}}))}, {241, o(true)}, {232, o(true)}});
    // The row names become gtest test names, so they must be unique and made of letters and digits
    // only. An empty table {} as the expected value demands that no parameters are sent at all.
    return {
        // join lobby (229)
        sends("JoinLobbyDefault", [](Peer& p) { return p.opJoinLobby(); }, 229, {}),
        sends(
            "JoinLobbyNamed", [](Peer& p) { return p.opJoinLobby(L"bingo"); }, 229, params({{209, s(L"bingo")}})),
        sends(
            "JoinLobbyNamedTyped", [](Peer& p) { return p.opJoinLobby(L"bingo", 2); }, 229,
            params({{209, s(L"bingo")}, {208, b(2)}})),
        sends("JoinLobbyTypeWithoutName", [](Peer& p) { return p.opJoinLobby(L"", 2); }, 229, {}),
        sends("LeaveLobby", [](Peer& p) { return p.opLeaveLobby(); }, 228, {}),

        // create room (227)
        sends(
            "CreateRoomDefaultOptionsCarriesOnlyLevel1", [](Peer& p) { return p.opCreateRoom(L"", RoomOptions()); },
            227, defaultCreate),
        sends(
            "CreateRoomEveryOption", [](Peer& p) { return p.opCreateRoom(L"R1", fullOptions(), playerProps()); }, 227,
            [] {
                // Built in a lambda that is called on the spot, because the shared table needs one
                // more entry. The room name goes under 255 only if it is not empty, which is why
                // the rows with an empty name have no such key.
                ParameterTable t = fullEnterTable();
                t.put(255, s(L"R1"));
                return t;
            }()),
        sends(
            "CreateRoomLevel0AndNoTagAddNeither",
            [](Peer& p) { return p.opCreateRoom(L"", RoomOptions().setGameLevel(0).setABTestInfo(L"")); }, 227,
            params({{250, o(true)}, {248, h(Hashtable())}, {241, o(true)}, {232, o(true)}})),
        sends(
            "CreateRoomNegativeTimesToLiveLeftOut",
            [](Peer& p) { return p.opCreateRoom(L"", RoomOptions().setPlayerTtl(-1).setEmptyRoomTtl(-5)); }, 227,
            defaultCreate),

        // join room (226)
        refuses("JoinRoomEmptyName", [](Peer& p) { return p.opJoinRoom(L"", fullOptions(), playerProps(), true); }),
        sends(
            "JoinRoomPlainIgnoresOptions", [](Peer& p) { return p.opJoinRoom(L"R1", fullOptions()); }, 226,
            params({{250, o(true)}, {255, s(L"R1")}})),
        sends(
            "JoinRoomRejoinWithSlice",
            [](Peer& p) { return p.opJoinRoom(L"R1", RoomOptions(), playerProps(), false, 7, 2); }, 226,
            params({{249, h(table({{s(L"nick"), s(L"x")}}))},
                    {250, o(true)},
                    {255, s(L"R1")},
                    {211, b(3)},
                    {254, l(7)},
                    {201, i(2)}})),
        sends(
            "JoinRoomSliceWithoutRejoin",
            [](Peer& p) { return p.opJoinRoom(L"R1", RoomOptions(), Hashtable(), false, 0, 1); }, 226,
            params({{250, o(true)}, {255, s(L"R1")}, {201, i(1)}})),
        sends(
            "JoinRoomCreateIfMissingIgnoresPlayerAndSlice",
            [](Peer& p) { return p.opJoinRoom(L"R1", fullOptions(), playerProps(), true, 7, 2); }, 226,
            [] {
                // With create-if-missing set, the request is that of a create with 211 set to 1.
                // The player number 7 and the slice 2 passed by this row must not show up as 254
                // and 201, whereas the rejoin row without the flag sends both and sets 211 to 3.
                ParameterTable t = fullEnterTable();
                t.put(255, s(L"R1"));
                t.put(211, b(1));
                return t;
            }()),

        // join random room (225)
        sends("JoinRandomRoomDefault", [](Peer& p) { return p.opJoinRandomRoom(); }, 225, {}),
        sends(
            "JoinRandomRoomMaxPlayersOnly", [](Peer& p) { return p.opJoinRandomRoom(Hashtable(), 4); }, 225,
            params({{248, h(table({{b(255), b(4)}}))}})),
        sends(
            "JoinRandomRoomEverything",
            [](Peer& p) {
                // Color stays in the filter table and the byte key 1 is dropped. The player limit
                // 0 means no limit and adds no 255, the 2 after it goes under 223, and the lobby
                // name, lobby type and query text follow as 209, 208 and 245.
                return p.opJoinRandomRoom(table({{s(L"color"), s(L"red")}, {b(1), i(2)}}), 0, 2, L"sql", 3, L"C0 > 1");
            },
            225,
            params({{248, h(table({{s(L"color"), s(L"red")}}))},
                    {223, b(2)},
                    {209, s(L"sql")},
                    {208, b(3)},
                    {245, s(L"C0 > 1")}})),
        sends("JoinRandomRoomOnlyByteKeysSendNoTable",
              [](Peer& p) {
                  // Once the byte key is dropped the filter is empty, and then 248 is left out
                  // altogether. Creating a room differs here: with level 0 and no tag it still
                  // sends an empty table under 248.
                  return p.opJoinRandomRoom(table({{b(1), i(2)}}));
              },
              225, {}),

        // leave room (254)
        sends("LeaveRoom", [](Peer& p) { return p.opLeaveRoom(); }, 254, {}),
        sends(
            "LeaveRoomComingBack", [](Peer& p) { return p.opLeaveRoom(true); }, 254, params({{233, o(true)}})),

        // authenticate (230)
        sends(
            "AuthenticateWithLogin", [](Peer& p) { return authenticate(p, L"42", L"pw", AuthenticationValues()); }, 230,
            appTable({{216, s(L"7")}, {225, s(L"42")}, {221, s(L"pw")}}), true, 0, true),
        sends(
            "AuthenticateSecretOnlyEvenWithLoginAndEncrypted",
            [](Peer& p) { return authenticate(p, L"42", L"pw", secretValues(), false, L"eu"); }, 230,
            params({{221, s(L"session-token")}}), true, 0, true),
        sends(
            "AuthenticateSecretWithLobbyStats",
            [](Peer& p) { return authenticate(p, L"42", L"pw", secretValues(), true); }, 230,
            params({{207, o(true)}, {221, s(L"session-token")}}), true, 0, true),
        sends(
            "AuthenticateUserWithoutPasswordSendsNeither",
            [](Peer& p) { return authenticate(p, L"42", L"", AuthenticationValues()); }, 230,
            appTable({{216, s(L"7")}}), true, 0, true),
        sends(
            "AuthenticatePasswordWithoutUserSendsNeither",
            [](Peer& p) { return authenticate(p, L"", L"pw", AuthenticationValues()); }, 230,
            appTable({{216, s(L"7")}}), true, 0, true),
        sends(
            "AuthenticateTypeNoneIgnoresParametersAndData",
            [](Peer& p) {
                // No type is set, so the parameters and data have no authentication service to go
                // to and none of 213, 212 and 210 is sent.
                AuthenticationValues v;
                v.setParameters(L"a=1").setData(JVector<uint8_t>{1, 2});
                return authenticate(p, L"", L"", v);
            },
            230, appTable({{216, s(L"7")}}), true, 0, true),
        sends(
            "AuthenticateValuesUserIdReplacesLoginUser",
            [](Peer& p) { return authenticate(p, L"42", L"pw", AuthenticationValues().setUserID(L"u9")); }, 230,
            appTable({{216, s(L"7")}, {225, s(L"u9")}, {221, s(L"pw")}}), true, 0, true),
        sends(
            "AuthenticateCustomTypeWithParametersAndData",
            [](Peer& p) {
                AuthenticationValues v;
                // Type 0 is a real custom type and not the same as no type, so it must appear as
                // 213 with the value 0. A check for non-zero in place of one for the unset value
                // would break this row.
                v.setType(0).setParameters(L"username=a&token=b").setData(JVector<uint8_t>{1, 2});
                return authenticate(p, L"", L"", v);
            },
            230,
            appTable({{216, s(L"7")}, {213, b(0)}, {212, s(L"username=a&token=b")}, {210, array<uint8_t>({1, 2})}}),
            true, 0, true),
        sends(
            "AuthenticateCustomTypeAlone",
            [](Peer& p) { return authenticate(p, L"", L"", AuthenticationValues().setType(1)); }, 230,
            appTable({{216, s(L"7")}, {213, b(1)}}), true, 0, true),
        sends(
            "AuthenticateRegionLobbyStatsNoDeviceEmptyAppInfo",
            [](Peer& p) {
                // Empty strings are not all treated alike: the empty platform is still sent under
                // 214, but the empty device id leaves out 216. The region is sent under 206 here,
                // while the row with a secret drops it.
                return p.opAuthenticate(L"BingoApp", L"1.2", true, L"", L"", L"", L"", AuthenticationValues(), true,
                                        L"eu");
            },
            230, params({{207, o(true)}, {224, s(L"BingoApp")}, {220, s(L"1.2")}, {214, s(L"")}, {206, s(L"eu")}}),
            true, 0, true),
        sends(
            "AuthenticateUnencryptedWhenNotAsked",
            [](Peer& p) { return authenticate(p, L"", L"", AuthenticationValues(), false, L"", L"", false); }, 230,
            appTable({}), true, 0, false),

        // find friends (222)
        refuses("FindFriendsNullList", [](Peer& p) { return p.opFindFriends(nullptr, 2); }),
        refuses("FindFriendsZeroCount", [](Peer& p) { return p.opFindFriends(kFriends, 0); }),
        sends(
            "FindFriendsTwo", [](Peer& p) { return p.opFindFriends(kFriends, 2); }, 222,
            params({{1, array<JString>({L"ann", L"bob"})}})),
        sends(
            "FindFriendsFirstOfTwo", [](Peer& p) { return p.opFindFriends(kFriends, 1); }, 222,
            params({{1, array<JString>({L"ann"})}})),

        // lobby statistics (221)
        sends("LobbyStatsEmptyHasNoParameters", [](Peer& p) { return p.opLobbyStats(); }, 221, {}),
        sends(
            "LobbyStatsParallelArrays",
            [](Peer& p) {
                // The two arrays belong together by index: a has type 0, the default, and b has
                // type 2. An entry left out of one array would shift all pairs after it.
                return p.opLobbyStats(JVector<LobbyStatsRequest>{LobbyStatsRequest(L"a"), LobbyStatsRequest(L"b", 2)});
            },
            221, params({{209, array<JString>({L"a", L"b"})}, {208, array<uint8_t>({0, 2})}})),

        // change groups (248)
        sends("ChangeGroupsNone", [](Peer& p) { return p.opChangeGroups(nullptr, nullptr); }, 248, {}),
        sends(
            "ChangeGroupsEmptyRemoveIsSent",
            [](Peer& p) {
                // An empty list is not the same as null. It is sent as an empty array under 239,
                // whereas a null pointer leaves its key out, as the row before shows.
                JVector<uint8_t> none;
                return p.opChangeGroups(&none, nullptr);
            },
            248, params({{239, array<uint8_t>({})}})),
        sends(
            "ChangeGroupsBoth",
            [](Peer& p) {
                // The first list goes under 239 and the second under 238. Different contents and
                // lengths make a swap visible.
                JVector<uint8_t> remove{1};
                JVector<uint8_t> add{2, 3};
                return p.opChangeGroups(&remove, &add);
            },
            248, params({{239, array<uint8_t>({1})}, {238, array<uint8_t>({2, 3})}})),

        // web call (219)
        sends(
            "WebRpcPathOnlySendsNullParameters", [](Peer& p) { return p.opWebRpc(L"claim/daily"); }, 219,
            params({{205, s(L"claim/daily")}, {204, Object()}})),
        sends(
            "WebRpcWithParameters",
            [](Peer& p) {
                // The parameters go under 204 as given. The key is present even in the row without
                // parameters, where it holds a null object.
                return p.opWebRpc(L"claim", h(table({{s(L"day"), i(3)}})));
            },
            219, params({{205, s(L"claim")}, {204, h(table({{s(L"day"), i(3)}}))}})),

        // get regions (220)
        sends(
            "GetRegionsEncrypted", [](Peer& p) { return p.opGetRegions(true, L"app-id"); }, 220,
            params({{224, s(L"app-id")}}), true, 0, true),
        sends(
            "GetRegionsPlain", [](Peer& p) { return p.opGetRegions(false, L"app-id"); }, 220,
            params({{224, s(L"app-id")}})),

        // set properties (252)
        sends(
            "SetPropertiesOfPlayer",
            [](Peer& p) {
                // The player number under 254 is what separates this from a change of room
                // properties, which uses the same operation 252. It is sent as a 64-bit value.
                return p.opSetPropertiesOfPlayer(5, table({{s(L"a"), i(1)}}));
            },
            252, params({{251, h(table({{s(L"a"), i(1)}}))}, {254, l(5)}, {250, o(true)}})),
        sends(
            "SetPropertiesOfRoom",
            [](Peer& p) {
                // The byte key 253 passes unfiltered here. Unlike the create options, this call is
                // meant to reach the room's own properties.
                return p.opSetPropertiesOfRoom(table({{b(253), o(false)}}));
            },
            252, params({{251, h(table({{b(253), o(false)}}))}, {250, o(true)}})),
        sends(
            "SetPropertiesOfRoomWebForward",
            [](Peer& p) {
                // The flag adds 234 only when it is set; the row before has no such key instead of
                // a false one.
                return p.opSetPropertiesOfRoom(table({{b(253), o(false)}}), true);
            },
            252, params({{251, h(table({{b(253), o(false)}}))}, {234, o(true)}, {250, o(true)}})),

        // raise event (253)
        sends(
            "RaiseEventDefaultOptionsUnreliable", [](Peer& p) { return p.opRaiseEvent(false, l(5), 9); }, 253,
            params({{245, l(5)}, {244, b(9)}}), false),
        sends(
            "RaiseEventSliceIncrementSendsOnlyCaching",
            [](Peer& p) { return p.opRaiseEvent(false, l(5), 9, RaiseEventOptions(3, 10).setCacheSliceIndex(4)); }, 253,
            params({{247, b(10)}}), true, 3),
        sends(
            "RaiseEventSlicePurgeSendsIndex",
            [](Peer& p) { return p.opRaiseEvent(false, l(5), 9, RaiseEventOptions(0, 12).setCacheSliceIndex(4)); }, 253,
            params({{247, b(12)}, {201, i(4)}})),
        sends(
            "RaiseEventEveryOption",
            [](Peer& p) { return p.opRaiseEvent(true, s(L"hi"), 9, RaiseEventOptions(2, 4, kTargets, 2, 1, 5, true)); },
            253,
            params({{245, s(L"hi")},
                    {244, b(9)},
                    {247, b(4)},
                    {252, array<int64_t>({2, 3})},
                    {246, b(1)},
                    {240, b(5)},
                    {234, o(true)}}),
            true, 2),
        sends(
            "RaiseEventTypedInt64", [](Peer& p) { return p.opRaiseEvent(true, int64_t(42), 3, RaiseEventOptions(1)); },
            253, params({{245, l(42)}, {244, b(3)}}), true, 1),

        // join or create a random room of a level (100)
        sends(
            "JoinCreateRandomRoomLevel0HasNo215",
            [](Peer& p) { return p.opJoinCreateRandomRoom(L"", RoomOptions(), Hashtable(), 0); }, 100, defaultCreate),
        sends(
            "JoinCreateRandomRoomWithLevelAndTag",
            [](Peer& p) {
                // Level and tag travel in the room table, so the request is that of a create plus
                // 215, taken from the last argument. With 0 as that argument the key is left out,
                // which the row before checks against the default create.
                return p.opJoinCreateRandomRoom(L"", RoomOptions().setGameLevel(3).setABTestInfo(L"7_2"), Hashtable(),
                                                12);
            },
            100,
            params({{250, o(true)},
                    {248, h(table({{b(249), b(3)}, {b(247), s(L"7_2")}}))},
                    {241, o(true)},
                    {232, o(true)},
                    {215, k(12)}})),
    };
}

// The base fixture supplies the peer, the scripted SDK peer and the listener, and gtest builds
// them anew for each row, so no recorded operation carries over.
class PeerOperationTest : public ScriptedPeerTest, public ::testing::WithParamInterface<OpCase> {};

TEST_P(PeerOperationTest, SendsTheRequestOfTheProtocol) {
    const OpCase& c = GetParam();
    const bool answer = c.call(*peer);
    const auto operations = script->operations();
    // A false answer alone could also come from the SDK peer. The empty record proves that the
    // Peer refused the call before passing it on.
    if (!c.sent) {
        EXPECT_FALSE(answer);
        EXPECT_TRUE(operations.empty());
        return;
    }
    EXPECT_TRUE(answer);
    // Guards the index below and catches calls that send more than one operation.
    ASSERT_EQ(operations.size(), 1u);
    const auto& call = operations[0];
    EXPECT_EQ(call.opCode, c.code);
    // Both tables are written out on failure, since a bare mismatch would not tell which key
    // differs.
    EXPECT_EQ(call.parameters, c.expected) << "sent     " << text(call.parameters) << "\nexpected " << text(c.expected);
    EXPECT_EQ(call.reliable, c.reliable);
    EXPECT_EQ(call.channel, c.channel);
    EXPECT_EQ(call.encrypt, c.encrypt);
}

// operationCases runs once, when the suite is set up, and the rows are copied into the generator.
// Each name shows up in the filter as Operations/PeerOperationTest.SendsTheRequestOfTheProtocol/
// followed by the row name.
INSTANTIATE_TEST_SUITE_P(Operations, PeerOperationTest, ::testing::ValuesIn(operationCases()),
                         [](const ::testing::TestParamInfo<OpCase>& row) { return std::string(row.param.name); });

using PeerTest = ScriptedPeerTest;

// The scripted peer turns both calls down, yet both are recorded. That separates this case from
// the refuses rows, where nothing arrives, and the Peer neither tries again nor hides the failure.
TEST_F(PeerTest, ReturnsTheSdkPeersRefusalUnchanged) {
    script->setOpCustomResult(false);
    EXPECT_FALSE(peer->opLeaveLobby());
    EXPECT_FALSE(peer->opRaiseEvent(true, int64_t(1), 1));
    EXPECT_EQ(script->operations().size(), 2u);
}

TEST_F(PeerTest, AuthenticateLogLineMasksPasswordSecretAndCustomParameters) {
    // The hidden text is the one value of the case that would give the user away if it were
    // logged.
    struct LogCase {
        AuthenticationValues values;
        const wchar_t* password;
        const wchar_t* hidden;
    };
    AuthenticationValues custom;
    // The type has to be set for the custom parameters to count, as a row above shows for values
    // without a type. The token then becomes part of the parameter string, so masking has to cover
    // that string too.
    custom.setType(0).setParametersWithUsernameAndToken(L"ann", L"tok-123");
    const LogCase cases[] = {
        {AuthenticationValues(), L"hunter2", L"hunter2"},
        {secretValues(), L"hunter2", L"session-token"},
        {custom, L"", L"tok-123"},
    };
    // The line is written at the Info level, so the level has to be raised before the calls.
    ASSERT_TRUE(peer->setDebugOutputLevel(ExitGames::Common::DebugLevel::Info));
    for (const LogCase& c : cases) {
        // Each round must yield exactly one line, so those of the round before are dropped first.
        listener.lines.clear();
        authenticate(*peer, L"42", c.password, c.values);
        ASSERT_EQ(listener.lines.size(), 1u);
        EXPECT_EQ(listener.lines[0].first, ExitGames::Common::DebugLevel::Info);
        const JString& line = listener.lines[0].second;
        EXPECT_TRUE(line.startsWith(L"opAuthenticate")) << line.toUtf8();
        // Requires a visible mask, so a line that merely leaves the value out does not pass.
        EXPECT_TRUE(line.contains(L"***")) << line.toUtf8();
        EXPECT_FALSE(line.contains(c.hidden)) << line.toUtf8();
        // Checked in each round because the second case passes the password along with a secret.
        // The request then carries only the secret, but the password must not slip into the log
        // either.
        EXPECT_FALSE(line.contains(L"hunter2")) << line.toUtf8();
    }
    // The request itself still carries the real values.
    EXPECT_EQ(*script->operations()[0].parameters.getValue(221), s(L"hunter2"));
}

// The counterpart of the test above: at Warning the Info line is held back altogether, so the
// listener gets nothing, not even a masked line.
TEST_F(PeerTest, AuthenticateLogsNothingAtTheWarningLevel) {
    ASSERT_TRUE(peer->setDebugOutputLevel(ExitGames::Common::DebugLevel::Warning));
    authenticate(*peer, L"42", L"pw", AuthenticationValues());
    EXPECT_TRUE(listener.lines.empty());
}

}  // namespace
