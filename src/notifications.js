// Desktop notifications through the page-level Notification interface, the start-up permission
// check and the two console helpers.
import { notificationPermissionGranted } from './shell.js';

const RULE = '==========================================';
const TEST_TITLE = 'Orvane 测试通知';

// Hands {title, body} to the page-level Notification interface; sent, not waited for.
export function showNotification(request) {
  new window.Notification(request.title, request);
}

export async function checkNotificationPermission() {
  try {
    if (await notificationPermissionGranted()) {
      console.log('✅ 通知权限已授予');
      return;
    }
    console.log('📢 请求通知权限...');
    const answer = await window.Notification.requestPermission();
    if (answer === 'granted') {
      console.log('✅ 通知权限已授予');
    } else {
      console.warn('⚠️ 通知权限被拒绝:', answer);
    }
  } catch (error) {
    console.warn('⚠️ 通知权限问题:', error);
  }
}

export async function sendTestNotification() {
  console.log(RULE);
  console.log('发送测试通知...');
  console.log(RULE);
  try {
    showNotification({ title: TEST_TITLE, body: '这是一条测试通知消息！' });
  } catch (error) {
    console.error('❌ 通知发送失败:', error);
    return `失败: ${String(error)}`;
  }
  console.log('✅ 通知发送成功！请查看屏幕右上角');
  return '成功';
}

export async function testNotify() {
  console.log(RULE);
  console.log('📤 发送测试通知...');
  try {
    showNotification({ title: TEST_TITLE, body: '这是一条测试消息' });
  } catch (error) {
    console.error('❌ 失败:', error);
    return `失败: ${error && error.message !== undefined ? error.message : String(error)}`;
  }
  console.log('✅ 通知已发送');
  return '已发送';
}

export function installSendTestNotification() {
  window.sendTestNotification = sendTestNotification;
  console.log(RULE);
  console.log('📝 使用说明：');
  console.log('在控制台执行: sendTestNotification()');
  console.log('即可发送测试通知');
  console.log(RULE);
}

export function installTestNotify() {
  window.testNotify = testNotify;
}
