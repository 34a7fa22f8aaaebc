// The quick-reply insertion script, run in the active tab's page with the text as its argument.
// It puts the text into the focused editable field, or else into the one that last had the
// focus, and emits "qj-insert-result".
import { emitEvent } from './emit.js';
import { isEditable } from './is_editable.js';

export default function insertQuickReply(TEXT) {
  'use strict';
  function report(result) {
    emitEvent('qj-insert-result', result);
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
}
