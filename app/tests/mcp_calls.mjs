// Calls the tools of a running editor with the official MCP SDK client: the editor found through
// the running-editor registry ($HOME/.quorl_mcp/instances.json, the row of WORKSPACE), its token
// from $XDG_RUNTIME_DIR/quorl/mcp-<port>.token, the calls ([name, arguments] pairs) from CALLS.
// Prints one JSON list of {text, isError, and images when there are any} (of {names} for the pseudo-call "#list"), or
// {"error"}.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

const require = createRequire(path.join(process.env.QUORL_MCPCHECK_DIR, 'node_modules', 'x.js'));
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { SSEClientTransport } = require('@modelcontextprotocol/sdk/client/sse.js');

try {
    const rows = JSON.parse(fs.readFileSync(path.join(process.env.HOME, '.quorl_mcp', 'instances.json'), 'utf8'));
    const row = rows.find((entry) => entry.workspace === process.env.WORKSPACE);
    const tokenFile = path.join(process.env.XDG_RUNTIME_DIR, 'quorl', `mcp-${row.mcpPort}.token`);
    const token = fs.readFileSync(tokenFile, 'utf8').trim();
    const client = new Client({ name: 'quorl-window-check', version: '1.0.0' });
    await client.connect(new SSEClientTransport(new URL(`http://127.0.0.1:${row.mcpPort}/quorl-mcp`), {
        requestInit: { headers: { Authorization: `Bearer ${token}` } },
    }));
    const results = [];
    for (const [name, args] of JSON.parse(process.env.CALLS)) {
        // "#list" stands for tools/list: the advertised names, in order.
        if (name === '#list') {
            const listed = await client.listTools();
            results.push({ names: listed.tools.map((tool) => tool.name) });
            continue;
        }
        const result = await client.callTool({ name, arguments: args });
        // The first text item; pictures as their type, size and leading bytes.
        const text = result.content.find((item) => item.type === 'text');
        const images = result.content.filter((item) => item.type === 'image').map((item) => {
            const bytes = Buffer.from(item.data, 'base64');
            return { mimeType: item.mimeType, bytes: bytes.length, head: bytes.subarray(0, 8).toString('hex') };
        });
        const answer = { text: text ? text.text : null, isError: result.isError };
        if (images.length > 0)
            answer.images = images;
        results.push(answer);
    }
    await client.close();
    process.stdout.write(JSON.stringify(results) + '\n');
} catch (error) {
    process.stdout.write(JSON.stringify({ error: String(error) }) + '\n');
    process.exit(1);
}
