#!/usr/bin/env bash
# Publishes the development soundpack the way the game's web host does:
#   scripts/publish_soundpack.sh BUILD_DIR SITE
# writes every sound as SITE/soundpack/<name>.ogg and the compressed file list
# SITE/soundpack/file_manifest_audio.txt.gz. With SITE as the web root the
# updater fetches /soundpack/<name>.ogg into soundpack/ of the client's
# configuration directory, which is where the client looks for <name>.ogg.
set -euo pipefail
build_dir=$1
site=$2
rm -rf "$site/soundpack"
mkdir -p "$site/soundpack"
tool="$build_dir/tools/soundpack/ormhold-soundpack"
if [ -x "$tool" ]; then
  "$tool" pack "$site"  # each sound goes to <dir>/soundpack/<name>.ogg
else
  echo "Development soundpack of the Ormhold client." >"$site/soundpack/README.txt"
fi
"$build_dir/tools/soundpack_list/ormhold-soundpack-list" "$site/soundpack" >/dev/null
