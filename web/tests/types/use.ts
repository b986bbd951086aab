// A use of every function of the package, which its declarations must take
// (package.test.mjs compiles it with TypeScript's strict checks).
import { convert, decide, MarbrookError, PageStream, type EncodingName } from 'marbrook';

const text = new Uint8Array([0x61, 0x0d, 0x0a]);
const done = convert(text, { title: 'メモ', encoding: 'shift_jis', to: 'utf-8', name: 'memo.txt' });
const page: Uint8Array = done.page;
const encoding: EncodingName = done.encoding;
const replaced: number = done.replaced;

export async function streamed(source: ReadableStream<Uint8Array>, sink: WritableStream<Uint8Array>): Promise<string> {
  const stream = new PageStream({ to: 'utf-8' });
  await source.pipeThrough(stream).pipeTo(sink);
  const decided: EncodingName = await stream.encoding;
  const count: number = await stream.replaced;
  return `${decided} ${count}`;
}

const decided: EncodingName = decide((offset, length) => text.subarray(offset, offset + length), { encoding: 'utf-16' });

try {
  convert(text, { to: 'euc-jp' });
} catch (error) {
  if (error instanceof MarbrookError) {
    const code: 'not-text' | 'bad-option' | 'failed' = error.code;
    console.log(code, error.message, page.length, encoding, replaced, decided);
  }
}
