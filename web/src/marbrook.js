// Marbrook in JavaScript: a text file (Shift_JIS, UTF-8, EUC-JP,
// ISO-2022-JP, or UTF-16 with a mark) turned into one HTML page, by the
// program's own engine compiled to WebAssembly, in memory, nothing sent
// anywhere. The same pages as the `marbrook` command's, byte for byte.
//
//   import { convert, PageStream } from 'marbrook';
//   const { page, encoding, replaced } = convert(bytes, { title: 'メモ' });
//   await file.stream().pipeThrough(new PageStream({ to: 'utf-8' })).pipeTo(writable);
//
// One file: the WebAssembly module is written into it (tools/build-web puts
// it in place of MARBROOK_WASM), so that it loads from a file:// page, under
// a Content-Security-Policy that allows no connection, and in Node alike.

const kWasm = 'MARBROOK_WASM';

// How much of a text shows whether it is plainly no text, as the program
// looks at a file's head.
const kContentHead = 64 * 1024;
// The text goes into the module's memory in pieces of at most this.
const kPiece = 1 << 20;

// A conversion refused or failed: `code` says which, `message` is the
// program's own text, in Japanese.
//   'not-text'    the bytes are plainly no text (an image, an archive, a
//                 program, NUL bytes), unless `encoding` forces one
//   'bad-option'  an option the conversion does not know, or a value it
//                 cannot take
//   'failed'      the conversion failed: memory ran out
export class MarbrookError extends Error {
  constructor(code, message) {
    super(message);
    this.name = 'MarbrookError';
    this.code = code;
  }
}

