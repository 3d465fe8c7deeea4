import { test } from "node:test";
import assert from "node:assert/strict";
import { S, play } from "./state.js";
import { TUTO, finTuto, tuto, tutoButton, tutoGo } from "./tutorial.js";
import { beginGame } from "./testing.js";

test("a first start opens the tour 800 ms later; a finished tour stays closed", () => {
  const first = beginGame();
  first.fake.advance(799);
  assert.deepEqual(first.shown.of("showTuto"), []);
  first.fake.advance(1);
  assert.deepEqual(first.shown.of("showTuto"), [[0]]);
  assert.equal(tuto.step, 0);

  finTuto();
  const again = beginGame({ tuto: true });
  again.fake.advance(5000);
  assert.deepEqual(again.shown.of("showTuto"), []);
});

test("the main button: the work left, then SUIVANT, and JOUER on the last step", () => {
  /** @type {[number, Record<string, number>, { ready: boolean, text: string }][]} */
  const cases = [
    [0, { clicks: 0 }, { ready: false, text: "5 CLIC(S)" }],
    [0, { clicks: 2 }, { ready: false, text: "3 CLIC(S)" }],
    [0, { clicks: 5 }, { ready: true, text: "SUIVANT" }],
    [0, { clicks: 900 }, { ready: true, text: "SUIVANT" }],
    [1, {}, { ready: true, text: "SUIVANT" }],
    [2, { bought: 0 }, { ready: false, text: "1 ACHAT" }],
    [2, { bought: 1 }, { ready: true, text: "SUIVANT" }],
    [3, {}, { ready: true, text: "SUIVANT" }],
    [4, {}, { ready: true, text: "JOUER" }],
  ];
  for (const [step, record, expected] of cases) {
    beginGame({ tuto: true, ...record });
    tutoGo(step);
    assert.deepEqual(tutoButton(), expected, `step ${step + 1}, ${JSON.stringify(record)}`);
  }
  finTuto();
  assert.equal(tutoButton(), null);
});

test("a step is shown in order: view, texts, button, place, then its sound", () => {
  const { shown } = beginGame({ tuto: true });
  play.view = "tr";
  shown.clear();
  tutoGo(2);
  assert.deepEqual(shown.calls, [
    ["showView", "up"],
    ["showTuto", 2],
    ["majTuto"],
    ["placeTuto"],
    ["sound", "tutoStep"],
  ]);
  // Already on its view (the screen switched it), the step does not switch it again.
  play.view = "up";
  shown.clear();
  tutoGo(2);
  assert.deepEqual(shown.of("showView"), []);
});

test("past the last step, or skipped, the tour ends and is marked done", () => {
  for (const end of [() => tutoGo(TUTO.length), finTuto]) {
    const { shown } = beginGame();
    tutoGo(1);
    shown.clear();
    end();
    assert.equal(tuto.step, -1);
    assert.equal(S.tuto, true);
    assert.deepEqual(shown.calls, [["hideTuto"]]);
  }
});

test("the tour's texts quote the figures the rules play by", () => {
  assert.equal(
    TUTO[0].texte,
    "Chaque clic rapporte de l'olvane. Enchaîne-les vite : le combo monte jusqu'à ×3, et 7 % des clics sont critiques et rapportent ×10.",
  );
  assert.equal(
    TUTO[2].texte,
    "Regard froid produit tout seul. Chaque achat le rend 15 % plus cher. À 10, 25, 50 exemplaires, sa production double d'un coup.",
  );
});
