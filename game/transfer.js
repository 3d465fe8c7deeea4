// A game as a text the player can keep anywhere: a prefix with the format's version,
// the record deflated and written in letters and digits, a checksum of the record,
// and an end marker, joined by underscores so that a double-click takes it all:
//   OLVANE1_<record>_<checksum>_FIN
// Reading it back tells a cut-off paste, an altered one, one from a newer game and a
// text that is no save apart, before anything of the game changes.
import { decode, encode } from "./base62.js";

export const PREFIX = "OLVANE";
export const FORMAT = 1;
export const END = "FIN";

export const NOT_A_SAVE = "Ce texte n’est pas une sauvegarde d’Olvane.";
export const CUT_OFF = "Ce texte est coupé : copie la sauvegarde en entier, jusqu’à « FIN ».";
export const ALTERED = "Ce texte a été modifié : la sauvegarde ne peut pas être lue.";
export const NEWER =
  "Cette sauvegarde vient d’une version plus récente du jeu : mets Olvane à jour.";

/** @param {Uint8Array} bytes @param {CompressionFormat} format @param {boolean} squeeze */
async function through(bytes, format, squeeze) {
  const stream = new Blob([/** @type {BlobPart} */ (bytes)]).stream();
  const out = stream.pipeThrough(
    squeeze ? new CompressionStream(format) : new DecompressionStream(format),
  );
  return new Uint8Array(await new Response(out).arrayBuffer());
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

/** The CRC-32 of zip and PNG. @param {Uint8Array} bytes */
function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = CRC_TABLE[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

/** @param {number} value */
const checksumText = (value) =>
  encode(new Uint8Array([value >>> 24, (value >>> 16) & 0xff, (value >>> 8) & 0xff, value & 0xff]));

/**
 * The exported text of a record.
 * @param {string} record the record's JSON text
 */
export async function exportText(record) {
  const bytes = new TextEncoder().encode(record);
  const packed = encode(await through(bytes, "deflate-raw", true));
  return [PREFIX + FORMAT, packed, checksumText(crc32(bytes)), END].join("_");
}

/**
 * @typedef {{ record: Record<string, unknown> } | { refused: string }} Imported
 */

/**
 * Reads a pasted text back into a record object, or says in a sentence why not.
 * Spaces and line breaks a mail or a chat put inside are ignored.
 * @param {string} pasted
 * @returns {Promise<Imported>}
 */
export async function importText(pasted) {
  const text = pasted.replace(/\s+/g, "");
  const head = /^OLVANE(\d+)_/.exec(text);
  if (!head) return { refused: NOT_A_SAVE };
  if (Number(head[1]) > FORMAT) return { refused: NEWER };
  const parts = text.slice(head[0].length).split("_");
  if (parts.at(-1) !== END) return { refused: CUT_OFF };
  if (parts.length !== 3 || Number(head[1]) !== FORMAT) return { refused: ALTERED };
  const packed = decode(parts[0]);
  if (!packed) return { refused: ALTERED };
  /** @type {Uint8Array} */
  let bytes;
  try {
    bytes = await through(packed, "deflate-raw", false);
  } catch {
    return { refused: ALTERED };
  }
  if (checksumText(crc32(bytes)) !== parts[1]) return { refused: ALTERED };
  try {
    const record = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
    if (typeof record === "object" && record !== null && !Array.isArray(record)) return { record };
  } catch {
    // A record the checksum matches but that is no JSON object was never made by the game.
  }
  return { refused: NOT_A_SAVE };
}
