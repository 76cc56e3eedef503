#!/usr/bin/env bash
# The desktop program in a window on a private X server for a few frames: it must end with status 0.
# Under the sanitizers that is also the leak check of what the window, its GL driver and the sound
# device load. LeakSanitizer's own thread that stops the program for the check now and then crashes
# ("Tracer caught signal"), a fault of the checker that tells nothing of the program: that alone is
# tried again, at most twice; a leak or any other failure fails at once.
# desktop_window.sh XVFB_RUN PROGRAM RESOURCES DATA_DIR
set -u
xvfb_run=$1 program=$2 resources=$3 data=$4
for attempt in 1 2 3; do
  output=$("$xvfb_run" -a "$program" --resources "$resources" --data-dir "$data" --frames 60 2>&1)
  status=$?
  [ "$status" -eq 0 ] && exit 0
  if ! grep -q "Tracer caught signal" <<< "$output" || grep -q "LeakSanitizer: detected" <<< "$output"; then
    break
  fi
  echo "attempt $attempt: the leak checker itself crashed; trying again"
done
printf '%s\n' "$output" | grep -v '^ALSA lib' | tail -n 60
exit "$status"
