/*
 * Converts parts of a player's state to JSON and back: game data, the daily challenge, the super
 * bonus and the A/B test entries. Game data is driven by tables that pair a key with a struct
 * member, and writer and reader walk the same tables, so a new entry there is handled in both
 * directions. The game data reader updates an existing struct and keeps what the JSON lacks, while
 * the other readers build a new value. Writers return an owned tree, and readers only borrow
 * theirs.
 */
#include "servers/PlayerJson.h"

namespace servers {

namespace {

// The array takes over the reference that release() gives up; a null value adds nothing.
void append(json_t* list, JsonPtr value) {
    if (value) json_array_append_new(list, value.release());
}

// A key with a pointer to the member it stands for, so one loop can read or write all such fields.
struct IntegerField {
    const char* key;
    int64_t GameData::*member;
};

// In the order of the "gamedata" object; "spin_interval" follows "spinleft".
const IntegerField kBeforeSpin[] = {
    {"level", &GameData::level},       {"xp", &GameData::xp},
    {"coin", &GameData::coin},         {"diamond", &GameData::diamond},
    {"ruby", &GameData::ruby},         {"scissors", &GameData::scissors},
    {"trophy", &GameData::trophy},     {"event_trophy", &GameData::eventTrophy},
    {"spinleft", &GameData::spinLeft},
};
// Kept apart from the first table so that "spin_interval", which is computed rather than stored,
// can be written between the two. dumpJson keeps insertion order.
const IntegerField kAfterSpin[] = {
    {"invitecount", &GameData::inviteCount},
    {"referralcount", &GameData::referralCount},
    {"invitereward", &GameData::inviteReward},
    {"referralreward", &GameData::referralReward},
};

// These members are bool in the struct but travel as the integers 0 and 1.
struct FlagField {
    const char* key;
    bool GameData::*member;
};
const FlagField kFlags[] = {
    {"fblike", &GameData::fbLike},
    {"tesmirpromo", &GameData::tesmirPromo},
    {"androidmigrate", &GameData::androidMigrate},
};

// Leaves value untouched when the object is null, the key is missing or the member is not an
// integer.
void readInteger(const json_t* object, const char* key, int64_t& value) {
    json_t* member = json_is_object(object) ? json_object_get(object, key) : nullptr;
    if (json_is_integer(member)) value = json_integer_value(member);
}

}  // namespace

JsonPtr gameDataJson(const GameData& game, int64_t now) {
    JsonPtr out(json_object());
    json_t* o = out.get();
    for (const auto& field : kBeforeSpin) setInt(o, field.key, game.*field.member);
    // Sent as the time left, not as a moment: with now 1000 and the next spin at 1090 it is 90,
    // and once that time has passed it is 0 rather than negative.
    setInt(o, "spin_interval", game.nextSpinTime > now ? game.nextSpinTime - now : 0);
    for (const auto& field : kAfterSpin) setInt(o, field.key, game.*field.member);
    for (const auto& flag : kFlags) setInt(o, flag.key, game.*flag.member ? 1 : 0);
    JsonPtr boosts(json_array());
    // Boost counts are identified by their position, so the order must match what readGameData
    // expects.
    for (int64_t count : game.boost) append(boosts.get(), JsonPtr(json_integer(count)));
    setValue(o, "boost", std::move(boosts));
    return out;
}

// Acts as a partial update: keys that are missing or of the wrong type keep the values game
// already has. "spin_interval" is not read, so nextSpinTime is left for the caller to set.
void readGameData(const json_t* object, GameData& game) {
    for (const auto& field : kBeforeSpin) readInteger(object, field.key, game.*field.member);
    for (const auto& field : kAfterSpin) readInteger(object, field.key, game.*field.member);
    for (const auto& flag : kFlags) {
        // Starting from the current flag makes a missing key change nothing. Any nonzero integer
        // reads as true, while a JSON true is not an integer and is ignored.
        int64_t value = game.*flag.member ? 1 : 0;
        readInteger(object, flag.key, value);
        game.*flag.member = value != 0;
    }
    json_t* boosts = jsonArray(object, "boost");
    // A missing array ends the loop at once. Elements beyond the struct's size are ignored, and a
    // shorter array leaves the remaining counts as they were, because json_array_get gives null
    // past the end.
    for (size_t i = 0; boosts && i < game.boost.size(); ++i) {
        json_t* count = json_array_get(boosts, i);
        if (json_is_integer(count)) game.boost[i] = json_integer_value(count);
    }
}

JsonPtr challengeJson(const DailyChallenge& challenge) {
    JsonPtr out(json_object());
    setInt(out.get(), "endtime", challenge.endTime);
    setBool(out.get(), "claimed", challenge.claimed);
    setBool(out.get(), "completed", challenge.completed);
    JsonPtr rewards(json_object());
    for (const auto& reward : challenge.rewards) {
        // Jansson refuses keys that are not valid UTF-8, so an uncleaned name would lose its
        // reward. Two names that become equal after cleaning would leave just the later amount.
        setInt(rewards.get(), validUtf8(reward.first).c_str(), reward.second);
    }
    setValue(out.get(), "rewards", std::move(rewards));
    JsonPtr tasks(json_array());
    for (const auto& task : challenge.tasks) {
        JsonPtr item(json_object());
        setInt(item.get(), "id", task.id);
        setInt(item.get(), "target", task.target);
        setInt(item.get(), "count", task.count);
        append(tasks.get(), std::move(item));
    }
    setValue(out.get(), "tasks", std::move(tasks));
    return out;
}

DailyChallenge readChallenge(const json_t* object) {
    DailyChallenge challenge;
    challenge.endTime = jsonInt(object, "endtime");
    challenge.claimed = jsonBool(object, "claimed");
    challenge.completed = jsonBool(object, "completed");
    const char* key;
    json_t* value;
    // Jansson's loops run zero times over null, so a missing "rewards" or "tasks" gives an empty
    // collection. Rewards whose amount is not an integer are skipped.
    json_object_foreach(jsonObject(object, "rewards"), key, value) {
        if (json_is_integer(value)) challenge.rewards[key] = json_integer_value(value);
    }
    size_t i;
    json_t* task;
    json_array_foreach(jsonArray(object, "tasks"), i, task) {
        // An element that is not an object still adds a task, made of fallback values, so the
        // later tasks keep their positions.
        challenge.tasks.push_back(ChallengeTask{jsonInt(task, "id"), jsonInt(task, "target"), jsonInt(task, "count")});
    }
    return challenge;
}

JsonPtr superBonusJson(const SuperBonus& bonus) {
    JsonPtr out(json_object());
    setBool(out.get(), "showpromo", bonus.showPromo);
    setInt(out.get(), "endtime", bonus.endTime);
    setInt(out.get(), "claimtime", bonus.claimTime);
    setInt(out.get(), "diamond", bonus.diamond);
    return out;
}

SuperBonus readSuperBonus(const json_t* object) {
    // The values are matched by position, so this order must follow the member order of
    // SuperBonus.
    return SuperBonus{jsonBool(object, "showpromo"), jsonInt(object, "endtime"), jsonInt(object, "claimtime"),
                      jsonInt(object, "diamond")};
}

JsonPtr abTestsJson(const std::vector<ABTestEntry>& tests) {
    JsonPtr list(json_array());
    for (const auto& test : tests) {
        JsonPtr entry(json_object());
        setInt(entry.get(), "id", test.id);
        setInt(entry.get(), "group", test.group);
        setInt(entry.get(), "cd_idx", test.cdIndex);
        // Goes through setString, so a value with invalid UTF-8 is repaired rather than refused.
        setString(entry.get(), "cd_value", test.cdValue);
        setBool(entry.get(), "gameconfig", test.gameConfig);
        setBool(entry.get(), "roomconfig", test.roomConfig);
        setBool(entry.get(), "testroom", test.testRoom);
        append(list.get(), std::move(entry));
    }
    return list;
}

std::vector<ABTestEntry> readABTests(const json_t* list) {
    std::vector<ABTestEntry> tests;
    size_t i;
    json_t* item;
    json_array_foreach(list, i, item) {
        // Other elements are skipped, so the result may be shorter than the list. A null list
        // gives an empty vector.
        if (!json_is_object(item)) continue;
        // Positional as well: changing the member order of ABTestEntry means changing this call.
        tests.push_back(ABTestEntry{jsonInt(item, "id"), jsonInt(item, "group"), jsonInt(item, "cd_idx"),
                                    jsonString(item, "cd_value"), jsonBool(item, "gameconfig"),
                                    jsonBool(item, "roomconfig"), jsonBool(item, "testroom")});
    }
    return tests;
}

}  // namespace servers
