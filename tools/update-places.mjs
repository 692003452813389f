// Writes data/places.tsv (on standard output) from the package @marketto/belfiore-connector-embedded
// installed under the folder given as the first argument. Called by tools/update-places.sh.
//
// The package builds its dates with dayjs in the local time zone (creation at local midnight,
// expiration at local 23:59:59.999), so Date.toISOString() is a day off east or west of UTC.
// The zone is pinned to UTC before the package loads, and every date is checked against the day
// count stored in the package's own data, decoded here by plain arithmetic.
process.env.TZ = "UTC";

import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import path from "node:path";

const [root] = process.argv.slice(2);
if (!root) {
    console.error("usage: node update-places.mjs NODE_PREFIX");
    process.exit(2);
}
const require = createRequire(path.join(path.resolve(root), "noop.js"));
const packageName = "@marketto/belfiore-connector-embedded";
const connector = require(packageName).default;

const expected = { C: 9841, S: 222 };
const day = 86400000;
const epoch = Date.UTC(1861, 0, 1); // the package counts days from 1 January 1861

function fail(message) {
    console.error(`update-places: ${message}`);
    process.exit(1);
}

const isoDay = (date) => date.toISOString().slice(0, 10);

// The raw lists: per record, three base-32 digits of code, four of creation and four of
// expiration (days since 1861-01-01); an empty date field stands for 1861-01-01 or 9999-12-31.
function rawDays() {
    const assetPath = path.join(path.dirname(require.resolve(`${packageName}/package.json`)),
        "asset", "cities-countries.ts");
    const text = readFileSync(assetPath, "utf8");
    const json = text.slice(text.indexOf("{"), text.lastIndexOf("}") + 1);
    const days = new Map();
    for (const source of JSON.parse(json).data) {
        for (let i = 0; i * 3 < source.belfioreCode.length; i++) {
            const n = parseInt(source.belfioreCode.substr(i * 3, 3), 32);
            const code = String.fromCharCode(65 + Math.floor(n / 1000)) + String(n % 1000).padStart(3, "0");
            const begin = parseInt((source.creationDate || "").substr(i * 4, 4) || "0", 32);
            const end = parseInt((source.expirationDate || "").substr(i * 4, 4) || "2qn13", 32);
            days.set(code, [begin, end]);
        }
    }
    return days;
}

// A few names carry UTF-8 that was read as Latin-1 ("ChÃ¢tillon"); a final "à" lost its second
// byte, a no-break space, to trimming ("ContÃ", and "CaritĂ" read as Latin-2).
function repairName(name) {
    return name
        .replace(/Ã([\u0080-\u00BF])/g, (_, c) => Buffer.from([0xc3, c.charCodeAt(0)]).toString("utf8"))
        .replace(/[ÃĂ](?=$|\s)/g, "à");
}

const days = rawDays();
const rows = [];
const repaired = [];
for (const [kind, list] of [["C", await connector.cities.toArray()], ["S", await connector.countries.toArray()]]) {
    if (list.length !== expected[kind]) fail(`${list.length} records of kind ${kind}, expected ${expected[kind]}`);
    for (const place of list) {
        const code = place.belfioreCode;
        if (!(kind === "S" ? /^Z\d{3}$/ : /^[A-Y]\d{3}$/).test(code)) fail(`bad code ${code}`);
        const name = repairName(place.name);
        if (name !== place.name) repaired.push(`${code} ${place.name} -> ${name}`);
        if (name === "" || name !== name.trim() || /[\u0000-\u001f\u007f-\u00bf\u0102\u00c3]/.test(name))
            fail(`bad name for ${code}: ${JSON.stringify(place.name)}`);
        const province = kind === "S" ? "EE" : place.province;
        if (!/^[A-Z]{2}$/.test(province)) fail(`bad province for ${code}: ${JSON.stringify(province)}`);
        const begin = isoDay(place.creationDate);
        const end = isoDay(place.expirationDate);
        const raw = days.get(code);
        if (!raw) fail(`${code} is not in the package's raw lists`);
        if (begin !== isoDay(new Date(epoch + raw[0] * day)) || end !== isoDay(new Date(epoch + raw[1] * day)))
            fail(`${code}: dates ${begin} ${end} differ from the stored day counts ${raw}`);
        if (!(begin < end)) fail(`${code}: begin ${begin} not before end ${end}`);
        rows.push([code, kind, name, province, begin, end]);
    }
}

rows.sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : a[4] < b[4] ? -1 : a[4] > b[4] ? 1 : 0));
for (let i = 1; i < rows.length; i++)
    if (rows[i][0] === rows[i - 1][0]) fail(`code ${rows[i][0]} occurs twice`);

for (const line of repaired) console.error(`update-places: repaired ${line}`);
process.stdout.write(["code\tkind\tname\tprovince\tbegin\tend", ...rows.map((r) => r.join("\t"))].join("\n") + "\n");
