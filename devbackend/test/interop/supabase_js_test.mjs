// Checks that the public JavaScript client works against the local backend.
// QUORVEL_URL, QUORVEL_ANON_KEY and QUORVEL_SEED come from run_interop.sh.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';

import { createClient } from '@supabase/supabase-js';
import WebSocket from 'ws';

const url = process.env.QUORVEL_URL;
const anonKey = process.env.QUORVEL_ANON_KEY;
assert.ok(url && anonKey, 'QUORVEL_URL and QUORVEL_ANON_KEY must be set');
const seed = JSON.parse(readFileSync(process.env.QUORVEL_SEED, 'utf8'));
const demo = seed.users[0];
const seededFolders = demo.folders.map((folder) => folder.name).sort();

// `vsn` picks the realtime protocol; the client's own default when absent.
function newClient(vsn) {
  return createClient(url, anonKey, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket, ...(vsn ? { vsn } : {}) },
  });
}

async function signedIn(email, password) {
  const client = newClient();
  const { data, error } = await client.auth.signInWithPassword({ email, password });
  assert.equal(error, null);
  return { client, user: data.user };
}

async function newAccount(vsn) {
  const client = newClient(vsn);
  const email = `interop-${randomUUID()}@example.com`;
  const password = `pw-${randomUUID()}`;
  const { data, error } = await client.auth.signUp({ email, password });
  assert.equal(error, null);
  assert.ok(data.session, 'sign-up signs in when mails need no confirmation');
  return { client, user: data.user, email, password };
}

function until(predicate, what, timeoutMs = 5000) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const poll = () => {
      const value = predicate();
      if (value) return resolve(value);
      if (Date.now() - started > timeoutMs) return reject(new Error(`timed out waiting for ${what}`));
      setTimeout(poll, 20);
    };
    poll();
  });
}

describe('auth', () => {
  test('sign-up, sign-in, refresh and sign-out', async () => {
    const account = await newAccount();
    assert.equal(account.user.email, account.email);

    const { client, user } = await signedIn(account.email, account.password);
    assert.equal(user.id, account.user.id);
    const first = (await client.auth.getSession()).data.session;

    const refreshed = await client.auth.refreshSession();
    assert.equal(refreshed.error, null);
    assert.equal(refreshed.data.user.id, user.id);
    assert.notEqual(refreshed.data.session.refresh_token, first.refresh_token);

    const current = await client.auth.getUser();
    assert.equal(current.error, null);
    assert.equal(current.data.user.email, account.email);

    assert.equal((await client.auth.signOut()).error, null);
    assert.equal((await client.auth.getSession()).data.session, null);
    // The signed-out session's refresh token is dead.
    const reuse = await newClient().auth.refreshSession({ refresh_token: refreshed.data.session.refresh_token });
    assert.ok(reuse.error, 'a signed-out refresh token must be refused');
  });

  test('a wrong password or an unknown address is refused', async () => {
    for (const [email, password] of [
      [demo.email, 'not-the-password'],
      [`nobody-${randomUUID()}@example.com`, demo.password],
    ]) {
      const { data, error } = await newClient().auth.signInWithPassword({ email, password });
      assert.ok(error, `sign-in as ${email} must fail`);
      assert.equal(error.status, 400);
      assert.equal(data.session, null);
    }
  });

  test('an address already taken cannot sign up again', async () => {
    const { data, error } = await newClient().auth.signUp({ email: demo.email, password: `pw-${randomUUID()}` });
    assert.ok(error || !data.session, 'a second sign-up must not get a session');
  });
});

