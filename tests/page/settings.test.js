import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { DEFAULT_LOGIN_URL, openAddressTab, openPage, startEnvironment } from './harness.js';

const KEY = 'pelto.defaultLoginUrl';

let env;
before(async () => {
  env = await startEnvironment();
});
after(() => env.close());

async function ready(h) {
  await h.untilInvoke('create_tab_webview');
  const [{ label }] = await h.invokes('create_tab_webview');
  await h.untilInvoke('plugin:webview|set_webview_focus', { label });
  return label;
}

const modalOpen = (h) =>
  h.page.evaluate(() => {
    const modal = document.getElementById('settings-modal');
    return modal.classList.contains('open') && modal.getAttribute('aria-hidden') === 'false';
  });
const stored = (h) => h.page.evaluate((key) => localStorage.getItem(key), KEY);
const createdUrls = async (h) => (await h.invokes('create_tab_webview')).map(({ url }) => url);

async function openSettings(h) {
  await h.page.click('#settings-btn');
  await h.until(() => document.getElementById('settings-modal').classList.contains('open'), null, 'dialog open');
}

test('the stored address decides the default tab\'s address', async () => {
  const cases = [
    [{}, DEFAULT_LOGIN_URL],
    [{ storage: { [KEY]: '   ' } }, DEFAULT_LOGIN_URL],
    [{ storage: { [KEY]: '  https://mine.example.com/login  ' } }, 'https://mine.example.com/login'],
    [{ storage: { [KEY]: 'https://mine.example.com/login' }, storageFails: ['getItem'] }, DEFAULT_LOGIN_URL],
  ];
  for (const [config, expected] of cases) {
    const h = await openPage(env, config);
    await h.untilInvoke('create_tab_webview');
    assert.deepEqual(await createdUrls(h), [expected], JSON.stringify(config));
    await h.close();
  }
});

test('opening hides every web view and shows the address in force, selected', async () => {
  const h = await openPage(env);
  const home = await ready(h);
  const other = await openAddressTab(h, 'other.example.com');
  const before = (await h.invokes()).length;
  await openSettings(h);
  const hides = (await h.invokes()).slice(before).filter((e) => e.cmd === 'plugin:webview|webview_hide').map((e) => e.args.label);
  assert.deepEqual(hides.sort(), [home, other].sort());
  assert.equal(await modalOpen(h), true);
  const input = await h.page.evaluate(() => {
    const el = document.getElementById('settings-url-input');
    return [el.value, document.activeElement === el, el.selectionStart, el.selectionEnd];
  });
  assert.deepEqual(input, [DEFAULT_LOGIN_URL, true, 0, DEFAULT_LOGIN_URL.length]);
  await h.close();
});

test('saving stores the normalised address and reloads the default tab', async () => {
  for (const submit of ['click', 'Enter']) {
    const h = await openPage(env);
    const home = await ready(h);
    await openSettings(h);
    await h.page.fill('#settings-url-input', ' Login.Example.org/pelto/login ');
    const submitted = await h.mark();
    if (submit === 'click') await h.page.click('#settings-save');
    else await h.page.press('#settings-url-input', 'Enter');
    await h.untilInvoke('create_tab_webview', { url: 'https://login.example.org/pelto/login' });
    assert.equal(await stored(h), 'https://login.example.org/pelto/login');
    assert.equal(await modalOpen(h), false);
    const calls = (await h.invokes()).filter((e) => e.args.label === home).map((e) => e.cmd);
    const close = calls.indexOf('plugin:webview|webview_close');
    assert.deepEqual(calls.slice(close - 1, close + 2), ['plugin:webview|webview_hide', 'plugin:webview|webview_close', 'create_tab_webview']);
    await h.untilInvoke('plugin:webview|set_webview_focus', { label: home }, submitted);
    await h.close();
  }
});

test('an address that does not pass keeps the dialog open and changes nothing', async () => {
  const h = await openPage(env);
  await ready(h);
  await openSettings(h);
  const opened = await h.mark();
  for (const text of ['', 'intranet/login']) {
    await h.page.fill('#settings-url-input', text);
    await h.page.click('#settings-save');
    await h.untilInvoke('plugin:dialog|message', { message: '请输入合法的网址', title: '提示', kind: 'warning' });
    assert.equal(await modalOpen(h), true);
    assert.equal(await h.page.inputValue('#settings-url-input'), text);
  }
  assert.equal(await stored(h), null);
  assert.deepEqual(await createdUrls(h), [DEFAULT_LOGIN_URL]);
  assert.deepEqual(await h.invokes('plugin:webview|webview_show', opened), []);
  await h.close();
});

test('reset forgets the stored address and reloads the built-in one', async () => {
  const h = await openPage(env, { storage: { [KEY]: 'https://mine.example.com/login' } });
  await ready(h);
  await openSettings(h);
  await h.page.fill('#settings-url-input', 'ignored.example.com');
  await h.page.click('#settings-reset');
  await h.untilInvoke('create_tab_webview', { url: DEFAULT_LOGIN_URL });
  assert.equal(await stored(h), null);
  assert.equal(await modalOpen(h), false);
  await openSettings(h);
  assert.equal(await h.page.inputValue('#settings-url-input'), DEFAULT_LOGIN_URL);
  await h.close();
});

test('Escape and a click beside the card cancel; a click inside the card does not', async () => {
  const h = await openPage(env);
  const home = await ready(h);
  await openSettings(h);
  await h.page.click('.modal-title');
  await h.page.click('.modal-actions', { position: { x: 5, y: 5 } });
  assert.equal(await modalOpen(h), true);

  for (const cancel of [() => h.page.press('#settings-url-input', 'Escape'), () => h.page.mouse.click(5, 5)]) {
    await h.page.fill('#settings-url-input', 'edited.example.com');
    const cancelled = await h.mark();
    await cancel();
    assert.equal(await modalOpen(h), false);
    await h.untilInvoke('plugin:webview|set_webview_focus', { label: home }, cancelled);
    await openSettings(h);
    assert.equal(await h.page.inputValue('#settings-url-input'), DEFAULT_LOGIN_URL);
  }
  assert.equal(await stored(h), null);
  assert.deepEqual(await createdUrls(h), [DEFAULT_LOGIN_URL]);
  await h.close();
});

test('failing storage is reported and the new address still applies for this run', async () => {
  const cases = [
    { fails: 'setItem', button: '#settings-save', line: '保存默认登录地址失败:', url: 'https://new.example.com/' },
    { fails: 'removeItem', button: '#settings-reset', line: '重置默认登录地址失败:', url: DEFAULT_LOGIN_URL },
  ];
  for (const { fails, button, line, url } of cases) {
    const h = await openPage(env, { storageFails: [fails] });
    await ready(h);
    await openSettings(h);
    await h.page.fill('#settings-url-input', 'new.example.com');
    const clicked = await h.mark();
    await h.page.click(button);
    await h.untilInvoke('create_tab_webview', { url }, clicked);
    const warnings = (await h.lines()).filter(([level]) => level === 'warn');
    assert.deepEqual(warnings.map(([, first, second]) => [first, second]), [[line, 'SecurityError: storage is not available']]);
    assert.equal(await modalOpen(h), false);
    await h.close();
  }
});
