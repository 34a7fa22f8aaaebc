// Run in a tab page with the tab's label: emits "qj-webview-ready" {label} once the page has
// finished loading.
import { emitEvent } from './emit.js';

export default function reportReady(label) {
  'use strict';
  try {
    if (document.readyState !== 'complete') return;
  } catch (e) {
    return;
  }
  emitEvent('qj-webview-ready', { label: label });
}
