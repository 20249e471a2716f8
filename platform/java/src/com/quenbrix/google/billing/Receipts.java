package com.quenbrix.google.billing;

import java.nio.charset.StandardCharsets;
import java.security.KeyFactory;
import java.security.PrivateKey;
import java.security.Signature;
import java.security.spec.PKCS8EncodedKeySpec;
import java.util.Base64;

/**
 * Purchase receipts: a JSON text {"orderId", "productId", "purchaseToken", "purchaseTime"} and its
 * signature, base64 of RSA-SHA256 (PKCS#1 v1.5) with the run's test receipt key, given as base64
 * PKCS#8 in the system property "bingo.receiptKey". Without a key the signature is "".
 */
final class Receipts {
    private Receipts() {}

    static String receipt(String orderId, String sku, String token, long purchaseTime) {
        return "{\"orderId\":\"" + escape(orderId) + "\",\"productId\":\"" + escape(sku)
                + "\",\"purchaseToken\":\"" + escape(token) + "\",\"purchaseTime\":" + purchaseTime + "}";
    }

    static String sign(String receipt) {
        String key = System.getProperty("bingo.receiptKey", "");
        if (key.isEmpty()) return "";
        try {
            PrivateKey privateKey = KeyFactory.getInstance("RSA")
                    .generatePrivate(new PKCS8EncodedKeySpec(Base64.getDecoder().decode(key)));
            Signature signer = Signature.getInstance("SHA256withRSA");
            signer.initSign(privateKey);
            signer.update(receipt.getBytes(StandardCharsets.UTF_8));
            return Base64.getEncoder().encodeToString(signer.sign());
        } catch (Exception e) {
            return "";
        }
    }

    private static String escape(String text) {
        if (text == null) return "";
        StringBuilder out = new StringBuilder();
        for (char c : text.toCharArray()) {
            if (c == '"' || c == '\\') out.append('\\').append(c);
            else if (c < 0x20) out.append(String.format("\\u%04x", (int) c));
            else out.append(c);
        }
        return out.toString();
    }
}
