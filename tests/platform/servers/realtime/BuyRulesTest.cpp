// The rounds' purchase rules and the room table they charge by, driven straight through a room
// module on the manual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ExitGames/Common.h"
#include "ExitGames/Photon/Operations.h"
#include "foundation/Clock.h"
#include "servers/PlayerStore.h"
#include "servers/realtime/BingoRounds.h"
#include "servers/realtime/RoomTable.h"

namespace {

using ExitGames::Common::Hashtable;
using ExitGames::Common::TypedValue;
using ExitGames::Photon::OperationEvent;
using ExitGames::Photon::OperationRequest;
using ExitGames::Photon::OperationResponse;
using ExitGames::Photon::ParameterTable;

// Two rooms and a level table of three levels, as the backend serves them (with the extra round
// values a served table may name).
const char kRoomData[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<dataRoot>
  <fileVersion>8.9</fileVersion>
  <Rooms>
    <room1>
      <id>1</id>
      <oneCardCost>2</oneCardCost>
      <autoDaubCost>1</autoDaubCost>
      <ballInterval>2000</ballInterval>
      <blackout>false</blackout>
      <payoutMinNumCoin>40</payoutMinNumCoin>
      <payoutMaxNumCoin>120</payoutMaxNumCoin>
      <payoutMinNumDiamond>1</payoutMinNumDiamond>
      <payoutMaxNumDiamond>3</payoutMaxNumDiamond>
      <payoutRank>0.5</payoutRank>
      <specialPattern>18157905</specialPattern>
      <numXPPerDaub>2</numXPPerDaub>
    </room1>
    <room3>
      <id>3</id>
      <oneCardCost>5</oneCardCost>
      <autoDaubCost>3</autoDaubCost>
      <ballInterval>4500</ballInterval>
      <blackout>true</blackout>
      <patternTrophies>4</patternTrophies>
      <extendCost>9</extendCost>
    </room3>
    <broken><id>zero</id></broken>
  </Rooms>
</dataRoot>
)";

const char kLevelData[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<dataRoot>
  <fileVersion>2.2</fileVersion>
  <ListSize>3</ListSize>
  <Level1_cardLimit>2</Level1_cardLimit>
  <Level2_cardLimit>4</Level2_cardLimit>
  <Level3_maxXP>270</Level3_maxXP>
</dataRoot>
)";

TEST(RoomTable, ReadsTheServedRoomsAndTheCardLimitsByLevel) {
    servers::rt::RoomTable table;
    std::string error;
    ASSERT_TRUE(servers::rt::parseRoomTable(kRoomData, kLevelData, table, &error)) << error;
    // The broken entry has the id "zero". Skipping it must neither fail the parse nor disturb the
    // other rooms, which keep the document's order.
    ASSERT_EQ(table.rooms.size(), 2u) << "a room without a usable id is skipped";
    const servers::rt::RoundRoom& one = table.rooms[0];
    EXPECT_EQ(one.level, 1);
    EXPECT_EQ(one.cardCost, 2);
    EXPECT_EQ(one.autoDaubCost, 1);
    // The document says 2000 and the parser lifts it to the floor, while room 3's 4500 passes
    // unchanged.
    EXPECT_EQ(one.ballIntervalMs, 3000) << "never faster than 3 s";
    EXPECT_FALSE(one.blackout);
    EXPECT_EQ(one.minCoins, 40);
    EXPECT_EQ(one.maxCoins, 120);
    EXPECT_EQ(one.maxDiamonds, 3);
    EXPECT_DOUBLE_EQ(one.payoutRank, 0.5);
    EXPECT_EQ(one.specialPattern, 18157905);
    EXPECT_EQ(one.xpPerDaub, 2);
    EXPECT_EQ(one.extendCost, servers::rt::RoundRoom().extendCost) << "not named: the default";
    const servers::rt::RoundRoom& three = table.rooms[1];
    EXPECT_EQ(three.level, 3);
    EXPECT_EQ(three.ballIntervalMs, 4500);
    EXPECT_TRUE(three.blackout);
    EXPECT_EQ(three.patternTrophies, 4);
    EXPECT_EQ(three.extendCost, 9);
    EXPECT_EQ(table.cardLimits, (std::vector<int>{2, 4, 4})) << "a level without a limit keeps the one below";

    servers::rt::RoundSettings settings;
    servers::rt::applyRoomTable(table, settings);
    // The served table has no room 2, so finding one would mean that default rooms had survived
    // applyRoomTable.
    EXPECT_EQ(settings.room(2), nullptr);
    ASSERT_NE(settings.room(3), nullptr);
    EXPECT_EQ(settings.cardLimit(1), 2);
    EXPECT_EQ(settings.cardLimit(0), 2) << "below level 1: level 1's";
    EXPECT_EQ(settings.cardLimit(40), 4) << "above the table: the last level's";
    EXPECT_EQ(servers::rt::RoundSettings().cardLimit(1), servers::rt::RoundSettings::kMaxCards);
}

TEST(RoomTable, UnreadableTablesAreRefusedWithAReason) {
    struct Case {
        const char* name;
        std::string rooms, levels;
    };
    // Each row spoils one document and leaves the other valid, so a refusal can be pinned on one
    // cause. The cut at 200 characters leaves elements unclosed.
    const Case cases[] = {
        {"no room document", "", kLevelData},
        {"a room document cut short", std::string(kRoomData).substr(0, 200), kLevelData},
        {"no room at all", "<dataRoot><Rooms/></dataRoot>", kLevelData},
        {"no level document", kRoomData, "not xml"},
    };
    for (const Case& c : cases) {
        servers::rt::RoomTable table;
        std::string error;
        EXPECT_FALSE(servers::rt::parseRoomTable(c.rooms, c.levels, table, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    servers::rt::RoomTable table;
    std::string error;
    EXPECT_FALSE(servers::rt::loadRoomTable("/nonexistent-folder", table, &error));
    EXPECT_NE(error.find("RoomData.xml"), std::string::npos);
}

TEST(RoomTable, TheShippedTablesLoadAndMatchWhatTheGameCharges) {
    servers::rt::RoomTable table;
    std::string error;
    // Without the variable the path is relative to the working directory, so the test must start
    // where assets/xml exists. The null from getenv has to be caught before a std::string is built
    // from it.
    const char* assets = std::getenv("BINGO_ASSETS_DIR");
    ASSERT_TRUE(servers::rt::loadRoomTable(std::string(assets ? assets : "assets") + "/xml", table, &error)) << error;
    ASSERT_FALSE(table.rooms.empty());
    ASSERT_FALSE(table.cardLimits.empty());
    EXPECT_EQ(table.rooms[0].level, 1);
    EXPECT_EQ(table.rooms[0].cardCost, 1);
    EXPECT_EQ(table.cardLimits[0], 2);
}

TEST(RoomTable, AutoDaubCostByBet) {
    servers::rt::RoundRoom room;
    room.cardCost = 2;
    // Stays at 7 through all cases, so bet 1 must give 7 whatever the card cost.
    room.autoDaubCost = 7;
    struct Case {
        int cardCost, bet, cost;
    };
    // Bet 1: the room's own cost; otherwise x = bet x card cost, x up to 4, then 4 + (x - 4) / 2.
    const Case cases[] = {{2, 1, 7}, {2, 2, 4}, {2, 3, 5}, {5, 2, 7}, {11, 1, 7}, {4, 3, 8}, {1, 3, 3}};
    // 2 x 3 gives x = 6 and 4 + 2 / 2 = 5; 4 x 3 gives x = 12 and 4 + 8 / 2 = 8; 2 x 2 sits on the
    // edge and stays 4.
    for (const Case& c : cases) {
        room.cardCost = c.cardCost;
        EXPECT_EQ(room.autoDaubCostFor(c.bet), c.cost) << c.cardCost << " x " << c.bet;
    }
}

// A game room holding the members the test puts in, recording what the module sends them.
class FakeRoom : public servers::rt::RoomContext {
public:
    servers::rt::RoomInfo room;
    std::vector<servers::rt::Member> inside;
    // Kept per actor in order of arrival, which lets buy() take the last entry as the answer to
    // the request it just sent.
    std::map<int64_t, std::vector<OperationResponse>> responses;
    std::map<int64_t, std::vector<OperationEvent>> events;

    const servers::rt::RoomInfo& info() const override { return room; }
    std::vector<servers::rt::Member> members() const override { return inside; }
    void respond(const servers::rt::Member& m, const OperationResponse& r, bool) override {
        responses[m.actor].push_back(r);
    }
    void sendEvent(const servers::rt::Member& m, const OperationEvent& e) override { events[m.actor].push_back(e); }
    void broadcast(const OperationEvent& e, int64_t exceptActor) override {
        for (const auto& m : inside)
            if (m.actor != exceptActor) events[m.actor].push_back(e);
    }
};

// The type must be known before TypedValue can unpack the number, so only Int and Short are read.
// Anything else gives -1, which no expected value here equals, so a wrongly typed parameter fails
// the comparison.
int64_t integerParameter(const ExitGames::Common::Object& value) {
    if (value.type() == ExitGames::Common::TypeLetter::Int) return TypedValue<int32_t>(value).value();
    if (value.type() == ExitGames::Common::TypeLetter::Short) return TypedValue<int16_t>(value).value();
    return -1;
}

class BuyRules : public ::testing::Test {
protected:
    static constexpr int kCountdownMs = 10000;
    // Must equal the interval of the room that roomInfo() picks: room 1 is served with 2000 ms,
    // which the parser raises to 3000.
    static constexpr int kIntervalMs = 3000;

    // The manual clock goes in before the module is built, so the module starts on test time. A
    // failed ASSERT in here keeps the test body from running with a null module.
    void SetUp() override {
        clock = std::make_shared<foundation::ManualClock>();
        foundation::Clock::set(clock);
        servers::rt::RoomTable table;
        std::string error;
        ASSERT_TRUE(servers::rt::parseRoomTable(kRoomData, kLevelData, table, &error)) << error;
        servers::rt::RoundSettings settings;
        servers::rt::applyRoomTable(table, settings);
        settings.countdownMs = kCountdownMs;
        settings.bots = 0;
        settings.seed = 3;
        // The assignment inside the argument stores the info in the room and hands the same info
        // to the factory, so room and module agree on the level.
        module = servers::rt::bingoRoundModules(store, settings)(room.room = roomInfo());
        ASSERT_NE(module, nullptr);
    }
    // The clock is process-wide; left in place, the manual one would stand still for tests that
    // run later.
    void TearDown() override { foundation::Clock::set(nullptr); }

    static servers::rt::RoomInfo roomInfo() {
        servers::rt::RoomInfo info;
        info.name = "room";
        info.level = 1;  // card cost 2, auto-daub 1 at bet 1, 3 s between balls
        return info;
    }

    // The order matters. The player is stored first because the userId is the account's id, and
    // the member is in the room and in ids before onEnter, so whatever the module sends on entry
    // finds it there. Actor numbers come from the list's size, which keeps them unique as long as
    // nobody is removed.
    servers::rt::Member enter(int64_t level, int64_t diamonds, int64_t rubies) {
        const servers::Player p = store->create([&](servers::Player& fresh) {
            fresh.game.level = level;
            fresh.game.diamond = diamonds;
            fresh.game.ruby = rubies;
        });
        servers::rt::Member m;
        m.connection = static_cast<realtime::ConnectionId>(room.inside.size() + 1);
        m.actor = static_cast<int64_t>(room.inside.size() + 1);
        m.userId = std::to_string(p.account.id);
        m.nickname = "player";
        room.inside.push_back(m);
        ids[m.actor] = p.account.id;
        module->onEnter(room, m);
        return m;
    }

    // Sends the buy with the parameters the client sends (auto-daub and bet only when given).
    OperationResponse buy(const servers::rt::Member& m, int cards, std::optional<int> autoDaub = std::nullopt,
                          std::optional<int> bet = std::nullopt) {
        ParameterTable p;
        p.put(1, ExitGames::Common::toObject(static_cast<uint8_t>(cards)));
        // Leaving a parameter out differs from sending 0: a missing bet is priced as bet 1, while
        // a bet of 0 is refused.
        if (autoDaub) p.put(18, ExitGames::Common::toObject(static_cast<uint8_t>(*autoDaub)));
        if (bet) p.put(23, ExitGames::Common::toObject(static_cast<uint8_t>(*bet)));
        module->onRequest(room, m, OperationRequest(1, p), true);
        // Relies on the module answering inside onRequest, since no tick runs in between.
        return room.responses[m.actor].back();
    }

    // Moves the clock and runs the module's step every 100 ms.
    void advanceMs(int64_t ms) {
        // Small steps let the module pass through each stage instead of one jump. A duration that
        // is not a multiple of 100 is rounded up to the next step.
        for (int64_t done = 0; done < ms; done += 100) {
            clock->advanceMicros(100000);
            module->onTick(room, foundation::monotonicMs());
        }
    }

    // Looks the player up anew on each call, so the balances include what the module has charged
    // so far. An actor that never went through enter() makes at() throw.
    servers::GameData game(const servers::rt::Member& m) const { return store->find(ids.at(m.actor))->game; }

    std::shared_ptr<foundation::ManualClock> clock;
    std::shared_ptr<servers::PlayerStore> store = std::make_shared<servers::PlayerStore>();
    FakeRoom room;
    std::unique_ptr<servers::rt::RoomModule> module;
    std::map<int64_t, uint64_t> ids;
};

TEST_F(BuyRules, ThePurchaseMustFitTheLevelTheBetAndTheCurrencyAndARefusalTakesNothing) {
    struct Case {
        const char* name;
        int64_t level, diamonds, rubies;
        int cards;
        std::optional<int> autoDaub, bet;
        int16_t rc;
        int64_t diamondsTaken, rubiesTaken;
    };
    // Room 1 charges 2 diamonds a card, times the bet: four cards at bet 3 cost 4 x 2 x 3 = 24.
    // Auto-daub is paid per daubed card: bet 3 makes x = 6 and a cost of 5, so three cards take 15
    // rubies. At bet 1 it is the room's own 1.
    const Case cases[] = {
        {"two cards at level 1", 1, 100, 10, 2, std::nullopt, std::nullopt, 0, 4, 0},
        {"three cards above level 1's limit", 1, 100, 10, 3, std::nullopt, std::nullopt, 4, 0, 0},
        {"four at level 2, bet 3, three auto-daubed", 2, 100, 30, 4, 3, 3, 0, 24, 15},
        {"a level past the table keeps the last limit", 9, 100, 10, 4, std::nullopt, std::nullopt, 0, 8, 0},
        {"five at the highest limit of four", 9, 100, 10, 5, std::nullopt, std::nullopt, 4, 0, 0},
        {"no cards", 2, 100, 10, 0, std::nullopt, std::nullopt, 4, 0, 0},
        {"bet 4", 2, 100, 10, 1, std::nullopt, 4, 4, 0, 0},
        {"bet 0 sent", 2, 100, 10, 1, std::nullopt, 0, 4, 0, 0},
        {"as many auto-daubed as cards", 2, 100, 10, 3, 3, std::nullopt, 4, 0, 0},
        {"one diamond short", 2, 5, 10, 3, std::nullopt, std::nullopt, 4, 0, 0},
        {"exactly the price", 2, 6, 10, 3, std::nullopt, std::nullopt, 0, 6, 0},
        {"one ruby short of the auto-daub", 2, 100, 1, 3, 2, std::nullopt, 4, 0, 0},
        {"bet 2 prices the auto-daub by the bet", 2, 100, 4, 3, 1, 2, 0, 12, 4},
    };
    for (const Case& c : cases) {
        // Each case needs a new member, because one may buy once per round and the clock never
        // moves here, so all purchases fall in the same countdown.
        const servers::rt::Member m = enter(c.level, c.diamonds, c.rubies);
        const OperationResponse reply = buy(m, c.cards, c.autoDaub, c.bet);
        EXPECT_EQ(reply.returnCode(), c.rc) << c.name;
        EXPECT_EQ(game(m).diamond, c.diamonds - c.diamondsTaken) << c.name;
        EXPECT_EQ(game(m).ruby, c.rubies - c.rubiesTaken) << c.name;
        if (c.rc == 0) {
            EXPECT_EQ(integerParameter(reply.parameter(1)), c.cards) << c.name;
        }
    }
}

TEST_F(BuyRules, OncePerRoundOnlyWhileSixtyPerCentOfTheBallsAreToCome) {
    const servers::rt::Member early = enter(2, 100, 10);
    ASSERT_EQ(buy(early, 2).returnCode(), 0);
    EXPECT_EQ(buy(early, 1).returnCode(), 4) << "a second purchase in the same round";
    EXPECT_EQ(game(early).diamond, 96) << "the refused one took nothing";

    // Ball k is due 1.5 s + k intervals after the start: 45 of 75 balls are due at 133.5 s.
    advanceMs(kCountdownMs);
    const servers::rt::Member late = enter(2, 100, 10);
    // Stops 200 ms before the 45th ball, at 1500 + 132000 - 200 = 133300 ms into the round.
    advanceMs(1500 + 44 * kIntervalMs - 200);
    const OperationResponse reply = buy(late, 1);
    ASSERT_EQ(reply.returnCode(), 0) << "44 balls due";
    EXPECT_FALSE(TypedValue<bool>(reply.parameter(15)).value()) << "the round runs";
    const int64_t elapsed = integerParameter(reply.parameter(5));
    // The bounds allow one 100 ms step either way around 133300.
    EXPECT_GE(elapsed, 1500 + 44 * kIntervalMs - 300);
    EXPECT_LE(elapsed, 1500 + 44 * kIntervalMs - 100);

    const servers::rt::Member tooLate = enter(2, 100, 10);
    // Crosses the edge: at 133600 ms the ball due at 133500 has made it 45, which is 60% of 75.
    // The member entered before that, so the refusal hangs on the time of buying and not of entry.
    advanceMs(300);
    EXPECT_EQ(buy(tooLate, 1).returnCode(), 4) << "45 balls due";
    EXPECT_EQ(game(tooLate).diamond, 100);

    // The next round's countdown takes each of them again.
    advanceMs(40 * kIntervalMs);
    // The 120 s just passed carry the clock beyond the last ball, due at 1500 + 74 x 3000 = 223500
    // ms, and into the next countdown. A purchase made in the old round must no longer count
    // against the member.
    EXPECT_EQ(buy(early, 1).returnCode(), 0);
    EXPECT_EQ(buy(tooLate, 1).returnCode(), 0);
}

TEST_F(BuyRules, EveryJoinerHearsTheCountdownWithTheTimeLeft) {
    const servers::rt::Member first = enter(1, 10, 0);
    advanceMs(3000);
    const servers::rt::Member second = enter(1, 10, 0);
    auto countdownOf = [&](const servers::rt::Member& m) -> int64_t {
        // Takes the first event with code 100, so a later one cannot cover up a wrong first. The
        // time left sits under key 50 of the hashtable in parameter 245, and -1 means no countdown
        // arrived.
        for (const OperationEvent& e : room.events[m.actor]) {
            if (e.code() != 100) continue;
            const Hashtable content = TypedValue<Hashtable>(e.parameter(245)).value();
            return integerParameter(*content.getValue(static_cast<uint8_t>(50)));
        }
        return -1;
    };
    EXPECT_EQ(countdownOf(first), kCountdownMs);
    // Joining 3 s into the 10 s countdown must give 7000; a module that sent everyone the
    // configured length would fail here.
    EXPECT_EQ(countdownOf(second), kCountdownMs - 3000);
}

}  // namespace
