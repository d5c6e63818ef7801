// Draws the toolkit's display lists (toolkit/paint/display_list_json.hpp) in a
// canvas. The page never lays anything out: every position, size and text run
// comes from the host, measured with the same fonts the page loads.

const BLENDS = {
  srcOver: 'source-over', multiply: 'multiply', screen: 'screen', overlay: 'overlay', darken: 'darken',
  lighten: 'lighten', plus: 'lighter', srcIn: 'source-in', dstIn: 'destination-in', dstOut: 'destination-out',
  clear: 'destination-out', src: 'copy',
};

export function cssColor(argb) {
  const v = argb >>> 0;
  const a = (v >>> 24) & 255;
  return `rgba(${(v >>> 16) & 255},${(v >>> 8) & 255},${v & 255},${a / 255})`;
}

function transparentOf(argb) {
  return cssColor((argb >>> 0) & 0x00ffffff);
}

// Stops spread over [0, 1], evenly when left out.
function stopsOf(shader) {
  const n = shader.colors.length;
  return shader.stops ?? shader.colors.map((_, i) => (n === 1 ? 0 : i / (n - 1)));
}

// Gradient stops laid over `repeat` copies either side of the one in [0, 1]
// (canvas gradients only clamp), for the repeated, mirrored and decal tiles.
function tiledStops(shader, copies) {
  const stops = stopsOf(shader);
  const colors = shader.colors;
  const tile = shader.tile;
  if (!tile) return { stops, colors, span: [0, 1] };
  if (tile === 'decal') {
    const eps = 1e-6;
    return {
      stops: [0, ...stops.map((s) => Math.min(1 - eps, Math.max(eps, s))), 1],
      colors: [transparentOf(colors[0]), ...colors.map(cssColor), transparentOf(colors[colors.length - 1])],
      css: true,
      span: [0, 1],
    };
  }
  const outStops = [];
  const outColors = [];
  for (let k = -copies; k <= copies; k++) {
    const flip = tile === 'mirror' && k % 2 !== 0;
    const order = flip ? stops.map((s, i) => [1 - s, colors[i]]).reverse() : stops.map((s, i) => [s, colors[i]]);
    for (const [s, c] of order) {
      outStops.push((k + copies + s) / (2 * copies + 1));
      outColors.push(c);
    }
  }
  return { stops: outStops, colors: outColors, span: [-copies, copies + 1] };
}

function addStops(gradient, tiled) {
  tiled.stops.forEach((s, i) => {
    const c = tiled.colors[i];
    gradient.addColorStop(Math.min(1, Math.max(0, s)), tiled.css ? c : cssColor(c));
  });
  return gradient;
}

export function paintOf(ctx, shader) {
  if (typeof shader === 'number') return cssColor(shader);
  const copies = 24;
  if (shader.type === 'linear') {
    const t = tiledStops(shader, copies);
    const [x0, y0] = shader.from;
    const [x1, y1] = shader.to;
    const dx = x1 - x0;
    const dy = y1 - y0;
    const g = ctx.createLinearGradient(x0 + dx * t.span[0], y0 + dy * t.span[0], x0 + dx * t.span[1], y0 + dy * t.span[1]);
    return addStops(g, t);
  }
  if (shader.type === 'radial') {
    const t = tiledStops(shader, copies);
    const [cx, cy] = shader.center;
    const g = ctx.createRadialGradient(cx, cy, 0, cx, cy, shader.radius * t.span[1]);
    // Radial tiles only grow outwards: the copies inside the centre are dropped.
    const inner = t.span[0];
    const scale = t.span[1] - inner;
    t.stops.forEach((s, i) => {
      const at = (s * scale + inner) / t.span[1];
      if (at >= 0) g.addColorStop(Math.min(1, at), t.css ? t.colors[i] : cssColor(t.colors[i]));
    });
    return g;
  }
  if (shader.type === 'sweep') {
    const [cx, cy] = shader.center;
    const start = shader.start ?? 0;
    const end = shader.end ?? Math.PI * 2;
    const g = ctx.createConicGradient(start, cx, cy);
    const sweep = (end - start) / (Math.PI * 2);
    const stops = stopsOf(shader);
    stops.forEach((s, i) => g.addColorStop(Math.min(1, Math.max(0, s * sweep)), cssColor(shader.colors[i])));
    if (sweep < 1) g.addColorStop(1, cssColor(shader.colors[shader.colors.length - 1]));
    return g;
  }
  return 'transparent';
}

