// The page's worker: converts each file it is sent, and zips the pages, off
// the page's own thread, so that a large file freezes nothing. It runs as
// one script made of the marbrook module and fflate's with this after them
// (tools/build-web), within an asynchronous function, from a blob: a
// file:// page can start no worker from a file, nor a module worker at all,
// and the page's Content-Security-Policy allows it no connection.
/* global convert, decide, PageStream, MarbrookError */

// A file up to this is read whole and converted in memory; a larger one is
// streamed, its page gathered in parts that the browser may keep on disk.
const kWhole = 32 << 20;
const kPart = 16 << 20;
// How often progress is told, in bytes read.
const kProgressStep = 4 << 20;

// The pages' encodings, as a browser is told to read them in a preview.
function pageCharset(encoding, utf8Page) {
  return utf8Page || encoding === 'utf-8' || encoding.startsWith('utf-16') ? 'utf-8' : encoding;
}

// Where the browser has an origin private file system that a worker can
// write in place (Chromium, Firefox, Safari), a large page goes there, into
// a folder of this page's, and its download is read from the disk: a page
// of a gigabyte costs no memory. The folder is held by a lock while this
// worker lives; a folder whose lock is free is left over from a page since
// closed, and is removed.
let folder;
function pageFolder() {
  folder ??= (async () => {
    try {
      if (!navigator.storage?.getDirectory || !self.FileSystemSyncAccessHandle || !navigator.locks) return null;
      const pages = await (await navigator.storage.getDirectory()).getDirectoryHandle('marbrook-pages', { create: true });
      const name = self.crypto.randomUUID ? self.crypto.randomUUID() : String(Math.random()).slice(2);
      await new Promise((held) =>
        navigator.locks.request(`marbrook-pages/${name}`, () => {
          held();
          return new Promise(() => {});
        }),
      );
      for await (const other of pages.keys()) {
        if (other === name) continue;
        await navigator.locks.request(`marbrook-pages/${other}`, { ifAvailable: true }, async (lock) => {
          if (lock) await pages.removeEntry(other, { recursive: true });
        });
      }
      return await pages.getDirectoryHandle(name, { create: true });
    } catch {
      return null;
    }
  })();
  return folder;
}

// The stream's chunks gathered into one Blob: a file of the page's folder
// where there is one, else a Blob made in parts, which the browser may keep
// on disk.
async function gather(stream, id) {
  const reader = stream.getReader();
  const pages = await pageFolder();
  if (pages !== null) {
    const handle = await pages.getFileHandle(`${id}.html`, { create: true });
    const access = await handle.createSyncAccessHandle();
    try {
      access.truncate(0);
      for (let at = 0; ; ) {
        const { done, value } = await reader.read();
        if (done) break;
        at += access.write(value, { at });
      }
      access.flush();
    } finally {
      access.close();
    }
    return handle.getFile();
  }
  let blob = new Blob([]);
  let parts = [];
  let held = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    parts.push(value);
    held += value.length;
    if (held >= kPart) {
      blob = new Blob([blob, ...parts]);
      parts = [];
      held = 0;
    }
  }
  return new Blob([blob, ...parts]);
}

// A file's bytes counted as they are read, for the progress bar.
function counted(file, id) {
  let read = 0;
  let told = 0;
  return file.stream().pipeThrough(
    new TransformStream({
      transform(chunk, controller) {
        read += chunk.length;
        if (read - told >= kProgressStep) {
          told = read;
          self.postMessage({ type: 'progress', id, read });
        }
        controller.enqueue(chunk);
      },
    }),
  );
}

async function convertFile({ id, file, title, encoding, utf8Page, name, copy }) {
  const options = { title, name };
  if (encoding) options.encoding = encoding;
  if (utf8Page) options.to = 'utf-8';
  if (copy) {
    // The same road without the conversion, for the benchmark: the file
    // straight into the download.
    const page = await gather(counted(file, id), id);
    return { page, encoding: 'shift_jis', replaced: 0 };
  }
  if (file.size <= kWhole) {
    const done = convert(new Uint8Array(await file.arrayBuffer()), options);
    return { page: new Blob([done.page]), encoding: done.encoding, replaced: done.replaced };
  }
  // Decided as the program decides a file, from the whole of it, read where
  // the decision looks.
  const reader = new FileReaderSync();
  options.encoding = decide(
    (offset, length) => new Uint8Array(reader.readAsArrayBuffer(file.slice(offset, offset + length))),
    options,
  );
  const stream = new PageStream(options);
  const page = await gather(counted(file, id).pipeThrough(stream), id);
  return { page, encoding: await stream.encoding, replaced: await stream.replaced };
}

// Every page into one .zip by its path, each deflated as it is read.
async function zip({ id, entries }) {
  const parts = [];
  let failure = null;
  let finished;
  const ended = new Promise((resolve) => {
    finished = resolve;
  });
  const archive = new self.fflate.Zip((error, chunk, final) => {
    if (error) failure = error;
    else parts.push(chunk);
    if (error || final) finished();
  });
  let done = 0;
  for (const { path, page } of entries) {
    const entry = new self.fflate.ZipDeflate(path, { level: 6 });
    archive.add(entry);
    const reader = page.stream().getReader();
    for (;;) {
      const { done: last, value } = await reader.read();
      if (last) break;
      entry.push(value);
    }
    entry.push(new Uint8Array(0), true);
    self.postMessage({ type: 'progress', id, read: ++done });
  }
  archive.end();
  await ended;
  if (failure) throw failure;
  return { zip: new Blob(parts, { type: 'application/zip' }) };
}

let queue = Promise.resolve();
self.onmessage = (event) => {
  const message = event.data;
  queue = queue.then(async () => {
    try {
      if (message.type === 'zip') {
        self.postMessage({ type: 'zipped', id: message.id, ...(await zip(message)) });
        return;
      }
      const done = await convertFile(message);
      self.postMessage({
        type: 'converted',
        id: message.id,
        ...done,
        charset: pageCharset(done.encoding, message.utf8Page),
      });
    } catch (error) {
      const refused = error instanceof MarbrookError && error.code !== 'failed';
      self.postMessage({
        type: refused ? 'refused' : 'failed',
        id: message.id,
        code: error.code ?? 'failed',
        message: String(error.message ?? error),
      });
    }
  });
};
self.postMessage({ type: 'ready' });
