import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { importPageModule, startEnvironment } from './harness.js';

// A plain tab page: fields of every kind and a stand-in page-side API that records what the
// insertion script reports.
const FIXTURE = `<!doctype html><meta charset="utf-8"><title>fields</title>
<input id="text" type="text"><input id="upper" type="TEXT"><input id="empty" type="">
<input id="none"><input id="number" type="number"><input id="password" type="password">
<input id="email" type="email"><input id="email-ro" type="email" readonly>
<textarea id="area"></textarea><div id="rich" contenteditable="true"></div><button id="button">b</button>
<script>
  window.__results = [];
  window.__SHELL__ = { event: { emit: (event, payload) => { window.__results.push([event, payload]); return Promise.resolve(); } } };
</script>`;

// Web components: an editor in an open shadow root that holds a further component with a
// content-editable line, a field in a closed shadow root, a field in a frame, and a stale text
// input elsewhere that is remembered as the last editable field.
const SHADOW_FIXTURE = `<!doctype html><meta charset="utf-8"><title>components</title>
<input id="stale" type="text"><chat-box></chat-box><closed-box></closed-box>
<iframe srcdoc="<input id=inner>"></iframe>
<script>
  window.__results = [];
  window.__SHELL__ = { event: { emit: (event, payload) => { window.__results.push([event, payload]); return Promise.resolve(); } } };
  customElements.define('chat-box', class extends HTMLElement {
    constructor() { super(); this.attachShadow({ mode: 'open' }).innerHTML = '<textarea id="editor"></textarea><rich-line></rich-line>'; }
  });
  customElements.define('rich-line', class extends HTMLElement {
    constructor() { super(); this.attachShadow({ mode: 'open' }).innerHTML = '<div id="line" contenteditable="true"></div>'; }
  });
  customElements.define('closed-box', class extends HTMLElement {
    constructor() { super(); const root = this.attachShadow({ mode: 'closed' }); root.innerHTML = '<input id="hidden">'; window.__closed = root; }
  });
</script>`;

let env;
let page;
let buildInsertScript;
before(async () => {
  env = await startEnvironment({ extraPages: { '/fields.html': FIXTURE, '/components.html': SHADOW_FIXTURE } });
  ({ buildInsertScript } = await importPageModule(env, 'quick_reply.js'));
  page = await env.browser.newPage();
});
after(() => env.close());

// Loads a fresh fixture, prepares it, runs the insertion script for `text` and returns what the
// script reported and the state of the fields.
async function insert(text, { focus, remembered, removeRemembered, value, select, native = true } = {}) {
  await page.goto(`${env.baseUrl}/fields.html`);
  const script = buildInsertScript(text);
  return page.evaluate(
    ({ script, focus, remembered, removeRemembered, value, select, native }) => {
      const byId = (id) => document.getElementById(id);
      if (value !== undefined) byId(focus).value = value;
      if (remembered) window.__qjLastEditable = byId(remembered);
      if (removeRemembered) byId(remembered).remove();
      if (!native) document.execCommand = () => false;
      if (focus) byId(focus).focus();
      if (select) byId(focus).setSelectionRange(...select);
      const globals = Object.keys(window).length;
      (0, eval)(script);
      const rich = byId('rich');
      return {
        results: window.__results,
        fields: Object.fromEntries(
          [...document.querySelectorAll('input, textarea')].filter((f) => f.value !== '').map((f) => [f.id, f.value]),
        ),
        rich: rich.textContent,
        focused: document.activeElement.id,
        caret: document.activeElement.selectionStart ?? null,
        newGlobals: Object.keys(window).length - globals,
      };
    },
    { script, focus, remembered, removeRemembered, value, select, native },
  );
}

const TRICKY = [
  'say "hi" and \'bye\'',
  'C:\\path\\to\\file \\n \\u0041',
  'line one\nline two\r\nline three\ttab',
  'cost: ${price} `tick`',
  '</script><script>window.__pwned = 1</script>',
  'para\u2028graph\u2029end',
  '表情 😀 and \u0000 nul',
];

test('texts are inserted exactly, by the editing command and by the fallback alike', async () => {
  for (const native of [true, false]) {
    for (const text of TRICKY) {
      const got = await insert(text, { focus: 'area', native });
      assert.deepEqual(got.results, [['qj-insert-result', { ok: true, tag: 'TEXTAREA' }]], JSON.stringify(text));
      assert.deepEqual(got.fields, { area: text.replace(/\r\n?/g, '\n') }, JSON.stringify(text));
      assert.equal(got.newGlobals, 0);
    }
  }
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  for (const text of TRICKY) {
    const script = buildInsertScript(text);
    assert.ok(!/<\/script/i.test(script) && !/[\u2028\u2029]/.test(script), JSON.stringify(text));
  }
});