describe('tables', () => {
  let client;
  let user;
  before(async () => ({ client, user } = await signedIn(demo.email, demo.password)));
  after(async () => client?.auth.signOut());

  const folders = () => client.from('review_sheet_folders').select('id,name,color,created_by').is('deleted_at', null);

  test('filters, order and limit', async () => {
    const cases = [
      ['eq', (q) => q.eq('name', 'Biology'), ['Biology']],
      ['in', (q) => q.in('name', ['History', 'Maths', 'Nope']), ['History', 'Maths']],
      ['like', (q) => q.like('name', '%ath%'), ['Maths']],
      ['ilike', (q) => q.ilike('name', 'b%'), ['Biology']],
      ['neq', (q) => q.neq('name', 'Biology'), ['History', 'Maths']],
      ['order desc', (q) => q.order('name', { ascending: false }), [...seededFolders].reverse()],
      ['order + limit', (q) => q.order('name').limit(2), seededFolders.slice(0, 2)],
    ];
    for (const [name, build, expected] of cases) {
      const { data, error } = await build(folders());
      assert.equal(error, null, name);
      const names = data.map((row) => row.name);
      assert.deepEqual(name.startsWith('order') ? names : names.sort(), expected, name);
      for (const row of data) assert.equal(row.created_by, user.id, name);
    }
  });

  test('single and maybeSingle', async () => {
    const one = await folders().eq('name', 'Biology').single();
    assert.equal(one.error, null);
    assert.equal(one.data.name, 'Biology');

    const many = await folders().single();
    assert.ok(many.error, 'single() over several rows fails');
    assert.equal(many.error.code, 'PGRST116');
    assert.equal(many.status, 406);

    const none = await folders().eq('name', 'Nope').single();
    assert.equal(none.error?.code, 'PGRST116');

    const maybeNone = await folders().eq('name', 'Nope').maybeSingle();
    assert.equal(maybeNone.error, null);
    assert.equal(maybeNone.data, null);

    const maybeMany = await folders().maybeSingle();
    assert.ok(maybeMany.error, 'maybeSingle() over several rows fails');
  });

  test('insert, update and delete return the rows', async () => {
    const name = `Interop ${randomUUID()}`;
    const inserted = await client
      .from('review_sheet_folders')
      .insert({ name, created_by: user.id })
      .select()
      .single();
    assert.equal(inserted.error, null);
    assert.equal(inserted.status, 201);
    assert.equal(inserted.data.name, name);
    assert.equal(inserted.data.color, 'mimosa', 'column defaults come back');
    assert.equal(typeof inserted.data.id, 'number');

    const updated = await client
      .from('review_sheet_folders')
      .update({ color: 'evian' })
      .eq('id', inserted.data.id)
      .select('id,color');
    assert.equal(updated.error, null);
    assert.deepEqual(updated.data, [{ id: inserted.data.id, color: 'evian' }]);

    const removed = await client.from('review_sheet_folders').delete().eq('id', inserted.data.id).select('id,name');
    assert.equal(removed.error, null);
    assert.deepEqual(removed.data, [{ id: inserted.data.id, name }]);

    const gone = await client.from('review_sheet_folders').select('id').eq('id', inserted.data.id);
    assert.deepEqual(gone.data, []);
  });

  test("another user's rows stay out of reach", async () => {
    const stranger = await newAccount();
    const seen = await stranger.client.from('review_sheet_folders').select('id');
    assert.equal(seen.error, null);
    assert.deepEqual(seen.data, []);

    const biology = await folders().eq('name', 'Biology').single();
    const changed = await stranger.client
      .from('review_sheet_folders')
      .update({ name: 'Taken' })
      .eq('id', biology.data.id)
      .select();
    assert.deepEqual(changed.data ?? [], []);
    const still = await folders().eq('id', biology.data.id).single();
    assert.equal(still.data.name, 'Biology');
  });
});

describe('procedures', () => {
  test('rpc with arguments, for a user and refused for the anonymous role', async () => {
    const { client } = await signedIn(demo.email, demo.password);
    const exists = await client.rpc('check_if_user_exists_by_email', { p_email: demo.email });
    assert.equal(exists.error, null);
    assert.equal(exists.data, true);
    const unknown = await client.rpc('check_if_user_exists_by_email', { p_email: `x-${randomUUID()}@example.com` });
    assert.equal(unknown.data, false);

    const anonymous = await newClient().rpc('check_if_user_exists_by_email', { p_email: demo.email });
    assert.ok(anonymous.error, 'a user-only procedure refuses the anonymous key');

    const missing = await client.rpc('no_such_procedure', {});
    assert.equal(missing.error?.code, 'PGRST202');
  });

  test('delete_folder marks the folder deleted', async () => {
    const { client, user } = await newAccount();
    const folder = await client
      .from('review_sheet_folders')
      .insert({ name: 'To delete', created_by: user.id })
      .select('id')
      .single();
    assert.equal(folder.error, null);
    const call = await client.rpc('delete_folder', { p_folder_id: folder.data.id });
    assert.equal(call.error, null);
    const row = await client.from('review_sheet_folders').select('deleted_at').eq('id', folder.data.id).single();
    assert.equal(row.error, null);
    assert.ok(row.data.deleted_at, 'deleted_at is set');
  });
});

