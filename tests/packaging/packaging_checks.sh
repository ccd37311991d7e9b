#!/usr/bin/env bash
# The installation and the Debian package, checked as a packager and a player
# meet them:
#   packaging_checks.sh install-tree BUILD_DIR   cmake --install into a DESTDIR
#       under another prefix: the tree, the desktop entry, the AppStream data
#   packaging_checks.sh deb BUILD_DIR OUT        cpack -G DEB: lintian finds no
#       error, the dependencies come from the linked libraries, and the client
#       unpacked (dpkg-deb -x) into OUT/root prints its version
#   packaging_checks.sh login OUT                the unpacked client, on this
#       display, logs in to the unpacked development server
# A failed check prints what it found and ends with status 1.
set -uo pipefail

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Waits up to a minute for a command to succeed: a limit for a stuck
# program, not a measure of speed.
wait_until() {
  for _ in $(seq 600); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

install_tree() {
  local build=$1
  scratch=$(mktemp -d /tmp/ormhold-install-tree.XXXXXX)
  trap 'rm -rf "$scratch"' EXIT
  local prefix=/opt/ormhold-test
  DESTDIR=$scratch cmake --install "$build" --prefix "$prefix" > "$scratch.log" 2>&1 \
    || { cat "$scratch.log"; rm -f "$scratch.log"; fail "cmake --install"; }
  rm -f "$scratch.log"
  [ "$(ls "$scratch")" = opt ] || fail "files outside the prefix: $(ls "$scratch")"
  local root=$scratch$prefix

  local programs=(games/ormhold bin/ormhold-devserver bin/ormhold-keytool bin/ormhold-soundpack bin/ormhold-soundpack-list)
  for program in "${programs[@]}"; do
    [ -x "$root/$program" ] || fail "no program $program"
    if readelf -d "$root/$program" | grep -E 'R(UN)?PATH' | grep -q "$build"; then
      fail "$program looks for libraries in the build directory"
    fi
  done
  local files=(
    share/applications/ormhold.desktop
    share/metainfo/com.ormhold.client.metainfo.xml
    share/icons/hicolor/scalable/apps/ormhold.svg
    share/man/man6/ormhold.6.gz
    share/man/man1/ormhold-devserver.1.gz
    share/doc/ormhold/copyright
    share/doc/ormhold/changelog.gz
  )
  if [ "${ORMHOLD_OWN_KEY_SET:-}" != 1 ]; then
    files+=(share/ormhold/devserver-keys/server.key share/ormhold/devserver-keys/root.pub)
  elif [ -e "$root/share/ormhold/devserver-keys" ]; then
    fail "a key set of one's own is installed"
  fi
  for file in "${files[@]}"; do
    [ -s "$root/$file" ] || fail "no file $file"
  done
  for size in 16 32 48 64 128 256; do
    local png=$root/share/icons/hicolor/${size}x${size}/apps/ormhold.png
    [ "$(identify -format '%wx%h' "$png" 2>&1)" = "${size}x${size}" ] || fail "icon $png is not ${size}x${size}"
  done
  zcat "$root/share/man/man6/ormhold.6.gz" | grep -q '^\.TH ORMHOLD 6' || fail "the manual page is not ormhold(6)"

  # The installed server reads the key set installed beside it, not the build's:
  # spoilt there, it refuses to start and names it.
  if [ "${ORMHOLD_OWN_KEY_SET:-}" != 1 ]; then
    local keys=$root/share/ormhold/devserver-keys
    echo "not a key" > "$keys/server.key"
    local refusal
    # (A server that starts instead would run on: the time limit ends it.)
    refusal=$(timeout 60 "$root/bin/ormhold-devserver" --port 0 --data "$scratch/data" 2>&1 < /dev/null)
    grep -qF "$keys" <<< "$refusal" || fail "the installed server did not use its key set: $refusal"
  fi

  desktop-file-validate "$root/share/applications/ormhold.desktop" || fail "desktop-file-validate"
  grep -qx 'Categories=Game;RolePlaying;' "$root/share/applications/ormhold.desktop" || fail "the desktop entry is not a game"
  appstreamcli validate --no-net "$root/share/metainfo/com.ormhold.client.metainfo.xml" || fail "appstreamcli validate"
  echo "installed tree is complete"
}

deb() {
  local build=$1 out=$2
  rm -rf "$out"
  mkdir -p "$out"
  (cd "$build" && cpack -G DEB -B "$out/cpack") > "$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack"; }
  local package
  package=$(ls "$out"/cpack/ormhold_*.deb 2>/dev/null | head -n 1)
  [ -n "$package" ] || { cat "$out/cpack.log"; fail "cpack made no ormhold package"; }

  local depends
  depends=$(dpkg-deb -f "$package" Depends)
  echo "Depends: $depends"
  for library in libc6 libwxgtk3.2 libssl3 libportaudio2 libvorbisfile3 libprotobuf-lite; do
    grep -q "$library" <<< "$depends" || fail "Depends lacks $library"
  done

  lintian --fail-on error --tag-display-limit 0 "$package" > "$out/lintian.txt" 2>&1
  local lintian_status=$?
  cat "$out/lintian.txt"
  [ $lintian_status = 0 ] || fail "lintian reports errors"

  dpkg-deb -x "$package" "$out/root" || fail "dpkg-deb -x"
  local version
  version=$(env -u DISPLAY HOME="$out" XDG_CONFIG_HOME="$out/config" "$out/root/usr/games/ormhold" --version)
  [ "$version" = "ormhold 1.105-w32-rc1" ] || fail "the unpacked client's version is '$version'"
  echo "package $package is sound"
}

