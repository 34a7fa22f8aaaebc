// Tab pages are remote pages: hostile ones attack the call channel, the page API and pop-ups,
// and the application holds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { servicesAvailable, launchHost, xdotool, HTTP } from './harness.mjs';

const skip = !servicesAvailable() && 'needs the test services (run through scripts/run-tests.sh)';

function startHost(t, tabPage) {
  const host = launchHost(`native/hostile.html?http=${encodeURIComponent(HTTP)}&tab=${encodeURIComponent(tabPage)}`);
  t.after(() => host.stop());
  return host;
}

// The tab events that reached the host page: [event, payload].
function events(running) {
  return running.consoleLines().filter((l) => l.startsWith('HOST event ')).map((l) => {
    const [, , event, , ...payload] = l.split(' ');
    return [event, JSON.parse(payload.join(' '))];
  });
}

test('every faulty call of a tab page is answered, the key stays out of its reach, and the application lives', { skip }, async (t) => {
  const host = startHost(t, 'hostile/channel.html');
  await host.consoleLine('TAB done', { timeout: 60000 });
  const tab = host.consoleResults('TAB');
  assert.equal(tab.ready, 'ok null');
  assert.equal(tab.nested, 'err invalid call: the message nests deeper than 128 levels');
  assert.match(tab['nested-80000'], /^err /);
  assert.equal(tab.surrogates, 'ok null');
  assert.equal(tab['large-event'],
    "err invalid args `payload` for command `plugin:event|emit`: a tab page's event payload may hold at most 8192 bytes of JSON");
  assert.equal(tab.oversize, 'err invalid call: the message is larger than 67108864 bytes');
  assert.match(tab.bytes, /^err the command send_notification is accepted only from the application's tab-strip page$/);
  assert.equal(tab.after, 'ok null');
  assert.equal(tab.traps, 'called');
  assert.equal(tab['key-seen'], 'false');

  await host.consoleLine(/HOST event qj-insert-result /);
  const href = `${HTTP}/hostile/channel.html`;
  assert.deepEqual(events(host), [
    ['qj-webview-ready', { label: 'tab-hostile' }],
    ['qj-tab-url', { label: 'tab-hostile', href, title: 'lone \ufffd and \ufffd' }],
    ['qj-insert-result', { ok: true, tag: 'AFTER' }],
  ]);
  assert.equal(host.exited, null);
});

test('pop-ups of a tab page get nothing of the shell, keep their opener, and open only on a user gesture', { skip }, async (t) => {
  const host = startHost(t, 'hostile/opener.html');
  await host.consoleLine('TAB opener ready', { timeout: 30000 });
  assert.ok(host.consoleLines().includes('TAB auto-open refused'));
  const id = await host.window('^Orvane$');
  // Where opener.html puts its three openers, in the window (the tab lies 40 pixels down).
  const openers = { blank: 80, noopener: 140, open: 200 };
  const reports = {};
  for (const [kind, y] of Object.entries(openers)) {
    xdotool('windowactivate', '--sync', id);
    xdotool('mousemove', '--window', id, '100', String(y), 'click', '1');
    const line = await host.consoleLine(new RegExp(`^POPUP ${kind} `));
    reports[kind] = JSON.parse(line.slice(`POPUP ${kind} `.length));
  }
  const nothing = { shell: 'undefined', handler: 'undefined', mediaFix: 'undefined', notification: false, keyLike: false };
  for (const [kind, report] of Object.entries(reports)) {
    const { opener, ...shellParts } = report;
    assert.deepEqual(shellParts, nothing, kind);
  }
  assert.equal(reports.open.opener, true, 'a window.open pop-up keeps its opener');
  assert.equal(reports.noopener.opener, false);

  // Asked afterwards, the shell knows no web view of the pop-ups, and no event of theirs arrived.
  xdotool('windowactivate', '--sync', id);
  xdotool('mousemove', '--window', id, '60', '20', 'click', '1');
  assert.equal(await host.consoleLine(/^HOST check /), 'HOST check 1 main,tab-hostile');
  assert.deepEqual(events(host).filter(([event]) => event !== 'qj-webview-ready'), []);
  assert.ok(!host.consoleLines().some((l) => l.startsWith('POPUP auto')));
});
