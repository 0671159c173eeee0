// Times calls of one tool of a running editor with the official MCP SDK client, as an agent
// makes them: the editor found through the running-editor registry ($HOME/.quorl_mcp/
// instances.json, the row of WORKSPACE), its token from $XDG_RUNTIME_DIR/quorl/mcp-<port>.token.
// TOOL is called WARMUP times unmeasured, then COUNT times, one after another; prints one JSON
// object {"ms": [each call's round trip in milliseconds], "isError": whether any call failed},
// or {"error"}.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';

const require = createRequire(path.join(process.env.QUORL_MCPCHECK_DIR, 'node_modules', 'x.js'));
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { SSEClientTransport } = require('@modelcontextprotocol/sdk/client/sse.js');

try {
    const rows = JSON.parse(fs.readFileSync(path.join(process.env.HOME, '.quorl_mcp', 'instances.json'), 'utf8'));
    const row = rows.find((entry) => entry.workspace === process.env.WORKSPACE);
    const tokenFile = path.join(process.env.XDG_RUNTIME_DIR, 'quorl', `mcp-${row.mcpPort}.token`);
    const token = fs.readFileSync(tokenFile, 'utf8').trim();
    const client = new Client({ name: 'quorl-bench', version: '1.0.0' });
    await client.connect(new SSEClientTransport(new URL(`http://127.0.0.1:${row.mcpPort}/quorl-mcp`), {
        requestInit: { headers: { Authorization: `Bearer ${token}` } },
    }));
    const call = () => client.callTool({ name: process.env.TOOL, arguments: {} });
    let isError = false;
    for (let i = 0; i < Number(process.env.WARMUP); ++i)
        isError = (await call()).isError || isError;
    const ms = [];
    for (let i = 0; i < Number(process.env.COUNT); ++i) {
        const started = performance.now();
        const result = await call();
        ms.push(performance.now() - started);
        isError = result.isError || isError;
    }
    await client.close();
    process.stdout.write(JSON.stringify({ ms, isError }) + '\n');
} catch (error) {
    process.stdout.write(JSON.stringify({ error: String(error) }) + '\n');
    process.exit(1);
}
