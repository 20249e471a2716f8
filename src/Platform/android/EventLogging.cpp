/*
 * Turns numbered event kinds into category and action texts and sends them to static Java methods,
 * one JavaCall per event. Kinds index one table, and the currency kinds are also split by
 * arithmetic into a currency and a step, so the order of the enum, the table and the Step values
 * must agree. Currency events do more than report: they update the current user's bought totals,
 * which decide whether a later consumption also sends a "(Cash)" event. The remaining setters pass
 * their values straight on.
 */
#include "Platform/android/EventLogging.h"

#include "Data/User.h"
#include "Platform/android/JavaCall.h"

namespace {

constexpr const char* kClass = EventLogging::kJavaClass;
// Shared by the table and logCurrencyEvent, so both send the same category text.
constexpr const char* kCurrencyCategory = "Virtual Currency";

// The two texts of one event kind; its place in the table stands for the kind number.
struct Kind {
    const char* category;
    const char* action;
};

// Kinds 2 to 33 in order.
const Kind kKinds[] = {
    {"Gameplay", "Start Game"},
    {"Gameplay", "Complete Game"},
    {"Gameplay", "Win Game"},
    {kCurrencyCategory, "Ruby Bought"},
    {kCurrencyCategory, "Ruby Rewarded"},
    {kCurrencyCategory, "Ruby Consumed (Total)"},
    {kCurrencyCategory, "Ruby Consumed (Cash)"},
    {kCurrencyCategory, "Ruby Balance"},
    {kCurrencyCategory, "Diamond Bought"},
    {kCurrencyCategory, "Diamond Rewarded"},
    {kCurrencyCategory, "Diamond Consumed (Total)"},
    {kCurrencyCategory, "Diamond Consumed (Cash)"},
    {kCurrencyCategory, "Diamond Balance"},
    {kCurrencyCategory, "Coin Bought"},
    {kCurrencyCategory, "Coin Rewarded"},
    {kCurrencyCategory, "Coin Consumed (Total)"},
    {kCurrencyCategory, "Coin Consumed (Cash)"},
    {kCurrencyCategory, "Coin Balance"},
    {kCurrencyCategory, "Boost Bought"},
    {kCurrencyCategory, "Boost Rewarded"},
    {kCurrencyCategory, "Boost Consumed (Total)"},
    {kCurrencyCategory, "Boost Consumed (Cash)"},
    {kCurrencyCategory, "Boost Balance"},
    {"Daily Challenge", "Task Complete"},
    {"Daily Challenge", "Challenge Complete"},
    {"Video Ad", "Prompt"},
    {"Video Ad", "Button Click"},
    {"Video Ad", "Icon Click"},
    {"Video Ad", "Show"},
    {"Video Ad", "Ad Click"},
    {"Video Ad", "Finish"},
    {"Video Ad", "No Diamond Video Not Load"},
};

// These bounds guard every lookup in kKinds. The table has no declared size, so the compiler does
// not notice a kind added to the enum alone; add both in the same place.
constexpr int kFirstKind = EventLogging::Gameplay_StartGame;
constexpr int kLastKind = EventLogging::VideoAd_NoDiamondVideoNotLoad;
constexpr int kFirstCurrency = EventLogging::Currency_RubyBought;
constexpr int kLastCurrency = EventLogging::Currency_BoostBalance;

// Indexed directly by kinds 0 and 1, which is why those two must stay first in the enum.
const char* const kCrossPromoEvents[] = {"FBEvent_CrossPromo_Tesmir_Install", "FBEvent_CrossPromo_Tesmir_Uninstall"};
// Indexed by _CrossAppStatus; setCrossAppStatus checks the range first.
const char* const kCrossAppStatus[] = {"Regular", "Tesmir_Installed", "Tesmir_Uninstalled"};

// The currencies in kind order (ruby, diamond, coin, boost), five kinds each: bought, rewarded,
// consumed (total), consumed (cash), balance.
enum Step { Bought = 0, Rewarded, ConsumedTotal, ConsumedCash, Balance };

// Currency is the index from logCurrencyEvent, 0 to 3; the default branch is boost.
int boughtTotal(int currency) {
    User* user = User::getCurrentUser();
    switch (currency) {
        case 0:
            return user->getRubyBought();
        case 1:
            return user->getDiamondBought();
        case 2:
            return user->getCoinBought();
        default:
            return user->getBoostBought();
    }
}

// Takes a negative delta too: a consumption lowers the total through the same path that a purchase
// raises it. The cases must match those of boughtTotal.
void addBought(int currency, int delta) {
    User* user = User::getCurrentUser();
    switch (currency) {
        case 0:
            user->addRubyBought(delta);
            break;
        case 1:
            user->addDiamondBought(delta);
            break;
        case 2:
            user->addCoinBought(delta);
            break;
        default:
            user->addBoostBought(delta);
            break;
    }
}

// The custom-metric index of a currency kind: bought, rewarded and consumed (total) have their
// own (5 + 3 × currency + step), consumed (cash) and balance use 0.
int metricIndex(int currency, int step) { return step <= ConsumedTotal ? 5 + 3 * currency + step : 0; }

// Shared by the setters with a single int. No test of the call is needed before the arguments, as
// no Java string has to be made.
void intCall(const char* method, int value) {
    JavaCall call(kClass, method, "(I)V");
    call.callVoid({jarg(static_cast<jint>(value))});
}

}  // namespace

