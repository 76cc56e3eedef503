#!/usr/bin/env python3
# Writes the hand-made save records the game tests compare against (484 bytes, little-endian).
# Run it from this folder; the files it writes are kept in the repository, so the tests need no Python.
import struct

SIZE = 484


def fresh(width):
    """The record a first start writes on a window `width` pixels wide."""
    knob = width * (76.8 if width == 1024 else 74.8) / 100
    b = bytearray(SIZE)
    b[204] = 1  # show the play help
    b[260:460] = b"\xff" * 200  # every rate -1: never played
    b[460:468] = struct.pack("<ff", knob, knob)
    b[468] = 1  # vibration
    b[472:480] = struct.pack("<ff", 1.0, 1.0)
    return bytes(b)


def marked():
    """Every field, reserved byte and padding byte set to a value of its own, unlike a fresh record."""
    b = bytearray(SIZE)
    for i in range(50):
        struct.pack_into("<i", b, 4 * i, 1000 * i + 123)
    struct.pack_into("<i", b, 196, 0x7FFFFFFF)  # LP 4, slot 9
    b[200:204] = bytes([0xA0, 0xA1, 0xA2, 0xA3])
    b[204] = 0  # play help already shown
    b[205] = 1  # jog information seen
    b[206] = 0xB6
    b[207:257] = bytes(0xC0 + i for i in range(50))
    b[257] = 0xB7
    b[258:260] = b"\xee\xee"
    for i in range(50):
        struct.pack_into("<i", b, 260 + 4 * i, -1 if i == 0 else 2 * i)
    b[460:468] = struct.pack("<ff", 512.25, 100.5)
    b[468] = 0  # no vibration
    b[469:472] = b"\xee\xee\xee"
    b[472:480] = struct.pack("<ff", 0.25, 0.75)
    b[480] = 0xD0
    b[481] = 0xD1
    b[482:484] = b"\xee\xee"
    return bytes(b)


for name, data in [("fresh_1024.dat", fresh(1024)), ("fresh_800.dat", fresh(800)), ("marked.dat", marked())]:
    assert len(data) == SIZE
    with open(name, "wb") as f:
        f.write(data)
