// ZelkCommon: the game's side of the few services only the host application offers (web pages,
// vibration, free storage and memory), each a static Java method reached through the native-call interface.
#pragma once

#include <cstdint>

class ZelkCommon {
public:
    // The host's Java classes, in the slash form the native-call look-up takes. The desktop host registers
    // its handlers under the same names, so both hosts answer the same calls.
    static constexpr const char* kUtilClass = "org/vinylkeys/host/HostUtil";
    static constexpr const char* kActivityClass = "org/vinylkeys/host/VinylKeysActivity";

    ZelkCommon();
    virtual ~ZelkCommon();

    // The shared instance, made on first use.
    static ZelkCommon* sharedZelkCommon();

    // Asks the host to open the page in the device's browser or store.
    static void openURL(const char* url);
    // One short vibration.
    static void Vibration();
    // Free storage and free native heap in bytes; 0 when the host cannot tell. Sizes beyond what a
    // 32-bit integer holds are reported as its maximum rather than wrapped.
    static int32_t getAvailableSpace();
    static int32_t getAvailableMemory();
    static void gc();

    static ZelkCommon* sm_pSharedZelkCommon;
};
