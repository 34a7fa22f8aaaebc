import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openPage, startEnvironment } from './harness.js';

let env;
before(async () => {
  env = await startEnvironment();
});
after(() => env.close());

const NOTIFY = 'plugin:notification|notify';

// Opens the page with its timers stopped (no report timer runs between the steps of a test) and
// lets the default tab's readiness wait end.
async function openReady(config = {}) {
  const h = await openPage(env, config, { clock: true });
  await h.untilInvoke('create_tab_webview');
  await h.page.clock.runFor(200);
  return [h, await ready(h)];
}

async function ready(h) {
  await h.untilInvoke('create_tab_webview');
  const [{ label }] = await h.invokes('create_tab_webview');
  await h.untilInvoke('plugin:webview|set_webview_focus', { label });
  await h.untilLine('[QJ-DEBUG] clipboard-quick-reply listener installed');
  return label;
}

// Makes the tab page `home` one that cannot report by itself, fires a quick reply of `text` and
// waits until its insertion script has been sent to that tab.
async function replyToSilentTab(h, home, text) {
  await h.fake((label) => {
    window.__fake.pages[label].shell = false;
  }, home);
  const since = await h.mark();
  await h.fire('clipboard-quick-reply', { text }, null);
  await h.untilInvoke('eval_in_webview', { label: home }, since);
}

// Everything the page did in answer to one quick reply: console lines and commands.
async function effects(h, since) {
  return (await h.timeline()).slice(since).map((e) => (e.kind === 'invoke' ? [e.cmd, e.args] : [e.level, ...e.args]));
}

test('a quick reply is skipped while the dialog is open or the active tab is blank', async () => {
  const [h, home] = await openReady();
  const received = ['log', '[QJ-DEBUG] Frontend received clipboard-quick-reply (len=%d)', 5];

  await h.page.click('#settings-btn');
  await h.until(() => document.getElementById('settings-modal').classList.contains('open'));
  let since = await h.mark();
  await h.fire('clipboard-quick-reply', { text: '你好，世界' }, null);
  assert.deepEqual(await effects(h, since), [received, ['log', '[QJ-DEBUG] skip: settings modal open']]);

  const closing = await h.mark();
  await h.page.keyboard.press('Escape');
  // Closing the dialog shows the default tab's web view again; let that finish first.
  await h.untilInvoke('plugin:webview|set_webview_focus', {}, closing);
  const viewportHeight = () => h.page.evaluate(() => document.getElementById('viewport').getBoundingClientRect().height);
  const heightBefore = await viewportHeight();
  const adding = await h.mark();
  await h.page.click('#add-tab');
  await h.until(() => document.querySelector('.tab-input'));
  // The blank tab's address field makes the toolbar higher and the viewport lower: the page lays
  // the hidden default tab out again. Let that finish first too.
  const height = await viewportHeight();
  if (height !== heightBefore) {
    await h.untilInvoke('plugin:webview|set_webview_size', { label: home, value: { Logical: { height } } }, adding);
  }
  since = await h.mark();
  await h.fire('clipboard-quick-reply', { text: '你好，世界' }, null);
  assert.deepEqual(await effects(h, since), [received, ['log', '[QJ-DEBUG] skip: no active tab']]);

  // Only the host announces clipboard text.
  since = await h.mark();
  await h.fire('clipboard-quick-reply', { text: 'forged' }, 'tab-someone');
  assert.deepEqual(await effects(h, since), []);
  await h.close();
});

test('a rejected hand-over warns and notifies with the error cut to 80 units', async () => {
  const [h, home] = await openReady();
  const error = `webview ${home} not found ` + '界'.repeat(60);
  await h.fake((text) => {
    window.__fake.failures.eval_in_webview = text;
  }, error);
  const since = await h.mark();
  await h.fire('clipboard-quick-reply', { text: 'hi "there"\n' }, null);
  await h.untilInvoke(NOTIFY, {}, since);
  const [call, warn, notify] = await effects(h, since).then((list) => list.slice(1));
  assert.equal(call[0], 'eval_in_webview');
  assert.equal(call[1].label, home);
  assert.deepEqual(warn, ['warn', '[QJ-DEBUG] insert eval failed:', error]);
  assert.deepEqual(notify, [NOTIFY, { options: { title: 'QJ-Bridge 插入失败', body: error.slice(0, 80) } }]);
  await h.close();
});

test('an insertion result is logged and notified; none within 5 s gives a warning', async () => {
  const [h, home] = await openReady();

  // The simulated tab page runs the insertion script: it finds no editable field and says so.
  let since = await h.mark();
  await h.fire('clipboard-quick-reply', { text: 'hello' }, null);
  await h.untilInvoke(NOTIFY, {}, since);
  const json = JSON.stringify({ ok: false, reason: 'no-editable' });
  assert.deepEqual((await effects(h, since)).slice(2), [
    ['log', '[QJ-DEBUG] insert result:', json],
    [NOTIFY, { options: { title: 'QJ-Bridge 未插入', body: json } }],
  ]);
  await h.page.clock.runFor(5000);
  assert.deepEqual((await h.lines()).filter(([level]) => level === 'warn'), []);

  // A tab page that cannot report leaves only the warning.
  await replyToSilentTab(h, home, 'hello again');
  await h.page.clock.runFor(4900);
  assert.deepEqual((await h.lines()).filter(([level]) => level === 'warn'), []);
  await h.page.clock.runFor(200);
  await h.untilLine('[QJ-DEBUG] no qj-insert-result within 5s');
  await h.close();
});

test('a result is taken only from the tab inserted into, once per insertion', async () => {
  const [h, home] = await openReady();
  const payload = { ok: true, tag: 'TEXTAREA', note: 'x'.repeat(100) };

  // Outside an insertion a tab page's results are not answers.
  let since = await h.mark();
  for (let i = 0; i < 20; i += 1) await h.fire('qj-insert-result', payload, home);
  assert.deepEqual(await effects(h, since), []);

  // The tab page does not report by itself here; what it emits during the insertion is taken
  // once, and only from that tab. The console shows all of it, the notification its first 80 units.
  await replyToSilentTab(h, home, 'hello');
  since = await h.mark();
  await h.fire('qj-insert-result', payload, 'tab-not-inserted-into');
  await h.fire('qj-insert-result', payload, home);
  for (let i = 0; i < 20; i += 1) await h.fire('qj-insert-result', { ok: false, reason: 'again' }, home);
  assert.deepEqual(await effects(h, since), [
    ['log', '[QJ-DEBUG] insert result:', JSON.stringify(payload)],
    [NOTIFY, { options: { title: 'QJ-Bridge 插入成功', body: JSON.stringify(payload).slice(0, 80) } }],
  ]);
  await h.page.clock.runFor(5000);
  assert.deepEqual((await h.lines()).filter(([level]) => level === 'warn'), []);
  await h.close();
});
