// Screenshots compared in the browser, which decodes PNGs: a page taught here has
// `decodePicture(base64)`, a picture's pixels, for the comparisons that run there
// (read as `globalThis.decodePicture` inside an `evaluate`).

/**
 * @typedef {(base64: string) => Promise<ImageData>} DecodePicture
 */

/** @param {import("playwright-core").Page} page */
export function teachDecoding(page) {
  return page.evaluate(() => {
    /** @type {DecodePicture} */
    const decodePicture = async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = /** @type {OffscreenCanvasRenderingContext2D} */ (canvas.getContext("2d"));
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    Object.assign(globalThis, { decodePicture });
  });
}

/**
 * The largest difference between two screenshots, in levels of 255 on any channel.
 * @param {import("playwright-core").Page} page
 * @param {Buffer[]} shots
 */
export async function largestDifference(page, shots) {
  await teachDecoding(page);
  return page.evaluate(
    async (pictures) => {
      const decode = /** @type {{ decodePicture: DecodePicture }} */ (
        /** @type {unknown} */ (globalThis)
      ).decodePicture;
      const [a, b] = await Promise.all(pictures.map(decode));
      let largest = 0;
      for (let i = 0; i < a.data.length; i++)
        largest = Math.max(largest, Math.abs(a.data[i] - b.data[i]));
      return largest;
    },
    shots.map((shot) => shot.toString("base64")),
  );
}
