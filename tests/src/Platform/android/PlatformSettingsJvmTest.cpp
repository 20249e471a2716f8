// The platform settings bridge against the Java side stand-in: every call reaches its Java method
// with the exact name and signature, the caches ask once, and the two questions answer only
// through a waiting callback, on the engine's thread.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <algorithm>
#include <functional>
#include "Data/User.h"
#include "Data/UserData.h"
#include "JavaSideFixture.h"
#include "Platform/android/NativeCallbacks.h"
#include "Platform/android/PlatformSettings.h"
#include "engine/Array.h"
#include "engine/Values.h"

namespace {

using PS = PlatformSettings;

// Adds nothing to the base fixture and only names the suite. The Java environment and the script,
// mode, drain and takeCalls helpers are inherited.
class PlatformSettingsJvmTest : public javaside::JavaSideTest {};

// One text getter with the answer it should give and the single Java call it should cause.
struct TextRow {
    const char* name;
    const char* (*get)();
    const char* expected;
    const char* call;
};

// Compares the whole call log after each getter, so an extra Java call fails a row just as a
// missing or misnamed one does.
TEST_F(PlatformSettingsJvmTest, EveryTextGetterReachesItsJavaMethod) {
    const TextRow rows[] = {
        {"ApplicationName", PS::ApplicationName, "Bingo", "PlatformHelper.getApplicationName()"},
        {"ApplicationVersion", PS::ApplicationVersion, "2.5.0", "PlatformHelper.getApplicationVersion()"},
        {"DeviceName", PS::DeviceName, "Desktop", "PlatformHelper.getDeviceName()"},
        {"OSName", PS::OSName, "Android", "PlatformHelper.getOSName()"},
        {"OSVersion", PS::OSVersion, "9", "PlatformHelper.getOSVersion()"},
        {"PreferredLanguage", PS::PreferredLanguage, "en", "PlatformHelper.getPreferredLanguage()"},
        {"CountryCode", PS::CountryCode, "US", "PlatformHelper.getCountryCode()"},
        {"TimeZone", PS::TimeZone, "UTC", "PlatformHelper.getTimeZone()"},
        {"UserAgentString", PS::UserAgentString, "BingoHost/2.5.0", "PlatformHelper.getUserAgentString()"},
        {"getAppReviewLink", PS::getAppReviewLink, "https://127.0.0.1/review", "PlatformHelper.getAppReviewLink()"},
        {"getGoogleAccountEmail", PS::getGoogleAccountEmail, "g@example.com", "PlatformHelper.getGoogleAccountEmail()"},
        {"getValidAccountEmail", PS::getValidAccountEmail, "v@example.com", "PlatformHelper.getValidAccountEmail()"},
        {"deviceIdentifier", PS::deviceIdentifier, "host-0001", "PlatformHelper.deviceIdentifier()"},
    };
    // A script key is the Java class and method name without parentheses. These two set the
    // addresses expected in the rows above, and must be in place before the loop asks.
    script("PlatformHelper.getGoogleAccountEmail", "g@example.com");
    script("PlatformHelper.getValidAccountEmail", "v@example.com");
    for (const TextRow& row : rows) {
        EXPECT_STREQ(row.get(), row.expected) << row.name;
        // takeCalls hands over the log and empties it. Otherwise the second row would also see the
        // call of the first.
        EXPECT_EQ(takeCalls(), std::vector<std::string>{row.call}) << row.name;
    }
}

TEST_F(PlatformSettingsJvmTest, EveryOtherOperationReachesItsJavaMethod) {
    script("installed", "com.quenbrix.tesmir");
    struct Row {
        const char* name;
        // Turns the outcome into text, so that one loop can compare booleans, numbers, objects and
        // operations without a result, which give an empty string.
        std::function<std::string()> run;
        std::string expected;
        // An empty list states that Java must not be called at all, as in the rows that pass null.
        std::vector<std::string> calls;
    };
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    // Both sides of the density row go through std::to_string, so they have the same number of
    // decimals. The openAppStore row expects a gotoURL call with the link alone: its second
    // argument, "lobby", does not reach Java.
    const std::vector<Row> rows = {
        {"ScreenDensity",
         [] { return std::to_string(PS::ScreenDensity()); },
         std::to_string(2.0f),
         {"PlatformHelper.getScreenDensity()"}},
        {"isRemoteNotificationEnabled",
         [&] { return flag(PS::isRemoteNotificationEnabled()); },
         "true",
         {"PlatformHelper.isRemoteNotificationEnabled()"}},
        {"shouldPromptNotification",
         [&] { return flag(PS::shouldPromptNotification()); },
         "false",
         {"PlatformHelper.shouldPromptNotification()"}},
        {"isAmazon", [&] { return flag(PS::isAmazon()); }, "false", {"PlatformHelper.isAmazonDevice()"}},
        {"isApplicationInstalled",
         [&] { return flag(PS::isApplicationInstalled("com.quenbrix.tesmir")); },
         "true",
         {"PlatformHelper.isApplicationInstalled(\"com.quenbrix.tesmir\")"}},
        {"isApplicationInstalled null", [&] { return flag(PS::isApplicationInstalled(nullptr)); }, "false", {}},
        {"gotoURL",
         [&] { return flag(PS::gotoURL("https://127.0.0.1/terms")); },
         "true",
         {"PlatformHelper.gotoURL(\"https://127.0.0.1/terms\")"}},
        {"openAppStore",
         [&] { return flag(PS::openAppStore("market://x", "lobby")); },
         "true",
         {"PlatformHelper.gotoURL(\"market://x\")"}},
        {"openAppStore null", [&] { return flag(PS::openAppStore(nullptr, "lobby")); }, "false", {}},
        {"gotoApplication",
         [] {
             PS::gotoApplication("com.x");
             return std::string();
         },
         "",
         {"PlatformHelper.gotoApplication(\"com.x\")"}},
        {"copyToClipboard",
         [] {
             PS::copyToClipboard("code");
             return std::string();
         },
         "",
         {"PlatformHelper.copyToClipboard(\"code\")"}},
        {"copyToClipboard null",
         [] {
             // A null text is dropped before the bridge, so the log stays empty.
             PS::copyToClipboard(nullptr);
             return std::string();
         },
         "",
         {}},
        {"crashLog",
         [] {
             PS::crashLog("Game launched");
             return std::string();
         },
         "",
         {"PlatformHelper.crashLog(\"Game launched\")"}},
        {"MD5",
         [] {
             engine::String* s = PS::MD5("abc");
             // The characters are copied into a std::string at once, and a null result gets a text
             // of its own instead of being dereferenced. The expected value is the MD5 digest of
             // "abc" in lower-case hex.
             return std::string(s ? s->getCString() : "null");
         },
         "900150983cd24fb0d6963f7d28e17f72",
         {"PlatformHelper.MD5(\"abc\")"}},
        {"MD5 null", [] { return std::string(PS::MD5(nullptr) ? "digest" : "null"); }, "null", {}},
        {"openEmail",
         [] {
             // The two missing arguments must arrive in Java as null, not as empty strings.
             PS::openEmail("a@b", "Feedback", nullptr, nullptr);
             return std::string();
         },
         "",
         {"PlatformHelper.openEmail(\"a@b\", \"Feedback\", null, null)"}},
        {"registerRemoteNotification",
         [] {
             PS::registerRemoteNotification();
             return std::string();
         },
         "",
         {"PlatformHelper.registerRemoteNotification()"}},
        {"exitApplication",
         [] {
             // This has to return, because the loop still has a row to run and checks to make.
             PS::exitApplication();
             return std::string();
         },
         "",
         {"PlatformHelper.exitApplication()"}},
        {"getActivity",
         [this] {
             // The caller receives a JNI local reference and has to delete it. The answer is
             // therefore turned into text first, and the reference is freed through the fixture's
             // env.
             jobject activity = PS::getActivity();
             std::string seen = activity ? "activity" : "null";
             if (activity) env->DeleteLocalRef(activity);
             return seen;
         },
         "activity",
         {"PlatformHelper.getActivity()"}},
    };
    for (const Row& row : rows) {
        // The operation has to run before takeCalls on the next line, which then sees the calls of
        // this row alone.
        EXPECT_EQ(row.run(), row.expected) << row.name;
        EXPECT_EQ(takeCalls(), row.calls) << row.name;
    }
}

TEST_F(PlatformSettingsJvmTest, UserAgentIsCutOnceAndAskedOnce) {
    // The 300 characters are longer than the cache keeps: the first 254 remain.
    script("PlatformHelper.getUserAgentString", std::string(300, 'u').c_str());
    EXPECT_EQ(std::string(PS::UserAgentString()), std::string(254, 'u'));
    // A second request to Java would return this text, so getting the old one again proves that
    // the cache answered.
    script("PlatformHelper.getUserAgentString", "changed");
    EXPECT_EQ(std::string(PS::UserAgentString()), std::string(254, 'u'));
    EXPECT_EQ(takeCalls().size(), 1u);
}

// A text is cached only once it is not empty. The three Locale calls ask for the country twice,
// getting "" and then "GB", while the language "en" is kept from the first call.
TEST_F(PlatformSettingsJvmTest, EmptyAnswerIsAskedAgain) {
    script("PlatformHelper.getCountryCode", "");
    EXPECT_STREQ(PS::Locale(), "en_");
    script("PlatformHelper.getCountryCode", "GB");
    EXPECT_STREQ(PS::Locale(), "en_GB");
    EXPECT_STREQ(PS::Locale(), "en_GB");
    std::vector<std::string> calls = takeCalls();
    // Two requests: the empty answer and "GB". The third Locale call takes the country from the
    // cache.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "PlatformHelper.getCountryCode()"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "PlatformHelper.getPreferredLanguage()"), 1);
}

TEST_F(PlatformSettingsJvmTest, LocaleAndDeviceIdentifierAreCut) {
    script("PlatformHelper.getPreferredLanguage", "abcdefghi");
    script("PlatformHelper.getCountryCode", "XY");
    // The full text would be "abcdefghi_XY", 12 characters. The first 9 remain, so here both the
    // underscore and the country are lost.
    EXPECT_STREQ(PS::Locale(), "abcdefghi");
    script("PlatformHelper.deviceIdentifier", "0123456789abcdefghijklmn");
    // The scripted identifier has 24 characters, of which 19 are kept.
    EXPECT_STREQ(PS::deviceIdentifier(), "0123456789abcdefghi");
    script("PlatformHelper.deviceIdentifier", "second");
    EXPECT_STREQ(PS::deviceIdentifier(), "second") << "asked at every call";
}

TEST_F(PlatformSettingsJvmTest, DensityIsAskedOnce) {
    script("PlatformHelper.getScreenDensity", "3.0");
    EXPECT_FLOAT_EQ(PS::ScreenDensity(), 3.0f);
    // The density was already read as 3.0, so this new value must not show.
    script("PlatformHelper.getScreenDensity", "1.5");
    EXPECT_FLOAT_EQ(PS::ScreenDensity(), 3.0f);
    EXPECT_EQ(takeCalls().size(), 1u);
}

// Eight threads ask for the same two texts at nearly the same moment. Each cache must still call
// Java once, and each thread must get the complete text.
TEST_F(PlatformSettingsJvmTest, WorkerThreadsFillEachCacheOnce) {
    script("PlatformHelper.getUserAgentString", "Agent/1.0");
    // Holds the workers in a yield loop until all have been created, so that their first requests
    // overlap instead of running one after another.
    std::atomic<bool> go{false};
    std::vector<std::string> agents(8), versions(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            agents[i] = PS::UserAgentString();
            versions[i] = PS::ApplicationVersion();
        });
    // Opens the gate only after the last thread exists.
    go = true;
    for (auto& t : threads) t.join();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(agents[i], "Agent/1.0");
        EXPECT_EQ(versions[i], "2.5.0");
    }
    std::vector<std::string> calls = takeCalls();
    // One request for eight readers: a check of the cache without any locking could let several
    // threads find it empty and ask Java each.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "PlatformHelper.getUserAgentString()"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "PlatformHelper.getApplicationVersion()"), 1);
}

