/*
 * Carries Facebook requests to static Java methods and brings their answers back to native
 * callbacks. A request stores the caller's callback and user data in NativeCallbacks and gives
 * Java just two numbers, an id and a check. Java returns both with its answer, and the matching
 * on...Complete method takes the record out, converts the Java texts and calls the callback. A
 * request that fails on the way to Java drops its record again and does not call back. Simple
 * queries answer at once, with false or an empty string on failure.
 */
#include "Platform/android/FacebookAndroidJNI.h"

#include <string>
#include <vector>

#include "Platform/android/JavaCall.h"
#include "Platform/android/NativeCallbacks.h"
#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Values.h"

using engine::JniBridge;

namespace {

constexpr const char* kClass = FacebookAndroidJNI::kJavaClass;
constexpr const char* kBundleClass = "android/os/Bundle";

// What a request leaves behind while Java works on it. Each callback type has its own record type,
// and the completion must take the same type that the request registered.
template <class Callback>
struct Waiting {
    Callback callback = nullptr;
    void* userData = nullptr;
};
using LoginWaiting = Waiting<FacebookImplementation::LoginCallback>;
using GraphWaiting = Waiting<FacebookImplementation::GraphCallback>;
using DialogWaiting = Waiting<FacebookImplementation::DialogCallback>;
using PermissionWaiting = Waiting<FacebookImplementation::PermissionCallback>;

// Registers the callback; id and check go to Java in its callback and user-data slots.
template <class Record>
jlong registerWaiting(const Record& record, jlong& check) {
    // Gives back the id and writes the check through the pointer; take needs both to find the
    // record again.
    return NativeCallbacks::add(record, &check);
}

// Forgets a registration whose request never reached Java.
template <class Record>
void dropWaiting(jlong id, jlong check) {
    // take hands the record out through a reference, so a throwaway one receives it. Callers must
    // name Record, as the two numbers do not tell its type.
    Record dropped;
    NativeCallbacks::take(id, dropped, check);
}

std::string askText(const char* method) {
    std::string out;
    JavaCall call(kClass, method, "()Ljava/lang/String;");
    // Unreachable Java and an empty answer both come back as "", so callers cannot tell them
    // apart.
    if (!call.callString(out)) out.clear();
    return out;
}

// A Java string's text, and whether there was one.
struct JText {
    bool present;
    std::string text;
    JText(JNIEnv* env, jstring s) : present(s != nullptr), text(JniBridge::toUtf8(env, s)) {}
    const char* get() const { return present ? text.c_str() : nullptr; }
};

}  // namespace

bool FacebookAndroidJNI::active() {
    bool value = false;
    JavaCall call(kClass, "active", "()Z");
    // True needs both a call that succeeded and a Java answer of true.
    return call.callBool(value) && value;
}

void FacebookAndroidJNI::login(LoginCallback callback, void* userData) {
    JavaCall call(kClass, "login", "(JJ)V");
    // Returns before registering, so an unreachable class leaves no record behind.
    if (!call) return;
    jlong check = 0;
    // Without a callback id and check stay 0: Java gets two zeros, and there is no record to drop
    // if the call fails.
    jlong id = callback ? registerWaiting(LoginWaiting{callback, userData}, check) : 0;
    if (!call.callVoid({jarg(id), jarg(check)}) && id) dropWaiting<LoginWaiting>(id, check);
}

void FacebookAndroidJNI::logout() {
    JavaCall call(kClass, "logout", "()V");
    call.callVoid();
}

std::string FacebookAndroidJNI::accesstoken() { return askText("accesstoken"); }

std::string FacebookAndroidJNI::getFacebookID() { return askText("getFacebookID"); }

std::string FacebookAndroidJNI::getUserID() { return askText("getUserID"); }

void FacebookAndroidJNI::setUserID(const char* userID) {
    if (!userID) return;
    JavaCall call(kClass, "setUserID", "(Ljava/lang/String;)V");
    if (call) call.callVoid({jarg(call.str(userID))});
}

bool FacebookAndroidJNI::isPermissionGranted(const char* permission) {
    if (!permission) return false;
    bool value = false;
    JavaCall call(kClass, "isPermissionGranted", "(Ljava/lang/String;)Z");
    // The order matters: the call is tested before call.str uses it, and value counts only once
    // callBool has succeeded. Each failure reads as not granted.
    return call && call.callBool(value, {jarg(call.str(permission))}) && value;
}

