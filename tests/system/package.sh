#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root (never installs it), checks what it
# holds, what it depends on and how its binaries are built, and starts the unpacked program
# through its launcher.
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
for needed in fonts-dejavu-core qt6-translations-l10n libqt6widgets6 libqt6gui6 libqt6core6 \
    libsqlite3-0 libc6; do
    grep -qx "$needed" <<<"$depended" || fail "Depends does not name $needed: $depends"
done
note "Depends: $depends"
[[ $(dpkg-deb -f "$deb" Version) == "$LARVANTO_VERSION" ]] ||
    fail "the package's version is $(dpkg-deb -f "$deb" Version), not $LARVANTO_VERSION"
[[ $(dpkg-deb -f "$deb" Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] ||
    fail "the maintainer is not 'Name <address>': $(dpkg-deb -f "$deb" Maintainer)"
# Maintainer scripts would run as root on every install; a private module needs no ldconfig.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
grep -qE '(^|/)(pre|post)(inst|rm)$' <<<"$control" &&
    fail "the package has maintainer scripts: ${control//$'\n'/ }"

root=$scratch/root
dpkg-deb -x "$deb" "$root"

icons=()
for size in 16 32 48 64 128 256; do
    icons+=("./usr/share/icons/hicolor/${size}x${size}/apps/larvanto.png")
done
expected=$(printf '%s\n' ./usr/bin/larvanto ./usr/lib/larvanto/larvanto \
    ./usr/lib/larvanto/larvanto-window.so ./usr/lib/larvanto/Comuni.mdb \
    ./usr/share/applications/larvanto.desktop \
    ./usr/share/metainfo/io.github.larvanto.Larvanto.metainfo.xml "${icons[@]}" \
    ./usr/share/man/man1/larvanto.1.gz ./usr/share/doc/larvanto/copyright \
    ./usr/share/doc/larvanto/changelog.gz ./usr/share/man/man3/larvanto.3.gz \
    ./usr/include/larvanto.h ./usr/share/pkgconfig/larvanto.pc \
    ./usr/lib/larvanto/liblarvanto.so.1 ./usr/lib/larvanto/liblarvanto.so.1.0.0 \
    ./usr/lib/larvanto/larvanto_sqlite.so \
    ./usr/lib/python3/dist-packages/larvanto-$LARVANTO_VERSION.dist-info/METADATA \
    ./usr/lib/python3/dist-packages/larvanto-$LARVANTO_VERSION.dist-info/entry_points.txt \
    ./usr/lib/python3/dist-packages/larvanto/{__init__,dask,faker,pytest_plugin}.py \
    "./usr/lib/python3/dist-packages/larvanto/_larvanto$(/usr/bin/python3 -c \
        'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')" | sort)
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

doc=$root/usr/share/doc/larvanto
top=$(gzip -dc "$doc/changelog.gz")
top=${top%%$'\n'*}
[[ $top == "larvanto ($LARVANTO_VERSION) "* ]] || fail "the changelog's top entry is not this version: $top"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
    fail "the copyright file is not in the machine-readable format"
for license in MIT CC-BY-3.0-IT; do
    grep -qx "License: $license" "$doc/copyright" || fail "the copyright file has no License: $license"
done
grep -q '^\.TH LARVANTO 1 ' <<<"$(gzip -dc "$root/usr/share/man/man1/larvanto.1.gz")" ||
    fail "larvanto.1.gz is not the manual page"
note "changelog, copyright and manual page are in place"

# Built as Debian builds its own: stripped of symbols and of the toolchain's notes, full RELRO
# with bindings resolved at start, a stack protector, a position-independent executable, and no
# RUNPATH. (Fortified calls are lintian's to judge: it knows which functions have a fortified form.)
for elf in "$root/usr/lib/larvanto/larvanto" "$root/usr/lib/larvanto/larvanto-window.so"; do
    name=${elf##*/}
    sections=$(readelf -SW "$elf")
    dynamic=$(readelf -dW "$elf")
    for section in .symtab .comment; do
        grep -qF " $section " <<<"$sections" && fail "$name keeps its $section section"
    done
    grep -qE '\((RPATH|RUNPATH)\)' <<<"$dynamic" && fail "$name has a search path: $(grep PATH <<<"$dynamic")"
    grep -q 'GNU_RELRO' <<<"$(readelf -lW "$elf")" || fail "$name has no RELRO segment"
    grep -qE '\(FLAGS\).*BIND_NOW' <<<"$dynamic" || fail "$name does not resolve its bindings at start"
    grep -q ' __stack_chk_fail@' <<<"$(readelf --dyn-syms -W "$elf")" || fail "$name has no stack protector"
done
grep -qE '\(FLAGS_1\).*PIE' <<<"$(readelf -dW "$root/usr/lib/larvanto/larvanto")" ||
    fail "the program is not a position-independent executable"
note "both binaries are stripped and hardened, with no RUNPATH"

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