TEST_F(PlatformSettingsJvmTest, HttpClientTakesTheUserAgent) {
    PS::installHttpUserAgent();
    std::string seen;
    // The worker writes the text and the test reads it after the join, so the two never touch it
    // at the same time.
    std::thread worker([&] { seen = PS::UserAgentString(); });
    worker.join();
    EXPECT_EQ(seen, "BingoHost/2.5.0");
}

// --- The two questions ---

std::vector<std::string> gIds;
// Runs parallel to the list of ids: entry n is the thread on which answer n arrived.
std::vector<std::thread::id> gThreads;
// A null id is stored as "(null)", because a std::string cannot be built from a null pointer and
// the tests must tell null from an empty text.
void onAdvertisingID(const char* id) {
    gIds.push_back(id ? id : "(null)");
    gThreads.push_back(std::this_thread::get_id());
}
int gEmailCalls = 0;
std::vector<std::string> gEmails;
bool gEmailsNull = false;
// Keeps only the latest answer, since the list is cleared at each call, while the counter goes on
// rising. The texts are copied during the callback, so the tests do not depend on how long the
// array lives.
void onEmails(engine::Array* emails) {
    ++gEmailCalls;
    gEmailsNull = emails == nullptr;
    gEmails.clear();
    if (emails)
        for (engine::Object* o : *emails) gEmails.push_back(static_cast<engine::String*>(o)->getString());
}