// Copies a dictionary of strings into a new Android Bundle. The result is a local reference that
// the caller must release; the requests here hand it to call.keep. Null stands for no parameters
// as well as for a failure, and goes to Java as a null Bundle.
jobject FacebookAndroidJNI::newBundle(JNIEnv* env, engine::Dictionary* parameters) {
    if (!env || !parameters || parameters->count() == 0) return nullptr;
    jobject bundle = JniBridge::newObject(env, kBundleClass, "()V");
    if (!bundle) return nullptr;
    JavaInstanceCall put(env, bundle, kBundleClass, "putString", "(Ljava/lang/String;Ljava/lang/String;)V");
    if (!put) {
        env->DeleteLocalRef(bundle);
        return nullptr;
    }
    for (const engine::DictElement& entry : *parameters) {
        auto* value = dynamic_cast<engine::String*>(entry.getObject());
        // Values that are not engine strings are skipped; the other entries still go in.
        if (!value) continue;
        jstring key = JniBridge::newStringUTF(env, entry.getStrKey());
        jstring text = JniBridge::newStringUTF(env, value->getCString());
        bool ok = put.callVoid({jarg(key), jarg(text)});
        // Both references are released on each turn, before the result is examined; otherwise a
        // long dictionary would pile up JNI local references until the native method returns.
        if (key) env->DeleteLocalRef(key);
        if (text) env->DeleteLocalRef(text);
        if (!ok) {
            // One failed put discards the whole bundle, so Java does not get a partly filled one.
            env->DeleteLocalRef(bundle);
            return nullptr;
        }
    }
    return bundle;
}

// Turns the request content into the string dictionary that newBundle accepts. Absent fields get
// no key at all instead of an empty text.
engine::Dictionary* FacebookAndroidJNI::dialogParameters(const _GameRequestContent& content) {
    engine::Dictionary* parameters = engine::Dictionary::create();
    auto put = [parameters](const char* key, const std::string& value) {
        parameters->setObject(engine::String::create(value), key);
    };
    // The null tests are required: put takes a std::string, which must not be built from a null
    // pointer.
    if (content.message) put("message", content.message);
    if (content.title) put("title", content.title);
    if (content.data) put("data", content.data);
    if (content.objectID) put("object_id", content.objectID);
    static const char* const kActions[] = {"send", "askfor", "turn"};
    // Action types start at 1, the table at 0: type 2 gives "askfor". Outside 1 to 3 there is no
    // "action" key.
    if (content.actionType >= 1 && content.actionType <= 3) put("action", kActions[content.actionType - 1]);
    if (!content.recipients.empty()) {
        std::string joined;
        for (size_t i = 0; i < content.recipients.size(); ++i) {
            // The comma goes before each id but the first, so "12" and "34" give "12,34" with none
            // trailing.
            if (i) joined += ",";
            joined += content.recipients[i];
        }
        put("recipients", joined);
    }
    return parameters;
}

void FacebookAndroidJNI::requestGraphAPI(const char* path, const char* method, engine::Dictionary* parameters,
                                         GraphCallback callback, void* userData) {
    JavaCall call(kClass, "requestGraphAPI", "(JLjava/lang/String;Ljava/lang/String;Landroid/os/Bundle;J)V");
    if (!call) return;
    // A null bundle does not stop the request; it is sent without parameters.
    jobject bundle = call.keep(newBundle(call.env(), parameters));
    jlong check = 0;
    jlong id = callback ? registerWaiting(GraphWaiting{callback, userData}, check) : 0;
    // Here the id comes first and the check last, around the other arguments, unlike in the other
    // requests. Both are jlong, so the compiler would not notice them swapped.
    if (!call.callVoid({jarg(id), jarg(call.str(path)), jarg(call.str(method)), jarg(bundle), jarg(check)}) && id)
        dropWaiting<GraphWaiting>(id, check);
}

void FacebookAndroidJNI::presentRequestDialog(const _GameRequestContent& content, DialogCallback callback,
                                              void* userData) {
    // A dialog without a callback or message is not shown, and a given callback is not told.
    if (!callback || !content.message) return;
    JavaCall call(kClass, "presentRequestDialog", "(JJLandroid/os/Bundle;)V");
    if (!call) return;
    jobject bundle = call.keep(newBundle(call.env(), dialogParameters(content)));
    jlong check = 0;
    jlong id = registerWaiting(DialogWaiting{callback, userData}, check);
    // The callback is known to be set here, so there is always a record to drop and no test of id.
    if (!call.callVoid({jarg(id), jarg(check), jarg(bundle)})) dropWaiting<DialogWaiting>(id, check);
}

