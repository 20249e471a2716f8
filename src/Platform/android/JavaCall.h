#pragma once

#include <jni.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/JniBridge.h"

// Arguments of a Java call, one jvalue each: JavaArgs{jarg(id), jarg(text)}.
using JavaArgs = std::initializer_list<jvalue>;
inline jvalue jarg(jobject v) {
    jvalue j;
    j.l = v;
    return j;
}
inline jvalue jarg(jint v) {
    jvalue j;
    j.i = v;
    return j;
}
inline jvalue jarg(jlong v) {
    jvalue j;
    j.j = v;
    return j;
}
inline jvalue jarg(bool v) {
    jvalue j;
    j.z = v ? JNI_TRUE : JNI_FALSE;
    return j;
}
inline jvalue jarg(jfloat v) {
    jvalue j;
    j.f = v;
    return j;
}

// One call of a static Java method, the way every bridge of this folder makes it: the method is
// looked up on the calling thread (attached to the VM when needed), text arguments are made with
// str() and their local references are deleted with the call object, and a Java exception or a
// method that cannot be found makes the call report false so the bridge answers its unreachable
// default. Use it on one thread, within one function.
class JavaCall {
public:
    JavaCall(const char* className, const char* methodName, const char* signature);
    ~JavaCall();
    JavaCall(const JavaCall&) = delete;
    JavaCall& operator=(const JavaCall&) = delete;

    // True when the method was found.
    explicit operator bool() const { return found_; }
    JNIEnv* env() const { return method_.env; }

    // A Java string of the text, deleted with this object; null for a null text or on failure.
    jstring str(const char* text);
    jstring str(const std::string& text) { return str(text.c_str()); }
    // A Java String[] of the texts, deleted with this object; null on failure.
    jobjectArray strings(const std::vector<std::string>& texts);
    // Keeps a local reference made elsewhere so it is deleted with this object.
    jobject keep(jobject local);

    // Each returns false when the method was not found or threw; out is then left alone.
    bool callVoid(JavaArgs args = {});
    bool callBool(bool& out, JavaArgs args = {});
    bool callFloat(float& out, JavaArgs args = {});
    bool callLong(jlong& out, JavaArgs args = {});
    // A returned null reads as "" with *isNull (when given) set.
    bool callString(std::string& out, bool* isNull = nullptr, JavaArgs args = {});
    // The returned object as a local reference owned by the caller (null on failure).
    jobject callObject(JavaArgs args = {});

private:
    engine::JavaMethod method_;
    bool found_ = false;
    std::vector<jobject> locals_;
};

// One instance method looked up on the class of an object.
class JavaInstanceCall {
public:
    JavaInstanceCall(JNIEnv* env, jobject object, const char* className, const char* methodName, const char* signature);
    ~JavaInstanceCall();
    JavaInstanceCall(const JavaInstanceCall&) = delete;
    JavaInstanceCall& operator=(const JavaInstanceCall&) = delete;

    explicit operator bool() const { return method_ != nullptr; }
    bool callString(std::string& out, JavaArgs args = {});
    bool callLong(jlong& out, JavaArgs args = {});
    bool callVoid(JavaArgs args = {});

private:
    JNIEnv* env_;
    jobject object_;
    jclass class_ = nullptr;
    jmethodID method_ = nullptr;
};
