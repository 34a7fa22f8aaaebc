// Built-in addresses and the storage key of the default login address.
export const DEFAULT_LOGIN_URL = 'https://kefu.example.com/pelto/login';
export const SETTINGS_PLACEHOLDER = 'https://kefu.example.com/pelto/login';
export const DEFAULT_LOGIN_URL_KEY = 'pelto.defaultLoginUrl';
