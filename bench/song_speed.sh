#!/bin/sh
# A whole song simulated headless without screenshots: the perfect play of william_tell at level 3
# through vinylkeys, timed from launch to exit, against the virtual time it covered (target: 100 times
# faster than real time or more).
#
#   bench/song_speed.sh [BUILD_DIR] [SONG] [RUNS]      (default build/dev william_tell 5)
set -eu
build=${1:-build/dev}
song=${2:-william_tell}
runs=${3:-5}
bin=$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/vkchart" perfect "$song" --level 3 --size 1024x768 --resources "$build/resources" -o "$work/script.txt"
best=
for i in $(seq "$runs"); do
    rm -rf "$work/data"
    start=$(date +%s.%N)
    "$bin/vinylkeys" --headless --play "$song" --level 3 --resources "$build/resources" --data-dir "$work/data" \
        --input "$work/script.txt" --audio-log "$work/audio.log" >/dev/null 2>&1
    end=$(date +%s.%N)
    wall=$(echo "$end - $start" | bc)
    if [ -z "$best" ] || [ "$(echo "$wall < $best" | bc)" = 1 ]; then best=$wall; fi
done
# The virtual time the run covered: the audio log's last call, from the clock's fixed start.
virtual=$(tail -1 "$work/audio.log" | awk '{printf "%.3f", $1 - 1700000000}')
echo "$song level 3: $virtual s of play in $best s (best of $runs): $(echo "scale=0; $virtual / $best" | bc)x real time (target 100x)"
