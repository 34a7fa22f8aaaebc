// Run in a tab page with the tab's label: emits "qj-tab-url" {label, href, title} with the page's
// current address and title.
import { emitEvent } from './emit.js';

export default function reportAddress(label) {
  'use strict';
  try {
    emitEvent('qj-tab-url', { label: label, href: location.href, title: document.title || '' });
  } catch (e) {}
}
