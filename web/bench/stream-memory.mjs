// node web/bench/stream-memory.mjs MODULE FILE [--copy]
// FILE through a PageStream in Node, from a file stream to a sink that
// counts its bytes, or with --copy the same road without the PageStream;
// prints the seconds, the page's size and the process's peak resident size
// in MiB, for tools/bench-web.
import { createReadStream } from 'node:fs';
import { resolve } from 'node:path';
import { Readable } from 'node:stream';

const [modulePath, file, flag] = process.argv.slice(2);
const { PageStream } = await import(resolve(modulePath));
let bytes = 0;
const start = performance.now();
let road = Readable.toWeb(createReadStream(file, { highWaterMark: 1 << 20 }));
if (flag !== '--copy') road = road.pipeThrough(new PageStream({ to: 'utf-8' }));
await road.pipeTo(new WritableStream({ write: (chunk) => void (bytes += chunk.length) }));
const seconds = (performance.now() - start) / 1000;
console.log(`${seconds.toFixed(2)} s ${bytes} bytes ${(process.resourceUsage().maxRSS / 1024).toFixed(0)} MiB`);
