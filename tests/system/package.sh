#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root (never installs it), checks what it
# holds and what it depends on, and starts the unpacked program through its launcher.
#   package.sh CPACK_CONFIG
# shellcheck source=tests/system/lib.sh
source "$(dirname "$0")/lib.sh"

cpack -G DEB --config "$1" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$scratch/cpack.log")"
debs=("$scratch"/package/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
note "built $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
depended=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for needed in fonts-dejavu-core qt6-translations-l10n libqt6widgets6 libqt6gui6 libqt6core6 libsqlite3-0 libc6; do
    grep -qx "$needed" <<<"$depended" || fail "Depends does not name $needed: $depends"
done
note "Depends: $depends"

root=$scratch/root
dpkg-deb -x "$deb" "$root"

icons=()
for size in 16 32 48 64 128 256; do
    icons+=("./usr/share/icons/hicolor/${size}x${size}/apps/larvanto.png")
done
expected=$(printf '%s\n' ./usr/bin/larvanto ./usr/lib/larvanto/larvanto \
    ./usr/lib/larvanto/larvanto-window.so ./usr/lib/larvanto/Comuni.mdb \
    ./usr/share/applications/larvanto.desktop \
    ./usr/share/metainfo/io.github.larvanto.Larvanto.metainfo.xml "${icons[@]}" | sort)
actual=$(cd "$root" && find . ! -type d | sort)
[[ $actual == "$expected" ]] ||
    fail "the package holds other files than expected:$(diff <(echo "$expected") <(echo "$actual"))"

[[ -L $root/usr/bin/larvanto && $(readlink "$root/usr/bin/larvanto") == ../lib/larvanto/larvanto ]] ||
    fail "usr/bin/larvanto is not the relative symlink ../lib/larvanto/larvanto"
[[ -x $root/usr/lib/larvanto/larvanto ]] || fail "the program is not executable"
[[ $(head -c 15 "$root/usr/lib/larvanto/Comuni.mdb") == "SQLite format 3" ]] ||
    fail "Comuni.mdb is not an SQLite database"
for icon in "${icons[@]}"; do
    size=${icon#./usr/share/icons/hicolor/}
    size=${size%%/*}
    [[ $(identify -format '%wx%h' "$root/$icon") == "$size" ]] || fail "$icon is not $size"
done
appstreamcli validate-tree --no-net "$root/usr" >"$scratch/validate.log" 2>&1 ||
    fail "the unpacked tree does not validate: $(cat "$scratch/validate.log")"
note "the layout is as expected"

start_display
start_program "$root/usr/bin/larvanto"
await_main_window
[[ $(visible_windows) == "$wid" ]] ||
    fail "the unpacked program did not start cleanly (no directory beside it?):$(describe_windows)"
press Escape
box=$(await_window "the question after Esc" '^Ke famo!\?!\?!$')
answer "$box" alt+s
await_exit
((status == 0)) || fail "the unpacked program ended with status $status"
note "the unpacked program starts through its launcher and ends"
