#!/usr/bin/env python3
# Writes the small charts the play scene tests run, with the catalogue that lists them and empty stand-ins
# for the sounds they name. Run it from this folder; the files it writes are kept in the repository.
import os
import struct

# Sound codes of the built-in piano: 255 - key.
C5, D5, E5, F5 = 255 - 60, 255 - 62, 255 - 64, 255 - 65
KEYS = {C5: "060_C5", D5: "062_D5", E5: "064_E5", F5: "065_F5"}


def text(s):
    b = s.encode()
    assert len(b) < 256
    return bytes([len(b)]) + b


def chart(name, events, bpm=120, meter=4, beat=16, lines=4, music="music.mp3"):
    """One chart: events are (bar, tick, lane, sound, length, type)."""
    out = text(name)
    out += struct.pack("<7i", bpm, 0, meter, beat, 4, 0, lines)
    out += text(music)
    out += bytes([0])  # no samples of its own
    out += struct.pack("<i", len(events))
    for bar, tick, lane, sound, length, kind in events:
        out += struct.pack("<i5B", bar, tick, lane, sound, length, kind)
    return out


def record(list_name, charts):
    return text(list_name) + bytes([len(charts)]) + b"".join(charts)


def tap(bar, tick, lane, sound=C5, kind=1):
    return (bar, tick, lane, sound, 1, kind)


def hold(bar, tick, lane, length, sound=C5):
    return (bar, tick, lane, sound, length, 1)


# Times: 120 bpm, 16 ticks a bar, 4 beats: a tick is 125 ms, a bar 2 s.
SONGS = {
    # One tap note at a time, one per lane, 2 s apart.
    "taps": [tap(2, 0, 0, C5), tap(3, 0, 1, D5), tap(4, 0, 2, E5), tap(5, 0, 3, F5)],
    # Two tap notes at one time in neighbouring lanes.
    "pair": [tap(2, 0, 1, C5), tap(2, 0, 2, D5)],
    # A chain of the first kind (10, 11, 12), then one of the second (20, 22).
    "drag": [tap(2, 0, 0, C5, 10), tap(2, 2, 1, D5, 11), tap(2, 4, 2, E5, 12), tap(3, 0, 3, F5, 20),
             tap(3, 2, 2, C5, 22)],
    # Two long notes side by side from the same moment, 8 and 4 ticks long, then a tap.
    "holds": [hold(2, 0, 1, 8, C5), hold(2, 0, 2, 4, D5), tap(4, 0, 0, E5)],
    # Twenty taps, half a second apart.
    "misses": [tap(2, 4 * i, i % 4, C5) for i in range(4)] + [tap(3 + i // 4, 4 * (i % 4), i % 4, D5) for i in range(16)],
    # A single tap; a single long note.
    "one_tap": [tap(2, 0, 1, C5)],
    "one_long": [hold(2, 0, 1, 4, C5)],
    # More long notes than any fixed table of slots would hold: 210 of 3 ticks, one every 2 ticks.
    "many_longs": [hold(2 + (2 * i) // 16, (2 * i) % 16, i % 4, 3, C5) for i in range(210)],
}

os.makedirs("NeL_Data", exist_ok=True)
for name, events in SONGS.items():
    os.makedirs(f"NeL_Data/{name}", exist_ok=True)
    with open(f"NeL_Data/{name}/{name}.nat", "wb") as f:
        f.write(record(name, [chart("normal", events)]))
    open(f"NeL_Data/{name}/music.mp3", "wb").close()

# Charts that cannot be played: no events; no lanes.
os.makedirs("NeL_Data/empty", exist_ok=True)
with open("NeL_Data/empty/empty.nat", "wb") as f:
    f.write(record("empty", [chart("normal", [])]))
os.makedirs("NeL_Data/no_lanes", exist_ok=True)
with open("NeL_Data/no_lanes/no_lanes.nat", "wb") as f:
    f.write(record("no_lanes", [chart("normal", [tap(2, 0, 0)], lines=0)]))

names = list(SONGS) + ["empty", "no_lanes"]
with open("NeL_Data/list.xml", "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<package>\n')
    for name in names:
        f.write(f'  <record p1="normal">{name}</record>\n')
    f.write("</package>\n")
with open("NeL_Data/instrument.xml", "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<instrument>\n  <list p0="Piano"/>\n</instrument>\n')

os.makedirs("NeL_Data/built_in/Piano", exist_ok=True)
for key in KEYS.values():
    open(f"NeL_Data/built_in/Piano/Piano_{key}.ogg", "wb").close()
os.makedirs("sound", exist_ok=True)
for effect in ["button", "select", "knob", "rank_s_a", "rank_b_c", "rank_d_f", "neon", "title_menu", "FeverBtn"]:
    open(f"sound/{effect}.ogg", "wb").close()
