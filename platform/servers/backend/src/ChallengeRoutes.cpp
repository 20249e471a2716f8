// The "dailychallenge" controller: the day's challenge (made when the player has none or it has
// ended), its task counts and the claim of its rewards. Counts never pass a task's target.
#include <algorithm>
#include <functional>
#include <string>

#include "Backend.h"
#include "servers/PlayerJson.h"

namespace servers::backend {

namespace {

constexpr int64_t kDaySeconds = 86400;
// Task kinds run from 0 to 11; parseIncrement and the batch route both take their range from this.
constexpr int64_t kNumTaskKinds = 12;

// The day's challenge: until the next UTC midnight, three tasks, coins and diamonds.
DailyChallenge newChallenge(int64_t now) {
    DailyChallenge challenge;
    // Whole days since the epoch, plus one: now = 100000 gives day 1 and an end at 172800. Exactly
    // at midnight the result is the next midnight, so a challenge never starts out already ended.
    challenge.endTime = (now / kDaySeconds + 1) * kDaySeconds;
    // The keys are reward kinds that claimRewards matches as text: "1" pays coins and "2"
    // diamonds. A key it does not know would pay nothing.
    challenge.rewards = {{"1", 1000}, {"2", 5}};
    challenge.tasks = {{1, 3, 0}, {3, 1, 0}, {6, 5, 0}};
    return challenge;
}

// The end second itself already counts as over. Replacing an ended challenge drops its progress
// and any unclaimed reward. The reference points into the player, so use it only while that player
// is alive and the challenge is not replaced.
DailyChallenge& currentChallenge(Player& player, int64_t now) {
    if (!player.dailyChallenge || player.dailyChallenge->endTime <= now) player.dailyChallenge = newChallenge(now);
    return *player.dailyChallenge;
}

bool allTasksDone(const DailyChallenge& challenge) {
    for (const ChallengeTask& task : challenge.tasks) {
        if (task.count < task.target) return false;
    }
    // A challenge without tasks is never done, which keeps its rewards from being claimed for
    // nothing.
    return !challenge.tasks.empty();
}

// With target 3 and count 2, adding 5 stores 3. A kind the challenge does not contain changes no
// count, and the routes still accept it.
void addCount(DailyChallenge& challenge, int64_t kind, int64_t count) {
    for (ChallengeTask& task : challenge.tasks) {
        if (task.id == kind) task.count = std::min(task.target, task.count + count);
    }
    challenge.completed = allTasksDone(challenge);
}

// A task kind and a count of at least 1 from the outside.
bool parseIncrement(const std::string& kindText, const std::string& countText, int64_t& kind, int64_t& count) {
    return parseSigned(kindText, kind) && kind >= 0 && kind < kNumTaskKinds && parseSigned(countText, count) &&
           count >= 1;
}

// Answers with the challenge after change ran on it (change false: refused with status 1).
Handler changing(std::function<bool(const RouteContext&, DailyChallenge&)> change) {
    return [change](RouteContext& ctx) {
        Backend& backend = ctx.backend();
        const int64_t now = backend.wallNow();
        bool accepted = false;
        DailyChallenge after;
        // The challenge is copied out so the reply can be built after modify returns. A refusal
        // undoes nothing: a challenge renewed here stays, and change must leave its argument
        // untouched when it returns false.
        backend.store->modify(ctx.playerId(), [&](Player& player) {
            DailyChallenge& challenge = currentChallenge(player, now);
            accepted = change(ctx, challenge);
            after = challenge;
        });
        if (accepted) {
            ctx.ok(challengeJson(after));
        } else {
            ctx.refuse(kBadRequest, challengeJson(after));
        }
    };
}

// Test, payout and the claimed flag share one modify call, so no claim is paid without being
// marked. A claim sent after the challenge ended is judged against the fresh one and refused for
// its unfinished tasks.
void claimRewards(RouteContext& ctx) {
    Backend& backend = ctx.backend();
    const int64_t now = backend.wallNow();
    int status = kOk;
    Player after;
    backend.store->modify(ctx.playerId(), [&](Player& player) {
        DailyChallenge& challenge = currentChallenge(player, now);
        if (challenge.claimed) {
            status = kAlreadyClaimed;
        } else if (!allTasksDone(challenge)) {
            status = kBadRequest;
        } else {
            for (const auto& reward : challenge.rewards) {
                if (reward.first == "1") player.game.coin += reward.second;
                if (reward.first == "2") player.game.diamond += reward.second;
                if (reward.first == "5") player.game.ruby += reward.second;
            }
            challenge.claimed = true;
        }
        // Copied on refusals too, because both replies show the challenge. currentChallenge has
        // filled it by now, so the dereference below has a value.
        after = player;
    });
    JsonPtr response = challengeJson(*after.dailyChallenge);
    if (status != kOk) {
        ctx.refuse(status, std::move(response));
        return;
    }
    setValue(response.get(), "gamedata", gameDataJson(after.game, now));
    ctx.ok(std::move(response));
}

}  // namespace

void addChallengeRoutes(Router& router) {
    auto post = [&router](const char* action, Handler handler) {
        router.add({"POST", "dailychallenge", action, Login::Required}, std::move(handler));
    };
    // Accepts without changing anything; the work is done by currentChallenge inside the wrapper,
    // which makes a challenge when one is due.
    post("getsetchallenge", changing([](const RouteContext&, DailyChallenge&) { return true; }));
    post("claimrewards", claimRewards);
    post("incrementtask", changing([](const RouteContext& ctx, DailyChallenge& challenge) {
             int64_t kind = 0, count = 0;
             if (!parseIncrement(ctx.text("taskid"), ctx.text("quantity"), kind, count)) return false;
             addCount(challenge, kind, count);
             return true;
         }));
    // "task<kind>" = count for each kind given; a malformed one refuses the whole batch.
    post("incrementtasks", changing([](const RouteContext& ctx, DailyChallenge& challenge) {
             // Counts go into a copy that replaces the challenge only at the end. With task1=2 and
             // task3=x, kind 1 is added to the copy, kind 3 then fails, and the stored counts
             // remain as they were.
             DailyChallenge changed = challenge;
             bool any = false;
             for (int64_t kind = 0; kind < kNumTaskKinds; ++kind) {
                 const std::string name = "task" + std::to_string(kind);
                 if (!ctx.field(name)) continue;
                 int64_t parsedKind = 0, count = 0;
                 if (!parseIncrement(std::to_string(kind), ctx.text(name), parsedKind, count)) return false;
                 addCount(changed, kind, count);
                 any = true;
             }
             // A request naming none of task0 to task11 is refused, not treated as an empty
             // success.
             if (any) challenge = changed;
             return any;
         }));
}

}  // namespace servers::backend
