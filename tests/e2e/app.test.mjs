// The application itself: its main window, its page from the local origin, the bridge's start,
// and its end when the window closes.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import {
  servicesAvailable, launchApp, windowGeometry, windowName, screenshot, pixel, xdotool, waitFor, Running, APP,
} from './harness.mjs';

const skip = !servicesAvailable() && 'needs the test services (run through scripts/run-tests.sh)';
const running = [];
after(async () => Promise.all(running.map((r) => r.stop())));

test('the main window opens titled Orvane at 1024 x 768 with the page of the local origin', { skip }, async () => {
  const app = launchApp();
  running.push(app);
  const id = await app.window('^Orvane$', { timeout: 30000 });
  assert.equal(windowName(id), 'Orvane');
  const { width, height } = windowGeometry(id);
  assert.deepEqual({ width, height }, { width: 1024, height: 768 });
  // The page's own console lines come from the local origin.
  await app.line(/^orvane:\/\/localhost\/assets\/index-Ck994hmb\.js:\d+:\d+: CONSOLE/, { timeout: 20000 });
  await app.consoleLine('✅ 应用初始化完成');
  assert.ok(bluish(await waitForShot(id, bluish)), 'the active default tab is drawn in the toolbar');
  // Nothing is composited: the process has set up no OpenGL renderer (the software driver's
  // worker threads), and yet the page is drawn.
  assert.deepEqual(threadNames(app.child.pid).filter((name) => name.startsWith('llvmpipe')), []);
  await app.line('[QJ-DEBUG] clipboard monitor started, initial seq=');
  await app.stop();
});

test('closing the window ends the process while the clipboard monitor still runs', { skip }, async () => {
  const app = launchApp();
  running.push(app);
  const id = await app.window('^Orvane$', { timeout: 30000 });
  await app.line('[QJ-DEBUG] clipboard monitor started');
  xdotool('windowactivate', '--sync', id);
  xdotool('key', '--clearmodifiers', 'alt+F4');
  const exit = await Promise.race([app.exit, new Promise((r) => setTimeout(() => r('still running'), 15000))]);
  assert.deepEqual(exit, { code: 0, signal: null });
});

test('started with standard output closed, it draws its window and its focus lines reach the log file', { skip }, async () => {
  // Whatever the program opens first must not land on descriptor 1 and receive its log lines.
  const app = new Running('/bin/sh', ['-c', 'exec "$0" 1>&-', APP], { env: { APPDATA: undefined } });
  running.push(app);
  const id = await app.window('^Orvane$', { timeout: 30000 });
  assert.ok(bluish(await waitForShot(id, bluish)), 'the active default tab is drawn in the toolbar');
  xdotool('windowactivate', '--sync', id);
  const log = join(app.home, '.config/Orvane/qj-bridge.log');
  await waitFor(() => existsSync(log) && readFileSync(log, 'utf8').includes('[QJ-DEBUG] window refocused'),
    { what: 'a focus line in the log file' });
  await app.stop();
});

// The toolbar shows the default tab, active: its blue-to-violet pill starts at the left.
function bluish(file) {
  const [r, g, b] = [1, 3, 5].map((i) => parseInt(pixel(file, 20, 20).slice(i, i + 2), 16));
  return b > 200 && r < 100 && g < 120;
}

function threadNames(pid) {
  return readdirSync(`/proc/${pid}/task`).map((tid) => readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim());
}

async function waitForShot(id, accept, timeout = 15000) {
  const deadline = Date.now() + timeout;
  for (let n = 0; ; n += 1) {
    const file = screenshot(`main-window-${n % 2}`, id);
    if (accept(file) || Date.now() > deadline) return file;
    await new Promise((r) => setTimeout(r, 200));
  }
}
