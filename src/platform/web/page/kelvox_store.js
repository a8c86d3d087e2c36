// The page's files in the browser's storage: each file kept alone in IndexedDB as the program
// writes it, changed under the site's Web Lock on that file so that tabs never undo each other,
// and the other tabs told by a BroadcastChannel so that their next reading sees it. Without
// IndexedDB the folder lives in the tab's memory only. The program reaches fetchLocked and
// keepUnlock through src/platform/web/page_store.cpp; kelvox_page.js calls the rest.
'use strict';

window.kelvoxStore = (function () {
  // The database and the records the page kept before each file was kept alone: tables saved
  // then are found as they were.
  const DB_NAME = '/kelvox';
  const DB_VERSION = 21;
  const RECORDS = 'FILE_DATA';
  const CHANNEL = 'kelvox-files';
  // As long as the program waits for another copy's lock on disk (pc::LOCK_WAIT_MS).
  const LOCK_WAIT_MS = 5000;
  // What the program is answered (web::page::StoreAnswer).
  const DONE = 0;
  const BUSY = 1;
  const FULL = 2;
  const FAILED = 3;

  let FS = null;
  let folder = '';
  let db = null; // null: the files are kept in memory only
  let lost = false; // the browser closed db: it is opened again at the next change
  let channel = null;
  let show = () => {};
  let firstKept = () => {};
  const held = new Map(); // path -> { release, record } while the program changes it
  const failures = new Map(); // file name -> what went wrong at its last keeping
  let pending = 0;
  let kept = 0;

  // The notice beside the picture: the failures that stand, as the window's title shows them.
  function tellFailures(extra) {
    const lines = Array.from(failures.values());
    if (extra) {
      lines.unshift(extra);
    }
    show(lines.join('\n'));
  }

  function inFolder(path) {
    const full = path.startsWith('/') ? path : FS.cwd() + '/' + path;
    const name = full.slice(folder.length + 1);
    return full.startsWith(folder + '/') && name !== '' && !name.includes('/') ? full : null;
  }

  function requested(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  function open() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(DB_NAME, DB_VERSION); // throws where storage is blocked
      request.onupgradeneeded = () => {
        if (!request.result.objectStoreNames.contains(RECORDS)) {
          request.result.createObjectStore(RECORDS).createIndex('timestamp', 'timestamp', { unique: false });
        }
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  // A browser that clears the site's storage closes the connection: the files in memory are kept
  // again from their next saving, in a database made afresh then.
  function watch(connection) {
    connection.onclose = () => {
      db = null;
      lost = true;
      tellFailures('The browser cleared the page\'s storage: each file is kept again when next saved.');
    };
  }

  // The database, opened again after the browser closed it; null when the files live in memory.
  async function connection() {
    if (lost) {
      try {
        db = await open();
        lost = false;
        watch(db);
      } catch (error) {
        console.error('Kelvox cannot reopen its storage:', error);
      }
    }
    return db;
  }

  function records(mode) {
    return db.transaction(RECORDS, mode).objectStore(RECORDS);
  }

  function putInFolder(path, record) {
    if (record && record.contents) {
      FS.writeFile(path, record.contents);
    } else if (FS.analyzePath(path).exists) {
      FS.unlink(path);
    }
  }

  function keep(path, contents) {
    return new Promise((resolve, reject) => {
      const transaction = db.transaction(RECORDS, 'readwrite');
      transaction.objectStore(RECORDS).put({ timestamp: new Date(), mode: FS.stat(path).mode, contents }, path);
      transaction.oncomplete = resolve;
      transaction.onabort = () => reject(transaction.error);
      transaction.onerror = () => reject(transaction.error);
    });
  }

  // The site's lock on one file, as a function that lets it go; rejects after LOCK_WAIT_MS.
  function takeLock(path, mode) {
    if (!navigator.locks) {
      return Promise.resolve(() => {});
    }
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), LOCK_WAIT_MS);
    return new Promise((resolve, reject) => {
      navigator.locks.request('kelvox:' + path, { mode, signal: abort.signal }, () => {
        clearTimeout(timer);
        return new Promise((release) => resolve(release));
      }).catch(reject);
    });
  }

  function failed(path, error) {
    const name = path.slice(folder.length + 1);
    const why = error && error.name === 'QuotaExceededError'
      ? 'the browser\'s storage for this page is full'
      : String(error && error.message ? error.message : error);
    failures.set(name, 'cannot save ' + name + ': ' + why);
    console.error('Kelvox could not keep ' + name + ':', error);
    tellFailures();
  }

  async function fetchLocked(path) {
    const full = inFolder(path);
    if (!full) {
      return DONE;
    }
    if (!(await connection())) {
      if (!lost) {
        return DONE;
      }
      failed(full, new Error('the browser\'s storage cannot be opened again'));
      return FAILED;
    }
    let release;
    try {
      release = await takeLock(full, 'exclusive');
    } catch (error) {
      return BUSY;
    }
    try {
      const record = await requested(records('readonly').get(full));
      putInFolder(full, record);
      held.set(full, { release, record });
      return DONE;
    } catch (error) {
      release();
      failed(full, error);
      return FAILED;
    }
  }

  async function keepUnlock(path, changed) {
    const full = inFolder(path);
    const change = full ? held.get(full) : undefined;
    if (!change) {
      return DONE;
    }
    held.delete(full);
    pending++;
    try {
      if (changed) {
        await keep(full, FS.readFile(full));
        kept++;
        failures.delete(full.slice(folder.length + 1));
        tellFailures();
        channel.postMessage(full);
        firstKept();
      }
      return DONE;
    } catch (error) {
      putInFolder(full, change.record);
      failed(full, error);
      return error && error.name === 'QuotaExceededError' ? FULL : FAILED;
    } finally {
      change.release();
      pending--;
    }
  }

  // Another tab kept path: read afresh under the lock, so that a message that comes late never
  // brings back an older file.
  async function refresh(path) {
    const full = db ? inFolder(path) : null;
    if (!full) {
      return;
    }
    const release = await takeLock(full, 'shared');
    try {
      const record = await requested(records('readonly').get(full));
      if (record && record.contents) {
        putInFolder(full, record);
      }
    } finally {
      release();
    }
  }

  // Fills folder from the storage; resolves in any case, with the folder in memory only when
  // the browser keeps no files for the page.
  async function load(fileSystem, dir, options) {
    FS = fileSystem;
    folder = dir;
    show = options.show;
    firstKept = options.firstKept;
    FS.mkdir(folder);
    try {
      db = await open();
      const store = records('readonly');
      const [keys, values] = await Promise.all([requested(store.getAllKeys()), requested(store.getAll())]);
      keys.forEach((key, i) => {
        const full = inFolder(String(key));
        if (full && values[i].contents && FS.isFile(values[i].mode)) {
          FS.writeFile(full, values[i].contents);
        }
      });
    } catch (error) {
      db = null;
      console.warn('Kelvox has no storage:', error);
      tellFailures('This browser keeps no files for the page: the Top Forty will not be kept.');
      return;
    }
    watch(db);
    channel = new BroadcastChannel(CHANNEL);
    channel.onmessage = (event) => refresh(String(event.data)).catch((error) => console.warn(error));
  }

  // A file written outside the program's changes (the test hook's), kept as a change is.
  async function keepNow(name) {
    const full = folder + '/' + name;
    const bytes = FS.readFile(full);
    if (await fetchLocked(full) !== DONE) {
      return;
    }
    FS.writeFile(full, bytes);
    await keepUnlock(full, true);
  }

  return {
    load,
    fetchLocked,
    keepUnlock,
    keepNow,
    kept: () => kept,
    busy: () => pending > 0 || held.size > 0,
  };
}());