function rrectPath(r, inflate = 0) {
  const path = new Path2D();
  const [l, t, w, h] = r;
  const x = l - inflate;
  const y = t - inflate;
  const ww = Math.max(0, w + 2 * inflate);
  const hh = Math.max(0, h + 2 * inflate);
  if (r.length < 12) {
    path.rect(x, y, ww, hh);
    return path;
  }
  const radii = [];
  for (let i = 4; i < 12; i += 2) {
    radii.push({ x: Math.max(0, r[i] + inflate), y: Math.max(0, r[i + 1] + inflate) });
  }
  // roundRect refuses radii that do not fit; the host sends normalized ones, but
  // growing and shrinking can break that.
  const fit = Math.min(
    1,
    ww / Math.max(1e-9, radii[0].x + radii[1].x),
    ww / Math.max(1e-9, radii[3].x + radii[2].x),
    hh / Math.max(1e-9, radii[0].y + radii[3].y),
    hh / Math.max(1e-9, radii[1].y + radii[2].y),
  );
  path.roundRect(x, y, ww, hh, radii.map((c) => ({ x: c.x * fit, y: c.y * fit })));
  return path;
}

function pathOf(p) {
  const path = new Path2D();
  const pts = p.points;
  let i = 0;
  for (const verb of p.verbs) {
    if (verb === 0) {
      path.moveTo(pts[i], pts[i + 1]);
      i += 2;
    } else if (verb === 1) {
      path.lineTo(pts[i], pts[i + 1]);
      i += 2;
    } else if (verb === 2) {
      path.bezierCurveTo(pts[i], pts[i + 1], pts[i + 2], pts[i + 3], pts[i + 4], pts[i + 5]);
      i += 6;
    } else if (verb === 3) {
      path.closePath();
    }
  }
  return path;
}

function applyStroke(ctx, stroke) {
  ctx.lineWidth = stroke.width ?? 1;
  ctx.lineCap = stroke.cap === 'round' ? 'round' : stroke.cap === 'square' ? 'square' : 'butt';
  ctx.setLineDash(stroke.dashes ?? []);
}

// How far one logical pixel reaches in device pixels at this point (filters
// and shadows are not scaled by the transform).
function deviceScale(ctx) {
  const m = ctx.getTransform();
  return Math.sqrt(Math.abs(m.a * m.d - m.b * m.c)) || 1;
}

function fontOf(run) {
  return `${run.italic ? 'italic ' : ''}${run.weight ?? 400} ${run.size}px "${run.font}"`;
}

function makeLayer(ctx) {
  const canvas = new OffscreenCanvas(ctx.canvas.width, ctx.canvas.height);
  const layer = canvas.getContext('2d');
  layer.setTransform(ctx.getTransform());
  return layer;
}

// The drawing of one list: `pictureItems(item)` gives the items of a picture
// item (its own "items" or those kept for its "ref"), `imageOf(item)` the
// decoded image of an image item (or null while none is there).
export class ListPainter {
  constructor({ pictureItems, imageOf }) {
    this.pictureItems = pictureItems ?? ((item) => item.items ?? []);
    this.imageOf = imageOf ?? (() => null);
  }

  drawItems(ctx, items, depth = 0) {
    // Pushes of this list; a picture's pops never close what was open around it.
    const stack = [];
    let current = ctx;
    for (const item of items) {
      current = this.drawItem(current, item, stack, depth);
    }
    while (stack.length > 0) current = this.pop(stack);
    return current;
  }

