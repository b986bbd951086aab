// The module marbrook against the native program: every page of the
// project's corpora byte for byte as `marbrook FILE` writes it (convert) and
// as `marbrook -` writes it (PageStream fed in random pieces), in every
// encoding, onto both pages, with both kernel families; and the refusals,
// with the program's own messages.
//
//   MARBROOK=build/app/marbrook BUILD_WEB=build-web node --test web/tests/module.test.mjs
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

const root = resolve(import.meta.dirname, '../..');
const native = resolve(process.env.MARBROOK ?? join(root, 'build/app/marbrook'));
const buildWeb = resolve(process.env.BUILD_WEB ?? join(root, 'build-web'));
const makeCorpus = resolve(process.env.MAKE_CORPUS ?? join(native, '../../engine/bench/make_corpus'));

const families = {
  wasm_simd128: await import(join(buildWeb, 'package/marbrook.js')),
  portable: await import(join(buildWeb, 'portable/marbrook.js')),
};

const work = mkdtempSync(join(tmpdir(), 'marbrook-module-'));
after(() => rmSync(work, { recursive: true, force: true }));

// What the native program writes of `file`, as a file or through a pipe;
// what it says on standard error, less its name.
function nativePage(file, args = []) {
  const page = join(work, 'native.html');
  execFileSync(native, [...args, '-o', page, file], { stdio: ['ignore', 'ignore', 'ignore'] });
  return readFileSync(page);
}
// The same with the count of U+FFFD that the program's note tells, 0 with no note.
function nativeConversion(file, args = []) {
  const page = join(work, 'native.html');
  const run = spawnSync(native, [...args, '-o', page, file], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  const note = /文字にならないバイトを (\d+) か所/.exec(run.stderr);
  return { page: readFileSync(page), replaced: note ? Number(note[1]) : 0 };
}
function nativeSays(args) {
  return spawnSync(native, args, { encoding: 'utf8' }).stderr.trim().replace(/^marbrook: /, '');
}
function nativePipePage(file, args = []) {
  return execFileSync('sh', ['-c', `"$0" "$@" - < "${file}"`, native, ...args], {
    maxBuffer: 1 << 30,
    stdio: ['ignore', 'pipe', 'ignore'],
  });
}

// Every text of the corpora, by name: the sample, the fuzzer's seeds and
// kept inputs, real prose in the four encodings and in UTF-16, and large
// texts of every kind of the benchmark's, which the program converts in
// pieces.
const texts = new Map();
before(() => {
  const add = (name, file) => texts.set(name, file);
  add('samples/memo.txt', join(root, 'samples/memo.txt'));
  for (const dir of ['engine/fuzz/corpus', 'engine/fuzz/regressions']) {
    for (const name of readdirSync(join(root, dir)).sort()) {
      if (name.endsWith('.txt')) add(`${dir}/${name}`, join(root, dir, name));
    }
  }
  const prose = join(work, 'prose');
  execFileSync(join(root, 'tools/make-prose-corpus'), [prose, '--prose', '8', '--hard', '2', '--short', '2'], {
    stdio: 'ignore',
  });
  for (const kind of ['prose', 'hard', 'short']) {
    for (const encoding of readdirSync(join(prose, kind)).sort()) {
      for (const name of readdirSync(join(prose, kind, encoding)).sort()) {
        add(`${kind}/${encoding}/${name}`, join(prose, kind, encoding, name));
      }
    }
  }
  // UTF-16 as Notepad writes it, little and big endian after their marks.
  for (const name of readdirSync(join(prose, 'prose/utf-8')).sort().slice(0, 3)) {
    const text = readFileSync(join(prose, 'prose/utf-8', name), 'utf8').replaceAll('\n', '\r\n');
    const little = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]);
    const big = Buffer.from(little).swap16();
    for (const [order, bytes] of [['le', little], ['be', big]]) {
      const file = join(work, `utf16${order}-${name}`);
      writeFileSync(file, bytes);
      add(`utf-16${order}/${name}`, file);
    }
  }
  for (const kind of ['mixed', 'utf8', 'eucjp', 'iso2022jp']) {
    const file = join(work, `${kind}-3.txt`);
    execFileSync(makeCorpus, [kind, '3', file]);
    add(`benchmark ${kind} 3 MB`, file);
  }
});

// The text's bytes in pieces of random sizes, some empty, from a seeded
// generator: the same pieces each run.
function randomPieces(bytes, seed, largest) {
  let state = seed;
  const next = () => {
    state = (state * 1103515245 + 12345) >>> 0;
    return state;
  };
  return new ReadableStream({
    pull(controller) {
      if (bytes.length === 0) return controller.close();
      const n = Math.min(next() % (largest + 1), bytes.length);
      controller.enqueue(bytes.slice(0, n));
      bytes = bytes.subarray(n);
    },
  });
}

