// The tab strip in the real application: the default tab on a stored address, new tabs opened
// with "+", switching and closing tabs, the settings dialog, and the tab web views following the
// window's size. Tab pages are solid colours served by the test HTTP server, so a screenshot
// tells which tab page covers the viewport.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  servicesAvailable, launchApp, freshHome, xdotool, waitFor, screenshot, windowGeometry, HTTP,
} from './harness.mjs';
import {
  activePill, click, controls, settingsOpen, shoot, viewportFilledWith, waitForShot, STRIP_Y,
} from './strip_screen.mjs';

const skip = !servicesAvailable() && 'needs the test services (run through scripts/run-tests.sh)';

const RED = '#d32f2f';
const BLUE = '#1565c0';
const AMBER = '#ffb300';
const GREEN = '#2e7d32';
const page = (name) => `${HTTP}/strip/${name}`;
// A page that moves on to another one, so that the tab's page reports an address other than the
// one typed, with that page's title.
const forwardedTo = (name) => page(`forward.html?to=${name}`);

// A title at its widest (150 px; a longer one ends in an ellipsis) makes a pill at least this
// wide: the tab's 14 px and 12 px paddings around it. A host name such as "127.0.0.1" is far
// narrower.
const WIDE_TITLE_PILL = 14 + 150 + 12;

// Starts the application; it is stopped when the test ends, whatever the outcome.
async function start(t, home, env = {}) {
  const app = launchApp({ home, env });
  t.after(() => app.stop());
  const win = await app.window('^Orvane$', { timeout: 30000 });
  await app.consoleLine('✅ 应用初始化完成', { timeout: 20000 });
  await activate(app, win);
  return { app, win };
}

// Keys reach the window only once it is active and the application has seen the focus.
async function activate(app, win) {
  xdotool('windowactivate', '--sync', win);
  await waitFor(() => xdotool('getactivewindow') === win, { what: 'the main window to be active' });
  await app.line('[QJ-DEBUG] window refocused');
}

function lineAfter(app, from, text) {
  return waitFor(() => app.lines.slice(from).find((l) => l.includes(text)), { what: `a new line "${text}"` });
}

let settingsOpened = 0;
async function openSettings(win) {
  settingsOpened += 1;
  click(win, controls.gear(shoot(`strip-settings-${settingsOpened}-before`, win)));
  return waitForShot(`strip-settings-${settingsOpened}-open`, win, settingsOpen, { what: 'the settings dialog' });
}

// Types an address into the settings dialog (it opens with its text selected) and saves it.
async function saveDefaultAddress(win, address, how = 'Enter') {
  const dialog = await openSettings(win);
  xdotool('type', '--delay', '25', address);
  if (how === 'Enter') xdotool('key', 'Return');
  else click(win, controls.save(dialog));
}

function waitForPage(name, win, colour) {
  return waitForShot(name, win, (shot) => viewportFilledWith(shot, colour) !== null, {
    what: `a page of ${colour} over the whole viewport`,
  });
}

// The user's way out: the window manager closes the window and the application ends.
async function closeWindow(app, win) {
  await activate(app, win);
  xdotool('key', '--clearmodifiers', 'alt+F4');
  assert.deepEqual(await app.exit, { code: 0, signal: null });
}

// A home whose stored default address is the red page, made once for the tests that need one.
let redHome;
async function homeOnRed(t) {
  if (!redHome) {
    const home = freshHome();
    const { app, win } = await start(t, home);
    await saveDefaultAddress(win, page('red.html'));
    await waitForPage('strip-red-home', win, RED);
    await closeWindow(app, win);
    redHome = home;
  }
  return redHome;
}

