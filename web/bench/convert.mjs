// node web/bench/convert.mjs MODULE FILE RUNS [--to utf-8]
// Times the module's convert() on FILE's bytes, RUNS times after one run
// that is not timed, and prints the median in milliseconds and the page's
// size: engine/bench/convert_text's counterpart, for tools/bench-web.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

const [modulePath, file, runsText, ...rest] = process.argv.slice(2);
const { convert } = await import(resolve(modulePath));
const options = rest[0] === '--to' ? { to: rest[1], title: 'bench' } : { title: 'bench' };
const text = readFileSync(file);
const runs = Number(runsText);
const ms = [];
let size = 0;
for (let run = 0; run <= runs; ++run) {
  const start = performance.now();
  const { page } = convert(text, options);
  const took = performance.now() - start;
  size = page.length;
  if (run > 0) ms.push(took);
}
ms.sort((a, b) => a - b);
console.log(`${ms[Math.floor(ms.length / 2)].toFixed(1)} ${size}`);