async function streamed(family, bytes, options, seed, largest) {
  const stream = new family.PageStream(options);
  const chunks = [];
  await randomPieces(bytes, seed, largest)
    .pipeThrough(stream)
    .pipeTo(new WritableStream({ write: (chunk) => chunks.push(chunk) }));
  return { page: Buffer.concat(chunks), encoding: await stream.encoding, replaced: await stream.replaced };
}

const label = (bytes) => `${bytes.length} bytes`;

for (const [familyName, family] of Object.entries(families)) {
  describe(`the ${familyName} module`, () => {
    test('gives every page of the corpora as the program writes it', async () => {
      let pages = 0;
      const encodings = new Map();
      let refused = 0;
      for (const [name, file] of texts) {
        const bytes = readFileSync(file);
        // A file that the program refuses as no text is refused alike,
        // whole or streamed.
        const refusal = spawnSync(native, ['-o', join(work, 'native.html'), file], { encoding: 'utf8' });
        if (refusal.status === 1) {
          const message = refusal.stderr.trim().replace(/^marbrook: /, '');
          assert.throws(() => family.convert(bytes, { name: file }), (e) => e.code === 'not-text' && e.message === message);
          await assert.rejects(streamed(family, bytes, { name: file }, 1, 300), (e) => e.message === message);
          ++refused;
          continue;
        }
        for (const utf8Page of [false, true]) {
          const args = utf8Page ? ['--to', 'utf-8'] : [];
          const options = utf8Page ? { to: 'utf-8' } : {};
          // A file's page, titled by its name as the program titles it.
          const expected = nativeConversion(file, args);
          const got = family.convert(bytes, { ...options, title: 'native.html' });
          assert.ok(Buffer.from(got.page).equals(expected.page), `${name}${utf8Page ? ' --to utf-8' : ''}: ${label(got.page)}, ${label(expected.page)} expected`);
          assert.equal(got.replaced, expected.replaced, name);
          encodings.set(got.encoding, (encodings.get(got.encoding) ?? 0) + 1);
          // The pipe's page, the text in random pieces.
          const piped = nativePipePage(file, args);
          const seed = pages + 1;
          const largest = bytes.length > 1 << 20 ? 1 << 20 : 300;
          const stream = await streamed(family, bytes, options, seed, largest);
          assert.ok(stream.page.equals(piped), `${name} through a PageStream${utf8Page ? ' to UTF-8' : ''}, seed ${seed}`);
          assert.equal(stream.encoding, got.encoding, name);
          assert.equal(stream.replaced, got.replaced, name);
          pages += 2;
        }
      }
      console.log(`${familyName}: ${pages} pages of ${texts.size - refused} texts byte for byte (${refused} refused alike), read as`, Object.fromEntries(encodings));
      for (const e of ['shift_jis', 'utf-8', 'euc-jp', 'iso-2022-jp', 'utf-16le', 'utf-16be']) assert.ok(encodings.has(e), e);
    });

    test('reads a text in the encoding forced, as --encoding does', () => {
      const file = texts.get('samples/memo.txt');
      const bytes = readFileSync(file);
      for (const encoding of ['shift_jis', 'cp932', 'UTF-8', 'euc-jp', 'iso-2022-jp', 'utf-16le', 'utf-16be', 'utf-16']) {
        for (const to of [undefined, 'utf-8']) {
          const args = ['--encoding', encoding, ...(to ? ['--to', to] : [])];
          const got = family.convert(bytes, { encoding, to, title: 'native.html' });
          assert.ok(Buffer.from(got.page).equals(nativePage(file, args)), args.join(' '));
        }
      }
    });

    test('refuses as the program does, in its words', () => {
      const png = join(work, 'photo.png');
      writeFileSync(png, Buffer.concat([Buffer.from('\x89PNG\r\n\x1A\n', 'latin1'), Buffer.alloc(100)]));
      const nul = join(work, 'nul.txt');
      writeFileSync(nul, Buffer.from('abc\0def'));
      const sample = texts.get('samples/memo.txt');
      const says = nativeSays;
      const refusals = [
        { bytes: readFileSync(png), options: { name: png }, code: 'not-text', message: says([png]) },
        { bytes: readFileSync(nul), options: { name: nul }, code: 'not-text', message: says([nul]) },
        { bytes: readFileSync(png), options: {}, code: 'not-text', message: 'テキストファイルではありません: PNG 形式の画像です' },
        { bytes: readFileSync(sample), options: { encoding: 'sjis' }, code: 'bad-option', message: says(['--encoding', 'sjis', sample]) },
        { bytes: readFileSync(sample), options: { to: 'euc-jp' }, code: 'bad-option', message: says(['--to', 'euc-jp', sample]) },
        { bytes: readFileSync(sample), options: { titel: 'x' }, code: 'bad-option', message: /titel/ },
        { bytes: readFileSync(sample), options: { title: 3 }, code: 'bad-option', message: /title/ },
      ];
      for (const r of refusals) {
        assert.throws(() => family.convert(r.bytes, r.options), (error) => {
          assert.ok(error instanceof family.MarbrookError, String(error));
          assert.equal(error.code, r.code);
          if (r.message instanceof RegExp) assert.match(error.message, r.message);
          else assert.equal(error.message, r.message);
          return true;
        }, JSON.stringify(r.options));
      }
      // Forced, it is text all the same, as `--encoding` makes it.
      const forced = family.convert(readFileSync(png), { encoding: 'shift_jis', title: 'native.html' });
      assert.ok(Buffer.from(forced.page).equals(nativePage(png, ['--encoding', 'shift_jis'])));
      assert.throws(() => new family.PageStream({ encoding: 'sjis' }), family.MarbrookError);
    });

    test('a PageStream fails on a text that is no text, and so do its promises', async () => {
      const png = Buffer.concat([Buffer.from('\x89PNG\r\n\x1A\n', 'latin1'), Buffer.alloc(200000)]);
      const stream = new family.PageStream({ name: 'photo.png' });
      const written = [];
      await assert.rejects(
        randomPieces(png, 7, 5000).pipeThrough(stream).pipeTo(new WritableStream({ write: (c) => written.push(c) })),
        (error) => error.code === 'not-text' && error.message === 'photo.png: テキストファイルではありません: PNG 形式の画像です',
      );
      await assert.rejects(stream.encoding, family.MarbrookError);
      await assert.rejects(stream.replaced, family.MarbrookError);
      assert.equal(written.length, 0);
      // A short text is looked at whole, at its end.
      const short = new family.PageStream();
      await assert.rejects(randomPieces(Buffer.from('ab\0'), 1, 2).pipeThrough(short).pipeTo(new WritableStream()), family.MarbrookError);
    });

    test('decides a text read where the decision looks, as the program does a file', () => {
      // A first byte above 0x7F past 1 MiB: the file's decision, not the pipe's.
      const late = Buffer.concat([Buffer.alloc(3 << 20, 'a'), Buffer.from('\xC6\xFC\xCB\xDC\r\n'.repeat(1000), 'latin1')]);
      const file = join(work, 'late.txt');
      writeFileSync(file, late);
      const asked = [];
      const decided = family.decide((offset, length) => {
        asked.push([offset, length]);
        return late.subarray(offset, offset + length);
      });
      assert.equal(decided, 'euc-jp');
      assert.equal(family.decide(late), 'euc-jp');
      // Read up to the first byte above 0x7F and the window there, no further.
      assert.ok(Math.max(...asked.map(([offset, length]) => offset + length)) <= (3 << 20) + (128 << 10));
      assert.equal(family.convert(late).encoding, 'euc-jp');
      assert.ok(Buffer.from(family.convert(late, { title: 'native.html' }).page).equals(nativePage(file)));
    });
  });
}

