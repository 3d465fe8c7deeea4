// The program's life as a process (run through with-display.sh): one game per
// data folder, a later start that shows the running window, the updater's trial
// run beside an open game, a page whose process dies, and a relaunch and a close
// asked together.
import { afterEach, test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import {
  OLVANE,
  activeWindow,
  dataFolder,
  endProcess,
  exitCodes,
  gameWindow,
  homeEnv,
  makeHome,
  processesRunning,
  sleep,
  startGame,
  storedSave,
  stopAll,
  waitFor,
  webProcesses,
  windowState,
  xdotool,
} from "./driver.mjs";

afterEach(stopAll);

test("a second start brings the running window to the front and exits 0; the game plays on", async () => {
  const home = makeHome();
  const game = await startGame(home);
  const window = gameWindow();
  await game.run("await hostBridge.window.minimize(); return true;");
  await waitFor(() => /_NET_WM_STATE_HIDDEN/.test(windowState(window)), "minimized");

  const second = spawnSync(OLVANE, [], { env: homeEnv(home), encoding: "utf8", timeout: 30000 });
  assert.deepEqual([second.status, second.stdout, second.stderr], [0, "", ""]);
  await waitFor(() => !/_NET_WM_STATE_HIDDEN/.test(windowState(window)), "the window shown again");
  await waitFor(() => activeWindow() === Number(window), "the game's window to be the active one");
  assert.equal(gameWindow(), window, "still one window, the first");

  // The updater tries a new program with the game open: its trial run needs
  // no lock and ends on its own.
  const trial = spawnSync(OLVANE, ["--self-check"], { env: homeEnv(home), encoding: "utf8", timeout: 90000 });
  assert.equal(trial.status, 0, trial.stderr);
  assert.equal(gameWindow(), window);
  assert.deepEqual(exitCodes(home), [], "the game still runs");
  await game.stop();
});

test("a second start that cannot reach the running game says so in one line and exits 1", async () => {
  const home = makeHome();
  // A game that holds the lock but does not answer: a stranger's lock and no socket.
  mkdirSync(dataFolder(home), { recursive: true });
  const holder = spawn("flock", ["--nonblock", "--no-fork", join(dataFolder(home), "instance.lock"), "sleep", "60"], {
    stdio: "ignore",
  });
  try {
    await sleep(300);
    const second = spawnSync(OLVANE, [], { env: homeEnv(home), encoding: "utf8", timeout: 30000 });
    assert.equal(second.status, 1);
    assert.equal(second.stdout, "");
    assert.match(second.stderr, /^olvane: Olvane is already running on these saves, but its window could not be brought to the front: .+\n$/);
  } finally {
    holder.kill();
  }
  // Once the lock is free, a start plays.
  await waitFor(() => holder.exitCode !== null || holder.signalCode !== null, "the lock to go");
  const game = await startGame(home);
  assert.equal(await game.run("return typeof hostBridge;"), "object");
  await game.stop();
});

test("a killed page comes back with its save; killed again and again, the window says so and closes", async () => {
  const home = makeHome();
  const game = await startGame(home);
  const saved = await game.run(`
    const card = document.getElementById("card");
    for (let i = 0; i < 7; i++) card.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, clientX: 300, clientY: 500 }));
    const clicks = () => JSON.parse(localStorage.getItem("olvaneSave") ?? "{}").clicks;
    for (let i = 0; i < 100 && clicks() !== 7; i++) await new Promise((ok) => setTimeout(ok, 100));
    return clicks();`);
  assert.equal(saved, 7);
  const window = gameWindow();

  // WebKit's driver drops its session with the page, so what the page does from
  // here on is read from the storage on disk: a record saved after a kill comes
  // from the reloaded page.
  const killPage = async () => {
    const killedAt = Date.now();
    // Only processes that have run for a while: WebKit ends the whole program when
    // a process it has just started dies before saying who it is.
    const started = await waitFor(() => {
      const running = webProcesses(home);
      return running.length > 0 && running;
    }, "a web process");
    await sleep(1500);
    const pages = webProcesses(home).filter((pid) => started.includes(pid));
    assert.ok(pages.length > 0, "the page's process");
    for (const pid of pages) process.kill(pid, "SIGKILL");
    await waitFor(() => webProcesses(home).every((pid) => !pages.includes(pid)), "the web process to die");
    return killedAt;
  };
  /** @param {number} killedAt */
  const savedAfter = (killedAt) =>
    waitFor(() => {
      const save = storedSave(home);
      return save && Number(save.at) > killedAt && save;
    }, "a save from the reloaded page", 30000);

  const first = await savedAfter(await killPage());
  assert.equal(first.clicks, 7, "the reloaded game goes on from the presses made before");
  // Within the while, the page comes back until it has died too often; the death
  // past that leaves the message in the window.
  await savedAfter(await killPage());
  await savedAfter(await killPage());
  await killPage();
  await waitFor(() => readFileSync(home.log, "utf8").includes("died too often"), "the message");
  await sleep(1000);
  assert.deepEqual(webProcesses(home), [], "no page loads again");
  assert.equal(gameWindow(), window);
  assert.deepEqual(exitCodes(home), []);

  // Its button has the focus: Enter closes the game, as a close does.
  xdotool("windowactivate", "--sync", window);
  xdotool("key", "Return");
  await waitFor(() => exitCodes(home).length === 1, "the program to end");
  assert.deepEqual(exitCodes(home), ["0"]);
  assert.equal(storedSave(home)?.clicks, 7);
  await game.stop();
});

for (const [order, calls] of [
  ["a relaunch, then a close", "hostBridge.process.relaunch(); hostBridge.window.close();"],
  ["a close, then a relaunch", "hostBridge.window.close(); hostBridge.process.relaunch();"],
]) {
  test(`${order} asked together: the game starts again once, without a warning`, async () => {
    const home = makeHome();
    const token = `--test-run=${process.pid}-${Date.now()}`;
    const game = await startGame(home, [token]);
    const command = [OLVANE, "--automation", token];
    const [old] = processesRunning(command);
    await game.last(`${calls} return true;`);
    await waitFor(() => exitCodes(home).length === 1, "the old process to end");
    assert.deepEqual(exitCodes(home), ["0"]);
    const successors = await waitFor(() => {
      const running = processesRunning(command).filter((pid) => pid !== old);
      return running.length > 0 && running;
    }, "the successor");
    await sleep(2000); // time for a second successor, were one to come
    assert.deepEqual(processesRunning(command), successors);
    assert.equal(successors.length, 1);
    await game.stop();
    await endProcess(successors[0], "the successor to end");
    assert.doesNotMatch(readFileSync(home.log, "utf8"), /CRITICAL|Gtk-WARNING|GLib-GObject-WARNING/);
  });
}
