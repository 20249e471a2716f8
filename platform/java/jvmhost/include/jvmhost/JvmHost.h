#pragma once

#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// Starts the JDK's Java VM inside the current process, so tests and the desktop host run the
// app's Java side in-process, and binds native methods to Java classes.
namespace jvmhost {

struct JvmOptions {
    // Where classes come from; "" = the jar built from platform/java/src.
    std::string classPath;
    // System properties (-Dname=value), e.g. {"bingo.filesDir", "/tmp/files"}.
    std::vector<std::pair<std::string, std::string>> properties;
    // Further VM options as the java launcher takes them ("-Xcheck:jni", "-verbose:jni" ...).
    std::vector<std::string> extraOptions;
    // Receives everything the VM prints (warnings of -Xcheck:jni, crash notes); null = stdout.
    jint(JNICALL* vfprintfHook)(FILE* stream, const char* format, va_list args) = nullptr;
};

// The jar built from platform/java/src.
std::string defaultClassPath();

// Creates the process's Java VM; the calling thread becomes attached to it. A process holds at
// most one VM: when one exists already it is returned as it is (options not applied). Null and
// *error set when the VM cannot be created.
JavaVM* createJavaVM(const JvmOptions& options, std::string* error = nullptr);

// The process's Java VM, or null when none was created.
JavaVM* existingJavaVM();

// Binds native methods of one class ("com/example/Name"). False, with no exception left
// pending, when the class or one of the methods is missing.
bool registerNatives(JNIEnv* env, const char* className, const std::vector<JNINativeMethod>& methods,
                     std::string* error = nullptr);

// One native method of the Java side stand-in: its class ("com/example/Name"), name and JNI
// signature.
struct NativeMethod {
    const char* className;
    const char* name;
    const char* signature;
};

// Every native method the stand-in's classes declare (the ones the library exports).
const std::vector<NativeMethod>& standInNatives();

// The exported C name of a native method: "Java_" + the mangled class and method names.
std::string jniSymbolName(const char* className, const char* methodName);

// Binds every native method of the stand-in to the function of its exported name, found with
// dlsym in the library handle (null: every object loaded in the process, as an Android build's
// System.loadLibrary makes them visible). Methods whose symbol is missing stay unbound (a call
// from Java then throws UnsatisfiedLinkError) and are listed in *missing. False when a class
// cannot be bound.
bool bindLibraryNatives(JNIEnv* env, void* library, std::vector<std::string>* missing = nullptr,
                        std::string* error = nullptr);

}  // namespace jvmhost