const char* EventLogging::categoryOf(int type) {
    // Kind 2 reads entry 0 and kind 33 reads entry 31; kinds 0 and 1 have no entry and give null.
    return type >= kFirstKind && type <= kLastKind ? kKinds[type - kFirstKind].category : nullptr;
}

const char* EventLogging::actionOf(int type) {
    return type >= kFirstKind && type <= kLastKind ? kKinds[type - kFirstKind].action : nullptr;
}

void EventLogging::logEvent(int type, const char* label, int value) {
    // Stops here rather than sending null texts for an unknown kind; the cross-promotion kinds go
    // through the one-argument logEvent.
    if (type < kFirstKind || type > kLastKind) return;
    logGoogleEvent(categoryOf(type), actionOf(type), label, value);
}

void EventLogging::logCurrencyEvent(int type, int amount, const char* label) {
    // Dropping amounts of 0 and below keeps addBought's sign meaningful: purchases only raise the
    // total, and consumptions only lower it.
    if (type < kFirstCurrency || type > kLastCurrency || amount <= 0) return;
    // Five kinds per currency, starting at 5. Kind 17 (coins consumed, total) gives 12, so
    // currency 2 and step 2.
    const int currency = (type - kFirstCurrency) / 5;
    const int step = (type - kFirstCurrency) % 5;
    if (step == Bought) {
        addBought(currency, amount);
    } else if (step == ConsumedTotal) {
        // Read before the deduction below, since the "(Cash)" amount depends on what was there
        // beforehand.
        const int total = boughtTotal(currency);
        // With no bought currency left, the consumption came from rewarded currency alone, and
        // just the total event goes out.
        if (total >= 1) {
            addBought(currency, -amount);
            // Moves to the cash kind of the same currency: for coins 5 + 10 + 3 = 18.
            const int cashKind = kFirstCurrency + 5 * currency + ConsumedCash;
            // The cash part is the smaller of total and amount: with 30 bought and 50 consumed it
            // reports 30, and the event below still reports 50. Metric index 0 matches what
            // metricIndex gives for this step.
            logGoogleEventWithCustomMetrics(kCurrencyCategory, actionOf(cashKind), label, 0,
                                            total < amount ? total : amount);
        }
    }
    // Sent for each accepted kind, after any cash event. Coins consumed (total) use index 5 + 3 ×
    // 2 + 2 = 13; a cash or balance kind passed in directly changes no total and uses index 0.
    logGoogleEventWithCustomMetrics(kCurrencyCategory, actionOf(type), label, metricIndex(currency, step), amount);
}

