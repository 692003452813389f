#!/usr/bin/env bash
# Follows README.md on a fresh minimal Debian 12: makes a bookworm root with debootstrap
# (--variant=minbase, plus git) from the Debian archive this machine's apt uses, puts a clean
# clone of the current commit in it, and runs there the README's build-and-run command (whose
# program may end at "no display") and its test command (which must pass). Before that, it checks
# that the set-up script, run by a user who is neither root nor has sudo, says what to do and
# fails. Prints the time of each step. Needs root and the network to the archive; takes minutes.
#   tools/fresh-machine-check.sh [--mirror URL] [--keep]
# --mirror URL   the Debian archive to use instead of the one apt is configured with
# --keep         leave the root in place (its path is printed) instead of removing it
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mirror=
keep=0
while (($#)); do
    case $1 in
    --mirror) mirror=${2:?--mirror needs a URL}; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--mirror URL] [--keep]" >&2; exit 2 ;;
    esac
done

fail() { echo "FAIL: $*" >&2; exit 1; }
[[ $(id -u) -eq 0 ]] || fail "debootstrap and chroot need root"
command -v debootstrap >/dev/null ||
    fail "debootstrap is missing: apt-get install --no-install-recommends debootstrap"

# The configured sources as "TYPE URI SUITE COMPONENTS...", one a line, from both the one-line
# format (sources.list, *.list) and the deb822 format (*.sources); disabled entries left out.
configured_sources() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $f ]] || continue
        sed -E 's/#.*//; s/\[[^]]*\]//' "$f" | awk '$1 ~ /^deb(-src)?$/ && NF >= 4'
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f $f ]] || continue
        awk '
            function flush(    u, s, nu, ns, uris, suites) {
                if (types != "" && tolower(enabled) != "no") {
                    nu = split(uri, uris, " "); ns = split(suite, suites, " ")
                    for (u = 1; u <= nu; u++)
                        for (s = 1; s <= ns; s++)
                            if (types ~ /(^| )deb( |$)/) print "deb", uris[u], suites[s], comps
                }
                types = uri = suite = comps = ""; enabled = "yes"
            }
            BEGIN { enabled = "yes" }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            /^[^ \t]/ {
                key = tolower($1); sub(/:$/, "", key)
                value = $0; sub(/^[^:]*:[ \t]*/, "", value)
                if (key == "types") types = value
                else if (key == "uris") uri = value
                else if (key == "suites") suite = value
                else if (key == "components") comps = value
                else if (key == "enabled") enabled = value
            }
            END { flush() }' "$f"
    done
}

# The first configured binary source of SUITE with the main component: its URI.
source_of() {
    configured_sources | awk -v suite="$1" '
        $1 == "deb" && $3 == suite { for (i = 4; i <= NF; i++) if ($i == "main") { print $2; exit } }'
}

[[ -n $mirror ]] || mirror=$(source_of bookworm)
[[ -n $mirror ]] ||
    fail "apt has no 'bookworm main' source configured here; give one with --mirror URL"
updates=$(source_of bookworm-updates)
security=$(source_of bookworm-security)

commit=$(git -C "$repo" rev-parse HEAD)
[[ -z $(git -C "$repo" status --porcelain --untracked-files=no) ]] ||
    echo "note: uncommitted changes are not part of the check; it takes commit ${commit:0:12}"

work=$(mktemp -d /var/tmp/larvanto-fresh.XXXXXX)
root=$work/root
mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -R "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null || true
    done
    if ((keep)); then
        echo "the root stays in $root"
    else
        rm -rf --one-file-system "$work"
    fi
}
trap cleanup EXIT

timings=()
# step NAME COMMAND...: runs COMMAND with its output in the log, and records its time.
step() {
    local name=$1 start status=0
    shift
    echo "== $name"
    start=$EPOCHREALTIME
    "$@" || status=$?
    timings+=("$(awk -v name="$name" -v start="$start" -v end="$EPOCHREALTIME" \
        'BEGIN { printf "%-48s %7.1f s", name, end - start }')")
    return $status
}