test('tabs: the default tab on the stored address, a new tab from "+", switching and closing', { skip }, async (t) => {
  const { win } = await start(t);
  const defaultPill = activePill(await waitForShot('strip-start', win, activePill));

  await saveDefaultAddress(win, forwardedTo('red.html'));
  const red = await waitForPage('strip-default-red', win, RED);
  assert.deepEqual(activePill(red), defaultPill);

  // "+" opens a blank tab with an address field; the go button loads the typed address.
  click(win, controls.add(red));
  const blank = activePill(await waitForShot('strip-blank-tab', win, (s) => activePill(s)?.left > defaultPill.right));
  click(win, controls.addressField(blank));
  xdotool('type', '--delay', '25', forwardedTo('blue.html'));
  click(win, controls.go(blank));
  // The tab page's report brings the page's own (wide) title into the strip. The page shows
  // before the strip is drawn again, and the pill with the address field is wide as well: the
  // pill must have changed from that one.
  const blue = await waitForShot('strip-second-tab', win, (s) => {
    const pill = activePill(s);
    return viewportFilledWith(s, BLUE) !== null && pill.width >= WIDE_TITLE_PILL && pill.width !== blank.width;
  }, { what: 'the second tab showing its page and its title' });
  const second = activePill(blue);

  // The add button works again: a third, blank tab; closing it (the last tab) goes back to the
  // tab before it.
  click(win, controls.add(blue));
  const third = activePill(await waitForShot('strip-third-tab', win, (s) => activePill(s)?.left > second.right));
  click(win, controls.close(third));
  assert.deepEqual(activePill(await waitForPage('strip-third-closed', win, BLUE)), second);

  // Switching shows each tab's own page; the default tab keeps its title "智能客服" although its
  // page reports another address and title.
  click(win, controls.defaultTab());
  assert.deepEqual(activePill(await waitForPage('strip-switch-default', win, RED)), defaultPill);
  click(win, [second.left + 40, STRIP_Y]);
  assert.deepEqual(activePill(await waitForPage('strip-switch-second', win, BLUE)), second);

  // Closing the active second tab shows the default tab again, and the strip holds it alone.
  click(win, controls.close(second));
  const closed = await waitForPage('strip-second-closed', win, RED);
  assert.deepEqual(activePill(closed), defaultPill);
  assert.equal(closed.hex(second.left + 20, STRIP_Y), closed.hex(Math.floor(closed.width / 2), STRIP_Y));
});

test('settings: a saved address reloads the default tab and stays for the next start; reset returns to the built-in one', { skip }, async (t) => {
  const home = freshHome();
  let { app, win } = await start(t, home);
  // The built-in address is unreachable here: the default tab shows the engine's error page, a
  // line at the top left of the viewport, "Error resolving “<host>”: <the resolver's words>". Its
  // look up to the colon is the reference for the built-in address. The resolver's words are left
  // out: a lookup that times out on a busy machine says "Temporary failure in name resolution"
  // where another says "Name or service not known".
  const builtInArea = (shot) => ({ x: 0, y: 45, width: 300, height: shot.height - 45 });
  const hasText = (shot) => {
    for (let x = 0; x < 600; x += 1) {
      for (let y = 45; y < 90; y += 1) if (shot.rgb(x, y).every((v) => v < 100)) return true;
    }
    return false;
  };
  let previous = null;
  const builtIn = await waitForShot('strip-built-in', win, (shot) => {
    // Settled: text is there and two screenshots in a row agree.
    const crop = hasText(shot) ? shot.crop(builtInArea(shot)) : null;
    const settled = crop && previous && crop.equals(previous);
    previous = crop;
    return settled;
  }, { what: 'the error page of the built-in address' });
  const builtInLook = builtIn.crop(builtInArea(builtIn));
  const showsBuiltIn = (shot) => shot.crop(builtInArea(shot)).equals(builtInLook);

  await saveDefaultAddress(win, page('red.html'));
  await waitForPage('strip-saved-red', win, RED);
  await saveDefaultAddress(win, page('amber.html'), 'save button');
  await waitForPage('strip-saved-amber', win, AMBER);
  await closeWindow(app, win);

  ({ app, win } = await start(t, home));
  const amber = await waitForPage('strip-restart-amber', win, AMBER);
  await openSettings(win);
  click(win, controls.reset(amber));
  await waitForShot('strip-reset', win, showsBuiltIn, { what: 'the default tab back on the built-in address' });
  await closeWindow(app, win);

  ({ app, win } = await start(t, home));
  await waitForShot('strip-restart-built-in', win, showsBuiltIn, { what: 'the built-in address after a restart' });
});

