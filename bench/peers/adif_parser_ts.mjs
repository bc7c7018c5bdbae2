// npm's adif-parser-ts over a whole ADI log: read it, parse it and write it out again, as a program
// built on it would. Prints the records read and the seconds taken, start-up left out.
import { readFileSync, writeFileSync } from "node:fs";
import adif from "adif-parser-ts";

const [input, output] = process.argv.slice(2);
const start = process.hrtime.bigint();
const log = adif.AdifParser.parseAdi(readFileSync(input, "utf8"));
writeFileSync(output, adif.AdifFormatter.formatAdi(log));
const seconds = Number(process.hrtime.bigint() - start) / 1e9;
console.log(`${log.records.length} ${seconds}`);
