#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace engine {

// A Java method found by JniBridge: the env of the calling thread, the class (a local reference
// owned by this object and deleted with it) and the method id. Use it on the thread that found it.
struct JavaMethod {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;

    JavaMethod() = default;
    ~JavaMethod() { reset(); }
    JavaMethod(const JavaMethod&) = delete;
    JavaMethod& operator=(const JavaMethod&) = delete;
    JavaMethod(JavaMethod&& other) noexcept { *this = static_cast<JavaMethod&&>(other); }
    JavaMethod& operator=(JavaMethod&& other) noexcept;

    // Deletes the class reference and forgets everything.
    void reset();
};

// The bridge to the app's Java side over JNI.
//
// The Java VM is handed over once when the library is loaded. Any thread may then ask for its
// env: a thread that is not attached yet is attached, and detached again when it exits. Classes
// resolve through the class loader of com/quenbrix/bingo/lib/PlatformHelper (cached when the VM is
// set), so a worker thread finds the app's classes as the main thread does.
//
// Every lookup fails cleanly (false / null / "") without a VM, when a class or method is missing,
// or when Java throws; a Java exception is cleared and logged, never left pending.
class JniBridge {
public:
    static constexpr const char* kHelperClass = "com/quenbrix/bingo/lib/PlatformHelper";

    // Keeps the VM, caches the helper's class loader and makes the Java side the source of the
    // app's folders (PlatformHelper.getFilesDirectoryPath, getCacheDirectoryPath,
    // getAppPackageName) for EngineFileUtils. Null forgets the VM and the folder source.
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();

    // The calling thread's env, attaching the thread when needed; null without a VM.
    static JNIEnv* getEnv();

    // A local reference to the class ("com/example/Name" form), or null (nothing pending).
    static jclass findClass(JNIEnv* env, const char* className);

    static bool findStaticMethod(JavaMethod& method, const char* className, const char* methodName,
                                 const char* signature);
    static bool findMethod(JavaMethod& method, const char* className, const char* methodName, const char* signature);

    // new className(args...) with the constructor of that signature: a local reference, or null.
    static jobject newObject(JNIEnv* env, const char* className, const char* signature, ...);

    // Calls a static "()Ljava/lang/String;" method. False when it cannot be reached (no VM,
    // missing class or method, a Java exception); out is then "".
    static bool callStaticStringMethod(const char* className, const char* methodName, std::string& out);

    // Java text <-> UTF-8 (standard UTF-8: characters beyond the BMP are 4-byte sequences, not
    // JNI's modified form). Null gives "" / null; bytes that are not UTF-8 become U+FFFD.
    static std::string toUtf8(jstring text);
    static std::string toUtf8(JNIEnv* env, jstring text);
    static jstring newStringUTF(JNIEnv* env, const char* text);
    static jstring newStringUTF(JNIEnv* env, const std::string& text);

    // String[] <-> strings; a null element reads as "". Null array -> empty vector.
    static std::vector<std::string> toStringVector(JNIEnv* env, jobjectArray array);
    static jobjectArray newStringArray(JNIEnv* env, const std::vector<std::string>& items);

    // True when a Java exception is pending: it is cleared and logged once. Callers then return
    // their unreachable default.
    static bool checkException(JNIEnv* env);
};

}  // namespace engine
