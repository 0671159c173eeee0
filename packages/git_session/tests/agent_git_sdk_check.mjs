// Drives the editor's tool server with the official MCP TypeScript SDK client as an agent would
// for git: a commit, then a push that must wait for the person. Prints what it saw as one JSON
// object. Reads the server's port from argv[2] and the token from QUORL_MCP_TOKEN; the module
// folder of the SDK comes from QUORL_MCPCHECK_DIR.
import { createRequire } from 'node:module';
import path from 'node:path';

const modules = process.env.QUORL_MCPCHECK_DIR;
const require = createRequire(path.join(modules, 'node_modules', 'x.js'));
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { SSEClientTransport } = require('@modelcontextprotocol/sdk/client/sse.js');

const port = process.argv[2];
const token = process.env.QUORL_MCP_TOKEN;

const report = {};
try {
    const client = new Client({ name: 'quorl-git-check', version: '1.0.0' });
    const transport = new SSEClientTransport(new URL(`http://127.0.0.1:${port}/quorl-mcp`), {
        requestInit: { headers: { Authorization: `Bearer ${token}` } },
    });
    await client.connect(transport);
    const call = async (name, args) => {
        const result = await client.callTool({ name, arguments: args });
        return { text: result.content.map((item) => item.text).join('\n'), isError: !!result.isError };
    };
    report.commit = await call('quorl_git_commit', { message: 'Add the page from the agent' });
    report.push = await call('quorl_git_push', {});
    report.again = await call('quorl_git_push', {});
    await client.close();
    report.ok = true;
} catch (error) {
    report.ok = false;
    report.error = String(error && error.stack ? error.stack : error);
}
process.stdout.write(JSON.stringify(report) + '\n');
process.exit(report.ok ? 0 : 1);
