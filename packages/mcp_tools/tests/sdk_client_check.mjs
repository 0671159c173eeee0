// Drives the editor's tool server with the official MCP TypeScript SDK client and prints what it
// saw as one JSON object. Reads the server's port from argv[2] and the token from QUORL_MCP_TOKEN;
// the module folder of the SDK comes from QUORL_MCPCHECK_DIR.
import { createRequire } from 'node:module';
import path from 'node:path';

const modules = process.env.QUORL_MCPCHECK_DIR;
const require = createRequire(path.join(modules, 'node_modules', 'x.js'));
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { SSEClientTransport } = require('@modelcontextprotocol/sdk/client/sse.js');
const Ajv = require('ajv');

const port = process.argv[2];
const token = process.env.QUORL_MCP_TOKEN;

async function connect(host, bearer) {
    const client = new Client({ name: 'quorl-check', version: '1.0.0' });
    const transport = new SSEClientTransport(new URL(`http://${host}:${port}/quorl-mcp`), {
        requestInit: { headers: { Authorization: `Bearer ${bearer}` } },
    });
    await client.connect(transport);
    return { client, transport };
}

const report = {};
try {
    const first = await connect('127.0.0.1', token);
    const second = await connect('localhost', token);
    report.server = first.client.getServerVersion();
    report.protocolVersion = first.transport._protocolVersion ?? null;
    report.capabilities = first.client.getServerCapabilities();

    const listed = await first.client.listTools();
    report.names = listed.tools.map((tool) => tool.name);
    const ajv = new Ajv({ strict: false });
    report.invalidSchemas = [];
    for (const tool of listed.tools) {
        try {
            ajv.compile(tool.inputSchema);
        } catch (error) {
            report.invalidSchemas.push(`${tool.name}: ${error.message}`);
        }
    }

    const shot = await first.client.callTool({ name: 'quorl_browser_screenshot', arguments: {} });
    report.image = shot.content.map((item) => ({ type: item.type, mimeType: item.mimeType, bytes: item.data ? Buffer.from(item.data, 'base64').subarray(0, 8).toString('hex') : null }));

    const [a, b] = await Promise.all([
        first.client.callTool({ name: 'quorl_open_tab', arguments: { path: 'first.quorl' } }),
        second.client.callTool({ name: 'quorl_open_tab', arguments: { path: 'second.quorl' } }),
    ]);
    report.sessions = [a.content[0].text, b.content[0].text];

    const thrown = await first.client.callTool({ name: 'quorl_git_status', arguments: {} });
    report.thrower = { text: thrown.content[0].text, isError: thrown.isError };

    const unknown = await first.client.callTool({ name: 'no_such_tool', arguments: {} });
    report.unknown = { text: unknown.content[0].text, isError: unknown.isError };

    try {
        await first.client.listResources();
        report.resources = 'answered';
    } catch (error) {
        report.resources = error.code ?? String(error);
    }

    await first.client.close();
    await second.client.close();

    try {
        const wrong = await connect('127.0.0.1', 'f'.repeat(64));
        report.wrongToken = 'connected';
        await wrong.client.close();
    } catch (error) {
        report.wrongToken = `refused: ${error.code ?? error.message}`;
    }
    report.ok = true;
} catch (error) {
    report.ok = false;
    report.error = String(error && error.stack ? error.stack : error);
}
process.stdout.write(JSON.stringify(report) + '\n');
process.exit(report.ok ? 0 : 1);