describe('functions', () => {
  test('invoke answers with the JSON body, and errors carry the status', async () => {
    const { client } = await signedIn(demo.email, demo.password);
    const sheet = await client.from('review_sheets').select('id,name').eq('name', 'Photosynthesis').single();
    assert.equal(sheet.error, null);

    const infos = await client.functions.invoke('get-sheet-share-infos', { body: { sheet_id: sheet.data.id } });
    assert.equal(infos.error, null);
    assert.deepEqual(infos.data, { sheet_name: 'Photosynthesis', author_name: demo.profile.first_name });

    const refused = await client.functions.invoke('get-sheet-share-infos', { body: {} });
    assert.ok(refused.error, 'a missing sheet_id is refused');
    assert.equal(refused.error.context?.status, 400);

    const stranger = await newAccount();
    const hidden = await stranger.client.functions.invoke('get-sheet-share-infos', { body: { sheet_id: sheet.data.id } });
    assert.equal(hidden.error?.context?.status, 404);
  });
});

describe('share links', () => {
  test("a link opens another user's sheet only once they share with the community", async () => {
    const owner = await newAccount();
    const profile = await owner.client.from('user_profiles').insert({ first_name: 'Ann', gender: 2, uuid: owner.user.id });
    assert.equal(profile.error, null);
    const folder = await owner.client
      .from('review_sheet_folders')
      .insert({ name: 'Shared', created_by: owner.user.id })
      .select('id')
      .single();
    const sheet = await owner.client
      .from('review_sheets')
      .insert({ name: 'Cells', folder_id: folder.data.id, created_by: owner.user.id })
      .select('id')
      .single();
    assert.equal(sheet.error, null);

    const reader = await newAccount();
    const open = () => reader.client.functions.invoke('get-sheet-share-infos', { body: { sheet_id: sheet.data.id } });
    assert.equal((await open()).error?.context?.status, 404);

    const accepted = await owner.client
      .from('user_profiles')
      .update({ share_sheets_with_community: true })
      .eq('uuid', owner.user.id);
    assert.equal(accepted.error, null);
    const infos = await open();
    assert.equal(infos.error, null);
    assert.deepEqual(infos.data, { sheet_name: 'Cells', author_name: 'Ann' });
  });
});

describe('storage', () => {
  test('upload, signed URL and removal rights', async () => {
    const owner = await newAccount();
    const bucket = owner.client.storage.from('review-sheets');
    const path = `${owner.user.id}/interop-${randomUUID()}.txt`;
    const text = `hello ${randomUUID()}`;

    const uploaded = await bucket.upload(path, new Blob([text], { type: 'text/plain' }), { contentType: 'text/plain' });
    assert.equal(uploaded.error, null);
    assert.equal(uploaded.data.path, path);

    const signed = await bucket.createSignedUrl(path, 60);
    assert.equal(signed.error, null);
    const fetched = await fetch(signed.data.signedUrl);
    assert.equal(fetched.status, 200);
    assert.equal(await fetched.text(), text);

    const downloaded = await bucket.download(path);
    assert.equal(downloaded.error, null);
    assert.equal(await downloaded.data.text(), text);

    const stranger = await newAccount();
    const strangerRemove = await stranger.client.storage.from('review-sheets').remove([path]);
    assert.ok(strangerRemove.error || strangerRemove.data.length === 0, "another user cannot remove the object");
    assert.equal((await fetch(signed.data.signedUrl)).status, 200, 'the object survives');

    const removed = await bucket.remove([path]);
    assert.equal(removed.error, null);
    assert.equal(removed.data.length, 1);
    assert.equal((await bucket.download(path)).error !== null, true, 'the object is gone');
  });
});

