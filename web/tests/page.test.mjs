// The page that converts in the browser, in headless Chromium driven by
// Playwright, served from a localhost server of the test's own: files chosen
// and dropped, a folder, the .zip, the UTF-8 option kept for the next visit,
// the preview, the refusals; every page downloaded is held byte for byte
// against the native program's; the conversion runs in a worker, nothing
// may connect anywhere (the Content-Security-Policy), the page works offline
// and can be installed, by keyboard alone, in English too, and from file://.
//
//   MARBROOK=build/app/marbrook BUILD_WEB=build-web SHOTS=dir node --test web/tests/page.test.mjs
// Chromium is the one on PATH, or CHROMIUM.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';
import { unzipSync } from 'fflate';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const root = resolve(import.meta.dirname, '../..');
const native = resolve(process.env.MARBROOK ?? join(root, 'build/app/marbrook'));
const site = resolve(process.env.BUILD_WEB ?? join(root, 'build-web'), 'site');
const shots = process.env.SHOTS ? resolve(process.env.SHOTS) : null;
const makeCorpus = resolve(process.env.MAKE_CORPUS ?? join(native, '../../engine/bench/make_corpus'));

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // Not this one.
    }
  }
  throw new Error('no Chromium on PATH: set CHROMIUM');
}

const work = mkdtempSync(join(tmpdir(), 'marbrook-page-'));
let browser, server;
before(async () => {
  browser = await chromium.launch({
    executablePath: findChromium(),
    // Nothing fetched in the background, where the machine has no network.
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  server = await serve(site);
});
after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(work, { recursive: true, force: true });
});

// The texts the page is given: in each encoding, one that is no text, one
// with bytes that make no character, one in a folder.
const text = (name, bytes) => {
  const file = join(work, 'in', name);
  mkdirSync(resolve(file, '..'), { recursive: true });
  writeFileSync(file, bytes);
  return file;
};
const files = {
  memo: join(root, 'samples/memo.txt'),
  eucjp: text('euc.txt', Buffer.from('\xC6\xFC\xCB\xDC\xB8\xEC <b>&amp; http://example.jp/\n\x8E\xB6\x8E\xDE\n', 'latin1')),
  iso: text('iso.txt', Buffer.from('\x1B$BF|K\\8l\x1B(B <script>alert(1)</script>\n', 'latin1')),
  utf16: text('utf16.txt', Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from('日本語 ｶﾞ\r\nmailto:a@b\r\n', 'utf16le')])),
  png: text('photo.png', Buffer.concat([Buffer.from('\x89PNG\r\n\x1A\n', 'latin1'), Buffer.alloc(64)])),
  stray: text('stray.txt', Buffer.from('abc\x82\r\n\xFF\xFE\xFD', 'latin1')),
};
const folder = join(work, 'folder');
for (const [path, bytes] of [
  ['notes/a.txt', 'a <1>\r\n'],
  ['notes/deeper/b.old.txt', '\x82\xa0\x82\xa2 http://x/\r\n'],
  ['c.txt', 'c\r\n'],
]) {
  mkdirSync(resolve(folder, path, '..'), { recursive: true });
  writeFileSync(join(folder, path), Buffer.from(bytes, 'latin1'));
}

// The native program's page of `file`, titled by its page's name as the
// page titles it.
function nativePage(file, args = []) {
  const page = join(work, 'native', file.replace(/[^\w.]/g, '_').replace(/\.\w+$/, '') + '.html');
  mkdirSync(resolve(page, '..'), { recursive: true });
  execFileSync(native, [...args, '-o', page, '--title', nameOfPage(file), file], { stdio: 'ignore' });
  return readFileSync(page);
}
const nameOfPage = (file) => {
  const own = file.slice(file.lastIndexOf('/') + 1);
  const dot = own.indexOf('.');
  return (dot < 0 ? own : own.slice(0, dot)) + '.html';
};

async function open(context, url = server.url) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  await page.goto(url);
  return { page, problems };
}

