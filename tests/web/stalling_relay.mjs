// A relay that makes a download stop mid-file: for the browser tests and the retry's bench.
import { createServer, connect } from 'node:net';

// A relay in front of a server whose first response for a file matching `pattern` stops after
// `bytes` and then hangs, open and silent, as a link that died mid-file; every other connection
// passes whole, as a server that answers again.
export async function stallingRelay(target, pattern, bytes) {
  const { port: targetPort } = new URL(target);
  let armed = true;
  const connections = new Set();
  const relay = createServer((client) => {
    const upstream = connect(Number(targetPort), '127.0.0.1');
    connections.add(client).add(upstream);
    let stalled = false;
    let sent = 0;
    client.on('data', (chunk) => {
      if (armed && pattern.test(String(chunk).split('\r\n')[0])) armed = !(stalled = true);
      upstream.write(chunk);
    });
    upstream.on('data', (chunk) => {
      if (stalled) chunk = chunk.subarray(0, Math.max(0, bytes - sent));
      sent += chunk.length;
      if (chunk.length) client.write(chunk);
    });
    upstream.on('end', () => { if (!stalled) client.end(); });
    const close = () => { client.destroy(); upstream.destroy(); };
    client.on('error', close);
    upstream.on('error', close);
    client.on('close', () => { if (!stalled) upstream.destroy(); });
  });
  await new Promise((resolve) => relay.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${relay.address().port}/`,
           stop: () => { for (const c of connections) c.destroy(); relay.close(); } };
}