report() {
    echo
    echo "Fresh-machine check of ${commit:0:12} from $mirror:"
    printf '  %s\n' "${timings[@]}"
}

bootstrap() {
    debootstrap --variant=minbase --include=git bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
        { tail -n 20 "$work/debootstrap.log" >&2; return 1; }
    {
        echo "deb $mirror bookworm main"
        [[ -z $updates ]] || echo "deb $updates bookworm-updates main"
        [[ -z $security ]] || echo "deb $security bookworm-security main"
    } >"$root/etc/apt/sources.list"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# /dev is bound recursively and made a slave, so that unmounting it leaves the host's alone.
mount_system() {
    mount -t proc proc "$root/proc" && mounted+=("$root/proc")
    mount -t sysfs sysfs "$root/sys" && mounted+=("$root/sys")
    mount --rbind /dev "$root/dev" && mounted+=("$root/dev") && mount --make-rslave "$root/dev"
}

clone() {
    git clone --quiet --no-hardlinks "$repo" "$root/srv/larvanto" &&
        git -C "$root/srv/larvanto" checkout --quiet --detach "$commit"
}

# in_root [--user FOLDER] COMMAND: runs the shell COMMAND in the clone inside the root, as root
# (or in FOLDER, a path inside the root, as nobody), with a clean environment as a fresh login has
# it: no display.
in_root() {
    local who=() home=/root folder=/srv/larvanto
    if [[ $1 == --user ]]; then
        who=(--userspec=nobody:nogroup)
        home=/tmp
        folder=$2
        shift 2
    fi
    chroot "${who[@]}" "$root" /usr/bin/env -i HOME=$home LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "cd $folder && $1"
}

# readme_command HEADING: the shell block that follows the README's heading HEADING.
readme_command() {
    awk -v heading="## $1" '
        $0 == heading { inside = 1; next }
        inside && /^## / { exit }
        inside && /^```sh$/ { block = 1; next }
        block && /^```$/ { exit }
        block { print }' "$root/srv/larvanto/README.md"
}

# nobody runs the set-up script from a copy in a folder of mode 0755: the clone is root's, and a
# umask of 077 would close it to others.
without_sudo() {
    local out status=0 copy
    copy=$(mktemp -d "$root/tmp/larvanto-setup.XXXXXX") && chmod 0755 "$copy" &&
        mkdir -m 0755 "$copy/tools" &&
        install -m 0755 "$root/srv/larvanto/tools/install-deps.sh" "$copy/tools/" || return
    out=$(in_root --user "${copy#"$root"}" ./tools/install-deps.sh 2>&1) || status=$?
    rm -rf "$copy"
    echo "$out"
    ((status != 0)) || { echo "it succeeded without installing anything" >&2; return 1; }
    grep -q 'apt-get install -y' <<<"$out" ||
        { echo "its message does not give the apt-get command to run as root" >&2; return 1; }
}

build_and_run() {
    local status
    in_root "$run_command" 2>&1 | tee "$work/run.log"
    status=${PIPESTATUS[0]}
    ((status == 0)) && return 0
    # With no X server the program may only say so: the build before it succeeded.
    [[ $status == 1 ]] && tail -n 1 "$work/run.log" | grep -q '^larvanto: no display found'
}

run_command=
test_command=
step "debootstrap bookworm (minbase + git)" bootstrap || { report; fail "debootstrap failed"; }
step "mount /proc, /sys, /dev" mount_system || { report; fail "could not mount into the root"; }
step "clone ${commit:0:12}" clone || { report; fail "could not clone the repository"; }
run_command=$(readme_command "Build and run")
test_command=$(readme_command "Run the tests")
[[ -n $run_command && -n $test_command ]] || fail "README.md lacks a build or test command"
step "set-up script as a user without root or sudo" without_sudo ||
    { report; fail "the set-up script did not refuse clearly without root or sudo"; }
echo "-- $run_command"
step "README build-and-run command" build_and_run ||
    { report; fail "the build-and-run command failed (log above)"; }
echo "-- $test_command"
step "README test command" in_root "$test_command" ||
    { report; fail "the test command failed (log above)"; }
report
echo "PASS: the README's commands work on a fresh Debian 12"
