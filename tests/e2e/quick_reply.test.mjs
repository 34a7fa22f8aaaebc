// The clipboard quick-reply bridge in the real application: a reply copied by the quick-reply
// tool (the qj.exe stand-in) goes from the clipboard through the bridge and the tab-strip page
// into the field of the active tab's page; copies the bridge must not forward stay out.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import {
  servicesAvailable, launchApp, freshHome, screenshot, pixel, xdotool, waitFor, activeWindow, clickAt, notifications,
  HTTP, BUILD_DIR,
} from './harness.mjs';

const skip = !servicesAvailable() && 'needs the test services (run through scripts/run-tests.sh)';

const QJ = join(BUILD_DIR, 'tools/qj-standin/qj.exe');
const REPLY_PAGE = `${HTTP}/reply/index.html`;
// Points of the main window (1024 x 768 client area): the gear button of the toolbar, and the
// reply page's fields, which lie at fixed places of the viewport below the toolbar.
const GEAR = [954, 20];
const PLUS = [996, 20];
// A new tab's pill with its address input and go button, right of the default tab.
const NEW_TAB_PILL = [200, 8];
const NEW_TAB_INPUT = [190, 22];
const NEW_TAB_GO = [301, 21];
const FIELD = { text: [512, 100], area: [512, 300], secret: [512, 500], shadow: [512, 600] };
const TEXT_FIELD_COLOUR = '#e8f0ff';
// A point of the viewport that the reply page leaves white and the settings overlay greys.
const BACKDROP = [100, 700];

const BRIDGE_LINE = /^\[\d\d:\d\d:\d\d\] \[QJ-DEBUG\] /;

// Everything a test starts ends with the test; `after` catches what a failed setup left.
const helpers = [];
const running = [];
async function cleanUp() {
  for (const child of helpers.splice(0)) child.kill();
  await Promise.all(running.splice(0).map((app) => app.stop()));
}
after(cleanUp);

// ---- the application ---------------------------------------------------------------------

async function launch(home) {
  // The log goes to the XDG config folder only when APPDATA is not set.
  const app = launchApp({ home, env: { APPDATA: undefined } });
  running.push(app);
  app.id = await app.window('^Orvane$', { timeout: 30000 });
  return app;
}

const escapeRe = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const asRe = (pattern) => (pattern instanceof RegExp ? pattern : new RegExp(escapeRe(pattern)));

// The first output line at or after index `from` that matches, waiting for it.
function lineFrom(app, from, pattern, options = {}) {
  const re = asRe(pattern);
  return waitFor(() => app.lines.slice(from).find((l) => re.test(l)), { what: `a line matching ${re}`, ...options });
}

// The page console text of an output line ("URL:line:col: CONSOLE LOG text" -> text).
const consoleText = (line) => /CONSOLE (?:LOG|INFO|WARN|ERROR|DEBUG) (.*)$/.exec(line)?.[1];

// The first page console line at or after output line `from` that equals `expected` (text) or
// matches it (regular expression), waiting for it.
function consoleFrom(app, from, expected, options = {}) {
  const accept = expected instanceof RegExp ? (t) => expected.test(t) : (t) => t === expected;
  return waitFor(
    () => app.lines.slice(from).map(consoleText).find((t) => t !== undefined && accept(t)),
    { what: `the console line ${expected}`, ...options },
  );
}

const consoleTextsFrom = (app, from) => app.lines.slice(from).map(consoleText).filter((t) => t !== undefined);

// The engine prints a console format string and its arguments side by side; either form reads
// as the substituted line.
const substituted = (text) => text.replace(/\(len=%d\) (\d+)$/, '(len=$1)');

// The reply page's report of a field's whole value.
const valueLine = (field, value) => `[reply] value ${field} ${JSON.stringify(value)}`;

// The reply page has loaded in the default tab and the tab-strip page shows it (its text field's
// colour is on the screen).
async function replyPageShown(app) {
  await app.consoleLine('[reply] ready', { timeout: 30000 });
  await waitForScreen(app, (file) => pixel(file, ...FIELD.text) === TEXT_FIELD_COLOUR, 'the reply page');
}

// The application on the reply page's profile with the reply page shown, ended after test T.
async function launchOnReplyPage(t) {
  t.after(cleanUp);
  const app = await launch(replyHome);
  await replyPageShown(app);
  return app;
}

