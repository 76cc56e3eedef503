#!/bin/sh
# A perfect play of every shipped song, at every level, on two window sizes: each run must reach the
# result screen with accuracy 100 (rank S) and leave that rate and a score in the song's row of the save
# record. Prints one line per play and the time the runs took; exits 1 when any play falls short.
#
#   bench/perfect_all.sh [BUILD_DIR]        (default build/dev)
set -u
build=${1:-build/dev}
bin=$build/bin
resources=$build/resources
list=$resources/NeL_Data/list.xml
[ -x "$bin/vinylkeys" ] && [ -x "$bin/vkchart" ] || { echo "perfect_all: no vinylkeys/vkchart in $bin" >&2; exit 2; }
[ -f "$list" ] || { echo "perfect_all: no catalogue at $list" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Song folders in catalogue order: the song number (10 × record + slot) is the place in the list.
songs=$(sed -n 's:.*<record[^>]*>\([^<]*\)</record>.*:\1:p' "$list")
failed=0
plays=0
start=$(date +%s.%N)
index=0
for song in $songs; do
    for size in 1024x768 800x480; do
        for level in 1 2 3; do
            plays=$((plays + 1))
            run=$work/$song-$size-$level
            mkdir -p "$run/data"
            if ! "$bin/vkchart" perfect "$song" --level "$level" --size "$size" --resources "$resources" \
                -o "$run/script.txt" 2>"$run/plan.err"; then
                echo "FAIL $song level $level $size: vkchart perfect: $(tail -1 "$run/plan.err")"
                failed=$((failed + 1))
                continue
            fi
            "$bin/vinylkeys" --headless --size "$size" --resources "$resources" --data-dir "$run/data" \
                --play "$song" --level "$level" --input "$run/script.txt" --audio-log "$run/audio.log" \
                >"$run/out.txt" 2>&1
            status=$?
            # The save record keeps best scores at byte 4 × song and best rates at 260 + 4 × song.
            score=$(od -An -t d4 -j $((4 * index)) -N 4 "$run/data/newData.dat" 2>/dev/null | tr -d ' ')
            rate=$(od -An -t d4 -j $((260 + 4 * index)) -N 4 "$run/data/newData.dat" 2>/dev/null | tr -d ' ')
            ranked=$(grep -c 'playEffect .*sound/rank_s_a.ogg' "$run/audio.log")
            if [ "$status" -eq 0 ] && [ "${rate:-}" = 100 ] && [ "${score:-0}" -gt 0 ] && [ "$ranked" -eq 1 ]; then
                echo "ok   $song level $level $size: score $score, rate $rate"
            else
                echo "FAIL $song level $level $size: exit $status, rate ${rate:-none}, score ${score:-none}, rank sounds $ranked"
                sed 's/^/     plan: /' "$run/plan.err" | head -5
                failed=$((failed + 1))
            fi
        done
    done
    index=$((index + 1))
done
end=$(date +%s.%N)
echo "$plays plays, $failed short of perfect, $(echo "$end - $start" | bc) s"
[ "$failed" -eq 0 ]
