// What a round pays: the reward claim's totals, level-ups and the opening of magic eggs.
#include "servers/realtime/RoundRewards.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace servers::rt {

namespace {

// Computes what a round, a gain of experience and the opening of eggs grant a player, and reads
// the settings these sums need. totalRound starts from approvedPayouts, which uses the server's
// record alone, then adds extra-ball bingos and the client's card figures, each capped by the
// record. openEggs caps its claim in the same way through eggBound, and addExperience turns
// experience into levels by the steps that parseLevelTable read. Both parsers search the text for
// literal tags instead of building a tree. Nothing is kept between calls.
int64_t atLeastZero(int64_t v) { return std::max<int64_t>(0, v); }

// The integer of the first element <name>...</name>; nothing when missing or not a number.
std::optional<int64_t> elementInteger(const std::string& xml, const std::string& name) {
    // The tag is matched literally, so an element carrying attributes is not found.
    const std::string open = "<" + name + ">";
    const size_t at = xml.find(open);
    if (at == std::string::npos) return std::nullopt;
    const size_t from = at + open.size();
    const size_t to = xml.find('<', from);
    if (to == std::string::npos) return std::nullopt;
    const std::string text = xml.substr(from, to - from);
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The number must run to the end of the text: "12" is read, "12 " is not. Leading blanks are
    // skipped by strtoll.
    if (text.empty() || !end || *end != '\0') return std::nullopt;
    return value;
}

// The text of the first element <name>...</name>; empty when missing.
std::string elementText(const std::string& xml, const std::string& name) {
    const std::string open = "<" + name + ">";
    const size_t at = xml.find(open);
    if (at == std::string::npos) return std::string();
    const size_t from = at + open.size();
    const size_t to = xml.find('<', from);
    return to == std::string::npos ? std::string() : xml.substr(from, to - from);
}

// Holds a value at the int limits instead of letting the cast wrap it: 5000000000 becomes
// 2147483647.
int clampedInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

bool parseRewardConfig(const std::string& xml, RewardConfig& config) {
    if (xml.find("<dataRoot>") == std::string::npos) return false;
    // Starts from the caller's values, so an entry that the text lacks keeps what config held. The
    // caller's object is replaced only at the end.
    RewardConfig out = config;
    out.costOneScissors = clampedInt(elementInteger(xml, "Cost_1_Scissor").value_or(out.costOneScissors));
    out.legendJackpot = clampedInt(elementInteger(xml, "LegendJackpot").value_or(out.legendJackpot));
    out.event.startTime = elementInteger(xml, "Event_StartTime").value_or(out.event.startTime);
    out.event.endTime = elementInteger(xml, "Event_EndTime").value_or(out.event.endTime);
    out.event.type = clampedInt(elementInteger(xml, "Event_Type").value_or(out.event.type));
    // Only a downloadable event is played.
    if (elementText(xml, "Event_Tag") != "Downloadable") out.event.type = 0;
    out.egg.coinsPerItem = clampedInt(elementInteger(xml, "MagicEgg_CoinsPerBoost").value_or(out.egg.coinsPerItem));
    out.egg.diamondsPerItem =
        clampedInt(elementInteger(xml, "MagicEgg_DiamondsPerBoost").value_or(out.egg.diamondsPerItem));
    out.egg.xpPerItem = clampedInt(elementInteger(xml, "MagicEgg_XPPerBoost").value_or(out.egg.xpPerItem));
    config = out;
    return true;
}

bool parseLevelTable(const std::string& xml, std::vector<LevelStep>& levels) {
    const std::optional<int64_t> size = elementInteger(xml, "ListSize");
    if (!size || *size < 1 || *size > 10000) return false;
    std::vector<LevelStep> parsed;
    for (int64_t n = 1; n <= *size; ++n) {
        const std::string prefix = "Level" + std::to_string(n) + "_";
        const std::optional<int64_t> maxXP = elementInteger(xml, prefix + "maxXP");
        // Stops at the first gap, because a step's place in the vector is its level minus one and
        // any later step would slide down to a wrong level.
        if (!maxXP) break;
        LevelStep step;
        step.maxXP = atLeastZero(*maxXP);
        step.coinReward = atLeastZero(elementInteger(xml, prefix + "coinReward").value_or(0));
        step.diamondReward = atLeastZero(elementInteger(xml, prefix + "diamondReward").value_or(0));
        // Boost rewards are named "Level<n>_boostReward_<kind>_<name>".
        const std::string boostOpen = "<" + prefix + "boostReward_";
        // The search resumes one character further on, so it moves past the tag just handled even
        // when a continue skips it. Closing tags start with "</" and do not match.
        for (size_t at = xml.find(boostOpen); at != std::string::npos; at = xml.find(boostOpen, at + 1)) {
            const size_t kindAt = at + boostOpen.size();
            char* end = nullptr;
            const long kind = std::strtol(xml.c_str() + kindAt, &end, 10);
            const size_t close = xml.find('>', kindAt);
            // The kind must be digits followed directly by an underscore, and the tag must be
            // closed; otherwise the entry is skipped.
            if (!end || end == xml.c_str() + kindAt || *end != '_' || close == std::string::npos) continue;
            if (kind < 0 || kind >= boostkind::kKinds) continue;
            // Cuts out the full tag name without its brackets, so elementInteger can look up its
            // value. Differently named rewards of the same kind add up.
            const std::string name = xml.substr(at + 1, close - at - 1);
            step.boostReward[static_cast<size_t>(kind)] += atLeastZero(elementInteger(xml, name).value_or(0));
        }
        parsed.push_back(step);
    }
    if (parsed.empty()) return false;
    levels = std::move(parsed);
    return true;
}

// Adds experience and climbs as many levels as it pays for, changing level and xp in place. With
// steps of 100 and 150, level 1 at 80 plus 50 has 130, pays 100 and stands at level 2 with 30. A
// level outside the table still collects experience but never rises.
LevelUps addExperience(int64_t& level, int64_t& xp, int64_t added, const std::vector<LevelStep>& levels) {
    LevelUps ups;
    xp = atLeastZero(xp) + atLeastZero(added);
    const int64_t count = static_cast<int64_t>(levels.size());
    if (level < 1 || level > count) return ups;
    // A step whose maxXP is 0 ends the climb; without that test it would be passed for free.
    while (levels[static_cast<size_t>(level - 1)].maxXP > 0 && xp >= levels[static_cast<size_t>(level - 1)].maxXP) {
        // The last level has no step to reach, so experience is held at its maxXP and no reward is
        // given. This check also keeps the index below valid after ++level.
        if (level >= count) {
            xp = levels[static_cast<size_t>(level - 1)].maxXP;
            break;
        }
        xp -= levels[static_cast<size_t>(level - 1)].maxXP;
        ++level;
        // The reward comes from the level just reached, not from the one left behind.
        const LevelStep& reached = levels[static_cast<size_t>(level - 1)];
        ++ups.levels;
        ups.coins += reached.coinReward;
        ups.diamonds += reached.diamondReward;
        for (size_t k = 0; k < ups.boosts.size(); ++k) ups.boosts[k] += reached.boostReward[k];
    }
    return ups;
}

// One spent double payout gives a factor of 2, two give 3; none or a negative count gives 1.
int64_t payoutMultiplier(int64_t doublePayouts) { return doublePayouts >= 1 ? doublePayouts + 1 : 1; }

bool isLegendJackpot(int approvedBingos, int cards, int bet) { return approvedBingos == 8 && cards == 8 && bet == 3; }

// Sums the pay of the approved bingos. The multiplier applies to coins, diamonds and rubies, while
// trophies and eggs count once.
RoundGrant approvedPayouts(const RoundRecord& record) {
    RoundGrant grant;
    const int64_t m = payoutMultiplier(record.doublePayoutsSpent);
    for (const BingoPay& pay : record.approved) {
        grant.coins += atLeastZero(pay.coins) * m;
        grant.diamonds += atLeastZero(pay.diamonds) * m;
        grant.ruby += atLeastZero(pay.ruby) * m;
        grant.trophy += atLeastZero(pay.trophies);
        grant.eggs += atLeastZero(pay.eggs);
        grant.collectibleFinds += atLeastZero(pay.eggs) + atLeastZero(pay.collectibleEggs);
    }
    grant.bingos = static_cast<int64_t>(record.approved.size());
    // The bingo subtotals are taken before the jackpot is added, so bingoRuby does not contain the
    // jackpot rubies.
    grant.bingoCoins = grant.coins;
    grant.bingoDiamonds = grant.diamonds;
    grant.bingoRuby = grant.ruby;
    grant.jackpot = isLegendJackpot(static_cast<int>(record.approved.size()), record.cards, record.bet);
    if (grant.jackpot) grant.ruby += atLeastZero(record.legendJackpotRubies);
    if (record.eventLive) grant.eventTrophy = grant.trophy;
    return grant;
}

RoundGrant totalRound(const RoundRecord& record, const RewardClaim& claim) {
    RoundGrant grant = approvedPayouts(record);
    const int64_t m = payoutMultiplier(record.doublePayoutsSpent);
    const int bet = std::max(1, record.bet);

    // Bingos during the extra balls, paid from the last other winner as the client reckons them.
    const int64_t extra =
        record.lastOtherWin ? std::min(atLeastZero(claim.extraBingos), int64_t(record.extraBingosDue)) : 0;
    // Bounded by the claim, by the number due and by the accepted extra bingos: a claim of 4 with
    // 3 due and 2 accepted gives 2.
    const int64_t extraPattern =
        std::min({atLeastZero(claim.extraPatternBingos), int64_t(record.extraPatternBingosDue), extra});
    // extra is above zero only when lastOtherWin is set, so the dereference below is valid.
    if (extra > 0) {
        const BingoPay& w = *record.lastOtherWin;
        // Three extra bingos on a win of 10 coins, at bet 2 and multiplier 2, add 3 * 10 * 2 * 2 =
        // 120 coins.
        grant.coins += extra * atLeastZero(w.coins) * bet * m;
        grant.diamonds += extra * atLeastZero(w.diamonds) * bet * m;
        grant.ruby += extra * atLeastZero(w.ruby) * bet * m;
        grant.trophy += extra * atLeastZero(w.trophies);
        grant.eggs += extra * atLeastZero(w.eggs);
        grant.collectibleFinds += extra * (atLeastZero(w.eggs) + atLeastZero(w.collectibleEggs));
        grant.bingos += extra;
        grant.extraBallBingos = extra;
        // Repeats the sums for the bingo subtotals, which must stay apart from the card figures
        // added to the totals further down.
        grant.bingoCoins += extra * atLeastZero(w.coins) * bet * m;
        grant.bingoDiamonds += extra * atLeastZero(w.diamonds) * bet * m;
        grant.bingoRuby += extra * atLeastZero(w.ruby) * bet * m;
    }
    grant.trophy += extraPattern * atLeastZero(record.patternTrophies);
    // Set again, since the trophies have grown after approvedPayouts copied them.
    if (record.eventLive) grant.eventTrophy = grant.trophy;

    // What the cards collected: the client's figure, never above the server's bound.
    grant.xp = std::min(atLeastZero(claim.xp), atLeastZero(record.xpBound));
    grant.coins += std::min(atLeastZero(claim.coins), atLeastZero(record.coinsBound));
    grant.diamonds += std::min(atLeastZero(claim.diamonds), atLeastZero(record.diamondsBound));
    grant.scissors = std::min(atLeastZero(claim.scissors), atLeastZero(record.scissorsBound));
    // Eggs from the cards come from the server's record, not from the claim.
    grant.eggs += atLeastZero(record.cardEggs);
    grant.collectibleFinds += atLeastZero(record.cardEggs);
    // Rubies come from payouts only: the client's card figure adds nothing.
    return grant;
}

EggGrant openEggs(const EggClaim& claim, int64_t unopened, int64_t costOneScissors, const EggRules& rules) {
    EggGrant grant;
    const int64_t scissorsUsed = atLeastZero(claim.scissorsUsed);
    const int64_t coinsSpent = atLeastZero(claim.coinsSpent);
    // Coins must buy whole scissors. The price is tested before the remainder is taken, so a price
    // of 0 cannot cause a division by zero. The grant goes back with ok still unset.
    if (coinsSpent > 0 && (costOneScissors <= 0 || coinsSpent % costOneScissors != 0)) return grant;
    const int64_t byCoins = coinsSpent > 0 ? coinsSpent / costOneScissors : 0;
    grant.ok = true;
    // Scissors in hand are used first and coins pay for the rest. At a price of 10, 2 scissors and
    // 30 coins could open 5 eggs; with 4 unopened, 4 are opened, 2 scissors are used and 20 coins
    // are charged.
    grant.opened = std::min(scissorsUsed + byCoins, atLeastZero(unopened));
    grant.scissors = std::min(scissorsUsed, grant.opened);
    grant.coinsPaid = (grant.opened - grant.scissors) * std::max<int64_t>(0, costOneScissors);

    const EggBound bound = eggBound(rules, grant.opened);
    grant.xp = std::min(atLeastZero(claim.xp), bound.xp);
    grant.coins = std::min(atLeastZero(claim.coins), bound.coins);
    grant.diamonds = std::min(atLeastZero(claim.diamonds), bound.diamonds);
    // All kinds draw on one pool in the order of their numbers: with 6 boosts allowed, claims of 4
    // and 5 are granted as 4 and 2.
    int64_t boostsLeft = bound.boosts;
    for (int k = boostkind::kInstantWin; k <= boostkind::kFreeDaub; ++k) {
        const int64_t n = std::min(atLeastZero(claim.boosts[static_cast<size_t>(k)]), boostsLeft);
        grant.boosts[static_cast<size_t>(k)] = n;
        boostsLeft -= n;
    }
    return grant;
}

}  // namespace servers::rt
