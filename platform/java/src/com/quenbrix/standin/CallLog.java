package com.quenbrix.standin;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * Every call the library makes into the Java side, as "Class.method(arg, ...)" lines in call
 * order. Texts are quoted, a null is null, arrays are [a, b] and bundles {key=value, ...}.
 *
 * <p>The values the library hands over for its waiting callbacks (a callback id, and with some a
 * check value for the user-data slot) are new in every run; they are passed wrapped with {@link
 * #callback} or {@link #check}. {@link #take} writes them as they are, for tests that answer them;
 * {@link #takeLabelled} writes "callback#n" or "check#n" instead, n counting the different values
 * of that kind in the order they first came (0 stays 0: no callback), so a run's lines read the
 * same in every run.
 */
public final class CallLog {
    private static final List<String> lines = new ArrayList<>();
    private static final List<String> labelled = new ArrayList<>();
    private static final Map<String, Long> labels = new HashMap<>();
    private static final Map<String, Long> counts = new HashMap<>();

    private CallLog() {}

    /** A callback or check value the library handed over, written as its value or its label. */
    public static final class Handle {
        final String kind;
        final long value;

        Handle(String kind, long value) {
            this.kind = kind;
            this.value = value;
        }

        @Override
        public String toString() {
            return Long.toString(value);
        }
    }

    public static Handle callback(long id) { return new Handle("callback", id); }

    public static Handle check(long value) { return new Handle("check", value); }

    public static void record(String method, Object... args) {
        StringBuilder line = new StringBuilder(method).append('(');
        StringBuilder named = new StringBuilder(method).append('(');
        synchronized (lines) {
            for (int i = 0; i < args.length; ++i) {
                if (i > 0) {
                    line.append(", ");
                    named.append(", ");
                }
                line.append(format(args[i]));
                named.append(args[i] instanceof Handle ? label((Handle) args[i]) : format(args[i]));
            }
            lines.add(line.append(')').toString());
            labelled.add(named.append(')').toString());
        }
    }

    /** The lines recorded since the last take, with the values handed over; then forgotten. */
    public static String[] take() {
        synchronized (lines) {
            String[] taken = lines.toArray(new String[0]);
            lines.clear();
            labelled.clear();
            return taken;
        }
    }

    /** The same lines with the handed-over values as their labels; then forgotten. */
    public static String[] takeLabelled() {
        synchronized (lines) {
            String[] taken = labelled.toArray(new String[0]);
            lines.clear();
            labelled.clear();
            return taken;
        }
    }

    // Under the lines' lock.
    private static String label(Handle handle) {
        if (handle.value == 0) return "0";
        String key = handle.kind + ":" + handle.value;
        Long n = labels.get(key);
        if (n == null) {
            n = counts.getOrDefault(handle.kind, 0L) + 1;
            counts.put(handle.kind, n);
            labels.put(key, n);
        }
        return handle.kind + "#" + n;
    }

    static String format(Object value) {
        if (value == null) return "null";
        if (value instanceof String) return "\"" + value + "\"";
        if (value instanceof String[]) {
            StringBuilder out = new StringBuilder("[");
            String[] items = (String[]) value;
            for (int i = 0; i < items.length; ++i) {
                if (i > 0) out.append(", ");
                out.append(format(items[i]));
            }
            return out.append(']').toString();
        }
        return value.toString();
    }
}
