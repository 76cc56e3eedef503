// A stand-in for the host application's utility class: the methods the game calls, with the same names
// and signatures, recording each call so the native side's test can check what arrived.
package org.vinylkeys.host;

public final class HostUtil {
    public static int openUrlCalls;
    public static String lastUrl;
    public static int spaceCalls;
    // Above 2^32, as on a phone with a large card, unless a test sets another value.
    public static long availableSpace = (1L << 32) + 12345L;

    private HostUtil() {}

    public static void openURL(String url) {
        openUrlCalls++;
        lastUrl = url;
    }

    public static long getAvailableSpace() {
        spaceCalls++;
        return availableSpace;
    }
}