// The status of each file shown, by its path, once none is waiting.
async function statuses(page, count) {
  await page.waitForFunction(
    (n) => {
      const rows = [...document.querySelectorAll('#results tbody tr')];
      return rows.length >= n && rows.every((row) => !/待って|変換して|Waiting|Converting/.test(row.cells[2].textContent));
    },
    count,
    { timeout: 60000 },
  );
  return page.$$eval('#results tbody tr', (rows) =>
    Object.fromEntries(rows.map((row) => [row.cells[0].textContent, { encoding: row.cells[1].textContent, status: row.cells[2].textContent }])),
  );
}

async function download(page, path) {
  const row = page.locator('#results tbody tr', { hasText: path });
  const [got] = await Promise.all([page.waitForEvent('download'), row.getByText(/ダウンロード|Download/).click()]);
  return { name: got.suggestedFilename(), bytes: readFileSync(await got.path()) };
}

// A screenshot, of the whole page, or (a frame being drawn apart) of what
// the window shows once `element` is in it ('window': as it stands).
const shot = async (page, name, element = null) => {
  if (shots === null) return;
  mkdirSync(shots, { recursive: true });
  if (element !== null && element !== 'window') await page.locator(element).scrollIntoViewIfNeeded();
  await page.screenshot({ path: join(shots, `${name}.png`), fullPage: element === null });
};

test('converts the files chosen, each as the program does, in a worker, and refuses what is no text', async () => {
  const context = await browser.newContext({ locale: 'ja-JP', viewport: { width: 1100, height: 800 } });
  const { page, problems } = await open(context);
  assert.equal(await page.locator('h1').textContent(), ' Marbrook');
  assert.match(await page.locator('#privacy').textContent(), /どこにも送りません.*connect-src 'none'/s);
  await shot(page, 'empty');

  await page.setInputFiles('#files', Object.values(files));
  const shown = await statuses(page, Object.keys(files).length);
  assert.deepEqual(
    Object.fromEntries(Object.entries(shown).map(([path, row]) => [path, row.encoding])),
    { 'memo.txt': 'Shift_JIS', 'euc.txt': 'EUC-JP', 'iso.txt': 'ISO-2022-JP', 'utf16.txt': 'UTF-16LE', 'photo.png': '', 'stray.txt': 'Shift_JIS' },
  );
  assert.equal(shown['photo.png'].status, 'photo.png: テキストファイルではありません: PNG 形式の画像です');
  assert.equal(shown['memo.txt'].status, '変換しました');
  await shot(page, 'files');
  await page.setViewportSize({ width: 960, height: 900 });
  await shot(page, 'window', 'window');
  await page.setViewportSize({ width: 1100, height: 800 });

  // Every page as the native program writes it, under its name.
  for (const [key, file] of Object.entries(files)) {
    if (key === 'png') continue;
    const got = await download(page, file.slice(file.lastIndexOf('/') + 1));
    assert.equal(got.name, nameOfPage(file));
    assert.ok(got.bytes.equals(nativePage(file)), `${key}: ${got.bytes.length} bytes`);
  }

  // The preview: the page as a browser shows it, in a frame that runs no
  // script.
  await page.locator('#results tbody tr', { hasText: 'iso.txt' }).getByText('プレビュー').click();
  assert.equal(await page.getAttribute('#preview', 'sandbox'), '');
  await page.waitForFunction(() => document.getElementById('preview').src.startsWith('blob:'));
  const frame = page.frames().find((f) => f.url().startsWith('blob:'));
  await frame.waitForLoadState();
  assert.equal((await frame.locator('body').textContent()).trim(), '日本語 <script>alert(1)</script>');
  assert.equal(await frame.locator('script').count(), 0);
  await shot(page, 'preview', '#preview');

  // The conversion ran in a worker, which may connect nowhere either.
  assert.equal(page.workers().length, 1);
  const refused = await page.workers()[0].evaluate(() =>
    fetch('http://127.0.0.1:9/').then(() => 'fetched', (error) => `refused: ${error.name}`),
  );
  assert.equal(refused, 'refused: TypeError');
  assert.deepEqual(problems.filter((p) => !/Content Security Policy|127\.0\.0\.1:9/.test(p)), []);
  await context.close();
});

