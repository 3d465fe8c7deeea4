// Opens the game in Chromium the way a returning player would: with a saved record,
// on a clock the test moves forward itself, and optionally with a fixed random draw
// and a recording audio context.

/** The wall clock the tests start at. */
export const T0 = Date.parse("2026-03-02T10:00:00Z");

/**
 * Script run in the page before the game: replaces `AudioContext` with a subclass
 * that records every oscillator note (frequency, waveform, start, stop, peak gain)
 * and counts the contexts made.
 */
function recordAudio() {
  const w = /** @type {any} */ (window);
  w.__notes = [];
  w.__contexts = 0;
  const Base = window.AudioContext;
  window.AudioContext = class extends Base {
    constructor() {
      super();
      w.__contexts += 1;
    }
    createOscillator() {
      const osc = super.createOscillator();
      const note = { freq: 0, type: "", start: 0, stop: 0, vol: 0, ctx: this };
      const setFreq = osc.frequency.setValueAtTime.bind(osc.frequency);
      osc.frequency.setValueAtTime = (v, t) => ((note.freq = v), setFreq(v, t));
      const start = osc.start.bind(osc);
      osc.start = (t) => ((note.type = osc.type), (note.start = t ?? 0), start(t));
      const stop = osc.stop.bind(osc);
      osc.stop = (t) => ((note.stop = t ?? 0), stop(t));
      const connect = osc.connect.bind(osc);
      osc.connect = /** @type {any} */ (
        (/** @type {any} */ gain) => ((note.vol = gain.__peak ?? 0), connect(gain))
      );
      w.__notes.push(note);
      return osc;
    }
    createGain() {
      const gain = /** @type {GainNode & { __peak?: number }} */ (super.createGain());
      const set = gain.gain.setValueAtTime.bind(gain.gain);
      gain.gain.setValueAtTime = (v, t) => {
        gain.__peak = v;
        return set(v, t);
      };
      return gain;
    }
  };
}

/**
 * @typedef {object} GameOptions
 * @property {Record<string, unknown>} [record] saved fields; the rest take their defaults,
 *   except that the guided tour counts as done
 * @property {boolean} [firstStart] the record (if any) is stored as given, so the guided
 *   tour opens as on a player's first start
 * @property {{ width: number, height: number }} [viewport]
 * @property {number} [random] every random draw of the page returns this value
 * @property {boolean} [audio] record the notes played
 * @property {(page: import("playwright-core").Page) => Promise<unknown>} [init] more to set up
 *   before the page loads, such as a stand-in desktop bridge
 * @property {Record<string, string>} [keys] other local storage keys set before the
 *   first load (a kept sign-in)
 * @property {boolean} [askAccount] leave the choice to play without an account unset, so
 *   the sign-in form opens at launch; by default the player made that choice earlier
 * @property {boolean} [realNow] keep the browser's own clock as `window.__realNow`, for
 *   timing the page's work under the test's clock; the page is served cross-origin
 *   isolated so that clock reads to a few microseconds instead of a tenth of a ms
 */

/**
 * Opens the game on a clock paused at T0 + 1 s, which only the test moves.
 * @param {Awaited<ReturnType<typeof import("./browser.mjs").startBrowser>>} browser
 * @param {GameOptions} [options]
 */
export async function openGame(browser, options = {}) {
  const { viewport, random, audio, realNow, firstStart, init, askAccount, keys } = options;
  const record = firstStart ? options.record : { tuto: true, ...options.record };
  const opened = await browser.open("", viewport, async (page) => {
    if (realNow) {
      await page.route("**/*", async (route) => {
        const response = await route.fetch();
        const headers = {
          ...response.headers(),
          "cross-origin-opener-policy": "same-origin",
          "cross-origin-embedder-policy": "require-corp",
        };
        await route.fulfill({ response, headers });
      });
      await page.addInitScript(() => {
        const clock = performance;
        Object.assign(window, { __realNow: clock.now.bind(clock) });
      });
    }
    await page.clock.install({ time: T0 });
    // Paused before the load: start-up runs, and then only the test moves time.
    await page.clock.pauseAt(T0 + 1000);
    if (record) {
      await page.addInitScript((text) => {
        if (!sessionStorage.getItem("seeded")) {
          localStorage.setItem("olvaneSave", text);
          sessionStorage.setItem("seeded", "1");
        }
      }, JSON.stringify(record));
    }
    if (keys) {
      await page.addInitScript((pairs) => {
        if (sessionStorage.getItem("keyed")) return;
        for (const [key, value] of Object.entries(pairs)) localStorage.setItem(key, value);
        sessionStorage.setItem("keyed", "1");
      }, keys);
    }
    if (!askAccount) await page.addInitScript(() => localStorage.setItem("olvaneHorsLigne", "1"));
    if (random !== undefined) {
      await page.addInitScript((value) => {
        const w = /** @type {any} */ (window);
        w.__r = value;
        Math.random = () => w.__r;
      }, random);
    }
    if (audio) await page.addInitScript(recordAudio);
    await init?.(page);
  });
  const { page } = opened;
  await page.waitForLoadState("load");
  return {
    ...opened,
    /** Texts of the notifications on screen, as "HEADING|text". */
    toasts: () =>
      page.$$eval("#toasts .toast", (all) =>
        all.map(
          (t) => `${t.querySelector(".k")?.textContent}|${t.querySelector(".t")?.textContent}`,
        ),
      ),
    /** @param {string} selector */
    text: (selector) => page.textContent(selector),
    /** Moves the game's clock on, frames and timers included. @param {number} ms */
    run: (ms) => page.clock.runFor(ms),
    /** Clicks a tab by its view key. @param {string} key */
    tab: (key) => page.click(`.tab[data-view="${key}"]`),
    /** The list's rows: their texts and states. */
    rows: () =>
      page.$$eval("#list .row", (all) =>
        all.map((r) => ({
          n: r.querySelector(".n")?.textContent ?? "",
          t: r.querySelector(".t")?.textContent ?? "",
          d: r.querySelector(".d")?.textContent ?? "",
          p: r.querySelector(".p")?.textContent ?? "",
          ok: r.classList.contains("ok"),
          off: /** @type {HTMLButtonElement} */ (r).disabled,
          equipped: r.classList.contains("equipped"),
        })),
      ),
    /** Presses the pointer down and up at an element's centre, wherever it drifts. @param {string} selector */
    async press(selector) {
      const box = await page.locator(selector).first().boundingBox();
      if (!box) throw new Error(`${selector} is not on screen`);
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.up();
    },
  };
}
