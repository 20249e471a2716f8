// The Facebook bridge against the Java side stand-in: login, Graph requests, the request dialog
// with its bundle in key order, read permissions, and answers that name no waiting callback.
#include <jansson.h>

#include <string>
#include <vector>

#include "JavaSideFixture.h"
#include "Platform/android/FacebookAndroidJNI.h"
#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Values.h"

namespace {

using Content = FacebookImplementation::_GameRequestContent;

// Each test starts a request on the bridge, checks the recorded Java call, and lets drain() bring
// the answer to one of the callbacks below, which note what they received in gSeen.
class FacebookJvmTest : public javaside::JavaSideTest {
protected:
    // gtest builds a new fixture object for each test, so no test inherits this bridge from
    // another.
    FacebookAndroidJNI facebook;
};

// What the callbacks received last. "(unset)" means that no callback wrote the field, which
// differs from "(null)", a null that was really passed. The call count runs on until a test
// assigns a new Seen.
struct Seen {
    int calls = 0;
    bool flag = false;
    std::string text = "(unset)";
    std::string error = "(unset)";
    std::vector<std::string> list;
    bool nullList = false;
    void* userData = nullptr;
    std::string json;
};
// The callbacks are plain functions, so their results need a global; each test resets it first.
Seen gSeen;
// Only its address matters: it is the user data that must come back unchanged.
int gTag = 0;

// A std::string must not be built from a null pointer, so null gets a visible text of its own.
std::string orNull(const char* s) { return s ? s : "(null)"; }

void onLogin(bool success, const char* message, void* userData) {
    ++gSeen.calls;
    gSeen.flag = success;
    gSeen.text = orNull(message);
    gSeen.userData = userData;
}
// The callback owns the result and releases it after taking the text.
void onGraph(json_t* result, const char* error, void* userData) {
    ++gSeen.calls;
    gSeen.error = orNull(error);
    gSeen.userData = userData;
    gSeen.json = "(null)";
    if (result) {
        // Compact output with sorted keys makes the text independent of the order in which the
        // document was built. The buffer belongs to the caller, hence the free() below.
        char* dumped = json_dumps(result, JSON_COMPACT | JSON_SORT_KEYS);
        gSeen.json = dumped;
        free(dumped);
        json_decref(result);
    }
}
void onDialog(bool sent, const char* requestID, engine::Array* recipients, const char* error, void* userData) {
    ++gSeen.calls;
    gSeen.flag = sent;
    gSeen.text = orNull(requestID);
    gSeen.error = orNull(error);
    gSeen.userData = userData;
    // Recorded apart from the list, because an empty list alone would not tell a null array from
    // an empty one.
    gSeen.nullList = recipients == nullptr;
    // One test may receive several answers, and the recipients of an earlier one must not remain.
    gSeen.list.clear();
    if (recipients)
        for (engine::Object* o : *recipients) gSeen.list.push_back(static_cast<engine::String*>(o)->getString());
}
void onPermissions(const char* error, void* userData) {
    ++gSeen.calls;
    gSeen.error = orNull(error);
    gSeen.userData = userData;
}

TEST_F(FacebookJvmTest, LoginAnswersWithTheUserDataAndActivates) {
    gSeen = Seen();
    EXPECT_FALSE(facebook.active());
    facebook.login(onLogin, &gTag);
    std::vector<std::string> calls = takeCalls();
    ASSERT_EQ(calls.size(), 2u);
    // Both Java calls are out, but the callback has to wait for drain().
    EXPECT_EQ(gSeen.calls, 0);
    drain();
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_TRUE(gSeen.flag);
    EXPECT_EQ(gSeen.text, "(null)");
    EXPECT_EQ(gSeen.userData, &gTag);
    EXPECT_TRUE(facebook.active());
    EXPECT_EQ(facebook.accesstoken(), "fbtoken-1");
    EXPECT_EQ(facebook.getFacebookID(), "100001");
    facebook.setUserID("42");
    // A null id is ignored and the earlier one stays.
    facebook.setUserID(nullptr);
    EXPECT_EQ(facebook.getUserID(), "42");
    facebook.logout();
    EXPECT_FALSE(facebook.active());
    EXPECT_EQ(facebook.grantedPermissions(), nullptr);

    // The scripted text makes the login fail and arrives as the callback's message.
    script("facebook.login", "user cancelled");
    facebook.login(onLogin, nullptr);
    drain();
    EXPECT_FALSE(gSeen.flag);
    EXPECT_EQ(gSeen.text, "user cancelled");
}

TEST_F(FacebookJvmTest, GraphAnswersAndBundleKeepsTheDictionaryOrder) {
    gSeen = Seen();
    script("facebook.invitable", "t1:Ann,t2:Bob,t3:Cy");
    engine::Dictionary* parameters = engine::Dictionary::create();
    // "limit" goes in before "fields" and must stay first in the bundle, though it sorts after it.
    parameters->setObject(engine::String::create("2"), "limit");
    parameters->setObject(engine::String::create("name,picture"), "fields");
    facebook.requestGraphAPI("/me/invitable_friends", "GET", parameters, onGraph, &gTag);
    std::vector<std::string> calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    // The text sought stops after the bundle, because the values that identify the callback follow
    // it.
    EXPECT_NE(calls[0].find("\"/me/invitable_friends\", \"GET\", {limit=2, fields=name,picture}, "), std::string::npos)
        << calls[0];
    drain();
    EXPECT_NE(gSeen.json.find("{\"id\":\"t2\",\"name\":\"Bob\",\"picture\""), std::string::npos) << gSeen.json;
    EXPECT_EQ(gSeen.json.find("t3"), std::string::npos) << "the limit of 2 holds: " << gSeen.json;
    EXPECT_EQ(gSeen.error, "(null)");
    EXPECT_EQ(gSeen.userData, &gTag);

    facebook.requestGraphAPI("/nowhere", "GET", nullptr, onGraph, nullptr);
    EXPECT_NE(takeCalls()[0].find("\"GET\", null,"), std::string::npos) << "no parameters, no bundle";
    drain();
    EXPECT_EQ(gSeen.json, "(null)") << "a result that is not JSON gives no document";
    EXPECT_EQ(gSeen.error, "unknown path");
}

TEST_F(FacebookJvmTest, DeleteRemovesAnAppRequest) {
    gSeen = Seen();
    script("facebook.apprequests", "r1:gift:7:Ann:1700000000,r2:ask:8:Bob:1700000100");
    // The path names the request to delete, so r1 must be absent from the list fetched next.
    facebook.requestGraphAPI("/r1", "DELETE", nullptr, onGraph, nullptr);
    engine::Dictionary* unix = engine::Dictionary::create();
    // With this format the creation time is a number; the last request omits it and gets the same
    // moment as text, 1700000100 being 22:15:00 UTC on 14 November 2023.
    unix->setObject(engine::String::create("U"), "date_format");
    facebook.requestGraphAPI("/me/apprequests", "GET", unix, onGraph, nullptr);
    // Delivers both answers, the deletion's and the list's; gSeen keeps the later one, which is
    // the list.
    drain();
    EXPECT_EQ(gSeen.calls, 2);
    EXPECT_EQ(gSeen.json.find("r1"), std::string::npos) << gSeen.json;
    EXPECT_NE(gSeen.json.find("\"created_time\":1700000100,"), std::string::npos) << gSeen.json;
    facebook.requestGraphAPI("/me/apprequests", "GET", nullptr, onGraph, nullptr);
    drain();
    EXPECT_NE(gSeen.json.find("\"created_time\":\"2023-11-14T22:15:00+0000\""), std::string::npos) << gSeen.json;
}

TEST_F(FacebookJvmTest, BatchAndPictureFields) {
    gSeen = Seen();
    script("facebook.friends", "7:Ann,8:Bob");
    engine::Dictionary* batch = engine::Dictionary::create();
    batch->setObject(engine::String::create("[{\"method\":\"GET\",\"relative_url\":\"8?fields=id,name\"}]"), "batch");
    facebook.requestGraphAPI("", "POST", batch, onGraph, nullptr);
    drain();
    // The body of a batch answer is a string that itself contains JSON, so its quotes are escaped
    // inside the outer document.
    EXPECT_EQ(gSeen.json, "[{\"body\":\"{\\\"id\\\":\\\"8\\\",\\\"name\\\":\\\"Bob\\\"}\",\"code\":200}]");
    engine::Dictionary* fields = engine::Dictionary::create();
    fields->setObject(engine::String::create("id,name,picture.width(100).height(100)"), "fields");
    facebook.requestGraphAPI("/me/friends", "GET", fields, onGraph, nullptr);
    drain();
    EXPECT_NE(gSeen.json.find("https://127.0.0.1/picture/7?size=100"), std::string::npos) << gSeen.json;
}

TEST_F(FacebookJvmTest, RequestDialogParametersInTheirOrder) {
    gSeen = Seen();
    Content content;
    content.message = "Send me diamonds";
    content.actionType = 2;
    content.recipients = {"11", "22", "33"};
    facebook.presentRequestDialog(content, onDialog, &gTag);
    std::vector<std::string> calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    // Title, data and object id were not set and must be left out altogether. Action type 2
    // becomes "askfor", and the recipients are joined with commas.
    EXPECT_NE(calls[0].find("{message=Send me diamonds, action=askfor, recipients=11,22,33})"), std::string::npos)
        << calls[0];
    drain();
    EXPECT_TRUE(gSeen.flag);
    EXPECT_EQ(gSeen.text, "req-1");
    EXPECT_EQ(gSeen.list, (std::vector<std::string>{"11", "22", "33"}));
    EXPECT_EQ(gSeen.userData, &gTag);

    Content full;
    full.title = "T";
    full.message = "M";
    full.data = "D";
    full.objectID = "O";
    full.actionType = 1;
    facebook.presentRequestDialog(full, onDialog, nullptr);
    // The bundle has its own fixed order, message before title, whatever order the fields were set
    // in.
    EXPECT_NE(takeCalls()[0].find("{message=M, title=T, data=D, object_id=O, action=send})"), std::string::npos);
    drain();
    EXPECT_TRUE(gSeen.flag);
    EXPECT_TRUE(gSeen.nullList) << "an answer with a request id and no recipients";

    script("facebook.dialog", "cancel");
    facebook.presentRequestDialog(full, onDialog, nullptr);
    drain();
    EXPECT_FALSE(gSeen.flag);
    EXPECT_EQ(gSeen.error, "cancelled");

    // A dialog without a message or without a callback must neither reach Java nor produce an
    // answer, so the count has to stay as it is here.
    int before = gSeen.calls;
    takeCalls();
    Content noMessage;
    noMessage.title = "T";
    facebook.presentRequestDialog(noMessage, onDialog, nullptr);
    facebook.presentRequestDialog(full, nullptr, nullptr);
    EXPECT_TRUE(takeCalls().empty());
    drain();
    EXPECT_EQ(gSeen.calls, before);
}

TEST_F(FacebookJvmTest, ReadPermissions) {
    gSeen = Seen();
    facebook.requestNewReadPermissions(engine::Array::create(), onPermissions, &gTag);
    // An empty list is refused on the native side, and the callback runs before the call returns.
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(gSeen.error, "missing parameters");
    EXPECT_TRUE(takeCalls().empty());

    EXPECT_TRUE(facebook.isPermissionGranted("user_friends"));
    EXPECT_FALSE(facebook.isPermissionGranted("email"));
    EXPECT_FALSE(facebook.isPermissionGranted(nullptr));
    facebook.requestNewReadPermissions(engine::Array::createWithObject(engine::String::create("email")), onPermissions,
                                       &gTag);
    drain();
    EXPECT_EQ(gSeen.calls, 2);
    EXPECT_EQ(gSeen.error, "(null)");
    EXPECT_TRUE(facebook.isPermissionGranted("email"));
}

TEST_F(FacebookJvmTest, AnswersWithForgedOrRepeatedValuesCallNothing) {
    gSeen = Seen();
    // Keeps the Java side from answering by itself, so the answers sent below are the only ones.
    mode("FacebookAndroid.login", "never");
    facebook.login(onLogin, &gTag);
    std::vector<std::string> calls = takeCalls();
    std::string line;
    // A login makes more than one Java call; this picks the one that carries the two numbers.
    for (const std::string& c : calls)
        if (c.rfind("FacebookAndroid.login(", 0) == 0) line = c;
    long long callback = 0, userData = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "FacebookAndroid.login(%lld, %lld)", &callback, &userData), 2);
    EXPECT_NE(userData, reinterpret_cast<intptr_t>(&gTag)) << "no address goes to Java";
    // Answers through the Java class's own native method, as a real login would: two long values,
    // a success flag and a message. A refused answer must not leave a Java exception pending
    // either.
    auto answer = [this](jlong cb, jlong ud) {
        jclass c = engine::JniBridge::findClass(env, FacebookAndroidJNI::kJavaClass);
        jmethodID m = env->GetStaticMethodID(c, "onLoginComplete", "(JJZLjava/lang/String;)V");
        env->CallStaticVoidMethod(c, m, cb, ud, JNI_TRUE, nullptr);
        EXPECT_FALSE(engine::JniBridge::checkException(env));
        env->DeleteLocalRef(c);
    };
    answer(0, 0);
    // Both values have to match: a right callback with a wrong user data value calls nothing, and
    // neither does the reverse.
    answer(callback, userData + 1);
    answer(callback + 1, userData);
    answer(reinterpret_cast<jlong>(&onLogin), reinterpret_cast<jlong>(&gTag));
    EXPECT_EQ(gSeen.calls, 0);
    // The refused answers must not have used up the waiting login, so the correct pair still
    // works, but only the first time.
    answer(callback, userData);
    answer(callback, userData);
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(gSeen.userData, &gTag);
}

}  // namespace
