// The page's side of the clipboard quick-reply bridge: inserting a copied text into the active
// tab's page and reporting the outcome.
import { showNotification } from './notifications.js';
import { listen } from './shell.js';
import { isSettingsOpen } from './settings_state.js';
import { scriptLiteral } from './tab_scripts.js';
import { activeTab } from './tab_list.js';
import { evalInView } from './views.js';

export const INSERT_RESULT_WARN_MS = 5000;
export const NOTIFY_BODY_MAX = 80;

// Insertions handed to a tab page whose result has not arrived yet, oldest first. A tab page
// reports its own outcome, so the page takes a result only from a tab it inserted into, and one
// result per insertion: anything else a tab page emits under that name is not its answer.
const awaiting = [];

function stopAwaiting(insertion) {
  const at = awaiting.indexOf(insertion);
  if (at >= 0) {
    awaiting.splice(at, 1);
  }
}

function notifyBody(text) {
  return text.slice(0, NOTIFY_BODY_MAX);
}

// The insertion script for one text. It puts the text into the tab page's focused editable
// field, or else into the one that last had the focus, and emits "qj-insert-result".
export function buildInsertScript(text) {
  return `(function () {
  const TEXT = ${scriptLiteral(String(text))};
  const EDITABLE_INPUT_TYPES = ['text', 'search', 'url', 'tel', 'email'];
  function isEditable(el) {
    if (!el || el.nodeType !== 1) return false;
    if (el.tagName === 'INPUT') {
      return EDITABLE_INPUT_TYPES.indexOf((el.getAttribute('type') || 'text').toLowerCase()) >= 0;
    }
    if (el.tagName === 'TEXTAREA') return true;
    return el.isContentEditable === true;
  }
  function report(result) {
    try {
      const shell = window.__SHELL__;
      if (shell && shell.event && typeof shell.event.emit === 'function') {
        const pending = shell.event.emit('qj-insert-result', result);
        if (pending && typeof pending.catch === 'function') pending.catch(function () {});
      }
    } catch (e) {}
  }
  function inputEvent() {
    return new InputEvent('input', { bubbles: true, data: TEXT, inputType: 'insertText' });
  }
  // The element that really has the focus: when it lies in a web component's open shadow root,
  // the document's activeElement is only the component's host. Closed roots and frames are not
  // entered. The depth is bounded, since the page's own getters answer here.
  function focusedElement() {
    let el = document.activeElement;
    try {
      for (let depth = 0; depth < 64 && el && el.shadowRoot && el.shadowRoot.activeElement; depth++) {
        el = el.shadowRoot.activeElement;
      }
    } catch (e) {}
    return el;
  }
  let target = null;
  const focused = focusedElement();
  if (isEditable(focused)) {
    target = focused;
  } else {
    const remembered = window.__qjLastEditable;
    if (isEditable(remembered) && remembered.isConnected) target = remembered;
  }
  if (!target) {
    report({ ok: false, reason: 'no-editable' });
    return;
  }
  try { target.focus(); } catch (e) {}
  let inserted = false;
  try { inserted = document.execCommand('insertText', false, TEXT) === true; } catch (e) { inserted = false; }
  if (!inserted && typeof target.setRangeText === 'function') {
    try {
      const start = target.selectionStart === null ? target.value.length : target.selectionStart;
      const end = target.selectionEnd === null ? start : target.selectionEnd;
      target.setRangeText(TEXT, start, end, 'end');
      target.dispatchEvent(inputEvent());
      inserted = true;
    } catch (e) {
      inserted = false;
    }
  } else if (!inserted && target.isContentEditable) {
    const selection = document.getSelection();
    if (selection && selection.rangeCount > 0) {
      const range = selection.getRangeAt(0);
      range.deleteContents();
      const node = document.createTextNode(TEXT);
      range.insertNode(node);
      range.setStartAfter(node);
      range.collapse(true);
      target.dispatchEvent(inputEvent());
      inserted = true;
    }
  }
  report({ ok: inserted, tag: target.tagName });
})();`;
}

async function onQuickReply(record) {
  // Only the host announces clipboard text (no source web view); a tab page cannot stand in for it.
  if (!record || record.source != null) {
    return;
  }
  const text = record.payload && record.payload.text;
  if (typeof text !== 'string') {
    return;
  }
  console.log('[QJ-DEBUG] Frontend received clipboard-quick-reply (len=%d)', text.length);
  if (isSettingsOpen()) {
    console.log('[QJ-DEBUG] skip: settings modal open');
    return;
  }
  const tab = activeTab();
  if (!tab || !tab.view) {
    console.log('[QJ-DEBUG] skip: no active tab');
    return;
  }
  // Awaited from the hand-over on: the script may report before the hand-over is answered.
  const insertion = { label: tab.view.label, answered: false };
  awaiting.push(insertion);
  try {
    await evalInView(tab.view, buildInsertScript(text));
  } catch (error) {
    stopAwaiting(insertion);
    console.warn('[QJ-DEBUG] insert eval failed:', error);
    showNotification({ title: 'QJ-Bridge 插入失败', body: notifyBody(String(error)) });
    return;
  }
  setTimeout(() => {
    if (!insertion.answered) {
      console.warn('[QJ-DEBUG] no qj-insert-result within 5s');
    }
  }, INSERT_RESULT_WARN_MS);
}

function onInsertResult(record) {
  const insertion = record ? awaiting.find((candidate) => candidate.label === record.source) : undefined;
  if (!insertion) {
    return;
  }
  stopAwaiting(insertion);
  insertion.answered = true;
  const payload = record.payload === undefined ? null : record.payload;
  const json = JSON.stringify(payload);
  console.log('[QJ-DEBUG] insert result:', json);
  const ok = payload !== null && typeof payload === 'object' && payload.ok === true;
  showNotification({ title: ok ? 'QJ-Bridge 插入成功' : 'QJ-Bridge 未插入', body: notifyBody(json) });
}

export async function listenQuickReply() {
  await listen('clipboard-quick-reply', onQuickReply);
  console.log('[QJ-DEBUG] clipboard-quick-reply listener installed');
}

export function listenInsertResult() {
  return listen('qj-insert-result', onInsertResult);
}
