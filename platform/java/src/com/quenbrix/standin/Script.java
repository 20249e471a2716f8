package com.quenbrix.standin;

import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.util.HashMap;
import java.util.Map;
import java.util.Properties;

/**
 * What the stand-in answers: scripted values by key (a key may hold null on purpose) and, per
 * method ("Class.method"), when answers that come later are given: "now" (inside the call, on the
 * calling thread), "queued" (the default: posted to MainThread) or "never".
 */
public final class Script {
    private static final Map<String, String> values = new HashMap<>();
    private static final Map<String, String> modes = new HashMap<>();

    private Script() {}

    public static synchronized void set(String key, String value) {
        values.put(key, value);
    }

    public static synchronized void setMode(String method, String mode) {
        modes.put(method, mode);
    }

    /**
     * Reads a properties file (UTF-8): "mode.<Class.method>" entries set modes, every other entry
     * is a value. Returns false when the file cannot be read (nothing is changed then).
     */
    public static boolean load(String path) {
        Properties properties = new Properties();
        try (InputStreamReader in = new InputStreamReader(new FileInputStream(path), StandardCharsets.UTF_8)) {
            properties.load(in);
        } catch (IOException e) {
            return false;
        }
        for (String key : properties.stringPropertyNames()) {
            String value = properties.getProperty(key);
            if (key.startsWith("mode.")) setMode(key.substring(5), value);
            else set(key, value);
        }
        return true;
    }

    public static synchronized void reset() {
        values.clear();
        modes.clear();
    }

    public static synchronized boolean has(String key) {
        return values.containsKey(key);
    }

    /** The scripted value, or fallback when the key was never set (a key set to null gives null). */
    public static synchronized String get(String key, String fallback) {
        return values.containsKey(key) ? values.get(key) : fallback;
    }

    public static synchronized String mode(String method) {
        String mode = modes.get(method);
        return mode == null ? "queued" : mode;
    }

    /** Gives an answer of method the way its mode says. */
    public static void answer(String method, Runnable answer) {
        switch (mode(method)) {
            case "now":
                answer.run();
                break;
            case "never":
                break;
            default:
                MainThread.post(answer);
                break;
        }
    }

    /** The comma-separated items of a value ("" gives none, null gives null). */
    public static String[] list(String key, String fallback) {
        String value = get(key, fallback);
        if (value == null) return null;
        if (value.isEmpty()) return new String[0];
        return value.split(",", -1);
    }
}
