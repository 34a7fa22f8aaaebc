// The one test of an element that quick-reply text may be written into: a text-like input, a
// text area or a content-editable element. Shared by the insertion script and the focus tracker
// of tab pages, so that both agree on what a field is.
export function isEditable(element) {
  if (!element || element.nodeType !== 1) return false;
  const tag = element.tagName;
  if (tag === 'INPUT') {
    // Plain comparisons: the page's own array methods may have been replaced.
    const type = (element.getAttribute('type') || 'text').toLowerCase();
    return type === 'text' || type === 'search' || type === 'url' || type === 'tel' || type === 'email';
  }
  if (tag === 'TEXTAREA') return true;
  return element.isContentEditable === true;
}
