// Marbrook: a text file (Shift_JIS, UTF-8, EUC-JP, ISO-2022-JP, or UTF-16
// with a mark) turned into one HTML page, in memory, by the engine of the
// `marbrook` command, compiled to WebAssembly.

/** The names of the encodings, as `marbrook --encoding` takes them. */
export type EncodingName = 'shift_jis' | 'utf-8' | 'euc-jp' | 'iso-2022-jp' | 'utf-16le' | 'utf-16be';

export interface Options {
  /** The page's title; empty when left out, as `marbrook -` writes it. */
  title?: string;
  /**
   * The text's encoding, by any name `--encoding` takes (`'cp932'`,
   * `'UTF-8'`, `'utf-16'`...), in place of deciding it; a UTF-16 text's mark
   * still tells its byte order. A forced encoding also takes a text that is
   * plainly no text.
   */
  encoding?: string;
  /** `'utf-8'` for a page in UTF-8 whatever the text's encoding, as `--to utf-8`. */
  to?: 'utf-8' | string;
  /** The file's name, for the message that refuses it. */
  name?: string;
}

export interface Converted {
  /** The page's bytes. */
  page: Uint8Array;
  /** The encoding the text was read in: decided, or the one forced. */
  encoding: EncodingName;
  /** How many places of bytes that make no character became U+FFFD (only onto a UTF-8 page). */
  replaced: number;
}

/**
 * Converts a whole text into its page, as `marbrook FILE` converts a file:
 * its encoding decided from the whole text. Throws a MarbrookError for a
 * text that is plainly no text (unless `encoding` forces one) and for an
 * option it does not know or a value it cannot take.
 */
export function convert(bytes: Uint8Array | ArrayBuffer | ArrayBufferView, options?: Options): Converted;

/**
 * A TransformStream from a text's bytes, in chunks of any size, to its
 * page's bytes as they are made, in memory that grows only with the text's
 * longest line: the page that `marbrook -` writes of the same bytes, its
 * encoding decided as for a pipe (from what comes first), unless forced.
 */
export class PageStream extends TransformStream<Uint8Array | ArrayBuffer | ArrayBufferView, Uint8Array> {
  constructor(options?: Options);
  /** Settles once the encoding is decided; rejects with the stream's failure. */
  readonly encoding: Promise<EncodingName>;
  /** Settles at the text's end with the count of U+FFFD; rejects with the stream's failure. */
  readonly replaced: Promise<number>;
}

/**
 * The encoding `marbrook FILE` reads a text in, from the whole of it: the
 * text itself, or `read(offset, length)` giving at most `length` of its bytes
 * from `offset` on (fewer only at its end), of which only what the decision
 * looks at is read. A PageStream forced to it gives a large file's page.
 * Refuses as convert() does.
 */
export function decide(
  source: Uint8Array | ArrayBuffer | ArrayBufferView | ((offset: number, length: number) => Uint8Array),
  options?: Pick<Options, 'encoding' | 'name'>,
): EncodingName;

export type MarbrookErrorCode = 'not-text' | 'bad-option' | 'failed';

/** A conversion refused or failed; `message` is the program's own text, in Japanese. */
export class MarbrookError extends Error {
  readonly code: MarbrookErrorCode;
}