  pop(stack) {
    const entry = stack.pop();
    if (entry.kind === 'save') {
      entry.ctx.restore();
      return entry.ctx;
    }
    // A layer: composited onto the context it was opened from.
    const parent = entry.parent;
    const layer = entry.ctx;
    if (entry.mask) {
      layer.save();
      layer.globalCompositeOperation = 'destination-in';
      layer.fillStyle = paintOf(layer, entry.mask.shader);
      const [l, t, w, h] = entry.mask.rect;
      layer.fillRect(l, t, w, h);
      layer.restore();
    }
    parent.save();
    parent.setTransform(1, 0, 0, 1, 0, 0);
    if (entry.opacity !== undefined) parent.globalAlpha = entry.opacity;
    if (entry.blend) parent.globalCompositeOperation = entry.blend;
    if (entry.sigma) parent.filter = `blur(${entry.sigma}px)`;
    if (entry.clipRect) {
      const [l, t, w, h] = entry.clipRect;
      const m = entry.clipTransform;
      parent.setTransform(m);
      const p = new Path2D();
      p.rect(l, t, w, h);
      parent.clip(p);
      parent.setTransform(1, 0, 0, 1, 0, 0);
    }
    parent.drawImage(layer.canvas, 0, 0);
    parent.restore();
    return parent;
  }

  drawItem(ctx, item, stack, depth) {
    switch (item.op) {
      case 'rect': {
        const [l, t, w, h] = item.rect;
        ctx.fillStyle = paintOf(ctx, item.fill);
        ctx.fillRect(l, t, w, h);
        return ctx;
      }
      case 'rrect':
        ctx.fillStyle = paintOf(ctx, item.fill);
        ctx.fill(rrectPath(item.rrect));
        return ctx;
      case 'path': {
        const path = pathOf(item.path);
        if (item.stroke) {
          ctx.save();
          applyStroke(ctx, item.stroke);
          ctx.strokeStyle = paintOf(ctx, item.fill);
          ctx.stroke(path);
          ctx.restore();
        } else {
          ctx.fillStyle = paintOf(ctx, item.fill);
          ctx.fill(path, item.path.evenOdd ? 'evenodd' : 'nonzero');
        }
        return ctx;
      }
      case 'border': {
        const stroke = item.stroke ?? { width: 1 };
        const width = stroke.width ?? 1;
        const shift = stroke.align === 'inside' ? -width / 2 : stroke.align === 'outside' ? width / 2 : 0;
        ctx.save();
        applyStroke(ctx, stroke);
        ctx.strokeStyle = cssColor(item.color);
        ctx.stroke(rrectPath(item.rrect, shift));
        ctx.restore();
        return ctx;
      }
      case 'line': {
        ctx.save();
        applyStroke(ctx, item.stroke ?? { width: 1 });
        ctx.strokeStyle = cssColor(item.color);
        ctx.beginPath();
        ctx.moveTo(item.from[0], item.from[1]);
        ctx.lineTo(item.to[0], item.to[1]);
        ctx.stroke();
        ctx.restore();
        return ctx;
      }
      case 'shadow':
        this.shadow(ctx, item);
        return ctx;
      case 'image':
        this.image(ctx, item);
        return ctx;
      case 'text':
        this.text(ctx, item);
        return ctx;
      case 'clip': {
        ctx.save();
        if (item.path) {
          ctx.clip(pathOf(item.path), item.path.evenOdd ? 'evenodd' : 'nonzero');
        } else {
          ctx.clip(rrectPath(item.rrect));
        }
        stack.push({ kind: 'save', ctx });
        return ctx;
      }
      case 'transform': {
        ctx.save();
        const [a, b, c, d, e, f] = item.matrix;
        ctx.transform(a, b, c, d, e, f);
        stack.push({ kind: 'save', ctx });
        return ctx;
      }
      case 'opacity': {
        const layer = makeLayer(ctx);
        stack.push({ kind: 'layer', ctx: layer, parent: ctx, opacity: item.opacity });
        return layer;
      }
      case 'blend': {
        const layer = makeLayer(ctx);
        stack.push({ kind: 'layer', ctx: layer, parent: ctx, blend: BLENDS[item.mode] ?? 'source-over' });
        return layer;
      }
      case 'mask': {
        const layer = makeLayer(ctx);
        const p = new Path2D();
        const [l, t, w, h] = item.rect;
        p.rect(l, t, w, h);
        stack.push({
          kind: 'layer', ctx: layer, parent: ctx, mask: item, clipRect: item.rect, clipTransform: ctx.getTransform(),
        });
        return layer;
      }
      case 'blur': {
        const sigma = (item.sigma ?? 0) * deviceScale(ctx);
        if (item.backdrop) {
          // What lies behind the bounds, blurred in place; the content draws over it.
          ctx.save();
          if (item.bounds) {
            const [l, t, w, h] = item.bounds;
            const p = new Path2D();
            p.rect(l, t, w, h);
            ctx.clip(p);
          }
          const copy = new OffscreenCanvas(ctx.canvas.width, ctx.canvas.height);
          copy.getContext('2d').drawImage(ctx.canvas, 0, 0);
          ctx.setTransform(1, 0, 0, 1, 0, 0);
          ctx.filter = `blur(${sigma}px)`;
          ctx.drawImage(copy, 0, 0);
          ctx.restore();
          ctx.save();
          stack.push({ kind: 'save', ctx });
          return ctx;
        }
        const layer = makeLayer(ctx);
        stack.push({ kind: 'layer', ctx: layer, parent: ctx, sigma });
        return layer;
      }
      case 'pop':
        return stack.length > 0 ? this.pop(stack) : ctx;
      case 'picture': {
        if (depth > 64) return ctx;
        ctx.save();
        const [dx, dy] = item.offset ?? [0, 0];
        if (dx !== 0 || dy !== 0) ctx.translate(dx, dy);
        this.drawItems(ctx, this.pictureItems(item) ?? [], depth + 1);
        ctx.restore();
        return ctx;
      }
      default:
        return ctx;
    }
  }

