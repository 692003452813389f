#!/usr/bin/env bash
# Writes the seed corpora that are made rather than typed, and checks them in:
# - fuzz_command_line: the command lines of the README, each argument ended by a NUL;
# - fuzz_directory_audit: small directory files (pages of 512 bytes), most of them fit so that
#   mutations start from rows the bulk path reads, a few damaged as a file on disk gets damaged.
# Needs the sqlite3 shell and python3.
#   tests/fuzz/make_seeds.sh
set -euo pipefail
corpus=$(cd "$(dirname "$0")" && pwd)/corpus

out=$corpus/command_line
rm -rf "$out"
mkdir -p "$out"
# line NAME ARGUMENT...: one seed.
line() {
    local name=$1
    shift
    : >"$out/$name"
    for argument in "$@"; do
        printf '%s\0' "$argument" >>"$out/$name"
    done
}
line no_option
line help --help
line version --version
line csv_header --count 1000
line json --count 5 --format json
line jsonl_output --count 1000000 --format jsonl --output persons.jsonl
line tsv_no_header --count 100 --seed 42 --format tsv --no-header
line other_directory --count 1000 --directory my-comuni.mdb
line second_part --count 5905 --seed 7 --skip 4095 --no-header
line shard --count 100000 --seed 42 --skip 6300000 --jobs 1 --no-header --output shard-63.csv

out=$corpus/directory_audit
rm -rf "$out"
mkdir -p "$out"

schema="CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT);
CREATE INDEX COMUNI2L ON Comuni(COMU_DESCR COLLATE NOCASE);"

# make NAME SQL...: a database of 512-byte pages from the statements.
make() {
    local name=$1
    shift
    sqlite3 "$out/$name" "PRAGMA page_size = 512;" "$@"
}

# Fit files.
make three_rows "$schema" \
    "INSERT INTO Comuni VALUES ('Roma', 'RM', 'H501'), ('Milano', 'MI', 'F205'),
     ('Napoli', 'NA', 'F839');"
make accents_and_apostrophes "$schema" \
    "INSERT INTO Comuni VALUES ('Forlì', 'FC', 'D704'), ('Sant''Agata de'' Goti', 'BN', 'I197'),
     ('Bolzano/Bozen', 'BZ', 'A952'), ('Aosta', 'AO', 'A326'), ('Cefalù', 'PA', 'C421');"
# Enough rows for interior pages in the table and in the index.
make interior_pages "$schema" \
    "INSERT INTO Comuni WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
     SELECT char(65 + i % 21) || 'omune ' || i, 'P' || char(65 + i % 26), 'A' || (100 + i) FROM n;"
# A name of 200 bytes spills into an overflow page.
make overflow_page "$schema" \
    "INSERT INTO Comuni VALUES ('Roma', 'RM', 'H501'), ('Lu' || printf('%.*c', 198, 'x'), 'AL', 'E727');"
make columns_in_another_order \
    "CREATE TABLE Comuni (COMU_COD TEXT, Extra INTEGER, COMU_PROV TEXT, COMU_DESCR TEXT);
     CREATE INDEX COMUNI2L ON Comuni(COMU_DESCR COLLATE NOCASE);" \
    "INSERT INTO Comuni VALUES ('H501', 1, 'RM', 'Roma'), ('B157', 2, 'BS', 'Brescia');"
# Deleted rows leave free pages behind, and a pointer map.
make free_pages "PRAGMA auto_vacuum = INCREMENTAL;" "$schema" \
    "INSERT INTO Comuni WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
     SELECT 'Torino ' || i, 'TO', 'L219' FROM n;" \
    "DELETE FROM Comuni WHERE rowid > 3;"
make other_tables "$schema" \
    "CREATE TABLE Province (PROV TEXT PRIMARY KEY, NAME TEXT) WITHOUT ROWID;" \
    "INSERT INTO Province VALUES ('RM', 'Roma'), ('MI', 'Milano');" \
    "INSERT INTO Comuni VALUES ('Roma', 'RM', 'H501'), ('Milano', 'MI', 'F205');"

# Unfit or damaged files.
make null_code "$schema" "INSERT INTO Comuni VALUES ('Roma', 'RM', NULL);"
make a_view "CREATE TABLE Real (COMU_DESCR, COMU_PROV, COMU_COD);" \
    "CREATE VIEW Comuni AS SELECT * FROM Real;" "INSERT INTO Real VALUES ('Roma', 'RM', 'H501');"
make no_index "CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT);" \
    "INSERT INTO Comuni VALUES ('Roma', 'RM', 'H501');"

python3 - "$out" <<'EOF'
import pathlib, sys
out = pathlib.Path(sys.argv[1])
fit = (out / "three_rows").read_bytes()
# The first page only: the schema names pages that are not there.
(out / "truncated").write_bytes((out / "interior_pages").read_bytes()[:1024])
# Bytes 18 and 19 mark WAL mode, and no -wal lies beside it.
wal = bytearray(fit); wal[18] = wal[19] = 2
(out / "wal_mode").write_bytes(bytes(wal))
# A page size that is no power of two.
size = bytearray(fit); size[16:18] = (1000).to_bytes(2, "big")
(out / "bad_page_size").write_bytes(bytes(size))
# The index's copy of a name differs from the table's: a line break in it.
index = bytearray(fit)
at = index.index(b"Milano", 1024)
index[at + 3] = 0x0A
(out / "line_break_in_index").write_bytes(bytes(index))
(out / "empty").write_bytes(b"")
EOF
ls -l "$out"