void EventLogging::logGoogleEvent(const char* category, const char* action, const char* label, int value) {
    JavaCall call(kClass, "logGoogleEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V");
    // Tested before the argument list, because its strings are made through the call.
    if (!call) return;
    call.callVoid(
        {jarg(call.str(category)), jarg(call.str(action)), jarg(call.str(label)), jarg(static_cast<jint>(value))});
}

void EventLogging::logGoogleEventWithCustomMetrics(const char* category, const char* action, const char* label,
                                                   int metricIndex, int metricValue) {
    JavaCall call(kClass, "logGoogleEventWithCustomMetrics",
                  "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;II)V");
    if (!call) return;
    call.callVoid({jarg(call.str(category)), jarg(call.str(action)), jarg(call.str(label)),
                   jarg(static_cast<jint>(metricIndex)), jarg(static_cast<jint>(metricValue))});
}

// Unlike the three-argument form this one does not stop on an unknown kind: the lookups give null
// and the event still goes to Java.
void EventLogging::logEvent(int type) {
    const char* crossPromo =
        type == CrossPromo_Tesmir_Install || type == CrossPromo_Tesmir_Uninstall ? kCrossPromoEvents[type] : nullptr;
    JavaCall call(kClass, "logEvent",
                  "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                  "Ljava/lang/String;)V");
    if (!call) return;
    // The second and fifth texts are passed as null in every case. Kinds 0 and 1 fill the first
    // slot, kinds 2 to 33 the third and fourth.
    call.callVoid({jarg(call.str(crossPromo)), jarg(static_cast<jobject>(nullptr)), jarg(call.str(categoryOf(type))),
                   jarg(call.str(actionOf(type))), jarg(static_cast<jobject>(nullptr))});
}

void EventLogging::setCrossAppStatus(int status) {
    if (status < 0 || status > CrossApp_TesmirUninstalled) return;
    {
        // The inner block ends this JavaCall before logEvent below makes its own.
        JavaCall call(kClass, "setCrossAppStatus", "(Ljava/lang/String;)V");
        if (call) call.callVoid({jarg(call.str(kCrossAppStatus[status]))});
    }
    // The status goes out before its event. Regular sends no event.
    if (status == CrossApp_TesmirInstalled) logEvent(CrossPromo_Tesmir_Install);
    if (status == CrossApp_TesmirUninstalled) logEvent(CrossPromo_Tesmir_Uninstall);
}

void EventLogging::setGoogleCustomDimension(int index, const char* value) {
    JavaCall call(kClass, "setGoogleCustomDimension", "(ILjava/lang/String;)V");
    if (!call) return;
    call.callVoid({jarg(static_cast<jint>(index)), jarg(call.str(value))});
}

void EventLogging::setUserLevel(int level) { intCall("setUserLevel", level); }

void EventLogging::trackUserLevelUpgradeDuration(int seconds) { intCall("trackUserLevelUpgradeDuration", seconds); }

void EventLogging::setRoomID(int roomID) { intCall("setRoomID", roomID); }

void EventLogging::clearRoomID() {
    JavaCall call(kClass, "clearRoomID", "()V");
    call.callVoid();
}

void EventLogging::logGameCompletion(int roomID, int cards, int bingos, int topBingos, int boostsUsed,
                                     int betMultiplier) {
    JavaCall call(kClass, "logGameCompletion", "(IIIIII)V");
    // All six values are ints, so neither the compiler nor the signature catches a swapped pair;
    // keep the order of the Java method.
    call.callVoid({jarg(static_cast<jint>(roomID)), jarg(static_cast<jint>(cards)), jarg(static_cast<jint>(bingos)),
                   jarg(static_cast<jint>(topBingos)), jarg(static_cast<jint>(boostsUsed)),
                   jarg(static_cast<jint>(betMultiplier))});
}