  shadow(ctx, item) {
    const blur = item.blur ?? 0;
    const spread = item.spread ?? 0;
    const [ox, oy] = item.offset ?? [0, 0];
    const sigma = (blur / 2) * deviceScale(ctx);
    ctx.save();
    if (sigma > 0) ctx.filter = `blur(${sigma}px)`;
    ctx.fillStyle = cssColor(item.color);
    if (!item.inset) {
      ctx.translate(ox, oy);
      ctx.fill(rrectPath(item.rrect, spread));
    } else {
      ctx.clip(rrectPath(item.rrect));
      const [l, t, w, h] = item.rrect;
      const margin = blur * 2 + Math.abs(ox) + Math.abs(oy) + spread + 10;
      const ring = new Path2D();
      ring.rect(l - margin, t - margin, w + 2 * margin, h + 2 * margin);
      const hole = rrectPath(item.rrect, -spread);
      const moved = new Path2D();
      moved.addPath(hole, new DOMMatrix().translate(ox, oy));
      ring.addPath(moved);
      ctx.fill(ring, 'evenodd');
    }
    ctx.restore();
  }

  image(ctx, item) {
    const img = this.imageOf(item);
    if (!img) return;
    const [sl, st, sw, sh] = item.src;
    const [dl, dt, dw, dh] = item.dst;
    const [nw, nh] = item.size ?? [img.width, img.height];
    const kx = (img.width || nw) / (nw || 1);
    const ky = (img.height || nh) / (nh || 1);
    ctx.save();
    if (item.opacity !== undefined) ctx.globalAlpha = item.opacity;
    if (item.blend) ctx.globalCompositeOperation = BLENDS[item.blend] ?? 'source-over';
    if (item.tint !== undefined) {
      // The tint replaces the colours and keeps the alpha.
      const m = ctx.getTransform();
      const scale = deviceScale(ctx);
      const w = Math.max(1, Math.ceil(dw * scale));
      const h = Math.max(1, Math.ceil(dh * scale));
      const tinted = new OffscreenCanvas(w, h);
      const t = tinted.getContext('2d');
      t.drawImage(img, sl * kx, st * ky, sw * kx, sh * ky, 0, 0, w, h);
      t.globalCompositeOperation = 'source-in';
      t.fillStyle = cssColor(item.tint);
      t.fillRect(0, 0, w, h);
      void m;
      ctx.drawImage(tinted, dl, dt, dw, dh);
    } else {
      ctx.drawImage(img, sl * kx, st * ky, sw * kx, sh * ky, dl, dt, dw, dh);
    }
    ctx.restore();
  }

