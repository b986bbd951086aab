// Puts together what tools/build-web builds, from the WebAssembly modules of
// the wasm and wasm-portable presets:
//   build-web/package/   the npm package: marbrook.js with its module
//                        written in, its declarations, README, LICENSE
//   build-web/portable/  marbrook.js with the portable kernels, for the
//                        tests and the benchmark
//   build-web/site/      the page that converts in the browser
// Run from the source tree's root: node web/tools/assemble.mjs BUILD_DIR
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const build = process.argv[2] ?? 'build-web';
const read = (path) => readFileSync(path, 'utf8');
const version = read(join(build, 'wasm/web/version.txt')).trim();

// The module's source with the WebAssembly module written in.
const moduleSource = (wasm) => {
  const source = read('web/src/marbrook.js');
  const base64 = readFileSync(wasm).toString('base64');
  if (!source.includes("'MARBROOK_WASM'")) throw new Error('web/src/marbrook.js: no place for the module');
  return source.replace("'MARBROOK_WASM'", () => `'${base64}'`);
};

const fresh = (dir) => {
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
};

// The licences: Marbrook's, and the WHATWG's grant for the tables made from
// its index files.
const tablesCredit = `
The character tables in marbrook.js's WebAssembly module are made from the
index files of the WHATWG Encoding Standard (https://encoding.spec.whatwg.org/,
Copyright WHATWG (Apple, Google, Mozilla, Microsoft), CC BY 4.0), which grants
the BSD 3-Clause License to such portions:

Redistribution and use in source and binary forms, with or without
modification, are permitted provided that the following conditions are met:

1. Redistributions of source code must retain the above copyright notice,
   this list of conditions and the following disclaimer.

2. Redistributions in binary form must reproduce the above copyright notice,
   this list of conditions and the following disclaimer in the documentation
   and/or other materials provided with the distribution.

3. Neither the name of the copyright holder nor the names of its contributors
   may be used to endorse or promote products derived from this software
   without specific prior written permission.

THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS"
AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE
IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE
ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT HOLDER OR CONTRIBUTORS BE
LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR
CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF
SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS
INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN
CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE)
ARISING IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE
POSSIBILITY OF SUCH DAMAGE.
`;
const licence = read('LICENSE').trimEnd() + '\n' + tablesCredit;

// The npm package.
const packageDir = join(build, 'package');
fresh(packageDir);
const module = moduleSource(join(build, 'wasm/web/marbrook.wasm'));
writeFileSync(join(packageDir, 'marbrook.js'), module);
copyFileSync('web/src/marbrook.d.ts', join(packageDir, 'marbrook.d.ts'));
copyFileSync('web/package/README.md', join(packageDir, 'README.md'));
writeFileSync(join(packageDir, 'LICENSE'), licence);
writeFileSync(
  join(packageDir, 'package.json'),
  JSON.stringify(
    {
      name: 'marbrook',
      version,
      description:
        'Text files (Shift_JIS, UTF-8, EUC-JP, ISO-2022-JP, UTF-16) into HTML pages, as the marbrook command makes them, in WebAssembly: nothing uploaded',
      keywords: ['shift_jis', 'euc-jp', 'iso-2022-jp', 'html', 'text', 'japanese', 'webassembly'],
      license: 'MIT AND BSD-3-Clause',
      type: 'module',
      exports: { '.': { types: './marbrook.d.ts', default: './marbrook.js' } },
      main: './marbrook.js',
      types: './marbrook.d.ts',
      files: ['marbrook.js', 'marbrook.d.ts', 'README.md', 'LICENSE'],
      engines: { node: '>=20' },
      sideEffects: false,
    },
    null,
    2,
  ) + '\n',
);

// The same module with the portable kernels.
const portableDir = join(build, 'portable');
fresh(portableDir);
writeFileSync(join(portableDir, 'marbrook.js'), moduleSource(join(build, 'wasm-portable/web/marbrook.wasm')));
writeFileSync(join(portableDir, 'package.json'), JSON.stringify({ type: 'module' }) + '\n');

// The page. Its worker is the module, fflate's zip and the worker's own
// code, as one classic script started from a blob (a file:// page can start
// no module worker): the module's exports are its functions, within one
// asynchronous function that awaits the module's instantiation.
const siteDir = join(build, 'site');
fresh(siteDir);
for (const file of ['index.html', 'app.js', 'style.css', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png']) {
  copyFileSync(join('web/site', file), join(siteDir, file));
}
copyFileSync('ui/icons/marbrook.svg', join(siteDir, 'icon.svg'));
const fflate = read('web/node_modules/fflate/umd/index.js');
const inWorker = module.replace(/^export /gm, '');
if (/^\s*(import|export)\b/m.test(inWorker)) throw new Error('web/src/marbrook.js: an import or export the worker cannot take');
const workerSource = [
  '(async () => {',
  inWorker,
  fflate,
  read('web/site/worker.js'),
  "})().catch((error) => self.postMessage({ type: 'broken', message: String(error) }));",
].join('\n;\n');
writeFileSync(
  join(siteDir, 'worker-source.js'),
  "// Made by tools/build-web: the worker's script (web/site/worker.js after the\n" +
    "// marbrook module and fflate's), for the page to start from a blob.\n" +
    `self.MARBROOK_WORKER = ${JSON.stringify(workerSource)};\n`,
);
writeFileSync(
  join(siteDir, 'LICENSES.txt'),
  'Marbrook\n========\n\n' +
    licence +
    '\nfflate (the .zip), https://github.com/101arrowz/fflate\n' +
    '========================================================\n\n' +
    read('web/node_modules/fflate/LICENSE'),
);
// The service worker keeps every file of the page, under a name that changes
// with any of them.
const siteFiles = ['./', 'index.html', 'app.js', 'style.css', 'worker-source.js', 'manifest.webmanifest', 'icon.svg',
  'icon-192.png', 'icon-512.png', 'LICENSES.txt'];
const hash = createHash('sha256');
for (const file of siteFiles.slice(1)) hash.update(readFileSync(join(siteDir, file)));
writeFileSync(
  join(siteDir, 'sw.js'),
  read('web/site/sw.js')
    .replace("'MARBROOK_VERSION'", `'marbrook-${version}-${hash.digest('hex').slice(0, 12)}'`)
    .replace('MARBROOK_FILES', JSON.stringify(siteFiles)),
);
console.log(`marbrook ${version}: ${packageDir}, ${portableDir}, ${siteDir}`);