TEST_F(PlatformSettingsJvmTest, AdvertisingIDArrivesOnlyInsideDrain) {
    gIds.clear();
    gThreads.clear();
    PS::getAdvertisingID(onAdvertisingID);
    // Asking must not answer on the spot: the reply waits until drain runs.
    EXPECT_TRUE(gIds.empty());
    // The bridge passes Java an id for the waiting callback, and the call log is where the test
    // can read it.
    jlong id = firstLongArgument(takeCalls(), "PlatformHelper.getAdvertisingID(");
    // Compared as unsigned, so an id with its top bit set, which is negative as a jlong, also
    // passes.
    EXPECT_GT(static_cast<uint64_t>(id), 0xFFFFFFFFull) << "ids are not small numbers or addresses";
    // One answer was waiting, and drain reports it.
    EXPECT_EQ(drain(), 1);
    ASSERT_EQ(gIds, std::vector<std::string>{"ad-0001"});
    // The callback must run on the thread that drains, here the test's own.
    EXPECT_EQ(gThreads[0], std::this_thread::get_id());
    // An answered question leaves no entry behind in the table of waiting callbacks.
    EXPECT_EQ(NativeCallbacks::pending(), 0u);

    // A null id from Java is still an answer: the callback runs and receives null.
    script("PlatformHelper.getAdvertisingID", nullptr);
    PS::getAdvertisingID(onAdvertisingID);
    drain();
    EXPECT_EQ(gIds.back(), "(null)");

    // In this mode Java accepts the question but does not reply, so the list stays at its two
    // earlier entries, "ad-0001" and "(null)".
    mode("PlatformHelper.getAdvertisingID", "never");
    PS::getAdvertisingID(onAdvertisingID);
    drain();
    EXPECT_EQ(gIds.size(), 2u);
    // Empties the log, so that the check below sees only what the null callback causes.
    takeCalls();
    PS::getAdvertisingID(nullptr);
    EXPECT_TRUE(takeCalls().empty()) << "a null callback asks nothing";
}

