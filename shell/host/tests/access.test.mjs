// The real program under Xvfb, on a session bus of its own (run through
// with-display.sh and dbus-run-session): the card pressed with the X server's
// keyboard and counted in the save, and what a screen reader finds in the window
// through AT-SPI.
import { afterEach, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { makeHome, sleep, startGame, stopAll, waitFor, xdotool } from "./driver.mjs";

// A test that fails half-way leaves no window behind for the next one.
afterEach(stopAll);

/** Debian's own Python, which has the GObject bindings, whatever else is first on the path. */
const PYTHON = "/usr/bin/python3";
const NAMES = fileURLToPath(new URL("./atspi_names.py", import.meta.url));

/**
 * The named elements of the game's window as AT-SPI gives them to a screen reader.
 * @returns {[string, string][]}
 */
const screenReaderNames = () =>
  JSON.parse(execFileSync(PYTHON, [NAMES], { encoding: "utf8", timeout: 60000 }));

/** @param {Awaited<ReturnType<typeof startGame>>} game */
const focusedId = (game) => game.run("return document.activeElement?.id ?? '';");

test("the card pressed with the keyboard counts like a pointer's press, and the save keeps it", async () => {
  const game = await startGame(makeHome());
  await game.run(`document.getElementById("tpasser").click(); return true;`);
  // The X server's own keyboard: Tab from the top of the page to the card.
  for (let i = 0; i < 10 && (await focusedId(game)) !== "card"; i++) {
    xdotool("key", "Tab");
    await sleep(150);
  }
  assert.equal(await focusedId(game), "card");
  for (const key of ["space", "Return", "space", "Return", "space"]) {
    xdotool("key", key);
    await sleep(100);
  }
  const clicks = await waitFor(
    () => game.run(`return JSON.parse(localStorage.getItem("olvaneSave") ?? "{}").clicks === 5;`),
    "the save to count five presses",
  );
  assert.equal(clicks, true);
  await game.stop();
});

test("a screen reader finds the card, the counter, the tabs, the rows and the settings by name", async () => {
  const game = await startGame(makeHome());
  await game.run(`document.getElementById("tpasser").click(); return true;`);
  /** @param {string} role */
  const withRole = (role) =>
    screenReaderNames()
      .filter(([found]) => found === role)
      .map(([, name]) => name);
  const buttons = await waitFor(() => {
    const names = withRole("push button");
    return names.includes("Carte olvane") ? names : null;
  }, "the window's tree");
  for (const name of ["Carte olvane", "Réduire", "Agrandir ou rétablir", "Fermer le jeu", "01 Regard froid 0/sec · ×2 à 10 15"]) {
    assert.ok(buttons.includes(name), `${name} in ${buttons.join(", ")}`);
  }
  const all = screenReaderNames();
  assert.ok(all.some(([, name]) => name === "Ton olvane"), "the counter");
  assert.deepEqual(withRole("page tab list"), ["Vues du jeu"]);
  // Each tab is named by the label it shows at the window's width.
  assert.deepEqual(withRole("page tab"), [
    "AMÉL.",
    "BOOST",
    "SUCRE",
    "SHOP",
    "BATTLE",
    "TROPH. 0/92",
    "FONDS",
    "CLASS.",
    "STATS",
    "RENAIS.",
  ]);

  await game.click("#gear");
  const dialog = await waitFor(() => {
    const names = screenReaderNames();
    const at = names.findIndex(([role, name]) => role === "dialog" && name === "RÉGLAGES");
    return at < 0 ? null : names.slice(at + 1).map(([, name]) => name);
  }, "the settings in the tree");
  for (const name of ["Bruitages du jeu son", "Effacer la partie reset", "FERMER"]) {
    assert.ok(dialog.includes(name), `${name} in ${dialog.join(", ")}`);
  }
  await game.stop();
});
