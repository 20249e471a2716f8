package com.quenbrix.google.billing;

import com.quenbrix.standin.CallLog;
import com.quenbrix.standin.Script;
import java.util.ArrayList;
import java.util.List;

/**
 * The store. The catalogue is scripted per SKU: "catalog.<sku>" = "micros|currency|title|description".
 * A purchase's outcome is scripted per SKU as "purchase.<sku>": "success" (the default), "cancel",
 * "error", or "recover" (nothing now; the purchase is answered as recovered after the next start).
 * The price query answers even for a callback value of 0: the library then hands the answer to
 * its purchase manager.
 */
public final class GoogleStore {
    private static final String NAME = "GoogleStore";
    private static int orders = 0;
    private static final List<String[]> unfinished = new ArrayList<>();

    private GoogleStore() {}

    static GoogleProductDetails details(String sku) {
        String entry = Script.get("catalog." + sku, null);
        if (entry == null) return null;
        String[] parts = entry.split("\\|", -1);
        long micros = parts.length > 0 && !parts[0].isEmpty() ? Long.parseLong(parts[0]) : 0;
        return new GoogleProductDetails(sku, micros, parts.length > 1 ? parts[1] : "USD",
                parts.length > 2 ? parts[2] : sku, parts.length > 3 ? parts[3] : "");
    }

    public static void queryItems(final long callback, String[] skus) {
        CallLog.record(NAME + ".queryItems", CallLog.callback(callback), skus);
        List<GoogleProductDetails> found = new ArrayList<>();
        if (skus != null) {
            for (String sku : skus) {
                GoogleProductDetails product = details(sku);
                if (product != null) found.add(product);
            }
        }
        final Object[] answer = found.toArray(new Object[0]);
        Script.answer(NAME + ".queryItems", () -> queryItemsComplete(callback, 0, null, answer));
    }

    public static void purchaseItem(final String sku, final String payload) {
        CallLog.record(NAME + ".purchaseItem", sku, payload);
        String outcome = Script.get("purchase." + sku, "success");
        switch (outcome) {
            case "cancel":
                Script.answer(NAME + ".purchaseItem", () -> purchaseItemComplete(false, true, 1,
                        "cancelled", sku, 1, null, null, null, null, payload));
                return;
            case "error":
                Script.answer(NAME + ".purchaseItem", () -> purchaseItemComplete(false, false, 6,
                        "error", sku, 1, null, null, null, null, payload));
                return;
            default:
                break;
        }
        final String[] purchase = newPurchase(sku, payload);
        if ("recover".equals(outcome)) {
            synchronized (unfinished) {
                unfinished.add(purchase);
            }
            return;
        }
        Script.answer(NAME + ".purchaseItem", () -> complete(false, purchase));
    }

    public static void trackPurchaseItem(String sku, String orderId, String extra) {
        CallLog.record(NAME + ".trackPurchaseItem", sku, orderId, extra);
    }

    /** The app came back to the foreground: purchases left unfinished are answered as recovered. */
    public static void onAppStarted() {
        List<String[]> recovered;
        synchronized (unfinished) {
            recovered = new ArrayList<>(unfinished);
            unfinished.clear();
        }
        for (final String[] purchase : recovered)
            Script.answer(NAME + ".purchaseItem", () -> complete(true, purchase));
    }

    private static synchronized String[] newPurchase(String sku, String payload) {
        int n = ++orders;
        String orderId = String.format("GPA.0000-%d", n);
        String token = "token-" + n;
        String receipt = Receipts.receipt(orderId, sku, token, System.currentTimeMillis());
        return new String[] {sku, orderId, receipt, Receipts.sign(receipt), token, payload};
    }

    private static void complete(boolean recover, String[] p) {
        purchaseItemComplete(recover, false, 0, null, p[0], 1, p[1], p[2], p[3], p[4], p[5]);
    }

    public static native void queryItemsComplete(long callback, int error, String message,
                                                 Object[] details);

    public static native void purchaseItemComplete(boolean recover, boolean cancelled, int error,
                                                   String message, String sku, int quantity,
                                                   String orderId, String receipt, String signature,
                                                   String token, String extra);
}
