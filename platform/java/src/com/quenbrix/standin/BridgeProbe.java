package com.quenbrix.standin;

/**
 * A small class for checking the path between the library and the Java side: static and
 * instance calls, strings and string arrays both ways, a Java exception, and a call back into
 * native code.
 */
public final class BridgeProbe {
    private final String name;

    public BridgeProbe(String name) {
        this.name = name;
    }

    public String getName() {
        return name;
    }

    /** Bound by the library with RegisterNatives. */
    public static native void nativeAnswer(long callback, String text);

    /** Answers at once through nativeAnswer with the callback value unchanged and the text twice. */
    public static int ask(long callback, String text) {
        nativeAnswer(callback, text + text);
        return text.length();
    }

    public static String echo(String text) {
        return text;
    }

    /** The number of Unicode code points (a character beyond the BMP counts once). */
    public static int codePoints(String text) {
        return text.codePointCount(0, text.length());
    }

    public static String join(String[] parts) {
        return String.join("|", parts);
    }

    public static String[] split(String text) {
        return text.isEmpty() ? new String[0] : text.split("\\|", -1);
    }

    public static String fail(String message) {
        throw new IllegalStateException(message);
    }

    public static String broken() {
        throw new IllegalStateException("broken");
    }
}
