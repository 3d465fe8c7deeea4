// Bytes as letters and digits only, so that a double-click selects the whole text:
// every eight bytes become eleven characters (62^11 is just above 2^64), and a
// shorter last block takes the fewest characters that can hold it, a length no
// other block size uses.

const DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const BASE = 62n;
const BLOCK = 8;
/** Characters for a block of 0 to 8 bytes. */
const WIDTH = [0, 2, 3, 5, 6, 7, 9, 10, 11];

/** @param {Uint8Array} bytes */
export function encode(bytes) {
  let text = "";
  for (let start = 0; start < bytes.length; start += BLOCK) {
    const block = bytes.subarray(start, start + BLOCK);
    let value = 0n;
    for (const byte of block) value = (value << 8n) | BigInt(byte);
    let chars = "";
    for (let i = 0; i < WIDTH[block.length]; i++) {
      chars = DIGITS[Number(value % BASE)] + chars;
      value /= BASE;
    }
    text += chars;
  }
  return text;
}

/**
 * The bytes back, or null for a text no encoding gives: a stray character, a last
 * block of a length no block size takes, or a value too large for its block.
 * @param {string} text
 * @returns {Uint8Array | null}
 */
export function decode(text) {
  const full = WIDTH[BLOCK];
  const tail = text.length % full;
  const tailBytes = WIDTH.indexOf(tail);
  if (tailBytes < 0) return null;
  const bytes = new Uint8Array(Math.floor(text.length / full) * BLOCK + tailBytes);
  let at = 0;
  for (let start = 0; start < text.length; start += full) {
    const chars = text.slice(start, start + full);
    const size = WIDTH.indexOf(chars.length);
    let value = 0n;
    for (const char of chars) {
      const digit = DIGITS.indexOf(char);
      if (digit < 0) return null;
      value = value * BASE + BigInt(digit);
    }
    if (value >> BigInt(8 * size) !== 0n) return null;
    for (let i = size - 1; i >= 0; i--) {
      bytes[at + i] = Number(value & 0xffn);
      value >>= 8n;
    }
    at += size;
  }
  return bytes;
}
