// What Firefox shows of the module, the page and the pages: Debian's
// firefox-esr, headless, which Playwright cannot drive, opens a harness
// page of this script's own on a localhost server, which runs the checks in
// the browser and posts what it found back to the server.
//
//   node web/tests/firefox-check.mjs [BUILD_WEB]     (firefox-esr on PATH, or FIREFOX;
//                                                   LANGUAGES=en for an English browser)
//
// It checks, in Firefox: the module imported and converting (its
// WebAssembly with SIMD compiled), a PageStream; the page in a frame given a
// file by a drop as a person gives one, its worker converting it and its
// download's bytes; and how Firefox reads the program's pages opened without
// a charset, as a page saved on a disk is: which encoding it takes them for.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const root = resolve(import.meta.dirname, '../..');
const buildWeb = resolve(process.argv[2] ?? join(root, 'build-web'));
const native = resolve(process.env.MARBROOK ?? join(root, 'build/app/marbrook'));
const firefox = process.env.FIREFOX ?? 'firefox-esr';
const work = mkdtempSync(join(tmpdir(), 'marbrook-firefox-'));

// The pages the checks hold Firefox's against: the native program's.
const nativePage = (file, args = []) => {
  const page = join(work, 'page.html');
  execFileSync(native, [...args, '-o', page, '--title', 'memo.html', file], { stdio: 'ignore' });
  return readFileSync(page);
};
const memo = readFileSync(join(root, 'samples/memo.txt'));
const files = {
  '/memo.txt': memo,
  '/memo-native.html': nativePage(join(root, 'samples/memo.txt')),
  '/memo-native-utf8.html': nativePage(join(root, 'samples/memo.txt'), ['--to', 'utf-8']),
};

const harness = `<!DOCTYPE html><meta charset="utf-8"><title>harness</title>
<iframe id="site" src="/site/index.html" style="width:900px;height:600px"></iframe>
<iframe id="plain"></iframe>
<script type="module">
const report = {};
const hex = async (bytes) => [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))].map((b) => b.toString(16).padStart(2, '0')).join('');
const bytesOf = async (path) => new Uint8Array(await (await fetch(path)).arrayBuffer());
try {
  report.userAgent = navigator.userAgent;
  const m = await import('/package/marbrook.js');
  const memo = await bytesOf('/memo.txt');
  const done = m.convert(memo, { title: 'memo.html' });
  report.convert = { encoding: done.encoding, same: (await hex(done.page)) === (await hex(await bytesOf('/memo-native.html'))) };
  const stream = new m.PageStream({ title: 'memo.html', to: 'utf-8' });
  const chunks = [];
  await new Blob([memo]).stream().pipeThrough(stream).pipeTo(new WritableStream({ write: (c) => chunks.push(c) }));
  report.pageStream = { encoding: await stream.encoding, same: (await hex(await new Blob(chunks).arrayBuffer())) === (await hex(await bytesOf('/memo-native-utf8.html'))) };
} catch (error) {
  report.module = String(error);
}
try {
  const frame = document.getElementById('site');
  const site = frame.contentWindow;
  await new Promise((resolve) => {
    const wait = () =>
      site.location.pathname === '/site/index.html' && site.document.documentElement.dataset.ready !== undefined
        ? resolve()
        : setTimeout(wait, 50);
    wait();
  });
  const data = new site.DataTransfer();
  data.items.add(new site.File([await bytesOf('/memo.txt')], 'memo.txt'));
  site.document.getElementById('drop').dispatchEvent(new site.DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  const link = await new Promise((resolve, reject) => {
    const started = Date.now();
    const look = () => {
      const a = site.document.querySelector('#results a[download]');
      if (a) return resolve(a);
      const row = site.document.querySelector('#results tbody tr');
      if (Date.now() - started > 20000) return reject(new Error('no page: ' + (row ? row.textContent : 'no row')));
      setTimeout(look, 50);
    };
    look();
  });
  const row = site.document.querySelector('#results tbody tr');
  report.page = {
    language: site.document.documentElement.lang,
    row: row.textContent,
    name: link.download,
    same: (await hex(await (await fetch(link.href)).arrayBuffer())) === (await hex(await bytesOf('/memo-native.html'))),
    policy: site.document.querySelector('meta[http-equiv="Content-Security-Policy"]').content.includes("connect-src 'none'"),
    fetchRefused: await site.fetch(location.href).then(() => false, () => true),
    originFiles: typeof site.navigator.storage?.getDirectory,
  };
} catch (error) {
  report.page = String(error);
}
// The program's pages with no charset of their own (Shift_JIS), in a window
// of their own as a saved page opens (a frame would take this page's
// encoding), and in UTF-8 with its mark: what Firefox reads them as.
report.savedPages = {};
for (const path of ['/memo-native.html', '/memo-native-utf8.html']) {
  const opened = window.open(path);
  await new Promise((resolve) => {
    const wait = () => (opened.document?.readyState === 'complete' && opened.location.pathname === path ? resolve() : setTimeout(wait, 50));
    wait();
  });
  report.savedPages[path] = { characterSet: opened.document.characterSet, text: opened.document.body.textContent.trim().slice(0, 24) };
  opened.close();
}
await fetch('/report', { method: 'POST', body: JSON.stringify(report) });
</script>`;