  text(ctx, item) {
    const [x, y] = item.origin;
    ctx.save();
    ctx.font = fontOf(item);
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = 'left';
    if (item.letterSpacing) ctx.letterSpacing = `${item.letterSpacing}px`;
    const scale = deviceScale(ctx);
    for (const shadow of item.shadows ?? []) {
      ctx.save();
      const blur = shadow.blur ?? 0;
      if (blur > 0) ctx.filter = `blur(${(blur / 2) * scale}px)`;
      ctx.fillStyle = cssColor(shadow.color);
      const [ox, oy] = shadow.offset ?? [0, 0];
      ctx.fillText(item.text, x + ox, y + oy);
      ctx.restore();
    }
    ctx.fillStyle = item.foreground !== undefined ? paintOf(ctx, item.foreground) : cssColor(item.color);
    ctx.fillText(item.text, x, y);
    ctx.restore();
  }
}

// Images of a plain list (toJson's form) by source: loaded once, drawn once
// they are in.
const imagesBySource = new Map();

function plainImage(item, redraw) {
  const source = item.source;
  if (!source) return null;
  const known = imagesBySource.get(source);
  if (known) return known.ready ? known.image : null;
  const image = new Image();
  const entry = { image, ready: false };
  imagesBySource.set(source, entry);
  image.onload = () => {
    entry.ready = true;
    redraw();
  };
  image.src = /^(https?:|data:|blob:|\/)/.test(source) ? source : `/assets/${source}`;
  return null;
}

// A whole list as toJson writes it (pictures inlined, images by source) drawn
// into `canvas` at the list's pixel ratio; the canvas takes the list's size.
export function drawDisplayList(canvas, list) {
  const dpr = list.dpr ?? 1;
  const [w, h] = list.size;
  const pw = Math.round(w * dpr);
  const ph = Math.round(h * dpr);
  if (canvas.width !== pw || canvas.height !== ph) {
    canvas.width = pw;
    canvas.height = ph;
  }
  if (canvas.style) {
    canvas.style.width = `${w}px`;
    canvas.style.height = `${h}px`;
  }
  const ctx = canvas.getContext('2d');
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, pw, ph);
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  if (list.background !== undefined) {
    ctx.fillStyle = cssColor(list.background);
    ctx.fillRect(0, 0, w, h);
  }
  const painter = new ListPainter({ imageOf: (item) => plainImage(item, () => drawDisplayList(canvas, list)) });
  painter.drawItems(ctx, list.items ?? []);
}

// The frames the host streams ("frame" messages, host/frame_encoder.hpp): keeps
// pictures and images by id and repaints only the damage of each frame.
export class FrameRenderer {
  constructor(canvas) {
    this.canvas = canvas;
    this.pictures = new Map();
    this.images = new Map();
    this.items = [];
    this.queue = Promise.resolve();
    this.frames = 0;
    this.painter = new ListPainter({
      pictureItems: (item) => (item.ref !== undefined ? this.pictures.get(item.ref) : item.items),
      imageOf: (item) => (item.image !== undefined ? this.images.get(item.image) ?? null : null),
    });
  }