TEST_F(PlatformSettingsJvmTest, AccountEmailsDropEmptyOnesAndAnEmptyListGivesNull) {
    gEmailCalls = 0;
    // The text before the comma is an empty address. It must be dropped, leaving an array with one
    // entry.
    script("PlatformHelper.getAllValidAccountEmails", ",a@example.com");
    PS::getAllValidAccountEmails(onEmails);
    drain();
    EXPECT_EQ(gEmailCalls, 1);
    EXPECT_EQ(gEmails, std::vector<std::string>{"a@example.com"});
    // With no address at all the callback still runs, and is given a null array instead of an
    // empty one.
    script("PlatformHelper.getAllValidAccountEmails", "");
    PS::getAllValidAccountEmails(onEmails);
    drain();
    EXPECT_EQ(gEmailCalls, 2);
    EXPECT_TRUE(gEmailsNull);
    script("PlatformHelper.getAllValidAccountEmails", nullptr);
    PS::getAllValidAccountEmails(onEmails);
    drain();
    EXPECT_TRUE(gEmailsNull);
}

// The answer natives, called from Java with the values given.
void answerAdvertising(JNIEnv* env, jlong id, const char* text) {
    jclass c = engine::JniBridge::findClass(env, PS::kJavaClass);
    // The signature must match the Java declaration exactly: J is the 64-bit id, then a String,
    // and V means no result. The lookup fails otherwise.
    jmethodID m = env->GetStaticMethodID(c, "getAdvertisingIDComplete", "(JLjava/lang/String;)V");
    jstring s = env->NewStringUTF(text);
    env->CallStaticVoidMethod(c, m, id, s);
    // Checked straight after the call, because most JNI functions must not be used while an
    // exception is pending.
    EXPECT_FALSE(engine::JniBridge::checkException(env));
    // Local references are otherwise freed only on a return to Java, which this native test code
    // does not make here, so they are deleted by hand.
    env->DeleteLocalRef(s);
    env->DeleteLocalRef(c);
}

