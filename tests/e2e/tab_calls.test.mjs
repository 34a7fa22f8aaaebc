// Page calls around tab web views: what a tab page may and may not do through the channel, and
// the three page commands called from the local page that stands in for the tab-strip page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  servicesAvailable, launchHost, screenshot, xdotool, colourBox, filledWith, notifications, notificationSince, waitFor,
  HTTP, NOTIFY_LOG, BUILD_DIR,
} from './harness.mjs';

const skip = !servicesAvailable() && 'needs the test services (run through scripts/run-tests.sh)';

function startHost(t, page) {
  const host = launchHost(`native/${page}?http=${encodeURIComponent(HTTP)}`);
  t.after(() => host.stop());
  return host;
}

test('a tab page may emit only the three tab events and none of its other calls runs', { skip }, async (t) => {
  const since = notifications().length;
  const host = startHost(t, 'guard.html');
  await host.consoleLine('HOST done', { timeout: 30000 });
  const tab = host.consoleResults('TAB');
  const refusedFromTab = /^err the command \S+ is accepted only from the application's tab-strip page$/;
  assert.equal(tab.set_focus, 'err Command plugin:window|set_focus not allowed by ACL');
  assert.equal(tab['emit-other'], 'err Command plugin:event|emit not allowed by ACL');
  for (const name of ['create', 'create-no-args', 'eval', 'notify']) assert.match(tab[name], refusedFromTab, name);
  assert.equal(tab.done, '');

  // The host page's listeners got the three events from the tab's own label, and not the
  // refused one, which the tab sent first.
  const events = host.consoleLines().filter((l) => l.startsWith('HOST event ')).map((l) => {
    const [, , event, source, ...payload] = l.split(' ');
    return { event, source, payload: JSON.parse(payload.join(' ')) };
  });
  const href = `${HTTP}/native/calls.html?label=tab-guard`;
  assert.deepEqual(events, [
    { event: 'qj-webview-ready', source: 'source=tab-guard', payload: { label: 'tab-guard' } },
    { event: 'qj-tab-url', source: 'source=tab-guard', payload: { label: 'tab-guard', href, title: 'calls from a tab page' } },
    { event: 'qj-insert-result', source: 'source=tab-guard', payload: { ok: true, tag: 'INPUT' } },
  ]);

  // No web view, evaluation or notification came of the tab's calls, while the host's own
  // notification, sent afterwards, went out.
  assert.equal(host.consoleResults('HOST').views, 'main,tab-guard');
  assert.equal(host.consoleResults('HOST').notify, 'ok null');
  assert.ok(!host.consoleLines().includes('EVAL FROM TAB RAN'));
  assert.ok(!host.lines.some((l) => l.includes('标签页通知')));
  if (NOTIFY_LOG) {
    await notificationSince(since, (n) => n.summary === '主页面通知');
    assert.ok(!notifications().slice(since).some((n) => n.summary === '标签页通知'));
  }
});

test('the page commands place a web view, check their arguments and show a notification', { skip }, async (t) => {
  const since = notifications().length;
  const host = startHost(t, 'commands.html');
  await host.consoleLine('HOST done', { timeout: 30000 });
  assert.deepEqual(host.consoleResults('HOST'), {
    create: 'ok null',
    relative: 'err invalid url: relative URL without a base',
    duplicate: 'err a webview with label `tab-rect` already exists',
    'eval-unknown': 'err webview tab-nowhere not found',
    notify: 'ok null',
    views: 'main,tab-rect',
    done: '',
  });
  const printed = host.lines.filter((l) => /^(📬|🖥️|✅|❌)/.test(l));
  assert.deepEqual(printed, ['📬 收到通知请求: 测试标题 - 测试正文', '🖥️ Linux 平台: 准备发送通知', '✅ 通知已成功发送']);
  if (NOTIFY_LOG) {
    const shown = await notificationSince(since, (n) => n.summary === '测试标题');
    assert.deepEqual(shown, { app_name: 'com.quillmoor.shell.tabs', summary: '测试标题', body: '测试正文' });
  }

  // The tab page's colour fills exactly the asked rectangle of the window's client area.
  await host.consoleLine('TAB colour ready');
  const id = await host.window('^Orvane$');
  xdotool('windowactivate', '--sync', id);  // screenshots take what is on the screen
  const rect = { x: 137, y: 91, width: 301, height: 203 };
  let shot;
  await waitFor(() => {
    shot = screenshot('tab-rect', id);
    return JSON.stringify(colourBox(shot, '#13a57c')) === JSON.stringify(rect);
  }, { what: 'the tab web view at its rectangle' }).catch(() => {});
  assert.deepEqual(colourBox(shot, '#13a57c'), rect);
  assert.ok(filledWith(shot, rect, '#13a57c'), 'the rectangle is filled with the tab page');
});

test('a tab web view hidden, moved, sized and shown again comes back at its new place and size', { skip }, async (t) => {
  const host = startHost(t, 'layout.html');
  await host.consoleLine('TAB colour ready', { timeout: 30000 });
  const id = await host.window('^Orvane$');
  xdotool('windowactivate', '--sync', id);
  // Where the tab is on the screen: the box of its colour, once it equals `rect`.
  const placed = async (name, rect) => {
    let box = null;
    await waitFor(() => {
      box = colourBox(screenshot(name, id), '#13a57c');
      return JSON.stringify(box) === JSON.stringify(rect);
    }, { what: `the tab web view at ${JSON.stringify(rect)}` }).catch(() => {});
    assert.deepEqual(box, rect);
  };
  await placed('tab-layout-first', { x: 137, y: 91, width: 301, height: 203 });

  xdotool('mousemove', '--window', id, '60', '20', 'click', '1');
  await host.consoleLine('HOST check 1 moved');
  await placed('tab-layout-second', { x: 402, y: 257, width: 517, height: 349 });
});

// A child process that is ready once its first output line has come; gives that line.
async function started(t, command, args, env = process.env) {
  const child = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'ignore'] });
  t.after(() => child.kill());
  let out = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => { out += chunk; });
  await waitFor(() => out.includes('\n') || child.exitCode !== null, { what: `${command} to start` });
  assert.ok(out.includes('\n'), `${command} ended with ${child.exitCode}`);
  return out.split('\n')[0];
}

test('the page commands answer at once while the notification service never answers', { skip }, async (t) => {
  // A bus of this test's own, whose notification service takes every call and never answers.
  const folder = mkdtempSync(join(tmpdir(), 'orvane-hung-notify-'));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const bus = await started(t, 'dbus-daemon', ['--session', '--nofork', '--print-address=1']);
  const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus };
  const recorder = join(BUILD_DIR, 'tools/notify-recorder/notify-recorder');
  assert.equal(await started(t, recorder, ['--hang', join(folder, 'notifications.jsonl')], env), 'ready');

  const host = launchHost(`native/hung-notify.html?http=${encodeURIComponent(HTTP)}`, {
    env: { DBUS_SESSION_BUS_ADDRESS: bus },
  });
  t.after(() => host.stop());
  await host.consoleLine('HOST done', { timeout: 30000 });
  const answers = host.consoleResults('HOST');
  for (const name of ['eval', 'create']) {
    const ms = answers[name].split(' ').at(-1);
    console.log(`after 50 notifications to a service that never answers, ${name} answered in ${ms} ms`);
    assert.match(answers[name], /^ok null \d+$/, `${name} answered before its deadline`);
  }
});
