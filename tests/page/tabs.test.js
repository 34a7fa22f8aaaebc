import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openAddressTab, openPage, startEnvironment } from './harness.js';

let env;
before(async () => {
  env = await startEnvironment();
});
after(() => env.close());

async function defaultTabId(h) {
  const [create] = await h.untilInvoke('create_tab_webview').then(() => h.invokes('create_tab_webview'));
  await h.untilInvoke('plugin:webview|set_webview_focus', { label: create.label });
  return create.label;
}

test('a blank tab takes an address, loads it and becomes a titled tab', async () => {
  const h = await openPage(env);
  const home = await defaultTabId(h);

  await h.page.click('#add-tab');
  const [, blank] = await h.strip();
  assert.deepEqual(blank, { id: blank.id, active: true, title: null, input: '', closable: true });
  assert.equal(await h.page.getAttribute('#tab-list .tab.active .tab-input', 'placeholder'), '输入或粘贴链接');
  assert.equal(await h.page.getAttribute('#tab-list .tab.active .tab-go', 'aria-label'), '加载');
  assert.equal(await h.addDisabled(), true);
  await h.untilInvoke('plugin:webview|webview_hide', { label: home });

  // Enter does nothing; only the go button submits.
  await h.page.fill('#tab-list .tab.active .tab-input', '  WWW.Example.com/start ');
  await h.page.press('#tab-list .tab.active .tab-input', 'Enter');
  assert.deepEqual((await h.invokes('create_tab_webview')).filter(({ label }) => label === blank.id), []);

  await h.page.click('#tab-list .tab.active .tab-go');
  const create = await h.untilInvoke('create_tab_webview', { label: blank.id });
  assert.equal(create.url, 'https://www.example.com/start');
  await h.until((id) => document.querySelector(`[data-tab-id="${id}"] .tab-title`), blank.id, 'locked tab');
  assert.deepEqual(await h.strip(), [
    { id: home, active: false, title: '智能客服', input: null, closable: false },
    { id: blank.id, active: true, title: 'example.com', input: null, closable: true },
  ]);
  assert.equal(await h.addDisabled(), false);
  await h.untilInvoke('plugin:webview|set_webview_focus', { label: blank.id });
  await h.close();
});

test('closing the active tab activates the one after it, or else the one before', async () => {
  const h = await openPage(env);
  const home = await defaultTabId(h);
  const a = await openAddressTab(h, 'a.example.com');
  const b = await openAddressTab(h, 'b.example.com');
  const c = await openAddressTab(h, 'c.example.com');
  const activeId = async () => (await h.strip()).find((t) => t.active)?.id;

  await h.page.click(`[data-tab-id="${a}"] .tab-title`);
  await h.untilInvoke('plugin:webview|set_webview_focus', { label: a });
  assert.equal(await activeId(), a);

  // Closing a tab that is not active keeps the active one.
  await h.page.click(`[data-tab-id="${c}"] .tab-close`);
  await h.untilInvoke('plugin:webview|webview_close', { label: c });
  await h.until((id) => !document.querySelector(`[data-tab-id="${id}"]`), c, 'c removed');
  assert.equal(await activeId(), a);

  await h.page.click(`[data-tab-id="${a}"] .tab-close`);
  await h.until((id) => document.querySelector(`[data-tab-id="${id}"].active`), b, 'b active');
  await h.page.click(`[data-tab-id="${b}"] .tab-close`);
  await h.until((id) => document.querySelector(`[data-tab-id="${id}"].active`), home, 'home active');
  assert.deepEqual((await h.strip()).map((t) => t.id), [home]);
  // A closed view is closed, not hidden first.
  const calls = (await h.invokes()).filter((e) => e.args.label === b).map((e) => e.cmd);
  assert.equal(calls.at(-1), 'plugin:webview|webview_close');
  assert.notEqual(calls.at(-2), 'plugin:webview|webview_hide');
  await h.close();
});