// Java hands back a plain number, so a callback may run only for an id that is waiting, is of the
// right kind and has not been used before. The wrong values come first, while the real id is still
// waiting, and must not use it up.
TEST_F(PlatformSettingsJvmTest, ForgedRepeatedAndZeroCallbackValuesCallNothing) {
    gIds.clear();
    // Without a reply from Java the question stays open for the hand-made answers below.
    mode("PlatformHelper.getAdvertisingID", "never");
    PS::getAdvertisingID(onAdvertisingID);
    jlong id = firstLongArgument(takeCalls(), "PlatformHelper.getAdvertisingID(");
    ASSERT_NE(id, 0);
    answerAdvertising(env, 0, "zero");
    // The neighbouring number shows that being close to a real id is not enough.
    answerAdvertising(env, id + 1, "forged");
    // The address of the callback itself must not be accepted as its id.
    answerAdvertising(env, reinterpret_cast<jlong>(&onAdvertisingID), "address");
    EXPECT_TRUE(gIds.empty());
    PS::getAllValidAccountEmails(onEmails);  // an id of another kind
    jlong emailsId = firstLongArgument(takeCalls(), "PlatformHelper.getAllValidAccountEmails(");
    // This id is waiting too, but for a list of emails. Accepting it would call a function with
    // the wrong argument type.
    answerAdvertising(env, emailsId, "other kind");
    EXPECT_TRUE(gIds.empty());
    answerAdvertising(env, id, "real");
    // The first answer used the id up, so the repeat finds nothing and "real" is recorded once.
    answerAdvertising(env, id, "again");
    EXPECT_EQ(gIds, std::vector<std::string>{"real"});
}

// The callback runs before sendMessage returns: the count is 1 without a drain, and the answer is
// (false, null) although Java did get the message.
TEST_F(PlatformSettingsJvmTest, SendMessageAnswersAtOnceWhateverJavaDoes) {
    static int calls = 0;
    static bool sent = true;
    PS::sendMessage("Join me", [](bool s, const char* text) {
        ++calls;
        sent = s;
        EXPECT_EQ(text, nullptr);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(sent);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"PlatformHelper.sendMessage(\"Join me\")"});
}

TEST_F(PlatformSettingsJvmTest, BridgeCallFromAWorkerThreadAttaches) {
    std::string id;
    // A JNIEnv belongs to one thread, and this new thread has none until the bridge attaches it.
    // deviceIdentifier is asked at every call, so no cached text can hide a failure to reach Java.
    std::thread worker([&] { id = PS::deviceIdentifier(); });
    worker.join();
    EXPECT_EQ(id, "host-0001");
}

TEST_F(PlatformSettingsJvmTest, JavaAsksForThePlayer) {
    UserData::getInstance();  // the settings store of this test's folder
    // Larger than 32 bits can hold (4294967295 at most), so an id narrowed to an int on its way to
    // Java would not compare equal.
    User::getCurrentUser()->setID(5000000000ll);
    jclass c = engine::JniBridge::findClass(env, PS::kJavaClass);
    jlong id = env->CallStaticLongMethod(c, env->GetStaticMethodID(c, "getCurrentUserID", "()J"));
    EXPECT_FALSE(engine::JniBridge::checkException(env));
    jint level = env->CallStaticIntMethod(c, env->GetStaticMethodID(c, "getCurrentUserLevel", "()I"));
    EXPECT_FALSE(engine::JniBridge::checkException(env));
    jboolean production = env->CallStaticBooleanMethod(c, env->GetStaticMethodID(c, "isProduction", "()Z"));
    EXPECT_FALSE(engine::JniBridge::checkException(env));
    env->DeleteLocalRef(c);
    EXPECT_EQ(id, 5000000000ll);
    EXPECT_EQ(level, User::getCurrentUser()->getLevel());
    EXPECT_TRUE(production);
}

}  // namespace

namespace {

TEST_F(PlatformSettingsJvmTest, ScriptReadsAPropertiesFile) {
    // Each line is key=value. A plain key does the work of script(), and the "mode." prefix that
    // of mode().
    std::string path = dir.write("standin.properties",
                                 "PlatformHelper.getApplicationName=Bingo Night\n"
                                 "mode.PlatformHelper.getAdvertisingID=now\n");
    jstring p = env->NewStringUTF(path.c_str());
    jclass c = engine::JniBridge::findClass(env, "com/quenbrix/standin/Script");
    jboolean loaded = env->CallStaticBooleanMethod(c, env->GetStaticMethodID(c, "load", "(Ljava/lang/String;)Z"), p);
    EXPECT_FALSE(engine::JniBridge::checkException(env));
    env->DeleteLocalRef(c);
    env->DeleteLocalRef(p);
    // The checks below depend on the file's values, so the test ends here if it was not loaded.
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(PS::ApplicationName(), "Bingo Nig") << "cut to 9 characters";
    // The list is global and may still hold ids from another test.
    gIds.clear();
    PS::getAdvertisingID(onAdvertisingID);
    // No drain comes before this check, so the id can only have arrived during the call itself.
    EXPECT_EQ(gIds, std::vector<std::string>{"ad-0001"}) << "mode now answers inside the call";
}

}  // namespace