// Every case runs in both protocol versions: 1.0.0 frames are JSON objects, 2.0.0
// frames JSON arrays (and the client sends broadcasts as binary frames).
describe('realtime', () => {
  const subscribed = async (channel) => {
    let status = '';
    channel.subscribe((next) => {
      status = next;
    });
    await until(() => status === 'SUBSCRIBED', 'SUBSCRIBED');
    return channel;
  };
  const closeAll = async (...clients) => {
    for (const client of clients) {
      await client.removeAllChannels();
      client.realtime.disconnect();
    }
  };

  for (const vsn of ['1.0.0', '2.0.0']) {
    describe(`protocol ${vsn}`, () => {
      test('a postgres_changes subscription receives an insert', async () => {
        const { client, user } = await newAccount(vsn);
        assert.equal(new URL(client.realtime.endpointURL()).searchParams.get('vsn'), vsn);
        const received = [];
        try {
          await subscribed(
            client
              .channel(`interop-${randomUUID()}`)
              .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'review_sheet_folders' }, (payload) =>
                received.push(payload),
              ),
          );
          const name = `Live ${randomUUID()}`;
          const inserted = await client.from('review_sheet_folders').insert({ name, created_by: user.id }).select('id');
          assert.equal(inserted.error, null);
          const payload = await until(() => received.find((p) => p.new?.name === name), 'the insert event');
          assert.equal(payload.eventType, 'INSERT');
          assert.equal(payload.table, 'review_sheet_folders');
          assert.equal(payload.new.id, inserted.data[0].id);
        } finally {
          await closeAll(client);
        }
      });

      test('presence: a tracked state reaches the others and leaves with its client', async () => {
        const topic = `room-${randomUUID()}`;
        const alice = await newAccount(vsn);
        const bob = await newAccount(vsn);
        const keysSeenBy = (channel) => Object.keys(channel.presenceState()).sort();
        const left = [];
        try {
          const aliceRoom = await subscribed(
            alice.client.channel(topic, { config: { presence: { key: 'alice' } } }).on('presence', { event: 'sync' }, () => {}),
          );
          const bobRoom = await subscribed(
            bob.client
              .channel(topic, { config: { presence: { key: 'bob' } } })
              .on('presence', { event: 'sync' }, () => {})
              .on('presence', { event: 'leave' }, ({ key }) => left.push(key)),
          );
          assert.equal(await aliceRoom.track({ mood: 'focused' }), 'ok');
          await until(() => keysSeenBy(bobRoom).includes('alice'), "alice's presence at bob");
          assert.equal(bobRoom.presenceState().alice[0].mood, 'focused');

          assert.equal(await bobRoom.track({ mood: 'tired' }), 'ok');
          await until(() => keysSeenBy(aliceRoom).join() === 'alice,bob', 'both presences at alice');

          // Tracking again replaces the state rather than adding to it.
          assert.equal(await aliceRoom.track({ mood: 'done' }), 'ok');
          await until(() => bobRoom.presenceState().alice?.[0]?.mood === 'done', 'the new state');
          assert.equal(bobRoom.presenceState().alice.length, 1);

          assert.equal(await aliceRoom.untrack(), 'ok');
          await until(() => !keysSeenBy(bobRoom).includes('alice'), 'the untrack');
          assert.equal(await aliceRoom.track({ mood: 'back' }), 'ok');
          await until(() => keysSeenBy(bobRoom).includes('alice'), 'alice back');
          left.length = 0;
          alice.client.realtime.disconnect();
          await until(() => left.includes('alice'), 'the leave of a closed connection');
          assert.deepEqual(keysSeenBy(bobRoom), ['bob']);
        } finally {
          await closeAll(alice.client, bob.client);
        }
      });

      test('broadcast: delivered to the topic, to the sender only when asked, acknowledged when asked', async () => {
        const topic = `chat-${randomUUID()}`;
        const alice = await newAccount(vsn);
        const bob = await newAccount(vsn);
        const elsewhere = await newAccount(vsn);
        const got = { alice: [], bob: [], elsewhere: [] };
        const listen = (client, name, channelTopic, config) =>
          subscribed(
            client.channel(channelTopic, { config: { broadcast: config } }).on('broadcast', { event: 'note' }, (message) =>
              got[name].push(message.payload),
            ),
          );
        try {
          const aliceChat = await listen(alice.client, 'alice', topic, { self: true, ack: true });
          const bobChat = await listen(bob.client, 'bob', topic, { self: false, ack: false });
          await listen(elsewhere.client, 'elsewhere', `chat-${randomUUID()}`, { self: true });

          assert.equal(await aliceChat.send({ type: 'broadcast', event: 'note', payload: { n: 1, text: 'é ✓' } }), 'ok');
          await until(() => got.bob.length === 1 && got.alice.length === 1, 'the note at both');
          assert.deepEqual(got.bob[0], { n: 1, text: 'é ✓' });

          assert.equal(await bobChat.send({ type: 'broadcast', event: 'note', payload: { n: 2 } }), 'ok');
          await until(() => got.alice.length === 2, "bob's note at alice");
          assert.deepEqual(got.alice[1], { n: 2 });

          // An event nobody listens to is not delivered as a note.
          await aliceChat.send({ type: 'broadcast', event: 'other', payload: { n: 3 } });
          await aliceChat.send({ type: 'broadcast', event: 'note', payload: { n: 4 } });
          await until(() => got.bob.length === 2, 'the last note');
          // Bob does not hear himself, and another topic hears nothing.
          assert.deepEqual(got.bob.map((p) => p.n), [1, 4]);
          assert.deepEqual(got.elsewhere, []);
        } finally {
          await closeAll(alice.client, bob.client, elsewhere.client);
        }
      });
    });
  }
});
