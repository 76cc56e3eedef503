#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks it as a packager would: the desktop entry and the
# AppStream metainfo validate, the icons and the man page are there, and the installed program runs
# headless from another folder, finding its resources beside itself and its data in the XDG folder.
#   tools/install-check.sh [BUILD_DIR]   (default build/dev)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
prefix=$(mktemp -d)
elsewhere=$(mktemp -d)
trap 'rm -rf "$prefix" "$elsewhere"' EXIT
cmake --install "$build" --prefix "$prefix" > "$elsewhere/install.log"
desktop-file-validate "$prefix"/share/applications/org.vinylkeys.VinylKeys.desktop
appstreamcli validate --no-net "$prefix"/share/metainfo/org.vinylkeys.VinylKeys.metainfo.xml
for size in 16x16 24x24 32x32 48x48 64x64 128x128 256x256 512x512; do
  test -s "$prefix/share/icons/hicolor/$size/apps/org.vinylkeys.VinylKeys.png" || { echo "install: no $size icon"; exit 1; }
done
test -s "$prefix/share/man/man6/vinylkeys.6" || { echo "install: no man page"; exit 1; }
test -x "$prefix/bin/vkchart" || { echo "install: no vkchart"; exit 1; }

cd "$elsewhere"
"$prefix/bin/vinylkeys" --version
# A song by name needs the installed catalogue and charts: the run fails at once without them.
XDG_DATA_HOME="$elsewhere/xdg" "$prefix/bin/vinylkeys" --headless --play ode_to_joy --level 1 --auto \
  --frames 600 --shot 2.5 --shots shots > run.log 2>&1 || { cat run.log; exit 1; }
if grep -q "no resources folder" run.log; then cat run.log; exit 1; fi
test -s shots/shot-002.500.png || { echo "install: no screenshot"; exit 1; }
test -s xdg/vinylkeys/newData.dat || { echo "install: no save record in the XDG folder"; exit 1; }
echo "install: $build installs and runs from $prefix"
