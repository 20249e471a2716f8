// A library linked the way libbingo.so is: its native method must stay visible, the rest must not.
#include <jni.h>

int exportProbeHelper(int value) { return value * 2; }

extern "C" JNIEXPORT jint JNICALL Java_com_quenbrix_bingo_lib_ExportProbe_nativeTwice(JNIEnv*, jclass, jint value) {
    return exportProbeHelper(value);
}
