package com.quenbrix.bingo.lib;

/**
 * The platform services the library asks the app for. The folders and the package name come
 * from the system properties the host sets when it starts the VM ("bingo.filesDir",
 * "bingo.cacheDir", "bingo.package"); each is "" when not set.
 */
public final class PlatformHelper {
    private PlatformHelper() {}

    public static String getFilesDirectoryPath() {
        return System.getProperty("bingo.filesDir", "");
    }

    public static String getCacheDirectoryPath() {
        return System.getProperty("bingo.cacheDir", "");
    }

    public static String getAppPackageName() {
        return System.getProperty("bingo.package", "");
    }
}
