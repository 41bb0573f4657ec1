#!/usr/bin/env bash
# The Debian package built from the build tree: cpack makes one .deb whose Depends come from the
# binary's libraries; unpacked into a scratch root it holds the binary, a valid menu entry, a
# valid AppStream description and the icon at every hicolor size, all naming each other
# consistently; and the packaged binary answers --version with the build's version.
#   package_test.sh APP BUILD_DIR
source "$(dirname "$0")/lib.sh"
BUILD_DIR=$2

for tool in cpack dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (dpkg-dev, cmake)"
    exit 77
  fi
done
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null ||
    fail "$tool is missing: scripts/install-deps.sh test installs it"
done
[ -f "$BUILD_DIR/CPackConfig.cmake" ] || fail "no CPackConfig.cmake in $BUILD_DIR"
version=$(sed -n 's/^QUORVEL_VERSION:STRING=//p' "$BUILD_DIR/CMakeCache.txt")
[ -n "$version" ] || fail "no QUORVEL_VERSION in $BUILD_DIR/CMakeCache.txt"

out="$E2E_TMP/out"
root="$E2E_TMP/root"
mkdir -p "$out" "$root"
(cd "$out" && cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$out" >"$E2E_TMP/cpack.log" 2>&1) ||
  { tail -n 30 "$E2E_TMP/cpack.log" >&2; fail "cpack failed"; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorvel ] || fail "package name '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "package version '$(field Version)', want $version"
[ "$(field Section)" = utils ] || fail "section '$(field Section)'"
depends=$(field Depends)
# The modules loaded on first use bring theirs: sound (Qt Multimedia), system voices, HTTP
# (Qt Network) and the Wayland idle time (libwayland-client).
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libqt6multimedia6 libqt6texttospeech6 libqt6network6 libwayland-client0 libc6; do
  # A package name in the list, not a prefix of a longer one.
  grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

dpkg-deb -x "$deb" "$root"
bin="$root/usr/bin/quorvel"
desktop="$root/usr/share/applications/quorvel.desktop"
metainfo="$root/usr/share/metainfo/com.brenwick.quorvel.metainfo.xml"
[ -x "$bin" ] || fail "no executable usr/bin/quorvel"
[ -f "$desktop" ] || fail "no menu entry usr/share/applications/quorvel.desktop"
[ -f "$metainfo" ] || fail "no usr/share/metainfo/com.brenwick.quorvel.metainfo.xml"
# The modules lie where the binary looks for them: <bin>/../<libdir>/quorvel.
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$BUILD_DIR/CMakeCache.txt")
for module in quorvel-sound quorvel-speech quorvel-microphone quorvel-network quorvel-svg \
  quorvel-wayland-idle; do
  [ -f "$root/usr/$libdir/quorvel/$module.so" ] || fail "no module usr/$libdir/quorvel/$module.so"
done

desktop-file-validate "$desktop" || fail "the menu entry does not validate"
appstreamcli validate --no-net "$metainfo" || fail "the AppStream description does not validate"

# The names point at each other: the menu entry starts the packaged binary and shows the
# packaged icon, and the description launches that menu entry.
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Exec | cut -d' ' -f1)" = quorvel ] || fail "Exec is '$(key Exec)'"
icon=$(key Icon)
[ -n "$icon" ] || fail "the menu entry has no Icon"
grep -q "<launchable type=\"desktop-id\">quorvel.desktop</launchable>" "$metainfo" ||
  fail "the description does not launch quorvel.desktop"
grep -q "<binary>quorvel</binary>" "$metainfo" || fail "the description does not provide quorvel"
grep -q "<release version=\"$version\"" "$metainfo" || fail "no release $version in the description"

hicolor="$root/usr/share/icons/hicolor"
[ -s "$hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg"
for size in 16 22 24 32 48 64 128 256 512; do
  png="$hicolor/${size}x${size}/apps/$icon.png"
  [ -s "$png" ] || fail "no ${size}x${size} icon"
  # PNG signature, then width and height in the IHDR chunk (bytes 16-23, big-endian).
  [ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "${size}x${size} is no PNG"
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "${size}x${size} icon is ${w}x${h}"
done

# The packaged binary runs against the system's libraries. An app that does not know --version
# starts its window instead and is stopped by the timeout.
set +e
answer=$(QT_QPA_PLATFORM=offscreen timeout 10 "$bin" --version 2>"$E2E_TMP/version.err")
rc=$?
set -e
[ "$rc" -eq 0 ] || { cat "$E2E_TMP/version.err" >&2; fail "quorvel --version exited with $rc"; }
[ "$answer" = "Quorvel $version" ] || fail "quorvel --version said '$answer', want 'Quorvel $version'"
echo "PASS: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB), Depends: $depends"
