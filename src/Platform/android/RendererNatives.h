#pragma once

#include <jni.h>

// The library's load entry and the renderer's life-cycle natives (the Java side calls them by
// their exported names; the desktop host and the tests call them directly, as the Java side would).
extern "C" {
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);
JNIEXPORT void JNICALL Java_com_quenbrix_bingo_lib_BingoRenderer_nativeInit(JNIEnv* env, jclass cls, jint width,
                                                                            jint height);
JNIEXPORT void JNICALL Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnPause(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnResume(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnStop(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnStart(JNIEnv* env, jclass cls);
}
