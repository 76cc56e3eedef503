// A stand-in for the host application's main activity: counts the vibrations the game asks for.
// Only the static method the game calls is here; the real activity also runs the game's view.
package org.vinylkeys.host;

public final class VinylKeysActivity {
    public static int vibrationCalls;

    private VinylKeysActivity() {}

    public static void Vibration() {
        vibrationCalls++;
    }
}
