// Writes data/given_names_female.tsv, data/given_names_male.tsv, data/surnames.tsv and
// data/names_added.tsv from the ranked lists in tools/names/. Called by tools/update-names.sh.
//
// The lists give an order of frequency but no counts, so each name's weight follows Zipf's law,
// weight = round(100000 / rank^0.5). The exponent 0.5 is what a least-squares fit of log count on
// log rank gives for the published national counts of the ten most frequent surnames (0.50) and
// for ISTAT's counts of the thirty most frequent names of boys born 1999-2015 (0.49); an exponent
// of 1 would give Rossi one person in seven. A name of names_added.tsv gets the weight of the
// rank just after the last line of its list.
import { readFileSync, writeFileSync, renameSync } from "node:fs";
import path from "node:path";

const [repo] = process.argv.slice(2);
if (!repo) {
    console.error("usage: node update-names.mjs REPOSITORY");
    process.exit(2);
}
const sources = path.join(repo, "tools", "names");
const data = path.join(repo, "data");
const scale = 100000;
const exponent = 0.5;
const weight = (rank) => Math.round(scale / rank ** exponent);
const lists = [
    { key: "female", source: "female.txt", out: "given_names_female.tsv", min: 150 },
    { key: "male", source: "male.txt", out: "given_names_male.tsv", min: 150 },
    { key: "surnames", source: "surnames.txt", out: "surnames.tsv", min: 500 },
];

function fail(message) {
    console.error(`update-names: ${message}`);
    process.exit(1);
}

const lower = "a-zàèéìíòóù";
// Each word starts with a capital; words are joined by a space or an apostrophe (D'Angelo,
// Dell'Acqua, De Luca, Pier Paolo).
const wellFormed = new RegExp(`^[A-Z][${lower}]*(?:(?: |')[A-Z][${lower}]*)*$`);

function checkName(name, where) {
    if (name !== name.normalize("NFC")) fail(`${where}: ${JSON.stringify(name)} is not in NFC`);
    if (!wellFormed.test(name)) fail(`${where}: ${JSON.stringify(name)} is not a name as written`);
}

function lines(file) {
    return readFileSync(path.join(sources, file), "utf8").split("\n").filter((l) => l !== "" && !l.startsWith("#"));
}

const rows = {};
for (const list of lists) {
    const names = lines(list.source);
    const seen = new Set();
    names.forEach((name, i) => {
        checkName(name, `${list.source}:${i + 1}`);
        if (seen.has(name)) fail(`${list.source}: ${name} occurs twice`);
        seen.add(name);
    });
    if (names.length < list.min) fail(`${list.source}: ${names.length} names, at least ${list.min} wanted`);
    list.names = names;
    rows[list.key] = names.map((name, i) => [name, weight(i + 1)]);
}

const added = [];
for (const [i, line] of lines("added.tsv").entries()) {
    const [key, name, why, ...rest] = line.split("\t");
    const list = lists.find((l) => l.key === key);
    if (!list || !name || !why || rest.length) fail(`added.tsv:${i + 1}: want list, name and why`);
    checkName(name, `added.tsv:${i + 1}`);
    if (list.names.includes(name) || added.some((a) => a[0] === key && a[1] === name))
        fail(`added.tsv: ${name} is already in ${key}`);
    added.push([key, name, weight(list.names.length + 1), why]);
}

// The forms the program must meet, looked for in each list together with its added names.
const all = (key) => [...rows[key].map((r) => r[0]), ...added.filter((a) => a[0] === key).map((a) => a[1])];
const consonants = (name) => name.replace(/[^A-Za-z]/g, "").replace(/[aeiou]/gi, "").length;
const wanted = [
    ["male", "Nicolò"], ["male", "Noè"], ["male", "Mosè"],
    ["male", "Cristoforo"], ["male", "Francesco"], ["male", "Gianfranco"],
    ["surnames", "D'Angelo"], ["surnames", "De Luca"], ["surnames", "Dell'Acqua"], ["surnames", "Giuffrè"],
    ["surnames", "Rao"], ["surnames", "Ioio"], ["surnames", "Aiello"],
];
for (const [key, name] of wanted)
    if (!all(key).includes(name)) fail(`${name} is missing from ${key}`);
const forms = {
    "an apostrophe": (n) => n.includes("'"),
    "a space": (n) => n.includes(" "),
    "an accented final vowel": (n) => /[àèéìíòóù]$/.test(n),
};
const formsWanted = { female: ["a space"], male: ["a space", "an accented final vowel"],
    surnames: ["an apostrophe", "a space", "an accented final vowel"] };
for (const [key, wantedForms] of Object.entries(formsWanted))
    for (const form of wantedForms)
        if (!all(key).some(forms[form])) fail(`no name with ${form} in ${key}`);
if (!all("surnames").some((n) => consonants(n) === 0)) fail("no surname without consonants");
if (all("male").filter((n) => consonants(n) >= 4).length < 10) fail("too few male names with four or more consonants");

function write(file, header, body) {
    const target = path.join(data, file);
    writeFileSync(`${target}.new`, [header, ...body.map((r) => r.join("\t"))].join("\n") + "\n");
    renameSync(`${target}.new`, target);
    console.log(`update-names: wrote ${body.length} names to ${target}`);
}
// surnames.tsv is written by tools/update-surnames.sh, from this list and two more.
for (const list of lists) if (list.key !== "surnames") write(list.out, "name\tweight", rows[list.key]);
write("names_added.tsv", "list\tname\tweight\twhy", added);