  // Frames apply in order, each once its new images are decoded.
  push(frame) {
    this.queue = this.queue.then(() => this.apply(frame)).catch((error) => console.error('frame failed', error));
    return this.queue;
  }

  // Resolves when every frame pushed so far is drawn.
  settled() {
    return this.queue;
  }

  async apply(frame) {
    if (frame.full) {
      this.pictures.clear();
      for (const image of this.images.values()) image.close?.();
      this.images.clear();
    }
    const decoded = await Promise.all((frame.images ?? []).map((image) => decodeImage(image)));
    (frame.images ?? []).forEach((image, i) => this.images.set(image.id, decoded[i]));
    for (const picture of frame.pictures ?? []) {
      this.pictures.set(picture.id, picture.patch ? patched(this.pictures.get(picture.base) ?? [], picture.patch) : picture.items);
    }
    this.items = frame.items ?? [];
    this.size = frame.size;
    this.dpr = frame.dpr ?? 1;
    this.background = frame.background;
    this.draw(frame.full ? null : frame.damage ?? []);
    for (const id of frame.release ?? []) this.pictures.delete(id);
    for (const id of frame.releaseImages ?? []) {
      this.images.get(id)?.close?.();
      this.images.delete(id);
    }
    this.frames += 1;
  }

  // `damage` null: the whole view.
  draw(damage) {
    const [w, h] = this.size;
    const pw = Math.round(w * this.dpr);
    const ph = Math.round(h * this.dpr);
    const canvas = this.canvas;
    if (canvas.width !== pw || canvas.height !== ph) {
      canvas.width = pw;
      canvas.height = ph;
      damage = null;
    }
    if (damage !== null && damage.length === 0) return;
    const ctx = canvas.getContext('2d');
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    if (damage !== null) {
      // Whole device pixels around each damaged rectangle, as the raster backend repaints them.
      const clip = new Path2D();
      for (const [l, t, dw, dh] of damage) {
        const x0 = Math.max(0, Math.floor(l * this.dpr));
        const y0 = Math.max(0, Math.floor(t * this.dpr));
        const x1 = Math.min(pw, Math.ceil((l + dw) * this.dpr));
        const y1 = Math.min(ph, Math.ceil((t + dh) * this.dpr));
        if (x1 > x0 && y1 > y0) clip.rect(x0, y0, x1 - x0, y1 - y0);
      }
      ctx.clip(clip);
    }
    ctx.clearRect(0, 0, pw, ph);
    ctx.setTransform(this.dpr, 0, 0, this.dpr, 0, 0);
    if (this.background !== undefined) {
      ctx.fillStyle = cssColor(this.background);
      ctx.fillRect(0, 0, w, h);
    }
    this.painter.drawItems(ctx, this.items);
    ctx.restore();
  }
}

// A picture sent as splices of the one it replaces: [index, removed, items],
// ascending, applied from the last so that every index is one of the base.
function patched(base, patch) {
  const items = base.slice();
  for (let i = patch.length - 1; i >= 0; i--) {
    const [index, removed, added] = patch[i];
    items.splice(index, removed, ...added);
  }
  return items;
}

async function decodeImage(image) {
  try {
    if (image.png) {
      const bytes = Uint8Array.from(atob(image.png), (c) => c.charCodeAt(0));
      return await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    }
    const element = new Image();
    if (image.svg) {
      element.src = URL.createObjectURL(new Blob([image.svg], { type: 'image/svg+xml' }));
    } else {
      element.src = /^(https?:|data:|blob:|\/)/.test(image.source) ? image.source : `/assets/${image.source}`;
    }
    await element.decode();
    return element;
  } catch (error) {
    console.warn('image not decoded', image.source, error);
    return null;
  }
}
