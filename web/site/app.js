// The page that converts text files in the browser: files chosen, or dropped
// with their folders, go one at a time to a worker (worker.js, started from
// the source that worker-source.js holds), whose pages are shown in a table
// to preview and download, one by one or all in a .zip. A classic script, so
// that the page runs from file:// too.
'use strict';

(() => {
  const kTexts = {
    ja: {
      lead: 'テキストファイルを HTML のページにします. Shift_JIS, UTF-8, EUC-JP, ISO-2022-JP, UTF-16 を読み分けます.',
      privacyHead: 'ファイルはどこにも送りません.',
      privacy:
        "変換はこのブラウザーの中だけで行います. このページは Content-Security-Policy で通信を禁じています (connect-src 'none').",
      drop: 'ここにファイルかフォルダーをドロップしてください.',
      chooseFiles: 'ファイルを選ぶ',
      chooseFolder: 'フォルダーを選ぶ',
      options: 'オプション',
      title: 'タイトル',
      titleHint: '空のときはページの名前',
      encoding: '文字コード',
      decided: '自動で決める',
      utf8Page: 'ページを UTF-8 で書く (ブラウザーの読むとおりに)',
      file: 'ファイル',
      encodingColumn: '文字コード',
      status: '状態',
      actions: '操作',
      zip: 'すべて .zip でダウンロード',
      clear: '一覧を消す',
      offline: '一度開いたあとは, ネットにつながらなくても使えます.',
      licences: 'ライセンス',
      previewFrame: 'プレビュー',
      waiting: '待っています',
      converting: '変換しています',
      converted: '変換しました',
      replaced: (n) => `変換しました. 文字にならないバイトを ${n} か所 U+FFFD (�) にしました.`,
      samePage: '出力ファイルが前のファイルと同じです.',
      failed: '失敗しました: ',
      preview: 'プレビュー',
      download: 'ダウンロード',
      previewOf: (name) => `プレビュー: ${name}`,
      previewPart: (name, mb) => `プレビュー: ${name} (最初の ${mb} MB)`,
      progress: (done, total) => `${done} / ${total} ファイル`,
      zipping: '.zip を作っています',
    },
    en: {
      lead: 'Turns text files into HTML pages. Reads Shift_JIS, UTF-8, EUC-JP, ISO-2022-JP and UTF-16.',
      privacyHead: 'Your files are sent nowhere.',
      privacy:
        "They are converted in this browser alone: this page's Content-Security-Policy forbids it any connection (connect-src 'none').",
      drop: 'Drop files or a folder here.',
      chooseFiles: 'Choose files',
      chooseFolder: 'Choose a folder',
      options: 'Options',
      title: 'Title',
      titleHint: "The page's name when empty",
      encoding: 'Encoding',
      decided: 'Decide',
      utf8Page: 'Write the page in UTF-8 (as a browser reads the text)',
      file: 'File',
      encodingColumn: 'Encoding',
      status: 'Status',
      actions: 'Actions',
      zip: 'Download all as .zip',
      clear: 'Clear the list',
      offline: 'Once opened, it works without a network too.',
      licences: 'Licences',
      previewFrame: 'Preview',
      waiting: 'Waiting',
      converting: 'Converting',
      converted: 'Converted',
      replaced: (n) => `Converted. ${n} places of bytes that make no character became U+FFFD (�).`,
      samePage: 'Its page is that of a file before it.',
      failed: 'Failed: ',
      preview: 'Preview',
      download: 'Download',
      previewOf: (name) => `Preview: ${name}`,
      previewPart: (name, mb) => `Preview: ${name} (its first ${mb} MB)`,
      progress: (done, total) => `${done} of ${total} files`,
      zipping: 'Making the .zip',
    },
  };
  // Japanese first; English where the browser prefers it to Japanese.
  const language = (navigator.languages || [navigator.language]).map((l) => String(l).slice(0, 2)).find((l) => l === 'ja' || l === 'en') === 'en' ? 'en' : 'ja';
  const t = kTexts[language];
  document.documentElement.lang = language;
  for (const element of document.querySelectorAll('[data-text]')) element.textContent = t[element.dataset.text];
  for (const element of document.querySelectorAll('[data-placeholder]')) element.placeholder = t[element.dataset.placeholder];
  for (const element of document.querySelectorAll('[data-title]')) element.title = t[element.dataset.title];
  if (language === 'en') document.title = 'Marbrook: text into HTML';

  const $ = (id) => document.getElementById(id);
  const encodingNames = {
    shift_jis: 'Shift_JIS',
    'utf-8': 'UTF-8',
    'euc-jp': 'EUC-JP',
    'iso-2022-jp': 'ISO-2022-JP',
    'utf-16le': 'UTF-16LE',
    'utf-16be': 'UTF-16BE',
  };
  // A preview shows at most this much of a page.
  const kPreview = 4 << 20;

  // The options, kept for the next visit.
  const kSaved = 'marbrook.options';
  const optionInputs = { title: $('title'), encoding: $('encoding'), utf8Page: $('utf8-page') };
  try {
    const saved = JSON.parse(localStorage.getItem(kSaved) || '{}');
    if (typeof saved.title === 'string') optionInputs.title.value = saved.title;
    if (typeof saved.encoding === 'string' && saved.encoding in encodingNames) optionInputs.encoding.value = saved.encoding;
    optionInputs.utf8Page.checked = saved.utf8Page === true;
  } catch {
    // Storage refused or spoilt: the defaults.
  }
  const saveOptions = () => {
    try {
      localStorage.setItem(
        kSaved,
        JSON.stringify({
          title: optionInputs.title.value,
          encoding: optionInputs.encoding.value,
          utf8Page: optionInputs.utf8Page.checked,
        }),
      );
    } catch {
      // Not kept: the page works on.
    }
  };
  for (const input of Object.values(optionInputs)) input.addEventListener('change', saveOptions);

  // The page's name for a file, as the program gives it: the file's own name
  // up to its first ".", then ".html"; the folders it came in stay.
  const pagePath = (path) => {
    const slash = path.lastIndexOf('/') + 1;
    const dot = path.indexOf('.', slash);
    return (dot < 0 ? path : path.slice(0, dot)) + '.html';
  };
  const ownName = (path) => path.slice(path.lastIndexOf('/') + 1);

  const worker = new Worker(URL.createObjectURL(new Blob([self.MARBROOK_WORKER], { type: 'text/javascript' })));
  // Sent once the worker has made its module: until then it hears nothing.
  let waiting = [];
  const send = (message) => (waiting ? waiting.push(message) : worker.postMessage(message));

  const rows = new Map();  // id: a file's row and what became of it
  let nextId = 1;
  let pending = 0;
  let batchTotal = 0;
  let batchDone = 0;
  const zipping = new Map();

  const progressArea = $('progress-area');
  const progressBar = $('progress');
  const showProgress = () => {
    const current = [...rows.values()].find((row) => row.state === 'converting');
    const fraction = current && current.file.size > 0 ? Math.min(current.read / current.file.size, 1) : 0;
    progressBar.max = batchTotal;
    progressBar.value = batchDone + fraction;
    $('progress-label').textContent = t.progress(batchDone, batchTotal);
    progressArea.hidden = pending === 0;
  };

  const cell = (row, text) => {
    const td = document.createElement('td');
    td.textContent = text;
    row.append(td);
    return td;
  };

  const addFile = (file, path) => {
    const id = nextId++;
    const tr = document.createElement('tr');
    cell(tr, path);
    const encodingCell = cell(tr, '');
    const statusCell = cell(tr, t.waiting);
    const actionCell = cell(tr, '');
    $('results').tBodies[0].append(tr);
    $('results-area').hidden = false;
    const page = pagePath(path);
    const entry = { id, file, path, page, tr, encodingCell, statusCell, actionCell, state: 'waiting', read: 0 };
    rows.set(id, entry);
    // A second page of one name would take the first one's place.
    if ([...rows.values()].some((other) => other !== entry && other.page === page && other.state !== 'refused')) {
      entry.state = 'refused';
      statusCell.textContent = t.samePage;
      tr.className = 'refused';
      return;
    }
    ++pending;
    ++batchTotal;
    entry.state = 'converting';
    send({
      type: 'convert',
      id,
      file,
      name: path,
      title: optionInputs.title.value || ownName(page),
      encoding: optionInputs.encoding.value,
      utf8Page: optionInputs.utf8Page.checked,
      copy: location.hash === '#copy',
    });
    showProgress();
  };

  const preview = (entry) => {
    const shown = entry.pageBlob.size > kPreview ? entry.pageBlob.slice(0, kPreview) : entry.pageBlob;
    const url = URL.createObjectURL(new Blob([shown], { type: `text/html; charset=${entry.charset}` }));
    const frame = $('preview');
    if (frame.dataset.url) URL.revokeObjectURL(frame.dataset.url);
    frame.dataset.url = url;
    frame.src = url;
    $('preview-heading').textContent =
      shown === entry.pageBlob ? t.previewOf(entry.page) : t.previewPart(entry.page, kPreview >> 20);
    $('preview-area').hidden = false;
  };

  const finish = () => {
    --pending;
    ++batchDone;
    if (pending === 0) batchTotal = batchDone = 0;
    showProgress();
  };

  worker.onmessage = (event) => {
    const m = event.data;
    if (m.type === 'ready') {
      for (const message of waiting) worker.postMessage(message);
      waiting = null;
      document.documentElement.dataset.ready = '';
      return;
    }
    if (m.type === 'broken') {
      // The worker could not start (its module would not compile): said
      // where the progress goes.
      progressArea.hidden = false;
      $('progress-label').textContent = t.failed + m.message;
      return;
    }
    if (m.type === 'zipped') {
      zipping.get(m.id)(m.zip);
      return;
    }
    const entry = rows.get(m.id);
    if (entry === undefined) {
      if (zipping.has(m.id) && m.type === 'progress') $('progress-label').textContent = t.zipping;
      return;
    }
    if (m.type === 'progress') {
      entry.read = m.read;
      entry.statusCell.textContent = `${t.converting} ${Math.round((100 * m.read) / Math.max(entry.file.size, 1))}%`;
      showProgress();
      return;
    }
    finish();
    if (m.type !== 'converted') {
      entry.state = 'refused';
      entry.tr.className = 'refused';
      entry.statusCell.textContent = m.type === 'failed' ? t.failed + m.message : m.message;
      return;
    }
    entry.state = 'converted';
    entry.pageBlob = m.page;
    entry.charset = m.charset;
    entry.encodingCell.textContent = encodingNames[m.encoding] || m.encoding;
    entry.statusCell.textContent = m.replaced > 0 ? t.replaced(m.replaced) : t.converted;
    const show = document.createElement('button');
    show.type = 'button';
    show.textContent = t.preview;
    show.addEventListener('click', () => preview(entry));
    const link = document.createElement('a');
    link.href = URL.createObjectURL(m.page);
    link.download = ownName(entry.page);
    link.textContent = t.download;
    link.className = 'button';
    entry.actionCell.append(show, ' ', link);
  };

  $('zip').addEventListener('click', async () => {
    const entries = [...rows.values()]
      .filter((entry) => entry.state === 'converted')
      .map((entry) => ({ path: entry.page, page: entry.pageBlob }));
    if (entries.length === 0) return;
    const id = nextId++;
    const made = new Promise((resolve) => zipping.set(id, resolve));
    progressArea.hidden = false;
    $('progress-label').textContent = t.zipping;
    send({ type: 'zip', id, entries });
    const zip = await made;
    zipping.delete(id);
    progressArea.hidden = pending === 0;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(zip);
    link.download = 'marbrook.zip';
    document.body.append(link);
    link.click();
    link.remove();
  });

  $('clear').addEventListener('click', () => {
    for (const [id, entry] of rows) {
      if (entry.state === 'converting') continue;
      entry.tr.remove();
      rows.delete(id);
    }
    if (rows.size === 0) $('results-area').hidden = true;
    $('preview-area').hidden = true;
  });

  // Files chosen.
  $('choose-files').addEventListener('click', () => $('files').click());
  $('choose-folder').addEventListener('click', () => $('folder').click());
  for (const input of [$('files'), $('folder')]) {
    input.addEventListener('change', () => {
      for (const file of input.files) addFile(file, file.webkitRelativePath || file.name);
      input.value = '';
    });
  }

  // Files and folders dropped: a folder's files with their paths in it.
  const entriesOf = (directory) =>
    new Promise((resolve, reject) => {
      const reader = directory.createReader();
      const all = [];
      const more = () =>
        reader.readEntries((batch) => {
          if (batch.length === 0) resolve(all);
          else {
            all.push(...batch);
            more();
          }
        }, reject);
      more();
    });
  const walk = async (entry, path) => {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      addFile(file, path + entry.name);
    } else if (entry.isDirectory) {
      const children = await entriesOf(entry);
      children.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
      for (const child of children) await walk(child, `${path}${entry.name}/`);
    }
  };
  const dropZone = $('drop');
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    dropZone.classList.add('over');
  });
  document.addEventListener('dragleave', () => dropZone.classList.remove('over'));
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    dropZone.classList.remove('over');
    const items = [...event.dataTransfer.items].filter((item) => item.kind === 'file');
    const entries = items.map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
    if (entries.every((entry) => entry !== null)) {
      for (const entry of entries) await walk(entry, '');
    } else {
      for (const file of event.dataTransfer.files) addFile(file, file.name);
    }
  });

  // Files opened with the installed app (its manifest's file_handlers).
  if ('launchQueue' in window) {
    window.launchQueue.setConsumer(async (launch) => {
      for (const handle of launch.files) addFile(await handle.getFile(), handle.name);
    });
  }

  // Offline once loaded, where the browser allows a service worker.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
})();