login() {
  local out
  out=$(realpath "$1")
  [ -n "${DISPLAY:-}" ] || fail "needs a display"
  local root=$out/root
  [ -x "$root/usr/games/ormhold" ] || fail "no unpacked package in $out"
  scratch=$(mktemp -d /tmp/ormhold-installed-login.XXXXXX)
  server_pid="" client_pid=""
  trap 'kill $client_pid $server_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$scratch"' EXIT

  # The unpacked server finds the key set unpacked beside it by itself.
  "$root/usr/bin/ormhold-devserver" --port 0 --data "$scratch/server" --record "$scratch/record.jsonl" \
    > "$scratch/server.out" 2>&1 &
  server_pid=$!
  wait_until grep -q "listening on" "$scratch/server.out" || { cat "$scratch/server.out"; fail "the server did not start"; }
  local port
  port=$(sed -n 's/.*listening on .*:\([0-9]*\)$/\1/p' "$scratch/server.out" | head -n 1)

  mkdir -p "$scratch/home"
  (cd "$scratch/home" && exec env -u APPDATA -u USERPROFILE HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
     ORMHOLD_GAME_HOST=127.0.0.1 ORMHOLD_GAME_PORT="$port" ORMHOLD_SOUNDPACK_HOST=127.0.0.1 ORMHOLD_SOUNDPACK_PORT=1 \
     "$root/usr/games/ormhold") > "$scratch/client.out" 2>&1 &
  client_pid=$!

  local window=''
  find_window() { window=$(xdotool search --onlyvisible --name '^Ormhold' 2>/dev/null | head -n 1); [ -n "$window" ]; }
  wait_until find_window || { cat "$scratch/client.out"; fail "no client window"; }
  # Connected and authenticated: the server has recorded the version information.
  wait_until test -s "$scratch/record.jsonl" || { cat "$scratch/server.out"; fail "the client did not connect"; }
  xdotool mousemove --window "$window" 300 300

  # A new character: the name, then the password twice; each line once the server has it.
  recorded() { grep -qF "\"text\":\"$1\\n\"" "$scratch/record.jsonl"; }
  local lines=0
  typed_line_arrived() { [ "$(grep -c '"text":' "$scratch/record.jsonl")" -gt "$lines" ]; }
  for line in Zed secret1 secret1; do
    lines=$(grep -c '"text":' "$scratch/record.jsonl")
    xdotool type --delay 25 "$line"
    xdotool key Return
    wait_until typed_line_arrived || { cat "$scratch/record.jsonl"; fail "the server did not get the line '$line'"; }
  done
  recorded Zed || { cat "$scratch/record.jsonl"; fail "the server did not get the name"; }
  logged_in() { xdotool search --name '^Ormhold - Player Zed$' > /dev/null 2>&1; }
  wait_until logged_in || { cat "$scratch/client.out" "$scratch/record.jsonl"; fail "the client did not log in"; }
  echo "the installed client logged in"
}

case "${1:-}" in
  install-tree) install_tree "$2" ;;
  deb) deb "$2" "$3" ;;
  login) login "$2" ;;
  *) fail "usage: packaging_checks.sh install-tree BUILD | deb BUILD OUT | login OUT" ;;
esac