test('resizing the main window lays the tab web view over the new viewport', { skip }, async (t) => {
  const { win } = await start(t);
  await saveDefaultAddress(win, page('red.html'));
  await waitForPage('strip-resize-before', win, RED);
  xdotool('windowmove', '--sync', win, '0', '0');
  for (const [width, height] of [[1200, 900], [900, 640]]) {
    xdotool('windowsize', '--sync', win, String(width), String(height));
    await waitForShot(`strip-resized-${width}x${height}`, win, (shot) => {
      return shot.width === width && shot.height === height && viewportFilledWith(shot, RED) !== null;
    }, { what: `the red page over the viewport of a ${width} x ${height} window` });
  }
});

test('an invalid default address shows the warning box and the dialog stays open', { skip }, async (t) => {
  const { app, win } = await start(t);
  await saveDefaultAddress(win, page('red.html'));
  await waitForPage('strip-invalid-before', win, RED);

  await openSettings(win);
  let mark = app.lines.length;
  xdotool('type', '--delay', '25', 'intranet');
  xdotool('key', 'Return');
  const box = await app.window('^提示$', { timeout: 20000 });
  await waitFor(() => xdotool('getactivewindow') === box, { what: 'the message box to take the focus' });
  await lineAfter(app, mark, '[QJ-DEBUG] window blurred');
  screenshot('strip-invalid-warning');

  mark = app.lines.length;
  xdotool('key', 'Return');
  await waitFor(() => xdotool('getactivewindow') === win, { what: 'the main window to be active again' });
  await lineAfter(app, mark, '[QJ-DEBUG] window refocused');
  // Still open (its overlay, not the red page, at the window's corners).
  assert.ok(settingsOpen(shoot('strip-invalid-still-open', win)), 'the settings dialog stays open');

  // Escape cancels: the default tab is shown again on the address saved before.
  xdotool('key', 'Escape');
  await waitForPage('strip-invalid-cancelled', win, RED);
});

test('a tab page whose wait ends while the settings dialog is open stays under it until the dialog closes', { skip }, async (t) => {
  const home = freshHome();
  let { app, win } = await start(t, home);
  await saveDefaultAddress(win, page('never-ready.html'));
  // The dialog closes once the address is stored.
  await waitForShot('strip-never-ready-saved', win, (shot) => !settingsOpen(shot), { what: 'the dialog to close' });
  await closeWindow(app, win);

  // The default tab's page never reports itself ready: its wait runs to the limit while the
  // dialog is open, and the report that follows asks for the page's title.
  ({ app, win } = await start(t, home));
  await openSettings(win);
  assert.ok(!app.consoleLines().includes('strip: title asked'), 'the dialog is open before the wait ends');
  await app.consoleLine('strip: title asked', { timeout: 30000 });
  const open = shoot('strip-wait-ended-under-settings', win);
  assert.ok(settingsOpen(open), 'the dialog is not covered by the tab page');

  xdotool('key', 'Escape');
  await waitForPage('strip-wait-ended-dialog-closed', win, GREEN);
});

