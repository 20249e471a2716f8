package com.quenbrix.standin;

import java.util.ArrayList;
import java.util.List;

/**
 * Every call the library makes into the Java side, as "Class.method(arg, ...)" lines in call
 * order. Texts are quoted, a null is null, arrays are [a, b] and bundles {key=value, ...}.
 */
public final class CallLog {
    private static final List<String> lines = new ArrayList<>();

    private CallLog() {}

    public static void record(String method, Object... args) {
        StringBuilder line = new StringBuilder(method).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) line.append(", ");
            line.append(format(args[i]));
        }
        line.append(')');
        synchronized (lines) {
            lines.add(line.toString());
        }
    }

    /** The lines recorded since the last take, which are then forgotten. */
    public static String[] take() {
        synchronized (lines) {
            String[] taken = lines.toArray(new String[0]);
            lines.clear();
            return taken;
        }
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
