#!/usr/bin/env bash
# Every recipe of README.md and docs/*.md run as a user types it: the sh and bash blocks of each
# page in order, each block in bash -e, in a folder of the page's own that stands for a clone:
# `larvanto` is the built program, build/default/ holds it and make-directory, data/ is the
# source's. A block fails when it ends with another status than its mark says (0 unless "exit N"),
# writes anything on standard error, or writes other than the output block after it. The psql
# blocks run on a private PostgreSQL server, started here; without Debian's postgresql they are
# skipped, and said so. docs/testing.md has the marks.
#   doc_recipes.sh PROGRAM MAKE_DIRECTORY SOURCE_DIR
set -uo pipefail
program=$1 make_directory=$2 source=$3
blocks=$(dirname "$0")/doc_blocks.py
work=$(mktemp -d)
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# The private server: its folder, the user it runs as and the role the recipes connect as.
postgres=() pg_folder= pg_ctl=
# as_server COMMAND...: runs it as the server's user, from a folder that user may enter.
as_server() { (cd "$pg_folder" && "${postgres[@]}" "$@"); }
stop_postgres() {
    [[ -n $pg_folder && -e $pg_folder/data/postmaster.pid ]] &&
        as_server "$pg_ctl" -D "$pg_folder/data" -m fast -w stop >/dev/null
}
trap 'stop_postgres; rm -rf "$work" ${pg_folder:+"$pg_folder"}' EXIT

start_postgres() {
    local bin me
    bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    [[ -x $bin/initdb && -x $bin/pg_ctl ]] || { echo "no PostgreSQL server programs"; return 1; }
    me=$(id -un)
    # The server refuses to run as root: root's recipes reach it as role root, run by postgres.
    if [[ $me == root ]]; then
        id postgres >/dev/null 2>&1 || { echo "no user postgres to run the server"; return 1; }
        postgres=(runuser -u postgres --)
    fi
    pg_folder=$(mktemp -d)
    chmod 755 "$pg_folder"
    [[ $me == root ]] && chown postgres "$pg_folder"
    pg_ctl=$bin/pg_ctl
    local pg=(-h "$pg_folder" -p 5432 -U postgres)
    if ! as_server "$bin/initdb" -D "$pg_folder/data" -A trust -U postgres \
            >"$pg_folder/initdb.log" 2>&1 ||
        ! as_server "$pg_ctl" -D "$pg_folder/data" -l "$pg_folder/server.log" -w \
            -o "-k $pg_folder -c listen_addresses= -p 5432" start >/dev/null ||
        ! "$bin/createuser" "${pg[@]}" -s "$me" || ! "$bin/createdb" "${pg[@]}" -O "$me" persons; then
        echo "the private server did not start: $(tail -n 3 "$pg_folder"/*.log)"
        return 2
    fi
}

# Without the server's programs the psql recipes are skipped; a server that is there and does not
# start is a failure.
pg_host=
start_postgres >"$work/postgres.txt"
case $? in
0)
    pg_host=$pg_folder
    echo "-- a private PostgreSQL server in $pg_folder"
    ;;
1) echo "SKIP: the psql recipes: $(cat "$work/postgres.txt")" ;;
*) fail "the psql recipes: $(cat "$work/postgres.txt")" ;;
esac

# Read whole, not through grep -q: with pipefail, a grep that quits at its first match can end ldd
# by SIGPIPE on a busy machine, and the pipeline then reads as no match.
sanitized=
case $(ldd "$program" 2>/dev/null) in *libasan*) sanitized=1 ;; esac

# run_page PAGE: runs the page's recipes, in order, in a folder of its own.
run_page() {
    local page=$1 name=${1#"$source"/} folder="$work/page" n meta line status want
    rm -rf "$folder"
    mkdir -p "$folder/blocks" "$folder/bin" "$folder/home" "$folder/build/default/tools/make-directory"
    /usr/bin/python3 "$blocks" "$page" "$folder/blocks" || { fail "$name: its blocks cannot be read"; return; }
    ln -s "$program" "$folder/bin/larvanto"
    ln -s "$program" "$folder/build/default/larvanto"
    ln -s "$make_directory" "$folder/build/default/tools/make-directory/make-directory"
    ln -s "$source/data" "$folder/data"
    # The library, its header and the Python package and SQLite extension built on it, where a
    # build of the clone has them.
    ln -s "$source/library" "$folder/library"
    local built file
    built=$(dirname "$(readlink -f "$program")")
    for file in python liblarvanto.so.1 liblarvanto.so larvanto_sqlite.so Comuni.mdb; do
        [[ -e $built/$file && ! -e $folder/build/default/$file ]] &&
            ln -s "$built/$file" "$folder/build/default/$file"
    done
    for ((n = 1; ; n++)); do
        [[ -e $folder/blocks/$n.sh ]] || break
        read -r line meta <"$folder/blocks/$n.meta"
        if [[ $meta == not-run* ]]; then
            echo "-- $name:$line not run: ${meta#not-run }"
            continue
        fi
        # A sanitizer build's library cannot be loaded by python3, sqlite3 or a program built
        # without the sanitizers, as these recipes do: they run in the other builds.
        if [[ -n $sanitized ]] && grep -qE 'larvanto_sqlite|build/default/python|liblarvanto' \
            "$folder/blocks/$n.sh"; then
            echo "SKIP: $name:$line: the library of a sanitizer build"
            continue
        fi
        if grep -qw psql "$folder/blocks/$n.sh" && [[ -z $pg_host ]]; then
            echo "SKIP: $name:$line: no private PostgreSQL server"
            continue
        fi
        want=0
        [[ $meta == exit* ]] && want=${meta#exit }
        (cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY -u PGDATABASE -u PGUSER \
            PATH="$folder/bin:$PATH" HOME="$folder/home" LANG=C.UTF-8 \
            ${pg_host:+PGHOST="$pg_host" PGPORT=5432} \
            timeout 300 bash -e "blocks/$n.sh") \
            >"$folder/blocks/$n.stdout" 2>"$folder/blocks/$n.stderr"
        status=$?
        [[ $status == "$want" ]] || fail "$name:$line ended with status $status, not $want"
        [[ -s $folder/blocks/$n.stderr ]] &&
            fail "$name:$line wrote on standard error: $(head -c 2000 "$folder/blocks/$n.stderr")"
        if [[ -e $folder/blocks/$n.out ]] && ! cmp -s "$folder/blocks/$n.out" "$folder/blocks/$n.stdout"; then
            fail "$name:$line wrote other than the page shows:
$(diff "$folder/blocks/$n.out" "$folder/blocks/$n.stdout" | head -n 20)"
        fi
        echo "-- $name:$line status $status"
    done
    rm -rf "$folder"
}

pages=("$source/README.md" "$source"/docs/*.md)
for page in "${pages[@]}"; do
    run_page "$page"
done
exit $failed
