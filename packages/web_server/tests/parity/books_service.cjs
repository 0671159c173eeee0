// The loopback JSON service the data project reads: "/books?genre=G" answers the books of the
// genre, "/missing" answers 404 on purpose (the page shows its error state). It answers any
// origin, as a public read-only API does, so the built site on another port may read it.
'use strict';

const http = require('node:http');

// The address the data project's markup names; the kit puts the service's own in its place.
const kServicePlaceholder = 'http://parity.api';
// The one address whose failure the data project shows on purpose.
const kFailingPath = '/missing';

const kBooks = [
  { title: 'The Lighthouse', author: 'V. Wolf', genre: 'novel' },
  { title: 'Winter Rooms', author: 'A. Moss', genre: 'novel' },
  { title: 'Short Days', author: 'L. Finch', genre: 'poetry' },
];

function answer(response, status, body) {
  response.writeHead(status, {
    'content-type': 'application/json',
    'cache-control': 'no-store',
    'access-control-allow-origin': '*',
  });
  response.end(JSON.stringify(body));
}

function startBooksService() {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    if (url.pathname === '/books') {
      answer(response, 200, kBooks.filter((book) => book.genre === url.searchParams.get('genre'))
        .map(({ title, author }) => ({ title, author })));
      return;
    }
    answer(response, 404, { reason: 'no such shelf' });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const origin = `http://127.0.0.1:${server.address().port}`;
      resolve({ origin, failingAddress: origin + kFailingPath, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

module.exports = { startBooksService, kServicePlaceholder };