// The two kernel families on random texts of the bytes that the scan stops
// at, in every encoding forced and onto both pages: wasm_simd128's pages
// are the portable ones' (which the corpora hold against the program's).
test('the wasm_simd128 kernels give the portable ones\' pages', () => {
  const pieces = ['<', '>', '&', '&amp;', ':', '\r', '\n', '\r\n', 'http://x.jp/?a=1&b', 'mailto:a@b', 'news:', 'ftp:/',
    '\x82', '\xa0', '\x81\x60', '\xb1', '\xde', '\x8e\xb1', '\x8f\xa2\xb7', '\xe3\x81\x82', '\xef\xbd\xb1', '\x1b$B',
    '\x1b(B', '\x1b(I', '\x1b$(D', '\x0e', '\x0f', 'F|', 'a', 'Z', ' ', '\0', '\xff', '\x80', '\x9f', '\xe0', '\xfc'];
  let state = 45;
  const next = (n) => {
    state = (state * 1103515245 + 12345) >>> 0;
    return state % n;
  };
  let compared = 0;
  for (let i = 0; i < 300; ++i) {
    let text = '';
    const length = 1 + next(i < 250 ? 200 : 3000);
    for (let k = 0; k < length; ++k) text += pieces[next(pieces.length)];
    const bytes = Buffer.from(text, 'latin1');
    for (const encoding of ['shift_jis', 'utf-8', 'euc-jp', 'iso-2022-jp', 'utf-16le']) {
      for (const to of [undefined, 'utf-8']) {
        const options = { encoding, to, title: 'T' };
        const simd = families.wasm_simd128.convert(bytes, options);
        const portable = families.portable.convert(bytes, options);
        assert.ok(Buffer.from(simd.page).equals(Buffer.from(portable.page)), `${JSON.stringify(text)} as ${encoding} to ${to}`);
        assert.equal(simd.replaced, portable.replaced);
        ++compared;
      }
    }
  }
  console.log(`${compared} random pages alike on both families`);
});
