package com.quenbrix.google.billing;

import java.util.Locale;

/** One product of the store's catalogue, as the price query returns it. */
public final class GoogleProductDetails {
    private final String sku;
    private final long priceMicros;
    private final String currency;
    private final String title;
    private final String description;

    public GoogleProductDetails(String sku, long priceMicros, String currency, String title,
                                String description) {
        this.sku = sku;
        this.priceMicros = priceMicros;
        this.currency = currency;
        this.title = title;
        this.description = description;
    }

    public String getSku() { return sku; }
    public String getType() { return "inapp"; }
    public String getPriceCurrencyCode() { return currency; }
    public String getTitle() { return title; }
    public String getDescription() { return description; }
    public long getPriceAmountMicros() { return priceMicros; }

    /** The price as the store shows it: "$1.99" in US dollars, "1.99 EUR" otherwise. */
    public String getPrice() {
        String amount = String.format(Locale.ROOT, "%.2f", priceMicros / 1000000.0);
        return "USD".equals(currency) ? "$" + amount : amount + " " + currency;
    }
}