// The application's latest report of the main window's focus ("blurred" or "refocused").
const FOCUS_REPORT = /\[QJ-DEBUG\] window (blurred|refocused)/;
const lastFocusReport = (app) => app.lines.findLast((l) => FOCUS_REPORT.test(l));

// Makes the main window the active one and waits until the application has seen it, so that
// keys reach it.
async function activate(app) {
  if (activeWindow() !== app.id) xdotool('windowactivate', '--sync', app.id);
  await waitFor(() => activeWindow() === app.id && lastFocusReport(app)?.includes('window refocused'),
    { what: 'the main window to be active' });
}

const click = (app, at) => clickAt(app.id, at);

async function clickField(app, field) {
  const mark = app.lines.length;
  click(app, FIELD[field]);
  await consoleFrom(app, mark, `[reply] focus ${field}`);
}

async function waitForScreen(app, accept, what) {
  return waitFor(() => accept(screenshot('quick-reply', app.id)), { what, interval: 200, timeout: 20000 });
}

// The settings dialog's overlay dims the white page to a mid grey.
function dialogBackdrop(hex) {
  const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return r === g && g === b && r < 0xc0;
}

// The active tab's pill is drawn in blue to violet.
function isTabPill(hex) {
  const [r, , b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return b > 200 && r < 160;
}

async function openSettings(app) {
  click(app, GEAR);
  await waitForScreen(app, (file) => dialogBackdrop(pixel(file, ...BACKDROP)), 'the settings dialog');
}

// The web process of the newest tab web view: the application's web process started last (the
// page's own comes first, and each tab web view gets one of its own).
function newestTabProcess(app) {
  const out = execFileSync('ps', ['--ppid', String(app.child.pid), '--sort=start_time', '-o', 'pid=,comm='],
    { encoding: 'utf8' });
  const pids = out.split('\n').map((l) => l.trim().split(/\s+/))
    .filter(([, name]) => name?.startsWith('WebKitWebProces')).map(([pid]) => Number(pid));
  assert.ok(pids.length >= 2, `web processes of the page and a tab: ${out}`);
  return pids.at(-1);
}

// ---- the copying side ------------------------------------------------------------------

// Another program's window takes the focus, so that the main window has certainly lost it when
// the tool copies.
async function leaveWindow(app) {
  const mark = app.lines.length;
  const other = spawn('xmessage', ['-geometry', '-0-0', 'elsewhere'], { stdio: 'ignore' });
  helpers.push(other);
  await lineFrom(app, mark, '[QJ-DEBUG] window blurred, capture window opens (10000ms)');
  return other;
}

// The stand-in tool copies `text`, resolving once it owns the clipboard.
async function toolCopies(text) {
  const tool = spawn(QJ, ['--text', text, '--focus'], { stdio: ['ignore', 'pipe', 'inherit'] });
  helpers.push(tool);
  let out = '';
  tool.stdout.setEncoding('utf8');
  tool.stdout.on('data', (chunk) => { out += chunk; });
  await waitFor(() => out.includes('ready\n') || tool.exitCode !== null, { what: 'qj.exe to copy' });
  assert.ok(out.includes('ready\n'), `qj.exe ended with ${tool.exitCode} before copying`);
  return tool;
}

// The tool copies TEXT, and FIELD's whole value becomes VALUE; the index of the first line after
// the copy began, for what else it brought.
async function replyGoesIn(app, field, text, value = text) {
  const mark = app.lines.length;
  await toolCopies(text);
  await consoleFrom(app, mark, valueLine(field, value));
  return mark;
}

// The user copies in an ordinary way, without any window changing.
function plainCopy(text) {
  const xclip = spawn('xclip', ['-selection', 'clipboard', '-loops', '1'], { stdio: ['pipe', 'ignore', 'inherit'] });
  helpers.push(xclip);
  xclip.stdin.end(text);
  return xclip;
}

// A server that takes connections and never answers.
async function silentServer() {
  const sockets = new Set();
  const server = createServer((socket) => sockets.add(socket));
  const close = server.close.bind(server);
  server.close = () => {
    for (const socket of sockets) socket.destroy();
    close();
  };
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return server;
}

// ---- a profile whose default login address is the reply page ----------------------------

let replyHome;

// The default address is set as a user sets it: the gear button, the address typed into the
// dialog's input, Enter. Later launches with the same home load the reply page by themselves.
// The dialog is opened as soon as the page can take the click, while the default tab is still
// loading the built-in login address (unreachable here): the dialog must stay on top of it.
before(async () => {
  if (skip) return;
  replyHome = freshHome();
  const app = await launch(replyHome);
  await app.consoleLine('[QJ-DEBUG] clipboard-quick-reply listener installed', { timeout: 30000 });
  await activate(app);
  await openSettings(app);
  xdotool('type', '--delay', '10', REPLY_PAGE);
  xdotool('key', 'Return');
  await replyPageShown(app);
  await cleanUp();
});

// ---- the tests ---------------------------------------------------------------------------

test('a reply copied by the tool goes into the focused field of the active tab and leaves its trace', { skip }, async (t) => {
  t.after(cleanUp);
  const logFile = join(replyHome, '.config/Orvane/qj-bridge.log');
  const logOffset = existsSync(logFile) ? statSync(logFile).size : 0;
  const app = await launch(replyHome);
  await replyPageShown(app);
  await clickField(app, 'text');
  await leaveWindow(app);

  const mark = app.lines.length;
  const notified = notifications().length;
  const text = '您好，请稍等 "Orvane"';
  await toolCopies(text);
  await consoleFrom(app, mark, valueLine('text', text));

  await lineFrom(app, mark, '[QJ-DEBUG] Clipboard event emitted');
  const bridgeLines = app.lines.slice(mark).filter((l) => BRIDGE_LINE.test(l));
  // Whether the grace window after start-up is still open depends on how fast the test got here.
  const messages = bridgeLines.map((l) => l.replace(BRIDGE_LINE, '').replace(/seq=\d+$/, 'seq=N')
    .replace(/in_refocus_grace=(true|false)$/, 'in_refocus_grace=?'));
  assert.deepEqual(messages, [
    'Clipboard changed, seq=N',
    'focused=false foreground=Some("qj.exe") allowed=true in_capture_window=true in_refocus_grace=?',
    'text length=15 preview=您好，请稍等 "…',
    'Clipboard event emitted',
  ]);

  await consoleFrom(app, mark, '[QJ-DEBUG] insert result: {"ok":true,"tag":"INPUT"}');
  const note = await waitFor(() => notifications().slice(notified).find((n) => n.summary === 'QJ-Bridge 插入成功'),
    { what: 'the success notification' });
  assert.deepEqual(note, { app_name: 'com.quillmoor.shell.tabs', summary: 'QJ-Bridge 插入成功', body: '{"ok":true,"tag":"INPUT"}' });

  // The same lines reach the log file of this profile.
  const logged = () => readFileSync(logFile, 'utf8').slice(logOffset).split('\n');
  await waitFor(() => bridgeLines.every((l) => logged().includes(l)), { what: 'the bridge lines in the log file' });
});

test('texts with quotes, backslashes, line breaks, "${" and a closing script tag arrive exactly', { skip }, async (t) => {
  const app = await launchOnReplyPage(t);
  await clickField(app, 'area');
  await leaveWindow(app);
  const texts = [
    `say "hi" and 'bye'`,
    String.raw`C:\temp\new \n is not a break \\`,
    'line one\nline two\n\n\tindented line four',
    'total: ${price} and `${x}`',
    '</script><script>window.__hit = 1</script><!--',
    '"); alert(1); ("',
  ];
  // Each text goes in at the caret, which the previous insertion left at the end.
  let value = '';
  for (const text of texts) {
    value += text;
    const mark = await replyGoesIn(app, 'area', text, value);
    await consoleFrom(app, mark, '[QJ-DEBUG] insert result: {"ok":true,"tag":"TEXTAREA"}');
  }
});

test('the settings dialog stays on top of a tab that ends its wait, and no reply goes in while it is open', { skip }, async (t) => {
  const app = await launchOnReplyPage(t);
  const silent = await silentServer();
  t.after(() => silent.close());
  await activate(app);

  // A new tab loads a page that never finishes loading; the dialog is opened while the tab-strip
  // page waits for it (up to 12 s) and must still be on top when the wait is over.
  click(app, PLUS);
  await waitForScreen(app, (file) => isTabPill(pixel(file, ...NEW_TAB_PILL)), 'the new tab');
  click(app, NEW_TAB_INPUT);
  const typed = app.lines.length;
  xdotool('type', '--delay', '10', `${REPLY_PAGE}?hang=${silent.address().port}`);
  click(app, NEW_TAB_GO);
  await consoleFrom(app, typed, '[reply] loading an image that never arrives');
  await openSettings(app);
  await consoleFrom(app, typed, '[reply] title read', { timeout: 30000 });
  const other = await leaveWindow(app);

  const mark = app.lines.length;
  await toolCopies('while the dialog is open');
  await lineFrom(app, mark, '[QJ-DEBUG] Clipboard event emitted');
  await consoleFrom(app, mark, '[QJ-DEBUG] skip: settings modal open');
  assert.deepEqual(
    consoleTextsFrom(app, mark).filter((text) => text.startsWith('[QJ-DEBUG]')).map(substituted),
    ['[QJ-DEBUG] Frontend received clipboard-quick-reply (len=24)', '[QJ-DEBUG] skip: settings modal open'],
  );
  assert.ok(dialogBackdrop(pixel(screenshot('quick-reply-dialog', app.id), ...BACKDROP)), 'the dialog is on top');

  // Once the dialog is closed the tab shows again, and the next reply goes in, and it alone.
  other.kill();
  await activate(app);
  xdotool('key', 'Escape');
  await waitForScreen(app, (file) => pixel(file, ...FIELD.text) === TEXT_FIELD_COLOUR, 'the tab to show again');
  await clickField(app, 'text');
  await leaveWindow(app);
  await replyGoesIn(app, 'text', 'after the dialog');
});

test('a copy in the application window long after it took the focus is not forwarded', { skip }, async (t) => {
  const app = await launchOnReplyPage(t);
  await clickField(app, 'text');
  await activate(app);
  // The grace window of 2000 ms after the window took the focus (before this point) has to be
  // over, with no focus change since.
  let mark = app.lines.length;
  const since = Date.now();
  await waitFor(() => Date.now() - since > 2100, { what: 'the grace window to end', timeout: 5000 });
  assert.ok(!app.lines.slice(mark).some((l) => FOCUS_REPORT.test(l)), 'the focus has not changed meanwhile');

  mark = app.lines.length;
  plainCopy('an ordinary copy');
  await lineFrom(app, mark, '[QJ-DEBUG] skip: our window focused (user normal copy)');
  assert.match(
    app.lines.slice(mark).find((l) => l.includes('[QJ-DEBUG] focused=')),
    /focused=true foreground=Some\("orvane"\) allowed=false in_capture_window=(true|false) in_refocus_grace=false$/,
  );

  // A reply of the tool after it is inserted, and the field holds that reply alone.
  await leaveWindow(app);
  await replyGoesIn(app, 'text', 'from the tool');
});

// The reply goes into the field the page itself would type into, whatever had the focus before.
for (const { name, clicked, field, text, page } of [
  {
    name: 'with a password field focused the reply goes into the text field that had the focus last',
    clicked: ['text', 'secret'], field: 'text', text: 'not a password',
    page: ['[reply] focus text', valueLine('text', 'not a password')],
  },
  {
    name: 'a reply goes into the focused field inside a web component, not into the field focused before',
    clicked: ['text', 'shadow'], field: 'shadow', text: 'into the component',
    page: [valueLine('shadow', 'into the component')],
  },
]) {
  test(name, { skip }, async (t) => {
    const app = await launchOnReplyPage(t);
    for (const clickedField of clicked) await clickField(app, clickedField);
    await leaveWindow(app);

    const mark = await replyGoesIn(app, field, text);
    await consoleFrom(app, mark, '[QJ-DEBUG] insert result: {"ok":true,"tag":"INPUT"}');
    assert.deepEqual(consoleTextsFrom(app, mark).filter((line) => line.startsWith('[reply]')), page);
  });
}

test('a tab whose web process ends comes back on its page, and the next reply goes in', { skip }, async (t) => {
  const app = await launchOnReplyPage(t);

  const mark = app.lines.length;
  process.kill(newestTabProcess(app), 'SIGKILL');
  await consoleFrom(app, mark, new RegExp(`^⚠️ 标签页 Webview 进程意外结束，已重新加载: tab-\\S+ ${escapeRe(REPLY_PAGE)}$`));
  await consoleFrom(app, mark, '[reply] ready');
  await clickField(app, 'text');
  await leaveWindow(app);
  await replyGoesIn(app, 'text', 'after the restart');
});

test('a tab whose web process ends again while it is reloaded stays without a page, and a reply reports it', { skip }, async (t) => {
  t.after(cleanUp);
  const silent = await silentServer();
  t.after(() => silent.close());
  const app = await launch(freshHome());
  await app.consoleLine('[QJ-DEBUG] clipboard-quick-reply listener installed', { timeout: 30000 });
  await activate(app);
  // The default tab's page never finishes loading (an image from a server that never answers),
  // so the reload after its process ends never finishes either.
  await openSettings(app);
  let mark = app.lines.length;
  xdotool('type', '--delay', '10', `${REPLY_PAGE}?hang=${silent.address().port}`);
  xdotool('key', 'Return');
  await consoleFrom(app, mark, '[reply] loading an image that never arrives');

  mark = app.lines.length;
  process.kill(newestTabProcess(app), 'SIGKILL');
  await consoleFrom(app, mark, /^⚠️ 标签页 Webview 进程意外结束，已重新加载: /);
  await consoleFrom(app, mark, '[reply] loading an image that never arrives');
  mark = app.lines.length;
  process.kill(newestTabProcess(app), 'SIGKILL');
  await consoleFrom(app, mark, /^⚠️ 标签页 Webview 进程在重新加载时再次结束，未再重新加载: /);

  await leaveWindow(app);
  const notified = notifications().length;
  mark = app.lines.length;
  await toolCopies('for a tab without a page');
  const failure = /^webview tab-[0-9a-f-]{36}: its web process ended$/;
  const warning = await consoleFrom(app, mark, /^\[QJ-DEBUG\] insert eval failed: /);
  assert.match(warning.replace('[QJ-DEBUG] insert eval failed: ', ''), failure);
  const note = await waitFor(() => notifications().slice(notified).find((n) => n.summary === 'QJ-Bridge 插入失败'),
    { what: 'the failure notification' });
  assert.match(note.body, failure);
});

test('a clipboard manager that takes a reply over does not insert it again, the tool copying it again does', { skip }, async (t) => {
  const app = await launchOnReplyPage(t);
  await clickField(app, 'text');
  await leaveWindow(app);

  await replyGoesIn(app, 'text', 'REPLY');

  // Another program takes the clipboard with the same text, as a clipboard manager does when the
  // tool lets it go; the stand-in ends when it loses the clipboard.
  const mark = app.lines.length;
  plainCopy('REPLY');
  await lineFrom(app, mark, '[QJ-DEBUG] skip: same text taken over by another owner (clipboard manager)');

  // The tool copies the same reply once more: it goes in, after the first one and alone.
  await replyGoesIn(app, 'text', 'REPLY', 'REPLYREPLY');
});

test('a tab page that floods the strip with insertion results gets one notification per insertion', { skip }, async (t) => {
  const app = await launchOnReplyPage(t);
  await activate(app);
  const notified = notifications().length;
  const bridgeNotes = () => notifications().slice(notified).filter((n) => n.summary.startsWith('QJ-Bridge'));

  // A new tab with the flooding page; its results outside an insertion are not answers.
  click(app, PLUS);
  await waitForScreen(app, (file) => isTabPill(pixel(file, ...NEW_TAB_PILL)), 'the new tab');
  click(app, NEW_TAB_INPUT);
  const mark = app.lines.length;
  xdotool('type', '--delay', '10', `${REPLY_PAGE}?burst`);
  click(app, NEW_TAB_GO);
  await consoleFrom(app, mark, '[reply] burst sent');
  await waitForScreen(app, (file) => pixel(file, ...FIELD.text) === TEXT_FIELD_COLOUR, 'the new tab shown');
  await clickField(app, 'text');
  await leaveWindow(app);

  // Each insertion takes the first result the page sends while it awaits one, and no other.
  for (const [n, text] of [[1, 'first'], [2, 'second']]) {
    await toolCopies(text);
    await waitFor(() => bridgeNotes().length >= n, { what: `the notification of insertion ${n}` });
  }
  assert.deepEqual(bridgeNotes().map((n) => [n.summary, n.body]), [
    ['QJ-Bridge 插入成功', '{"ok":true,"tag":"DURING"}'],
    ['QJ-Bridge 插入成功', '{"ok":true,"tag":"DURING"}'],
  ]);
  assert.equal(consoleTextsFrom(app, 0).filter((text) => text.startsWith('[QJ-DEBUG] insert result:')).length, 2);
});
