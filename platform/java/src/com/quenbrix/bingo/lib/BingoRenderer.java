package com.quenbrix.bingo.lib;

import com.quenbrix.google.billing.GoogleStore;
import com.quenbrix.standin.CallLog;

/**
 * The drawing surface and the activity's life cycle: the host calls these the way Android calls
 * the app, and they reach the library's life-cycle natives. Coming back to the foreground also
 * lets the store answer purchases left unfinished.
 */
public final class BingoRenderer {
    private BingoRenderer() {}

    public static void surfaceCreated(int width, int height) {
        CallLog.record("BingoRenderer.surfaceCreated", width, height);
        nativeInit(width, height);
    }

    public static void pause() { nativeOnPause(); }
    public static void resume() { nativeOnResume(); }
    public static void stop() { nativeOnStop(); }

    public static void start() {
        nativeOnStart();
        GoogleStore.onAppStarted();
    }

    public static native void nativeInit(int width, int height);
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    public static native void nativeOnStop();
    public static native void nativeOnStart();
}
