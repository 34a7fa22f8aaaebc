// Run in a tab page with the tab's label and the address the tab-strip page already knows for it:
// emits "qj-tab-url" {label, href, title} with the page's current address and title, unless the
// page is still at the known address (such a report would change nothing, so it costs no event).
import { emitEvent } from './emit.js';

export default function reportAddress(label, known) {
  'use strict';
  try {
    if (location.href === known) return;
    emitEvent('qj-tab-url', { label: label, href: location.href, title: document.title || '' });
  } catch (e) {}
}
