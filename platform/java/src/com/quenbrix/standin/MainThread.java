package com.quenbrix.standin;

import java.util.ArrayDeque;

/**
 * The engine's thread as the Java side sees it. Answers that the app gives later are posted here;
 * the host and the tests call drain() once per frame on the engine's thread, so every native
 * callback arrives there. Posting is safe from any thread.
 */
public final class MainThread {
    private static final ArrayDeque<Runnable> queue = new ArrayDeque<>();

    private MainThread() {}

    public static void post(Runnable answer) {
        synchronized (queue) {
            queue.add(answer);
        }
    }

    /**
     * Runs the answers posted before this call, in order (one posted meanwhile waits for the next
     * drain). An answer that throws (a native method that is not bound, for instance) is logged
     * and the rest still run. Returns how many ran.
     */
    public static int drain() {
        int count;
        synchronized (queue) {
            count = queue.size();
        }
        int ran = 0;
        for (int i = 0; i < count; ++i) {
            Runnable answer;
            synchronized (queue) {
                answer = queue.poll();
            }
            if (answer == null) break;
            try {
                answer.run();
            } catch (Throwable error) {
                CallLog.record("MainThread.error", error.toString());
            }
            ++ran;
        }
        return ran;
    }

    public static int pending() {
        synchronized (queue) {
            return queue.size();
        }
    }

    public static void clear() {
        synchronized (queue) {
            queue.clear();
        }
    }
}