void FacebookAndroidJNI::requestNewReadPermissions(engine::Array* permissions, PermissionCallback callback,
                                                   void* userData) {
    if (!permissions || permissions->count() == 0) {
        // Answers before returning, so the caller must be ready for its callback inside this call.
        if (callback) callback("missing parameters", userData);
        return;
    }
    JavaCall call(kClass, "requestNewReadPermissions", "(JJ[Ljava/lang/String;)V");
    if (!call) return;
    std::vector<std::string> names;
    // Objects that are not strings are left out, so Java may get fewer names than the array holds.
    for (engine::Object* object : *permissions)
        if (auto* name = dynamic_cast<engine::String*>(object)) names.push_back(name->getString());
    jobjectArray array = call.strings(names);
    jlong check = 0;
    jlong id = callback ? registerWaiting(PermissionWaiting{callback, userData}, check) : 0;
    if (!call.callVoid({jarg(id), jarg(check), jarg(array)}) && id) dropWaiting<PermissionWaiting>(id, check);
}

void FacebookAndroidJNI::onLoginComplete(JNIEnv* env, jlong callback, jlong userData, bool success, jstring message) {
    JText text(env, message);
    LoginWaiting waiting;
    // The userData argument is the check given to Java, not the caller's pointer; that one comes
    // out of the record. Without a matching record the answer is ignored.
    if (!NativeCallbacks::take(callback, waiting, userData)) return;
    // The message pointer belongs to the local text and ends with this method; a callback that
    // needs it longer must copy it.
    waiting.callback(success, text.get(), waiting.userData);
}

void FacebookAndroidJNI::onRequestGraphAPIComplete(JNIEnv* env, jlong callback, jlong userData, jstring result,
                                                   jstring error) {
    GraphWaiting waiting;
    if (!NativeCallbacks::take(callback, waiting, userData)) return;
    JText resultText(env, result);
    JText errorText(env, error);
    json_t* document = nullptr;
    if (resultText.present) {
        json_error_t parseError;
        // Text that does not parse leaves document null, just as a missing result does. Otherwise
        // the new reference passes to the callback, which releases it.
        document = json_loads(resultText.text.c_str(), 0, &parseError);
    }
    waiting.callback(document, errorText.get(), waiting.userData);
}

void FacebookAndroidJNI::onPresentRequestDialogComplete(JNIEnv* env, jlong callback, jlong userData, jstring requestID,
                                                        jobjectArray recipients, jstring error) {
    DialogWaiting waiting;
    if (!NativeCallbacks::take(callback, waiting, userData)) return;
    JText requestText(env, requestID);
    JText errorText(env, error);
    // Stays null when Java gives no recipients or an empty array.
    engine::Array* list = nullptr;
    jsize count = env && recipients ? env->GetArrayLength(recipients) : 0;
    if (count > 0) {
        list = engine::Array::createWithCapacity(static_cast<unsigned>(count));
        for (jsize i = 0; i < count; ++i) {
            auto element = static_cast<jstring>(env->GetObjectArrayElement(recipients, i));
            // Stops reading after a Java exception; the recipients gathered so far are still
            // delivered.
            if (JniBridge::checkException(env)) break;
            // A null element is skipped, so the list can be shorter than the Java array.
            if (!element) continue;
            list->addObject(engine::String::create(JniBridge::toUtf8(env, element)));
            // Frees each element at once, so a long recipient list does not use up JNI local
            // references.
            env->DeleteLocalRef(element);
        }
    }
    // A request id that is present, even an empty one, is what counts as sent.
    waiting.callback(requestText.present, requestText.get(), list, errorText.get(), waiting.userData);
}

void FacebookAndroidJNI::onRequestNewReadPermissionsComplete(JNIEnv* env, jlong callback, jlong userData,
                                                             jstring error) {
    PermissionWaiting waiting;
    if (!NativeCallbacks::take(callback, waiting, userData)) return;
    JText errorText(env, error);
    // A null error means that Java reported none; the granted permissions themselves are not
    // passed along.
    waiting.callback(errorText.get(), waiting.userData);
}