test('a tab web view laid out while hidden fills the new viewport when it shows again', { skip }, async (t) => {
  const { win } = await start(t, await homeOnRed(t));
  await waitForPage('strip-hidden-before', win, RED);
  xdotool('windowmove', '--sync', win, '0', '0');
  const sized = (width, height) => (shot) => shot.width === width && shot.height === height;

  // The window grows (a view that kept its old size would leave bands right and below) while the
  // settings dialog hides the tab; the dialog closes with Escape.
  await openSettings(win);
  xdotool('windowsize', '--sync', win, '1100', '860');
  await waitForShot('strip-hidden-settings-resized', win, (s) => sized(1100, 860)(s) && settingsOpen(s));
  xdotool('key', 'Escape');
  const closed = await waitForShot('strip-hidden-settings-closed', win, (s) => sized(1100, 860)(s) && viewportFilledWith(s, RED) !== null,
    { what: 'the red page over the whole viewport of the 1100 x 860 window' });

  // The window grows while a second tab is active; the default tab is activated again.
  click(win, controls.add(closed));
  const blank = activePill(await waitForShot('strip-hidden-blank', win, (s) => activePill(s)?.left > activePill(closed).right));
  click(win, controls.addressField(blank));
  xdotool('type', '--delay', '25', page('blue.html'));
  click(win, controls.go(blank));
  await waitForPage('strip-hidden-second', win, BLUE);
  xdotool('windowsize', '--sync', win, '1200', '900');
  await waitForShot('strip-hidden-second-resized', win, (s) => sized(1200, 900)(s) && viewportFilledWith(s, BLUE) !== null);
  click(win, controls.defaultTab());
  await waitForShot('strip-hidden-switched-back', win, (s) => sized(1200, 900)(s) && viewportFilledWith(s, RED) !== null,
    { what: 'the red page over the whole viewport of the 1200 x 900 window' });
});

test('a start-up whose first measurement of the viewport comes before the style sheet ends with the tab page over the whole viewport', { skip }, async (t) => {
  // The test build holds the page's style sheet until the default tab's web view exists.
  const { win } = await start(t, await homeOnRed(t), { ORVANE_TEST_LATE_STYLE: '1' });
  await waitForPage('strip-late-style', win, RED);
});

// The web processes of the application: one for its own page and one per tab web view.
function webProcesses(app) {
  const out = execFileSync('ps', ['--ppid', String(app.child.pid), '-o', 'comm='], { encoding: 'utf8' });
  return out.split('\n').filter((name) => name.startsWith('WebKitWebProces')).length;
}

// Right-clicks the window at (x, y) and waits for the engine's menu: a window of the application
// whose top left corner is at the pointer.
async function openContextMenu(win, x, y) {
  xdotool('mousemove', '--window', win, String(x), String(y), 'click', '3');
  const pointer = xdotool('getmouselocation', '--shell');
  const at = (key) => Number(new RegExp(`${key}=(\\d+)`).exec(pointer)[1]);
  await waitFor(() => {
    let ids = [];
    try {
      ids = xdotool('search', '--onlyvisible', '--class', 'orvane').split('\n');
    } catch {
      return false;  // none visible yet
    }
    return ids.some((id) => {
      const corner = windowGeometry(id);
      return Math.abs(corner.x - at('X')) <= 2 && Math.abs(corner.y - at('Y')) <= 2;
    });
  }, { what: 'the context menu' });
}

test('reloading the tab-strip page from its context menu leaves no tab web view of the page before', { skip }, async (t) => {
  const { app, win } = await start(t, await homeOnRed(t));
  await waitForPage('strip-reload-before', win, RED);
  const before = webProcesses(app);
  assert.equal(before, 2, 'the page and its default tab');

  // The menu opens over the settings dialog's backdrop (not over the toolbar); "Reload" is its
  // last entry.
  await openSettings(win);
  const mark = app.mark();
  await openContextMenu(win, 60, 200);
  xdotool('key', 'Up', 'Return');
  await app.consoleLineSince(mark, '✅ 应用初始化完成');
  await waitForPage('strip-reloaded', win, RED);
  await waitFor(() => webProcesses(app) === before, { what: `${before} web processes after the reload` });
});