// The same drop on the page opened from the disk, by a harness beside it on
// the disk (a file:// page may reach another of the disk's only where Firefox
// is told to take them all for one origin), which posts to the server.
const fileHarness = (reportUrl) => `<!DOCTYPE html><meta charset="utf-8"><title>harness</title>
<iframe id="site" src="${pathToFileURL(join(buildWeb, 'site/index.html')).href}"></iframe>
<script type="module">
const report = {};
try {
  const site = document.getElementById('site').contentWindow;
  await new Promise((resolve) => {
    const wait = () => (site.document?.documentElement?.dataset.ready !== undefined ? resolve() : setTimeout(wait, 50));
    wait();
  });
  const data = new site.DataTransfer();
  data.items.add(new site.File([Uint8Array.from(atob('${memo.toString('base64')}'), (c) => c.charCodeAt(0))], 'memo.txt'));
  site.document.getElementById('drop').dispatchEvent(new site.DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  const link = await new Promise((resolve) => {
    const look = () => (site.document.querySelector('#results a[download]') ? resolve(site.document.querySelector('#results a[download]')) : setTimeout(look, 50));
    look();
  });
  const page = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
  report.fromDisk = { row: site.document.querySelector('#results tbody tr').textContent, bytes: page.length };
} catch (error) {
  report.fromDisk = String(error);
}
await fetch('${reportUrl}', { method: 'POST', body: JSON.stringify(report), mode: 'no-cors' });
</script>`;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
let finished;
const reported = new Promise((resolve) => (finished = resolve));
const server = createServer((request, response) => {
  const path = new URL(request.url, 'http://localhost').pathname;
  if (path === '/report') {
    let body = '';
    request.on('data', (c) => (body += c));
    request.on('end', () => {
      response.end();
      finished(JSON.parse(body));
    });
    return;
  }
  if (path === '/') return response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(harness);
  // The program's pages go without a charset, as from a disk.
  if (files[path]) return response.writeHead(200, { 'content-type': path.endsWith('.html') ? 'text/html' : 'text/plain' }).end(files[path]);
  try {
    const file = path.startsWith('/site/') || path.startsWith('/package/') ? join(buildWeb, path) : null;
    const bytes = readFileSync(file);
    response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' }).end(bytes);
  } catch {
    response.writeHead(404).end();
  }
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/`;
const profile = join(work, 'profile');
execFileSync('mkdir', ['-p', profile]);
// Windows opened from the harness's script, and the browser's language.
writeFileSync(
  join(profile, 'user.js'),
  'user_pref("dom.disable_open_during_load", false);\n' +
    `user_pref("intl.accept_languages", "${process.env.LANGUAGES ?? 'ja'}");\n` +
    'user_pref("browser.shell.checkDefaultBrowser", false);\n',
);
const browser = spawn(firefox, ['--headless', '--no-remote', '--profile', profile, url], {
  stdio: process.env.VERBOSE ? 'inherit' : 'ignore',
});
let timeout = setTimeout(() => finished({ error: 'no report in 60 s' }), 60000);
const report = await reported;
clearTimeout(timeout);
browser.kill();
await new Promise((r) => browser.on('exit', r));

// From the disk.
const second = new Promise((resolve) => (finished = resolve));
const harnessFile = join(work, 'harness.html');
writeFileSync(harnessFile, fileHarness(`${url}report`));
writeFileSync(join(profile, 'user.js'), readFileSync(join(profile, 'user.js'), 'utf8') + 'user_pref("security.fileuri.strict_origin_policy", false);\n');
const again = spawn(firefox, ['--headless', '--no-remote', '--profile', profile, pathToFileURL(harnessFile).href], {
  stdio: process.env.VERBOSE ? 'inherit' : 'ignore',
});
timeout = setTimeout(() => finished({ fromDisk: 'no report in 60 s' }), 60000);
Object.assign(report, await second);
clearTimeout(timeout);
again.kill();
server.close();
rmSync(work, { recursive: true, force: true });
console.log(JSON.stringify(report, null, 2));
const fine =
  !report.error && report.convert?.same && report.pageStream?.same && report.page?.same && report.page?.fetchRefused &&
  report.fromDisk?.bytes === files['/memo-native.html'].length &&
  report.savedPages?.['/memo-native.html']?.characterSet === 'Shift_JIS';
process.exit(fine ? 0 : 1);
