// A small static file server for a built site, on 127.0.0.1 and a free port: "/a/" and "/a"
// serve "a/index.html", an address without a file serves "404.html" with status 404.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.webp': 'image/webp',
  '.gif': 'image/gif',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8',
  '.xml': 'application/xml',
  '.webmanifest': 'application/manifest+json',
};

// The file below `root` that answers the request path, or null.
function fileFor(root, requestPath) {
  let relative;
  try {
    relative = decodeURIComponent(requestPath.split(/[?#]/)[0]);
  } catch {
    return null;
  }
  const candidates = [relative, path.join(relative, 'index.html')];
  for (const candidate of candidates) {
    const file = path.join(root, candidate);
    if (!file.startsWith(root + path.sep)) continue;
    if (fs.existsSync(file) && fs.statSync(file).isFile()) return file;
  }
  return null;
}

// Starts serving `root`; resolves to { origin, close() }. `routes` maps a request path to a
// handler (request, response) that answers it in place of a file (a fake site endpoint).
function serve(root, routes = {}) {
  const server = http.createServer((request, response) => {
    const route = routes[request.url.split(/[?#]/)[0]];
    if (route) {
      route(request, response);
      return;
    }
    let file = fileFor(root, request.url);
    let status = 200;
    if (!file) {
      status = 404;
      file = fileFor(root, '/404.html');
    }
    if (!file) {
      response.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
      return;
    }
    const type = kTypes[path.extname(file).toLowerCase()] || 'application/octet-stream';
    response.writeHead(status, { 'content-type': type, 'cache-control': 'no-store' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({ origin: `http://127.0.0.1:${port}`, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

module.exports = { serve };
