// The handlers that every tab web view carries: downloads go through the save dialog and end
// with a notification; links that open a new window get a pop-up window of their own.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import {
  servicesAvailable, launchHost, xdotool, activeWindow, clickAt, windowName, notifications, notificationSince, waitFor, HTTP, NOTIFY_LOG,
} from './harness.mjs';

const skip = !servicesAvailable() && 'needs the test services (run through scripts/run-tests.sh)';

// Where the host page puts the tab (tests/e2e/host-pages/native/host.js), and where the links
// of the tab page are (tests/e2e/pages/native/links.html), in the tab's own coordinates.
const TAB = { x: 0, y: 40 };
const DOWNLOAD_LINK = { x: 100, y: 40 };
const NEW_WINDOW_LINK = { x: 100, y: 120 };
const HOST_CHECK_BUTTON = { x: 60, y: 20 };
const FILE_TEXT = readFileSync(new URL('./pages/native/files/report.txt', import.meta.url), 'utf8');

async function openLinksTab(t) {
  const host = launchHost(`native/links.html?http=${encodeURIComponent(HTTP)}`);
  t.after(() => host.stop());
  await host.consoleLine('TAB links ready', { timeout: 30000 });
  return { host, id: await host.window('^Orvane$') };
}

function click(id, { x, y }) {
  xdotool('windowactivate', '--sync', id);
  clickAt(id, [x, y]);
}

function activeWindowName() {
  const active = activeWindow();
  return active ? windowName(active) : '';
}

// Clicks the download link and waits until the save dialog holds the keyboard; its window id.
async function openSaveDialog(host, id) {
  const mark = host.mark();
  click(id, { x: TAB.x + DOWNLOAD_LINK.x, y: TAB.y + DOWNLOAD_LINK.y });
  await waitFor(() => activeWindowName() === '保存文件', { what: 'the save dialog to take the focus' });
  await host.lineSince(mark, 'FOCUS false');
  return activeWindow();
}

// Waits until a window modal to the save dialog (its question) holds the keyboard.
async function question(dialog) {
  const transientFor = (window) => {
    try {
      return Number(/window id # (0x[0-9a-f]+)/.exec(execFileSync('xprop', ['-id', window, 'WM_TRANSIENT_FOR'],
        { encoding: 'utf8' }))?.[1]);
    } catch {
      return NaN;
    }
  };
  return waitFor(() => {
    const active = activeWindow();
    return active && active !== dialog && transientFor(active) === Number(dialog) && active;
  }, { what: 'a question above the save dialog' });
}

function clipboard() {
  try {
    return execFileSync('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  } catch {
    return '';
  }
}

// The name that the dialog's name field proposes, read through the clipboard.
async function proposedName() {
  execFileSync('xclip', ['-i', '-selection', 'clipboard'], { input: 'nothing copied yet', stdio: ['pipe', 'ignore', 'ignore'] });
  xdotool('key', 'ctrl+a', 'ctrl+c');
  return waitFor(() => clipboard() !== 'nothing copied yet' && clipboard(), { what: 'the name field copied' });
}

test('a download is saved at the path chosen in the save dialog, which proposes the cleaned name', { skip }, async (t) => {
  const { host, id } = await openLinksTab(t);
  const since = notifications().length;
  await openSaveDialog(host, id);
  // The page suggests 250 characters and ".txt"; the proposal keeps the first 200 characters.
  assert.equal(await proposedName(), '长'.repeat(200));

  const target = join(mkdtempSync(join(tmpdir(), 'orvane-saved-')), 'saved-report.txt');
  xdotool('key', 'ctrl+a');
  xdotool('type', target);
  xdotool('key', 'Return');
  await waitFor(() => existsSync(target) && readFileSync(target, 'utf8') === FILE_TEXT, { what: 'the saved file' });
  if (NOTIFY_LOG) {
    const done = await notificationSince(since, (n) => n.summary.startsWith('下载'));
    assert.deepEqual(done, { app_name: 'com.quillmoor.shell.tabs', summary: '下载完成', body: basename(target) });
  }
});

test('a download saved over an existing file asks before replacing it', { skip }, async (t) => {
  const { host, id } = await openLinksTab(t);
  const since = notifications().length;
  const target = join(mkdtempSync(join(tmpdir(), 'orvane-saved-')), 'existing.txt');
  writeFileSync(target, 'kept until the user agrees');
  const dialog = await openSaveDialog(host, id);
  xdotool('key', 'ctrl+a');
  xdotool('type', target);
  xdotool('key', 'Return');
  // The question comes in a window of its own, modal to the save dialog; the file is untouched.
  await question(dialog);
  assert.equal(readFileSync(target, 'utf8'), 'kept until the user agrees');
  // Declined, the save dialog is back and the file still untouched; agreed, it is replaced.
  xdotool('key', 'Escape');
  await waitFor(() => activeWindow() === dialog, { what: 'the save dialog back' });
  assert.equal(readFileSync(target, 'utf8'), 'kept until the user agrees');
  xdotool('key', 'Return');
  await question(dialog);
  xdotool('key', 'Return');
  await waitFor(() => readFileSync(target, 'utf8') === FILE_TEXT, { what: 'the replaced file' });
  if (NOTIFY_LOG) {
    const done = await notificationSince(since, (n) => n.summary.startsWith('下载'));
    assert.deepEqual(done, { app_name: 'com.quillmoor.shell.tabs', summary: '下载完成', body: 'existing.txt' });
  }
});

test('cancelling the save dialog saves nothing and reports the download as failed', { skip }, async (t) => {
  const { host, id } = await openLinksTab(t);
  const since = notifications().length;
  await openSaveDialog(host, id);
  xdotool('key', 'Escape');
  if (NOTIFY_LOG) {
    const failed = await notificationSince(since, (n) => n.summary.startsWith('下载'));
    assert.deepEqual(failed, { app_name: 'com.quillmoor.shell.tabs', summary: '下载失败', body: '文件 未能保存' });
  } else {
    await waitFor(() => activeWindowName() !== '保存文件', { what: 'the save dialog to close' });
  }
  const saved = readdirSync(host.home, { recursive: true }).filter((p) => /(^|\/)(长+|report\.txt)$/.test(p));
  assert.deepEqual(saved, []);
});

test('a link to a new window opens a pop-up window of its own, not a tab', { skip }, async (t) => {
  const { host, id } = await openLinksTab(t);
  click(id, { x: TAB.x + NEW_WINDOW_LINK.x, y: TAB.y + NEW_WINDOW_LINK.y });
  const popup = await host.window('^Popup page$');
  assert.notEqual(popup, id);
  // Asked after the pop-up exists, the shell lists no web view beside the page and the tab.
  const mark = host.mark();
  click(id, HOST_CHECK_BUTTON);
  assert.equal(await host.consoleLineSince(mark, /^HOST check /), 'HOST check 1 main,tab-links');
});
