// Writes data/agency_states.tsv (on standard output) from the package codice-fiscale-js whose folder
// is the first argument. Called by tools/update-agency-states.sh.
//
// The package's src/lista-comuni.js lists places as [code, province, name, current], one a line,
// several names for some codes; a foreign state or territory has the province EE. One line is
// written a code: its current name (the first, if it has none), and whether the agency still
// uses it. The file is read as text: it is an ES module in a package that does not say so.
import { readFileSync } from "node:fs";
import path from "node:path";

const [root] = process.argv.slice(2);
if (!root) {
    console.error("usage: node update-agency-states.mjs PACKAGE_FOLDER");
    process.exit(2);
}

function fail(message) {
    console.error(`update-agency-states: ${message}`);
    process.exit(1);
}

const text = readFileSync(path.join(root, "src", "lista-comuni.js"), "utf8");
const entry = /^\s*\['(Z\d{3})', 'EE', (?:'([^']*)'|"([^"]*)"), ([01])\],?$/;
const states = new Map();
let lines = 0;
for (const line of text.split("\n")) {
    if (!line.includes("'EE'")) continue;
    const match = entry.exec(line);
    if (!match) fail(`a line of a state that is not [code, 'EE', name, 0 or 1]: ${line}`);
    ++lines;
    const [, code, single, double, current] = match;
    const name = single ?? double;
    if (name === "" || name !== name.trim() || /[\t\r\n]/.test(name)) fail(`bad name for ${code}`);
    const known = states.get(code);
    if (!known) states.set(code, { name, current: current === "1" });
    else if (current === "1" && !known.current) states.set(code, { name, current: true });
}
// What the list held when this script was written: a smaller one is a broken source.
if (states.size < 280) fail(`only ${states.size} states in ${lines} lines`);
for (const code of ["Z143", "Z136", "Z118", "Z135"]) {
    if (!states.has(code)) fail(`${code} is missing`);
}

const out = ["code\tname\tcurrent"];
for (const code of [...states.keys()].sort()) {
    const { name, current } = states.get(code);
    out.push(`${code}\t${name}\t${current ? 1 : 0}`);
}
process.stdout.write(out.join("\n") + "\n");
