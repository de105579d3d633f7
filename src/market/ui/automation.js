// The automation script of the embedded browsers. It is injected into every frame of a page in an
// isolated script world: page scripts can neither see nor call it. The host prepends
// "var ORVANTA = {...};" with this session's settings:
//   token        secret that frames require on commands relayed from the top frame
//   replyToken   secret that the top frame requires on the frames' answers
//   submitEvent  name of the event the page-world shim dispatches on form.submit()
//   captureUrl   the offer form's address (empty: no capture in this browser)
//   reportClicks report clicks in the top frame to the host (the picture page's tiles)
// and qwebchannel.js, through which the top frame talks to the host.
(function () {
  'use strict';
  if (typeof ORVANTA !== 'object' || window.__orvanta) return;
  var config = ORVANTA;
  var isTop = window === window.top;
  var registry = new Map();
  var nextHandle = 1;
  var host = null;
  var outbox = [];
  var pending = new Map();  // relayed command id -> target window

  function toHost(kind, payload) {
    var text = JSON.stringify(payload);
    if (host) host.notify(kind, text);
    else outbox.push([kind, text]);
  }
  if (isTop && typeof qt === 'object' && qt.webChannelTransport && typeof QWebChannel === 'function') {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      host = channel.objects.orvantaHost || null;
      if (!host) return;
      outbox.splice(0).forEach(function (m) { host.notify(m[0], m[1]); });
    });
  }

  // ---- elements and lookups ----------------------------------------------------------------
  function remember(el) {
    if (!el) return null;
    var id = 'e' + nextHandle++;
    registry.set(id, el);
    return id;
  }
  function element(handle) {
    var el = registry.get(String(handle));
    return el && el.isConnected ? el : null;
  }
  function bodyTags(tag) {
    return document.body ? Array.prototype.slice.call(document.body.getElementsByTagName(tag)) : [];
  }
  function ordinalOf(identifier) {
    var n = parseInt(String(identifier).trim(), 10);
    return isNaN(n) ? 0 : n;
  }
  function text(v) { return v === null || v === undefined ? '' : String(v); }

  // Walks the candidates in document order: `accept` filters them (each accepted one is counted),
  // `matches` compares the identifier; skip passes over that many identifier matches first; a
  // numeric identifier also selects the ordinal-th accepted candidate.
  function lookup(candidates, accept, matches, identifier, skip) {
    var ordinal = ordinalOf(identifier);
    var counted = 0;
    skip = Number(skip) || 0;
    for (var i = 0; i < candidates.length; i++) {
      var el = candidates[i];
      if (!accept(el)) continue;
      counted++;
      if (matches(el)) {
        if (skip > 0) { skip--; continue; }
        return { el: el, counted: counted };
      }
      if (ordinal === counted) return { el: el, counted: counted };
    }
    return { el: null, counted: -1 };
  }
  function findInput(filter, identifier, skip) {
    filter = text(filter);
    identifier = text(identifier);
    return lookup(bodyTags('input'),
      function (el) { return filter.indexOf(text(el.type)) >= 0; },
      function (el) {
        return el.name === identifier || el.id === identifier || el.title === identifier;
      }, identifier, skip);
  }
  function findLink(identifier, skip) {
    identifier = text(identifier);
    return lookup(bodyTags('a'), function () { return true; }, function (el) {
      return el.href === identifier || el.getAttribute('href') === identifier ||
        el.id === identifier || el.title === identifier || el.innerText === identifier ||
        el.className === identifier;
    }, identifier, skip);
  }
  function frameIndex(el) {
    if (!el || !el.contentWindow) return -1;
    for (var i = 0; i < window.frames.length; i++) {
      if (window.frames[i] === el.contentWindow) return i;
    }
    return -1;
  }
  // Runs page code in the page's own world (like the page's own script would).
  function pageScript(code) {
    var s = document.createElement('script');
    s.textContent = code;
    (document.head || document.documentElement).appendChild(s);
    s.remove();
  }
  function pageEval(expression) {
    var s = document.createElement('script');
    s.textContent = 'try{document.currentScript.setAttribute("data-r",JSON.stringify({v:(' +
      expression + '\n)}));}catch(e){}';
    (document.head || document.documentElement).appendChild(s);
    var r = s.getAttribute('data-r');
    s.remove();
    try { return r ? JSON.parse(r).v : null; } catch (e) { return null; }
  }

  var ops = {
    probe: function () {
      return { readyState: document.readyState, hasBody: !!document.body, url: location.href,
               channel: !!host, queued: outbox.length };
    },
    findInput: function (filter, identifier, skip) {
      var r = findInput(filter, identifier, skip);
      return { handle: remember(r.el), counted: r.counted };
    },
    setInputValue: function (identifier, value, skip) {
      var r = findInput('text|password|file', identifier, skip);
      if (!r.el) return false;
      try { r.el.value = text(value); } catch (e) { return false; }
      return true;
    },
    findLink: function (identifier, skip) {
      var r = findLink(identifier, skip);
      return { handle: remember(r.el), counted: r.counted };
    },
    clickLink: function (identifier, skip, clearTarget) {
      var r = findLink(identifier, skip);
      if (!r.el) return false;
      if (clearTarget) r.el.target = '';
      r.el.click();
      return true;
    },
    byId: function (id) { return remember(document.getElementById(text(id))); },
    tag: function (name, index) { return remember(bodyTags(text(name))[Number(index) || 0]); },
    setValue: function (handle, value) {
      var el = element(handle);
      if (!el) return false;
      try { el.value = text(value); } catch (e) { return false; }
      return true;
    },
    focus: function (handle) {
      var el = element(handle);
      if (el) el.focus();
      return !!el;
    },
    click: function (handle) {
      var el = element(handle);
      if (el) el.click();
      return !!el;
    },
    property: function (handle, name) {
      var el = element(handle);
      if (!el) return null;
      var v = el[text(name)];
      return typeof v === 'object' || typeof v === 'function' ? null : v;
    },
    frameIndex: function (handle) { return frameIndex(element(handle)); },
    run: function (code) { pageScript(text(code)); return true; },
    evaluate: function (expression) { return pageEval(text(expression)); },
    editorHtml: function () {
      var frame = document.getElementById('offer-content_ifr');
      try {
        return frame.contentWindow.document.body.innerHTML;
      } catch (e) { return null; }
    },
    // The picture an <img> (once loaded) or a <canvas> shows, as a PNG data address; null when
    // there is none, it is too large, or it comes from another site (the canvas refuses).
    picture: function (handle) {
      var el = element(handle);
      var isImage = el instanceof HTMLImageElement;
      if (!isImage && !(el instanceof HTMLCanvasElement)) return null;
      function draw() {
        try {
          if (!isImage) return el.width && el.height ? el.toDataURL('image/png') : null;
          var w = el.offsetWidth || el.naturalWidth, h = el.offsetHeight || el.naturalHeight;
          if (!el.complete || !el.naturalWidth || !w || !h || w > 1000 || h > 1000) return null;
          var c = document.createElement('canvas');
          c.width = w;
          c.height = h;
          c.getContext('2d').drawImage(el, 0, 0, w, h);
          return c.toDataURL('image/png');
        } catch (e) { return null; }
      }
      if (!isImage || (el.complete && el.naturalWidth)) return draw();
      // Still loading (a new code was just asked for): answer once it has arrived.
      return new Promise(function (resolve) {
        var timer = setTimeout(function () { resolve(draw()); }, 2000);
        function end() { clearTimeout(timer); resolve(draw()); }
        el.addEventListener('load', end, { once: true });
        el.addEventListener('error', end, { once: true });
      });
    },
    setEditorHtml: function (html) {
      var frame = document.getElementById('offer-content_ifr');
      try {
        frame.contentWindow.document.body.innerHTML = text(html);
        return true;
      } catch (e) { return false; }
    }
  };

  function isThenable(v) { return !!v && typeof v.then === 'function'; }
  // An operation answers with a value, or with a promise of one when it must wait for the page.
  function runOp(op, args) {
    if (!Object.prototype.hasOwnProperty.call(ops, op)) return null;
    try {
      var v = ops[op].apply(null, args || []);
      return v === undefined ? null : v;
    } catch (e) { return null; }
  }

  // ---- commands: from the host (top frame) and relayed to frames ------------------------------
  function frameAt(path) {
    var w = window;
    for (var i = 0; i < path.length; i++) {
      try { w = w.frames[path[i]]; } catch (e) { return null; }
      if (!w) return null;
    }
    return w;
  }
  // Called by the host in the top frame's isolated world. Returns {done, value} or {pending}.
  function exec(request) {
    var path = request.path || [];
    if (path.length === 0) {
      var value = runOp(request.op, request.args);
      if (!isThenable(value)) return { done: true, value: value };
      value.then(function (v) {
        toHost('reply', { id: request.id, value: v === undefined ? null : v });
      });
      return { pending: true };
    }
    var target = frameAt(path);
    if (!target) return { done: true, value: null };
    pending.set(request.id, target);
    target.postMessage({ orvantaCommand: config.token, id: request.id, op: request.op,
                         args: request.args || [] }, '*');
    return { pending: true };
  }
  window.addEventListener('message', function (e) {
    var d = e.data;
    if (!d || typeof d !== 'object') return;
    if (d.orvantaCommand !== undefined) {
      if (d.orvantaCommand !== config.token || e.source !== window.top || isTop) return;
      e.stopImmediatePropagation();
      var source = e.source;
      Promise.resolve(runOp(d.op, d.args)).then(function (value) {
        source.postMessage({ orvantaReply: config.replyToken, id: d.id,
                             value: value === undefined ? null : value }, '*');
      });
    } else if (d.orvantaReply !== undefined) {
      if (!isTop || d.orvantaReply !== config.replyToken) return;
      if (pending.get(d.id) !== e.source) return;
      e.stopImmediatePropagation();
      pending.delete(d.id);
      toHost('reply', { id: d.id, value: d.value === undefined ? null : d.value });
    }
  }, true);

  // ---- capture of the offer form's submission --------------------------------------------
  // The form data set, as the browser builds it for a submission by `submitter`.
  function formEntries(form, submitter) {
    var entries = [];
    var elements = Array.prototype.slice.call(form.elements);
    elements.forEach(function (el) {
      if (el.closest('datalist') || el.disabled || el.matches(':disabled')) return;
      var tag = el.tagName.toLowerCase();
      var type = text(el.type).toLowerCase();
      if (tag === 'object' || tag === 'fieldset' || tag === 'output') return;
      var isButton = tag === 'button' || type === 'submit' || type === 'reset' ||
        type === 'button' || type === 'image';
      if (isButton && el !== submitter) return;
      if (type === 'image' && el === submitter) {
        var prefix = el.name ? el.name + '.' : '';
        entries.push([prefix + 'x', '0'], [prefix + 'y', '0']);
        return;
      }
      var name = el.name;
      if (!name) return;
      if ((type === 'checkbox' || type === 'radio') && !el.checked) return;
      if (tag === 'select') {
        Array.prototype.forEach.call(el.options, function (o) {
          if (o.selected && !o.disabled) entries.push([name, o.value]);
        });
      } else if (type === 'checkbox' || type === 'radio') {
        entries.push([name, el.hasAttribute('value') ? el.value : 'on']);
      } else if (type === 'file') {
        if (el.files && el.files.length) {
          Array.prototype.forEach.call(el.files, function (f) { entries.push([name, f.name]); });
        } else {
          entries.push([name, '']);
        }
      } else if (type === 'hidden' && name.toLowerCase() === '_charset_') {
        entries.push([name, document.characterSet]);
      } else {
        entries.push([name, text(el.value)]);
      }
    });
    return entries;
  }
  function hasMarker(entries) {
    return entries.some(function (e) {
      return e[0].slice(-18) === '_widget_data_post_' && e[1].slice(0, 4) === 'true';
    });
  }
  // True when the submission was captured (the caller then cancels it).
  function captureSubmission(form, submitter) {
    if (!isTop || !config.captureUrl || !(form instanceof HTMLFormElement)) return false;
    var method = submitter && submitter.hasAttribute('formmethod') ? submitter.formMethod
                                                                 : form.method;
    if (text(method).toLowerCase() !== 'post') return false;
    var enctype = submitter && submitter.hasAttribute('formenctype') ? submitter.formEnctype
                                                                   : form.enctype;
    if (enctype !== 'application/x-www-form-urlencoded') return false;
    var action = submitter && submitter.hasAttribute('formaction') ? submitter.formAction
                                                                 : form.action;
    if (action !== config.captureUrl) return false;
    var entries = formEntries(form, submitter);
    if (!hasMarker(entries)) return false;
    var charset = form.getAttribute('accept-charset');
    toHost('capture', { entries: entries, charset: charset ? charset.trim().split(/[\s,]+/)[0]
                                                           : document.characterSet });
    return true;
  }
  // form.submit() from page code: the page-world shim asks by a cancelable event.
  if (config.submitEvent) {
    document.addEventListener(config.submitEvent, function (e) {
      e.stopImmediatePropagation();
      if (captureSubmission(e.target, null)) e.preventDefault();
    }, true);
  }
  // Submit buttons and requestSubmit(): the submit event, after the page's own handlers.
  window.addEventListener('submit', function (e) {
    if (e.defaultPrevented) return;
    if (captureSubmission(e.target, e.submitter || null)) e.preventDefault();
  }, false);

  // ---- clicks: the element's id (or its nearest ancestor's) goes to the host -----------------
  if (isTop && config.reportClicks) {
    document.addEventListener('click', function (e) {
      var el = e.target instanceof Element ? e.target.closest('[id]') : null;
      if (el) toHost('click', { id: text(el.id) });
    }, true);
  }

  Object.defineProperty(window, '__orvanta', { value: exec });
})();