test('allows no connection: the Content-Security-Policy, as the page says', async () => {
  const context = await browser.newContext({ locale: 'ja-JP' });
  const { page } = await open(context);
  const policy = await page.getAttribute('meta[http-equiv="Content-Security-Policy"]', 'content');
  assert.match(policy, /connect-src 'none'/);
  assert.match(policy, /default-src 'none'/);
  const violations = await page.evaluate(async () => {
    const seen = [];
    document.addEventListener('securitypolicyviolation', (event) => seen.push(event.violatedDirective));
    const tries = [
      fetch(location.href).then(() => 'fetched', () => 'refused'),
      new Promise((resolve) => {
        const socket = new WebSocket('ws://127.0.0.1:9/');
        socket.onerror = () => resolve('refused');
        socket.onopen = () => resolve('opened');
      }),
    ];
    const results = await Promise.all(tries);
    navigator.sendBeacon(location.href, 'x');
    await new Promise((resolve) => setTimeout(resolve, 100));
    return { results, seen };
  });
  assert.deepEqual(violations.results, ['refused', 'refused']);
  assert.ok(violations.seen.every((d) => d === 'connect-src') && violations.seen.length >= 2, violations.seen.join());
  await context.close();
});

test('a folder and a drop, all pages in one .zip by their paths', async () => {
  const context = await browser.newContext({ locale: 'ja-JP' });
  const { page } = await open(context);
  await page.setInputFiles('#folder', folder);
  // Dropped files, as a DataTransfer carries them.
  const dropped = { name: 'dropped.txt', bytes: Buffer.from('dropped <ok>\r\n') };
  const transfer = await page.evaluateHandle(({ name, bytes }) => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(bytes)], name));
    return data;
  }, { name: dropped.name, bytes: [...dropped.bytes] });
  await page.dispatchEvent('#drop', 'drop', { dataTransfer: transfer });
  const shown = await statuses(page, 4);
  assert.deepEqual(Object.keys(shown).sort(), ['dropped.txt', 'folder/c.txt', 'folder/notes/a.txt', 'folder/notes/deeper/b.old.txt']);
  const [zip] = await Promise.all([page.waitForEvent('download'), page.click('#zip')]);
  assert.equal(zip.suggestedFilename(), 'marbrook.zip');
  const entries = unzipSync(readFileSync(await zip.path()));
  assert.deepEqual(Object.keys(entries).sort(), ['dropped.html', 'folder/c.html', 'folder/notes/a.html', 'folder/notes/deeper/b.html']);
  const droppedFile = text('dropped.txt', dropped.bytes);
  assert.ok(Buffer.from(entries['dropped.html']).equals(nativePage(droppedFile)));
  for (const path of ['c.txt', 'notes/a.txt', 'notes/deeper/b.old.txt']) {
    const html = `folder/${path.replace(/\.[^/]*$/, '')}.html`;
    assert.ok(Buffer.from(entries[html]).equals(nativePage(join(folder, path))), html);
  }
  await context.close();
});

test('the options: a UTF-8 page, kept for the next visit', async () => {
  const context = await browser.newContext({ locale: 'ja-JP' });
  const { page } = await open(context);
  await page.check('#utf8-page');
  await page.selectOption('#encoding', 'shift_jis');
  await page.reload();
  assert.equal(await page.isChecked('#utf8-page'), true);
  assert.equal(await page.inputValue('#encoding'), 'shift_jis');
  await page.setInputFiles('#files', [files.memo, files.stray, files.png]);
  const shown = await statuses(page, 3);
  assert.match(shown['stray.txt'].status, /U\+FFFD/);
  assert.equal(shown['photo.png'].encoding, 'Shift_JIS', 'a forced encoding takes any file');
  for (const file of [files.memo, files.stray, files.png]) {
    const got = await download(page, file.slice(file.lastIndexOf('/') + 1));
    assert.ok(got.bytes.equals(nativePage(file, ['--encoding', 'shift_jis', '--to', 'utf-8'])), file);
  }
  await context.close();
});

