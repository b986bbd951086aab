// node web/bench/page.mjs SITE FILE RUNS [--memory]
// The page in headless Chromium, by turns with the same road without the
// conversion (the page's #copy: the file streamed straight into the
// download): from the file given to the page, as a drop gives it, to the
// last byte of its page's download. Prints each road's median in seconds
// and MB/s of the file; with --memory, the largest memory that Chromium's
// processes held together (their proportional set size, sampled every
// 100 ms) above what they held before the file came, for each road.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from '../tests/serve.mjs';

const [site, file, runsText, flag] = process.argv.slice(2);
const runs = Number(runsText);
const memory = flag === '--memory';
const size = statSync(file).size;
const server = await serve(resolve(site));
const executablePath = process.env.CHROMIUM ?? execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
// A profile on disk, as a person's: an incognito window keeps its storage,
// the page's folder of large pages among it, in memory.
const profiles = mkdtempSync(join(tmpdir(), 'marbrook-bench-'));
const launch = (n) =>
  chromium.launchPersistentContext(join(profiles, String(n)), {
    executablePath,
    acceptDownloads: true,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
let launched = 0;

// The processes under `root`, and the memory they hold together, in KiB,
// `root` left out.
function descendants(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const parent = Number(readFileSync(`/proc/${name}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch {
      // Gone meanwhile.
    }
  }
  const all = [];
  const walk = (pid) => {
    all.push(pid);
    for (const child of children.get(pid) ?? []) walk(child);
  };
  walk(root);
  return all;
}
function heldKiB(root) {
  let kib = 0;
  for (const pid of descendants(root).filter((p) => p !== root)) {
    try {
      kib += Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]);
    } catch {
      // Gone meanwhile.
    }
  }
  return kib;
}

async function once(road) {
  const context = await launch(launched++);
  const page = context.pages()[0] ?? (await context.newPage());
  await page.goto(server.url + (road === 'copy' ? '#copy' : ''));
  await page.waitForSelector('html[data-ready]', { state: 'attached' });
  // Chromium's processes are this one's descendants.
  const root = process.pid;
  const before = memory ? heldKiB(root) : 0;
  let peak = before;
  const sampler = memory ? setInterval(() => (peak = Math.max(peak, heldKiB(root))), 100) : null;
  const start = performance.now();
  await page.setInputFiles('#files', file);
  const link = page.locator('#results a[download]');
  await link.waitFor({ timeout: 600000 });
  const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
  await download.path();
  const seconds = (performance.now() - start) / 1000;
  if (sampler) clearInterval(sampler);
  await context.close();
  return { seconds, peakMiB: (peak - before) / 1024 };
}

const results = { convert: [], copy: [] };
for (let run = 0; run < runs; ++run) {
  for (const road of ['convert', 'copy']) results[road].push(await once(road));
}
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
for (const [road, list] of Object.entries(results)) {
  const seconds = median(list.map((r) => r.seconds));
  const line = `${road}: ${seconds.toFixed(2)} s, ${(size / 1e6 / seconds).toFixed(0)} MB/s`;
  console.log(memory ? `${line}, peak ${median(list.map((r) => r.peakMiB)).toFixed(0)} MiB above the page at rest` : line);
}
await server.close();
rmSync(profiles, { recursive: true, force: true });