function base64Bytes(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

const compiled = await WebAssembly.compile(base64Bytes(kWasm));

const utf8 = new TextEncoder();
const fromUtf8 = new TextDecoder();

// An instance of the module, with what it calls back. A trap (memory run
// out) leaves an instance that cannot be trusted: the next call makes a new
// one, and the streams of the old one fail.
class Engine {
  constructor() {
    this.sinks = new Map();  // a stream's id: what takes its page's bytes
    this.reader = null;      // the text being decided: (offset, into) => bytes copied
    this.nextId = 1;
    const instance = new WebAssembly.Instance(compiled, {
      env: {
        marbrook_page: (id, pointer, size) => this.sinks.get(id)(this.view(pointer, size)),
        marbrook_read: (offset, pointer, size) => this.reader(offset, this.view(pointer, size)),
        emscripten_notify_memory_growth: () => {},
      },
      wasi_snapshot_preview1: {
        proc_exit: (status) => {
          throw new WebAssembly.RuntimeError(`exit ${status}`);
        },
      },
    });
    this.wasm = instance.exports;
    this.wasm._initialize();
    this.scratch = this.wasm.mb_alloc(kPiece);
    this.labels = [];
    const size = this.wasm.mb_alloc(4);
    for (let e = 0; e < 6; ++e) this.labels.push(this.text(this.wasm.mb_encoding_label(e, size), size));
    this.wasm.mb_free(size);
  }

  // The module's memory, seen afresh: it moves as it grows.
  view(pointer, size) {
    return new Uint8Array(this.wasm.memory.buffer, pointer, size);
  }

  // A text the module made, its size at `sizeAt`.
  text(pointer, sizeAt) {
    const size = new Uint32Array(this.wasm.memory.buffer, sizeAt, 1)[0];
    return fromUtf8.decode(this.view(pointer, size));
  }

  // `bytes` into the module's memory, freed by the caller.
  put(bytes) {
    const pointer = this.wasm.mb_alloc(Math.max(bytes.length, 1));
    this.view(pointer, bytes.length).set(bytes);
    return pointer;
  }

  // What one of the refusal texts says of `label`.
  refusal(make, label) {
    const bytes = utf8.encode(label);
    const pointer = this.put(bytes);
    const size = this.wasm.mb_alloc(4);
    try {
      return this.text(make(pointer, bytes.length, size), size);
    } finally {
      this.wasm.mb_free(size);
      this.wasm.mb_free(pointer);
    }
  }

  // The refusal of a text whose head shows it plainly no text; none for text.
  notText(head, name) {
    const headAt = this.put(head);
    const nameBytes = utf8.encode(name);
    const nameAt = this.put(nameBytes);
    const told = this.wasm.mb_alloc(8);
    try {
      if (this.wasm.mb_refusal(headAt, head.length, nameAt, nameBytes.length, told, told + 4) === 0) return null;
      const pointer = new Uint32Array(this.wasm.memory.buffer, told, 1)[0];
      return this.text(pointer, told + 4);
    } finally {
      this.wasm.mb_free(told);
      this.wasm.mb_free(nameAt);
      this.wasm.mb_free(headAt);
    }
  }

  // The encoding a whole text is read in, `read(offset, into)` giving its
  // bytes; `forced` the encoding's value, or -1.
  decide(read, forced) {
    this.reader = read;
    try {
      return this.wasm.mb_decide(forced);
    } finally {
      this.reader = null;
    }
  }

  // A stream in the module, whose page's bytes go to `sink`.
  open(title, forced, utf8Page, sink) {
    const id = this.nextId++;
    const bytes = utf8.encode(title);
    const titleAt = this.put(bytes);
    try {
      const handle = this.wasm.mb_stream_new(id, titleAt, bytes.length, forced, utf8Page ? 1 : 0);
      this.sinks.set(id, sink);
      return { id, handle };
    } finally {
      this.wasm.mb_free(titleAt);
    }
  }

  write(stream, bytes) {
    for (let at = 0; at < bytes.length; at += kPiece) {
      const piece = bytes.subarray(at, at + kPiece);
      this.view(this.scratch, piece.length).set(piece);
      this.wasm.mb_stream_write(stream.handle, this.scratch, piece.length);
    }
  }

  decided(stream) {
    return this.wasm.mb_stream_encoding(stream.handle);
  }

  // Ends the stream: its encoding and how many U+FFFD its page holds.
  finish(stream) {
    const replacedAt = this.wasm.mb_alloc(8);
    try {
      const encoding = this.wasm.mb_stream_finish(stream.handle, replacedAt);
      const replaced = new BigUint64Array(this.wasm.memory.buffer, replacedAt, 1)[0];
      return { encoding, replaced: Number(replaced) };
    } finally {
      this.wasm.mb_free(replacedAt);
    }
  }

  close(stream) {
    if (stream.handle === 0) return;
    this.sinks.delete(stream.id);
    this.wasm.mb_stream_free(stream.handle);
    stream.handle = 0;
  }
}

let current = null;
function engine() {
  current ??= new Engine();
  return current;
}

// Runs `step` on the engine; a trap there ends the engine, and is told as
// the conversion's failure.
function guarded(step) {
  const used = engine();
  try {
    return step(used);
  } catch (error) {
    if (!(error instanceof WebAssembly.RuntimeError)) throw error;
    if (current === used) current = null;
    throw new MarbrookError('failed', 'メモリーが足りません. 変換できませんでした.');
  }
}

const kOptionNames = ['title', 'encoding', 'to', 'name'];

// The options, checked, with the command line's defaults: an empty title,
// the encoding decided, a page in the text's own encoding.
function takeOptions(options) {
  if (options === undefined || options === null) options = {};
  if (typeof options !== 'object') throw new MarbrookError('bad-option', 'オプションはオブジェクトで指定して下さい.');
  for (const key of Object.keys(options)) {
    if (!kOptionNames.includes(key)) {
      throw new MarbrookError('bad-option', `オプション名「${key}」は使えません (${kOptionNames.join(', ')}).`);
    }
  }
  const taken = { title: '', forced: -1, utf8Page: false, name: '' };
  for (const key of ['title', 'name']) {
    const value = options[key];
    if (value === undefined || value === null) continue;
    if (typeof value !== 'string') throw new MarbrookError('bad-option', `${key} の値が文字列ではありません.`);
    taken[key] = value;
  }
  const e = engine();
  if (options.encoding !== undefined && options.encoding !== null) {
    const label = String(options.encoding);
    const bytes = utf8.encode(label);
    const at = e.put(bytes);
    taken.forced = e.wasm.mb_encoding_for_label(at, bytes.length);
    e.wasm.mb_free(at);
    if (taken.forced < 0) {
      throw new MarbrookError('bad-option', e.refusal((...a) => e.wasm.mb_encoding_name_refusal(...a), label));
    }
  }
  if (options.to !== undefined && options.to !== null) {
    const label = String(options.to);
    const bytes = utf8.encode(label);
    const at = e.put(bytes);
    taken.utf8Page = e.wasm.mb_encoding_for_label(at, bytes.length) === 1;
    e.wasm.mb_free(at);
    if (!taken.utf8Page) {
      throw new MarbrookError('bad-option', e.refusal((...a) => e.wasm.mb_page_encoding_refusal(...a), label));
    }
  }
  return taken;
}

function asBytes(data) {
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  throw new TypeError('bytes must be a Uint8Array, an ArrayBuffer or another view of one');
}

// A page's bytes gathered in one array that grows as they come.
class Gathered {
  constructor(expected) {
    this.bytes = new Uint8Array(expected);
    this.size = 0;
  }
  add(bytes) {
    if (this.size + bytes.length > this.bytes.length) {
      const grown = new Uint8Array(Math.max(2 * this.bytes.length, this.size + bytes.length));
      grown.set(this.bytes.subarray(0, this.size));
      this.bytes = grown;
    }
    this.bytes.set(bytes, this.size);
    this.size += bytes.length;
  }
  // The page, in an array of its own size where much room is left over.
  take() {
    const room = this.bytes.length - this.size;
    return room > this.size / 8 ? this.bytes.slice(0, this.size) : this.bytes.subarray(0, this.size);
  }
}

// Converts the text `bytes` into its whole page, as `marbrook FILE` does a
// file: its encoding decided from the whole text unless `options.encoding`
// names it.
export function convert(bytes, options) {
  const text = asBytes(bytes);
  const o = takeOptions(options);
  return guarded((e) => {
    if (o.forced < 0) {
      const refusal = e.notText(text.subarray(0, kContentHead), o.name);
      if (refusal !== null) throw new MarbrookError('not-text', refusal);
    }
    const decided = e.decide((offset, into) => {
      const piece = text.subarray(offset, offset + into.length);
      into.set(piece);
      return piece.length;
    }, o.forced);
    // A page is the text's size and a little more, but for markup.
    const page = new Gathered(text.length + (text.length >> 3) + 1024);
    const stream = e.open(o.title, decided, o.utf8Page, (made) => page.add(made));
    try {
      e.write(stream, text);
      const done = e.finish(stream);
      return { page: page.take(), encoding: e.labels[done.encoding], replaced: done.replaced };
    } finally {
      e.close(stream);
    }
  });
}

// Streams closed by nobody (a pipe abandoned) free their room in the module.
const unclosed = new FinalizationRegistry(({ e, stream }) => {
  if (current === e) e.close(stream);
});

// A TransformStream from a text's bytes to its page's bytes, given as they
// are made: the page that `marbrook -` writes of the same bytes, its
// encoding decided as for a pipe, from what comes first, unless
// `options.encoding` names it. `encoding` and `replaced` are promises that
// settle when each is known: the encoding once decided, the count of U+FFFD
// at the end. A text that is plainly no text is refused once its first
// 64 KiB have come (or all of a shorter one): the stream fails with a
// MarbrookError, as both promises do.
export class PageStream extends TransformStream {
  constructor(options) {
    const o = takeOptions(options);
    let tellEncoding, tellReplaced, refuseEncoding, refuseReplaced;
    const encoding = new Promise((resolve, reject) => {
      tellEncoding = resolve;
      refuseEncoding = reject;
    });
    const replaced = new Promise((resolve, reject) => {
      tellReplaced = resolve;
      refuseReplaced = reject;
    });
    // Whoever does not ask is not told of their failure a second time.
    encoding.catch(() => {});
    replaced.catch(() => {});
    let e = null, stream = null, decided = false, failed = false;
    let head = [], headSize = 0;
    const fail = (error) => {
      failed = true;
      if (stream !== null && current === e) e.close(stream);
      refuseEncoding(error);
      refuseReplaced(error);
      return error;
    };
    // Runs a step on the engine, the page's bytes going to `controller`.
    const step = (controller, work) => {
      if (failed) throw new MarbrookError('failed', '変換はすでに失敗しました.');
      try {
        guarded((used) => {
          if (e !== null && used !== e) throw new MarbrookError('failed', 'メモリーが足りません. 変換できませんでした.');
          if (e === null) {
            e = used;
            stream = e.open(o.title, o.forced, o.utf8Page, null);
            unclosed.register(this_, { e, stream }, stream);
          }
          e.sinks.set(stream.id, (made) => controller.enqueue(made.slice()));
          work(e);
          if (!decided && e.decided(stream) >= 0) {
            decided = true;
            tellEncoding(e.labels[e.decided(stream)]);
          }
        });
      } catch (error) {
        throw fail(error);
      }
    };
    // The first bytes, held until they show whether the text is text.
    const release = (controller) => {
      const bytes = new Uint8Array(headSize);
      let at = 0;
      for (const piece of head) {
        bytes.set(piece, at);
        at += piece.length;
      }
      head = null;
      step(controller, (used) => {
        if (o.forced < 0) {
          const refusal = used.notText(bytes.subarray(0, kContentHead), o.name);
          if (refusal !== null) throw new MarbrookError('not-text', refusal);
        }
        used.write(stream, bytes);
      });
    };
    let this_ = null;
    super({
      transform(chunk, controller) {
        let bytes;
        try {
          bytes = asBytes(chunk);
        } catch (error) {
          throw fail(error);
        }
        if (head !== null) {
          head.push(bytes.slice());
          headSize += bytes.length;
          if (headSize >= kContentHead) release(controller);
          return;
        }
        step(controller, (used) => used.write(stream, bytes));
      },
      flush(controller) {
        if (head !== null) release(controller);
        let done;
        step(controller, (used) => {
          done = used.finish(stream);
        });
        if (!decided) tellEncoding(e.labels[done.encoding]);
        tellReplaced(done.replaced);
        unclosed.unregister(stream);
        e.close(stream);
      },
    });
    this_ = this;
    Object.defineProperty(this, 'encoding', { value: encoding, enumerable: true });
    Object.defineProperty(this, 'replaced', { value: replaced, enumerable: true });
  }
}

// The encoding that `marbrook FILE` reads a text in, by the names
// `--encoding` takes ('shift_jis', 'utf-8', 'euc-jp', 'iso-2022-jp',
// 'utf-16le', 'utf-16be'): decided from the whole text, which
// `read(offset, length)` gives a piece of at a time (a Uint8Array, shorter
// only at the text's end), or from `bytes`; `options.encoding` forces one,
// as for convert(). Only what the decision looks at is read: the text up to
// its first byte above 0x7F, 64 KiB from there, and its first 64 KiB, which
// refuse a text that is plainly no text as convert() does. With a
// PageStream forced to it, a text too large for memory gets the page of its
// file, which a pipe's decision might not give.
export function decide(source, options) {
  const o = takeOptions(options);
  const read =
    typeof source === 'function'
      ? source
      : ((text) => (offset, length) => text.subarray(offset, offset + length))(asBytes(source));
  return guarded((e) => {
    if (o.forced < 0) {
      const refusal = e.notText(asBytes(read(0, kContentHead)), o.name);
      if (refusal !== null) throw new MarbrookError('not-text', refusal);
    }
    const decided = e.decide((offset, into) => {
      const piece = asBytes(read(offset, into.length));
      const n = Math.min(piece.length, into.length);
      // Seen afresh: a read may have made the module's memory grow.
      e.view(into.byteOffset, into.length).set(piece.subarray(0, n));
      return n;
    }, o.forced);
    return e.labels[decided];
  });
}