test('the target is the focused field, else the remembered one while it is still there', async () => {
  const cases = [
    ['password focused, text input remembered', { focus: 'password', remembered: 'text' }, { ok: true, tag: 'INPUT' }, { text: 'Q' }, 'text'],
    ['button focused, remembered field removed', { focus: 'button', remembered: 'area', removeRemembered: true }, { ok: false, reason: 'no-editable' }, {}, 'button'],
    ['number field focused, nothing remembered', { focus: 'number' }, { ok: false, reason: 'no-editable' }, {}, 'number'],
    ['remembered password field', { remembered: 'password' }, { ok: false, reason: 'no-editable' }, {}, ''],
    ['type TEXT', { focus: 'upper' }, { ok: true, tag: 'INPUT' }, { upper: 'Q' }, 'upper'],
    ['empty type', { focus: 'empty' }, { ok: true, tag: 'INPUT' }, { empty: 'Q' }, 'empty'],
    ['no type', { focus: 'none' }, { ok: true, tag: 'INPUT' }, { none: 'Q' }, 'none'],
    ['email field', { focus: 'email' }, { ok: true, tag: 'INPUT' }, { email: 'Q' }, 'email'],
    ['read-only email field', { focus: 'email-ro' }, { ok: false, tag: 'INPUT' }, {}, 'email-ro'],
  ];
  for (const [name, setup, result, fields, focused] of cases) {
    const got = await insert('Q', setup);
    assert.deepEqual(got.results, [['qj-insert-result', result]], name);
    assert.deepEqual(got.fields, fields, name);
    assert.equal(got.focused, focused, name);
  }
});

test('a selection is replaced and the caret ends after the text', async () => {
  for (const native of [true, false]) {
    const got = await insert('there', { focus: 'text', value: 'hello world!', select: [6, 11], native });
    assert.deepEqual(got.fields, { text: 'hello there!' });
    assert.equal(got.caret, 11);
  }
});

test('content-editable fields take the text at the caret', async () => {
  for (const native of [true, false]) {
    const got = await insert('a <b>bold</b> "x"', { focus: 'rich', native });
    assert.deepEqual(got.results, [['qj-insert-result', { ok: true, tag: 'DIV' }]]);
    assert.equal(got.rich, 'a <b>bold</b> "x"');
  }
  // With no selection range the fallback has nowhere to insert.
  await page.goto(`${env.baseUrl}/fields.html`);
  const result = await page.evaluate((script) => {
    const rich = document.getElementById('rich');
    rich.focus();
    rich.focus = () => {};
    document.execCommand = () => false;
    document.getSelection().removeAllRanges();
    (0, eval)(script);
    return [window.__results, rich.textContent];
  }, buildInsertScript('lost'));
  assert.deepEqual(result, [[['qj-insert-result', { ok: false, tag: 'DIV' }]], '']);
});

test('a focused field inside open shadow roots is the target; closed roots and frames are not entered', async () => {
  const cases = [
    ['editor in an open shadow root', 'editor', { ok: true, tag: 'TEXTAREA' }, { editor: 'Q', line: '', hidden: '', inner: '', stale: '' }],
    ['line two shadow roots deep', 'line', { ok: true, tag: 'DIV' }, { editor: '', line: 'Q', hidden: '', inner: '', stale: '' }],
    ['field in a closed shadow root', 'hidden', { ok: true, tag: 'INPUT' }, { editor: '', line: '', hidden: '', inner: '', stale: 'Q' }],
    ['field in a frame', 'inner', { ok: true, tag: 'INPUT' }, { editor: '', line: '', hidden: '', inner: '', stale: 'Q' }],
  ];
  for (const [name, focus, result, values] of cases) {
    await page.goto(`${env.baseUrl}/components.html`);
    const got = await page.evaluate(({ script, focus }) => {
      const editorRoot = document.querySelector('chat-box').shadowRoot;
      const lineRoot = editorRoot.querySelector('rich-line').shadowRoot;
      const fields = {
        editor: editorRoot.getElementById('editor'),
        line: lineRoot.getElementById('line'),
        hidden: window.__closed.getElementById('hidden'),
        inner: document.querySelector('iframe').contentDocument.getElementById('inner'),
        stale: document.getElementById('stale'),
      };
      window.__qjLastEditable = fields.stale;
      fields[focus].focus();
      (0, eval)(script);
      const value = (field) => (field.isContentEditable ? field.textContent : field.value);
      return { results: window.__results, values: Object.fromEntries(Object.entries(fields).map(([k, f]) => [k, value(f)])) };
    }, { script: buildInsertScript('Q'), focus });
    assert.deepEqual(got.results, [['qj-insert-result', result]], name);
    assert.deepEqual(got.values, values, name);
  }
});
