// The npm package as a user gets it: `npm pack` in build-web/package, the
// tarball installed alone in an empty folder, with nothing else there and
// no network, then imported by its name and used; and its declarations
// checked by TypeScript against a use of every function.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, test } from 'node:test';

const root = resolve(import.meta.dirname, '../..');
const packageDir = resolve(process.env.BUILD_WEB ?? join(root, 'build-web'), 'package');
const work = mkdtempSync(join(tmpdir(), 'marbrook-package-'));
after(() => rmSync(work, { recursive: true, force: true }));

test('packs, installs alone in an empty folder and converts', () => {
  const version = JSON.parse(readFileSync(join(packageDir, 'package.json'), 'utf8')).version;
  execFileSync('npm', ['pack', '--pack-destination', work, '--loglevel=error'], { cwd: packageDir, stdio: 'ignore' });
  const tarball = join(work, `marbrook-${version}.tgz`);
  const listed = execFileSync('tar', ['-tzf', tarball], { encoding: 'utf8' }).split('\n').filter(Boolean).sort();
  assert.deepEqual(listed, ['package/LICENSE', 'package/README.md', 'package/marbrook.d.ts', 'package/marbrook.js', 'package/package.json']);
  const user = join(work, 'user');
  execFileSync('mkdir', [user]);
  execFileSync('npm', ['install', '--offline', '--no-audit', '--no-fund', '--loglevel=error', tarball], { cwd: user, stdio: 'ignore' });
  assert.deepEqual(readdirSync(join(user, 'node_modules')).filter((name) => !name.startsWith('.')), ['marbrook']);
  const said = execFileSync(
    'node',
    ['--input-type=module', '-e', `
      import { convert } from 'marbrook';
      const { page, encoding, replaced } = convert(new Uint8Array([0x83, 0x81, 0x83, 0x82, 0x3c, 0x0d, 0x0a]), { title: 'メモ', to: 'utf-8' });
      console.log(encoding, replaced, new TextDecoder().decode(page).split('\\r\\n').slice(3, 7).join('|'));
    `],
    { cwd: user, encoding: 'utf8' },
  );
  assert.equal(said.trim(), 'shift_jis 0 <title>メモ</title>|</head>|<body>|メモ&lt;<br>');
  const licence = readFileSync(join(user, 'node_modules/marbrook/LICENSE'), 'utf8');
  assert.match(licence, /MIT License/);
  assert.match(licence, /WHATWG Encoding Standard[\s\S]*BSD 3-Clause License/);
});

test('its declarations take a use of every function', () => {
  const project = join(work, 'types');
  execFileSync('mkdir', ['-p', join(project, 'node_modules')]);
  execFileSync('ln', ['-s', packageDir, join(project, 'node_modules/marbrook')]);
  writeFileSync(join(project, 'use.ts'), readFileSync(join(import.meta.dirname, 'types/use.ts')));
  writeFileSync(
    join(project, 'tsconfig.json'),
    JSON.stringify({
      compilerOptions: { strict: true, noEmit: true, target: 'es2022', module: 'nodenext', moduleResolution: 'nodenext', lib: ['es2022', 'dom'], types: [] },
      files: ['use.ts'],
    }),
  );
  execFileSync(join(root, 'web/node_modules/.bin/tsc'), ['-p', project], { encoding: 'utf8' });
});