test('by keyboard alone', async () => {
  const context = await browser.newContext({ locale: 'ja-JP' });
  const { page } = await open(context);
  // The window in front, as a person's is, the first control the file
  // button.
  await page.bringToFront();
  // Listened for first: the browser is told to hand the chooser over before
  // any key is pressed.
  const choosing = page.waitForEvent('filechooser');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'choose-files');
  await page.keyboard.press('Enter');
  const chooser = await choosing;
  await chooser.setFiles([files.memo]);
  await statuses(page, 1);
  // On through the folder button and the options to the row's buttons.
  const reached = [];
  for (let i = 0; i < 6; ++i) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => document.activeElement.id || document.activeElement.textContent.trim()));
  }
  assert.deepEqual(reached, ['choose-folder', 'title', 'encoding', 'utf8-page', 'プレビュー', 'ダウンロード']);
  const [got] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
  assert.ok(readFileSync(await got.path()).equals(nativePage(files.memo)));
  await context.close();
});

test('in English where the browser prefers it', async () => {
  const context = await browser.newContext({ locale: 'en-US', viewport: { width: 1000, height: 700 } });
  const { page } = await open(context);
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
  assert.match(await page.locator('#privacy').textContent(), /sent nowhere/);
  await page.setInputFiles('#files', [files.memo, files.png]);
  const shown = await statuses(page, 2);
  assert.equal(shown['memo.txt'].status, 'Converted');
  // The refusal is the program's own, in Japanese, as the module gives it.
  assert.match(shown['photo.png'].status, /テキストファイルではありません/);
  await shot(page, 'refusal-en');
  await context.close();
});

test('installable, and offline once loaded', async () => {
  // A profile of its own: an incognito window installs nothing.
  const context = await chromium.launchPersistentContext(join(work, 'profile'), {
    executablePath: findChromium(),
    locale: 'ja-JP',
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  const { page } = await open(context);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const { url, errors } = await cdp.send('Page.getAppManifest');
  assert.deepEqual(errors, []);
  const manifest = JSON.parse(await (await fetch(url)).text());
  assert.deepEqual(manifest.file_handlers[0].accept, { 'text/plain': ['.txt'] });
  // The server gone, the page comes from the service worker's cache.
  await context.setOffline(true);
  await page.reload();
  await page.setInputFiles('#files', [files.eucjp]);
  await statuses(page, 1);
  const got = await download(page, 'euc.txt');
  assert.ok(got.bytes.equals(nativePage(files.eucjp)));
  await context.close();
});

test('a large file streamed in the worker, the page showing its progress', async () => {
  // Larger than the page reads whole: decided as a file, streamed through
  // a PageStream into a file of the origin's own, its progress told.
  const large = join(work, 'large.txt');
  execFileSync(makeCorpus, ['eucjp', '48', large]);
  const context = await browser.newContext({ locale: 'ja-JP' });
  const { page, problems } = await open(context);
  await page.setInputFiles('#files', large);
  // Seen once on its way: the bar part filled, the row's share told.
  await page.waitForFunction(() => {
    const bar = document.getElementById('progress');
    const row = document.querySelector('#results tbody tr');
    return (
      !document.getElementById('progress-area').hidden && bar.value > 0 && bar.value < bar.max &&
      /変換しています \d+%/.test(row.textContent)
    );
  });
  const shown = await statuses(page, 1);
  assert.equal(shown['large.txt'].encoding, 'EUC-JP');
  const got = await download(page, 'large.txt');
  assert.ok(got.bytes.equals(nativePage(large)), `${got.bytes.length} bytes`);
  assert.deepEqual(problems, []);
  await context.close();
});

test('from file://, as a page saved on a disk opens', async () => {
  const context = await browser.newContext({ locale: 'ja-JP' });
  const { page, problems } = await open(context, pathToFileURL(join(site, 'index.html')).href);
  await page.setInputFiles('#files', [files.utf16]);
  const shown = await statuses(page, 1);
  assert.equal(shown['utf16.txt'].encoding, 'UTF-16LE');
  const got = await download(page, 'utf16.txt');
  assert.ok(got.bytes.equals(nativePage(files.utf16)));
  assert.deepEqual(problems, []);
  await context.close();
});
