#pragma once

// A test of the bridges against the Java side stand-in in the embedded VM: a fresh writable
// folder for the settings store and the error log, the library's natives bound by name, and
// helpers to script the stand-in, read its call log and run its main-thread queue. The VM runs with
// -Xcheck:jni; every warning it prints fails the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/JniBridge.h"
#include "engine/Object.h"
#include "engine/standin/Log.h"
#include "jvmhost/JvmHost.h"
#include "testsupport/TempDir.h"

namespace javaside {

inline std::mutex& outputMutex() {
    static std::mutex m;
    return m;
}
inline std::string& output() {
    static std::string text;
    return text;
}

// The JVM's vfprintf hook: the format comes from the JVM itself.
inline __attribute__((format(printf, 2, 0))) jint JNICALL captureOutput(FILE*, const char* format, va_list args) {
    char buffer[2048];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard<std::mutex> lock(outputMutex());
    output() += buffer;
    return n;
}

class JavaSideTest : public ::testing::Test {
protected:
    // Extra system properties for the VM (the receipt key, for instance); set before SetUp.
    virtual std::vector<std::pair<std::string, std::string>> extraProperties() { return {}; }

    void SetUp() override {
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(dir.path() + "/");
        jvmhost::JvmOptions options;
        options.properties = {{"bingo.filesDir", dir.path()},
                              {"bingo.cacheDir", dir.path() + "/cache"},
                              {"bingo.package", "com.quenbrix.bingo"}};
        for (auto& p : extraProperties()) options.properties.push_back(p);
        options.extraOptions = {"-Xcheck:jni"};
        options.vfprintfHook = captureOutput;
        std::string error;
        JavaVM* vm = jvmhost::createJavaVM(options, &error);
        ASSERT_NE(vm, nullptr) << error;
        engine::JniBridge::setJavaVM(vm);
        env = engine::JniBridge::getEnv();
        ASSERT_NE(env, nullptr);
        std::vector<std::string> missing;
        ASSERT_TRUE(jvmhost::bindLibraryNatives(env, nullptr, &missing, &error)) << error;
        for (const std::string& symbol : missing)
            EXPECT_NE(symbol.find("BingoRenderer"), std::string::npos) << symbol << " is not exported";
        callStatic("com/quenbrix/standin/Script", "reset", "()V");
        takeCalls();
    }

    void TearDown() override {
        callStatic("com/quenbrix/standin/MainThread", "clear", "()V");
        engine::AutoreleasePool::current()->drain();
        {
            std::lock_guard<std::mutex> lock(outputMutex());
            EXPECT_EQ(output().find("WARNING"), std::string::npos) << output();
        }
        engine::JniBridge::setJavaVM(nullptr);
        engine::EngineFileUtils::getInstance()->clearOverrides();
    }

    void callStatic(const char* cls, const char* method, const char* signature, ...) {
        jclass c = engine::JniBridge::findClass(env, cls);
        ASSERT_NE(c, nullptr) << cls;
        jmethodID id = env->GetStaticMethodID(c, method, signature);
        ASSERT_NE(id, nullptr) << method;
        va_list args;
        va_start(args, signature);
        env->CallStaticVoidMethodV(c, id, args);
        va_end(args);
        EXPECT_FALSE(engine::JniBridge::checkException(env)) << method;
        env->DeleteLocalRef(c);
    }

    // Script.set(key, value); a null value is stored as null.
    void script(const char* key, const char* value) {
        jstring k = env->NewStringUTF(key);
        jstring v = value ? env->NewStringUTF(value) : nullptr;
        callStatic("com/quenbrix/standin/Script", "set", "(Ljava/lang/String;Ljava/lang/String;)V", k, v);
        env->DeleteLocalRef(k);
        if (v) env->DeleteLocalRef(v);
    }

    void mode(const char* method, const char* value) {
        jstring k = env->NewStringUTF(method);
        jstring v = env->NewStringUTF(value);
        callStatic("com/quenbrix/standin/Script", "setMode", "(Ljava/lang/String;Ljava/lang/String;)V", k, v);
        env->DeleteLocalRef(k);
        env->DeleteLocalRef(v);
    }

    // MainThread.drain() on this (the engine's) thread.
    int drain() {
        jclass c = engine::JniBridge::findClass(env, "com/quenbrix/standin/MainThread");
        jmethodID id = env->GetStaticMethodID(c, "drain", "()I");
        jint ran = env->CallStaticIntMethod(c, id);
        EXPECT_FALSE(engine::JniBridge::checkException(env));
        env->DeleteLocalRef(c);
        return ran;
    }

    // CallLog.take().
    std::vector<std::string> takeCalls() {
        jclass c = engine::JniBridge::findClass(env, "com/quenbrix/standin/CallLog");
        jmethodID id = env->GetStaticMethodID(c, "take", "()[Ljava/lang/String;");
        auto lines = static_cast<jobjectArray>(env->CallStaticObjectMethod(c, id));
        EXPECT_FALSE(engine::JniBridge::checkException(env));
        std::vector<std::string> out = engine::JniBridge::toStringVector(env, lines);
        if (lines) env->DeleteLocalRef(lines);
        env->DeleteLocalRef(c);
        return out;
    }

    // The callback value of the first call-log line that starts with prefix ("X.m(" then a long).
    static jlong firstLongArgument(const std::vector<std::string>& calls, const std::string& prefix) {
        for (const std::string& line : calls)
            if (line.compare(0, prefix.size(), prefix) == 0)
                return std::strtoll(line.c_str() + prefix.size(), nullptr, 10);
        return 0;
    }

    testsupport::TempDir dir{"javaside"};
    JNIEnv* env = nullptr;
    engine::LogCapture quiet;
};

}  // namespace javaside