test('clicking the active tab or its field keeps text being typed', async () => {
  const h = await openPage(env);
  const home = await defaultTabId(h);
  await h.page.click('#add-tab');
  await h.page.fill('#tab-list .tab.active .tab-input', 'typed but not sent');
  await h.page.click('#tab-list .tab.active .tab-input');
  await h.page.click('#tab-list .tab.active', { position: { x: 3, y: 3 } });
  assert.equal(await h.page.inputValue('#tab-list .tab.active .tab-input'), 'typed but not sent');

  // Any other rendering rebuilds the field from the stored address.
  await h.page.click(`[data-tab-id="${home}"]`);
  await h.until(() => !document.querySelector('.tab-input'), null, 'field gone');
  const [, blank] = await h.strip();
  assert.deepEqual(blank, { id: blank.id, active: false, title: '新标签页', input: null, closable: true });
  assert.equal(await h.addDisabled(), true);
  await h.page.click(`[data-tab-id="${blank.id}"]`);
  assert.equal(await h.page.inputValue('#tab-list .tab.active .tab-input'), '');
  await h.close();
});

test('addresses that do not pass are refused with a warning box', async () => {
  const h = await openPage(env);
  await defaultTabId(h);
  await h.page.click('#add-tab');
  const [, blank] = await h.strip();
  for (const text of ['', 'intranet', 'a_b.com']) {
    await h.page.fill('#tab-list .tab.active .tab-input', text);
    await h.page.click('#tab-list .tab.active .tab-go');
  }
  await h.until(() => window.__fake.timeline.filter((e) => e.cmd === 'plugin:dialog|message').length === 3);
  assert.deepEqual(await h.invokes('plugin:dialog|message'), Array(3).fill({ message: '请输入合法的网址', title: '提示', kind: 'warning' }));
  assert.deepEqual((await h.invokes('create_tab_webview')).filter(({ label }) => label === blank.id), []);
  assert.deepEqual((await h.strip())[1], { ...blank, input: 'a_b.com' });
  await h.close();
});

test('a failed load leaves a blank tab named after the host and reports the failure', async () => {
  const h = await openPage(env);
  const home = await defaultTabId(h);
  await h.fake(() => {
    window.__fake.failures.create_tab_webview = 'invalid url: relative URL without a base';
  });
  await h.page.click('#add-tab');
  await h.page.fill('#tab-list .tab.active .tab-input', 'broken.example.net/x');
  await h.page.click('#tab-list .tab.active .tab-go');
  await h.untilInvoke('plugin:dialog|message', { kind: 'error' });
  assert.deepEqual((await h.invokes('plugin:dialog|message')).at(-1), { message: '页面加载失败，请检查网址。', title: '错误', kind: 'error' });
  assert.deepEqual(
    (await h.lines()).filter(([level]) => level === 'error'),
    [['error', '加载URL失败:', 'invalid url: relative URL without a base']],
  );
  assert.equal(await h.addDisabled(), true);
  assert.equal(await h.page.inputValue('#tab-list .tab.active .tab-input'), 'https://broken.example.net/x');
  await h.page.click(`[data-tab-id="${home}"]`);
  await h.until(() => !document.querySelector('.tab-input'), null, 'field gone');
  assert.equal((await h.strip())[1].title, 'broken.example.net');
  await h.close();
});

test('titles and addresses that look like markup are shown as text', async () => {
  const h = await openPage(env);
  await defaultTabId(h);
  const id = await openAddressTab(h, 'x.example.com');
  const title = '<img src=x onerror="window.__pwned=1"> & "q" <b>';
  await h.fake(([label, t]) => {
    window.__fake.pages[label].href = 'https://x.example.com/<b>';
    window.__fake.pages[label].title = t;
  }, [id, title]);
  await h.until((t) => document.querySelector('#tab-list .tab.active .tab-title')?.textContent === t, title, 'title shown');
  assert.equal(await h.page.evaluate(() => document.querySelectorAll('#tab-list img, #tab-list b').length), 0);
  assert.equal(await h.page.evaluate(() => window.__pwned), undefined);
  await h.close();
});
