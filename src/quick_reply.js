// The page's side of the clipboard quick-reply bridge: inserting a copied text into the active
// tab's page and reporting the outcome.
import INSERT_SCRIPT from 'injected:insert';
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

// The insertion script for one text (src/injected/insert.js). It puts the text into the tab
// page's focused editable field, or else into the one that last had the focus, and emits
// "qj-insert-result".
export function buildInsertScript(text) {
  return `${INSERT_SCRIPT}(${scriptLiteral(String(text))});`;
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
