// The shell's page call channel, permission check, events, services and asset serving, seen
// from a page of the shell test host.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  servicesAvailable, launchHost, screenshot, xdotool, notification, waitFor, NOTIFY_LOG,
} from './harness.mjs';

const skip = !servicesAvailable() && 'needs the test services (run through scripts/run-tests.sh)';
const running = [];
after(async () => Promise.all(running.map((r) => r.stop())));

test('page calls are answered, refused and routed as the channel says', { skip }, async () => {
  const host = launchHost('calls.html');
  running.push(host);
  await host.consoleLine('RESULT done', { timeout: 30000 });
  const results = Object.fromEntries(
    host.consoleLines().filter((l) => l.startsWith('RESULT ')).map((l) => {
      const [, key, ...rest] = l.split(' ');
      return [key, rest.join(' ')];
    }),
  );
  assert.equal(results.origin, 'orvane://localhost');
  assert.match(results.allowed, /^ok /);
  assert.deepEqual(JSON.parse(results.allowed.slice(3)), [{ windowLabel: 'main', label: 'main' }]);
  assert.equal(results.refused, 'err Command plugin:window|minimize not allowed by ACL');
  assert.equal(results.case, 'err Command plugin:Window|set_focus not allowed by ACL');
  assert.equal(results.unknown, 'err Command no_such_command not found');
  assert.match(results['carried-not'], /^err .*plugin:window\|set_focus.*not available/);
  assert.match(results['bad-args'], /^err invalid args `event`/);
  assert.equal(results.large, 'ok null');
  assert.equal(results['raw-route'], 'undefined');
  assert.equal(results.event, '{"event":"ping","payload":{"n":1},"source":"main","hasId":true}');
  assert.equal(results['unknown-path'], 'index');
  assert.equal(results.notify, 'ok null');
  assert.equal(results.permission, 'granted');

  if (NOTIFY_LOG) {
    const fromChannel = await notification((n) => n.summary === 'Channel title');
    assert.deepEqual(fromChannel, { app_name: 'com.quillmoor.shell.tabs', summary: 'Channel title', body: 'Channel body' });
    // `new Notification` answers nothing: its call may still be on its way when the page is
    // done, so the host stays up until the notification is seen.
    await notification((n) => n.summary === 'Page title' && n.body === 'Page body');
  }
  await host.stop();
});

test('the set-up step runs once the window "main" exists', { skip }, async () => {
  const host = launchHost('index.html');
  running.push(host);
  assert.equal(await host.line(/^SETUP /), 'SETUP webviews=main');
  assert.equal(host.lines.filter((l) => l.startsWith('SETUP ')).length, 1);
  await host.stop();
});

test('a message box is modal to the main window and its call answers when it closes', { skip }, async () => {
  const host = launchHost('dialog.html');
  running.push(host);
  const box = await host.window('^Dialog test$', { timeout: 20000 });
  screenshot('message-box');
  assert.equal(host.consoleLines().some((l) => l.startsWith('RESULT dialog')), false);
  xdotool('windowactivate', '--sync', box);
  await waitFor(() => xdotool('getactivewindow') === box, { what: 'the message box to take the focus' });
  await host.line('FOCUS false');  // the main window has handed the focus to the box
  xdotool('key', 'Return');
  assert.equal(await host.consoleLine(/^RESULT dialog/), 'RESULT dialog answered null');
  await host.stop();
});
