// A stand-in host class for the JNI native-call tests: each static method records how it was
// called in static fields that the test reads back through JNI.
package org.vinylkeys.test;

public final class JniProbe {
    public static String lastUrl = null;
    public static int urlCalls = 0;
    public static int vibrations = 0;
    public static long urlBytes = 0;

    private JniProbe() {}

    public static void openURL(String url) {
        lastUrl = url;
        urlCalls++;
        urlBytes += url.length();
    }

    public static void Vibration() {
        vibrations++;
    }

    // More than 32 bits on purpose: the caller narrows it.
    public static long getAvailableSpace() {
        return 0x1_2345_6789L;
    }

    public static long negativeSize() {
        return -5_000_000_000L;
    }

    public static void fails() {
        throw new IllegalStateException("on purpose");
    }

    public static long failsLong() {
        throw new IllegalStateException("on purpose");
    }

    public static void reset() {
        lastUrl = null;
        urlCalls = 0;
        vibrations = 0;
        urlBytes = 0;
    }
}
