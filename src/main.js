const app = document.getElementById('app');
app.textContent = 'Orvane';
console.log('page ready');
