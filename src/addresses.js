// Checking typed addresses and deriving tab titles from addresses.

const HAS_WEB_SCHEME = /^https?:\/\//i;
const IPV4_HOST = /^\d{1,3}(?:\.\d{1,3}){3}$/;
const DOTTED_HOST = /^[a-z0-9-]+(\.[a-z0-9-]+)+$/i;

// The typed text as a full http(s) address, or null when it is no usable web address.
// Text without a scheme is taken as https.
export function normalizeUrl(text) {
  const trimmed = String(text ?? '').trim();
  if (!trimmed) {
    return null;
  }
  const candidate = HAS_WEB_SCHEME.test(trimmed) ? trimmed : `https://${trimmed}`;
  let url;
  try {
    url = new URL(candidate);
  } catch {
    return null;
  }
  const host = url.hostname;
  if (host === 'localhost' || IPV4_HOST.test(host) || DOTTED_HOST.test(host)) {
    return url.href;
  }
  return null;
}

// The host name without a leading "www.", or "页签 N" for the tab at position N when the address
// has no host name or does not parse.
export function titleFromUrl(address, position) {
  let host = '';
  try {
    host = new URL(address).hostname.replace(/^www\./, '');
  } catch {
    host = '';
  }
  return host || `页签 ${position}`;
}
