/*
 * Wraps the JNI steps of calling one Java method: look it up, pass the arguments, check for an
 * exception, convert the result. The constructor does the lookup, and a failed one makes later
 * calls return at once without touching Java. References made for arguments are collected and
 * released by the destructor, so the call object must outlive the Java call that uses them.
 */
#include "Platform/android/JavaCall.h"

using engine::JniBridge;

namespace {

// A call without arguments passes null. The pointer is valid only while the caller's argument list
// lives, which covers the JNI call itself.
const jvalue* argv(JavaArgs args) { return args.size() ? args.begin() : nullptr; }

}  // namespace

JavaCall::JavaCall(const char* className, const char* methodName, const char* signature) {
    // Fills method_ with the environment, class and method id that the calls below use.
    found_ = JniBridge::findStaticMethod(method_, className, methodName, signature);
}

JavaCall::~JavaCall() {
    // Without an environment no reference can be deleted.
    if (JNIEnv* e = method_.env) {
        for (jobject local : locals_)
            if (local) e->DeleteLocalRef(local);
    }
}

jstring JavaCall::str(const char* text) {
    if (!found_ || !text) return nullptr;
    jstring s = JniBridge::newStringUTF(method_.env, text);
    if (s) locals_.push_back(s);
    return s;
}

jobjectArray JavaCall::strings(const std::vector<std::string>& texts) {
    if (!found_) return nullptr;
    jobjectArray array = JniBridge::newStringArray(method_.env, texts);
    if (array) locals_.push_back(array);
    return array;
}

jobject JavaCall::keep(jobject local) {
    if (local) locals_.push_back(local);
    return local;
}

bool JavaCall::callVoid(JavaArgs args) {
    if (!found_) return false;
    method_.env->CallStaticVoidMethodA(method_.classID, method_.methodID, argv(args));
    // Checked right after the call, because few JNI functions may be used while an exception is
    // pending.
    return !JniBridge::checkException(method_.env);
}

bool JavaCall::callBool(bool& out, JavaArgs args) {
    if (!found_) return false;
    jboolean value = method_.env->CallStaticBooleanMethodA(method_.classID, method_.methodID, argv(args));
    // The returned value means nothing after an exception, so out is written only past this test.
    if (JniBridge::checkException(method_.env)) return false;
    out = value == JNI_TRUE;
    return true;
}

bool JavaCall::callFloat(float& out, JavaArgs args) {
    if (!found_) return false;
    jfloat value = method_.env->CallStaticFloatMethodA(method_.classID, method_.methodID, argv(args));
    if (JniBridge::checkException(method_.env)) return false;
    out = value;
    return true;
}

bool JavaCall::callLong(jlong& out, JavaArgs args) {
    if (!found_) return false;
    jlong value = method_.env->CallStaticLongMethodA(method_.classID, method_.methodID, argv(args));
    if (JniBridge::checkException(method_.env)) return false;
    out = value;
    return true;
}

bool JavaCall::callString(std::string& out, bool* isNull, JavaArgs args) {
    if (!found_) return false;
    jobject value = method_.env->CallStaticObjectMethodA(method_.classID, method_.methodID, argv(args));
    if (JniBridge::checkException(method_.env)) return false;
    // Tells a null result from an empty string, as both convert to "". After a failed call *isNull
    // keeps its old value.
    if (isNull) *isNull = value == nullptr;
    out = JniBridge::toUtf8(method_.env, static_cast<jstring>(value));
    // Released here rather than in the destructor, so repeated calls on one object do not pile up
    // references.
    if (value) method_.env->DeleteLocalRef(value);
    return true;
}

jobject JavaCall::callObject(JavaArgs args) {
    if (!found_) return nullptr;
    jobject value = method_.env->CallStaticObjectMethodA(method_.classID, method_.methodID, argv(args));
    if (JniBridge::checkException(method_.env)) return nullptr;
    // Not added to locals_; the caller deletes it or hands it to keep().
    return value;
}

JavaInstanceCall::JavaInstanceCall(JNIEnv* env, jobject object, const char* className, const char* methodName,
                                   const char* signature)
    : env_(env), object_(object) {
    // Leaves class_ and method_ null, so each call returns false and the destructor has nothing to
    // release.
    if (!env_ || !object_) return;
    class_ = JniBridge::findClass(env_, className);
    if (!class_) return;
    method_ = env_->GetMethodID(class_, methodName, signature);
    // A failed lookup leaves a Java exception pending, which must be cleared before further JNI
    // calls.
    if (env_->ExceptionCheck()) {
        env_->ExceptionClear();
        method_ = nullptr;
    }
}

JavaInstanceCall::~JavaInstanceCall() {
    // class_ is set only when env_ is not null, so env_ needs no test here. object_ stays the
    // caller's to release.
    if (class_) env_->DeleteLocalRef(class_);
}

bool JavaInstanceCall::callString(std::string& out, JavaArgs args) {
    if (!method_) return false;
    jobject value = env_->CallObjectMethodA(object_, method_, argv(args));
    if (JniBridge::checkException(env_)) return false;
    out = JniBridge::toUtf8(env_, static_cast<jstring>(value));
    if (value) env_->DeleteLocalRef(value);
    return true;
}

bool JavaInstanceCall::callLong(jlong& out, JavaArgs args) {
    if (!method_) return false;
    jlong value = env_->CallLongMethodA(object_, method_, argv(args));
    if (JniBridge::checkException(env_)) return false;
    out = value;
    return true;
}

bool JavaInstanceCall::callVoid(JavaArgs args) {
    if (!method_) return false;
    env_->CallVoidMethodA(object_, method_, argv(args));
    return !JniBridge::checkException(env_);
}
