// node web/bench/first.mjs MODULE FILE
// The time from the module's import to its first page of FILE: the
// WebAssembly module decoded, compiled and instantiated, then one convert().
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

const text = readFileSync(process.argv[3]);
const start = performance.now();
const { convert } = await import(resolve(process.argv[2]));
const imported = performance.now();
convert(text);
const converted = performance.now();
console.log(`${(imported - start).toFixed(1)} ${(converted - start).toFixed(1)}`);
