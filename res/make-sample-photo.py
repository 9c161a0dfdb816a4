#!/usr/bin/python3
"""The sample photograph that scripts/run opens in the editor: a person seen from behind, with
long hair and stray strands, in a knitted jumper, before an evenly lit chroma-blue backdrop, as
a studio shot for cutting out would be. Everything is drawn here; nothing is taken from a file.

    make-sample-photo.py OUT.jpg                writes the photograph (1200 x 900, JPEG)
    make-sample-photo.py --size WxH OUT.jpg     the same photograph scaled to W x H (the
                                                end-to-end scenarios want small and large ones)
    make-sample-photo.py --shows SHOT PICTURE   succeeds when the screenshot SHOT shows the
                                                picture PICTURE (both any file that
                                                ImageMagick reads); see shows()

Needs numpy (Debian's python3-numpy) and ImageMagick's convert.
"""
import subprocess
import sys

import numpy as np

W, H = 1200, 900
# The backdrop's colour at full light; the corners get about three quarters of it.
BACKDROP = np.array([24.0, 78.0, 196.0])
SEED = 20261217


# ---- helpers ----

def blur(a, r):
    """Three box blurs of radius r along both axes: close to a gaussian of sigma ~ r."""
    if r <= 0:
        return a
    out = a.astype(np.float64)
    k = 2 * int(r) + 1
    for axis in (0, 1):
        for _ in range(3):
            pad = [(0, 0)] * out.ndim
            pad[axis] = (k // 2 + 1, k // 2)
            c = np.cumsum(np.pad(out, pad, mode='edge'), axis=axis)
            hi = np.take(c, range(k, c.shape[axis]), axis=axis)
            lo = np.take(c, range(0, c.shape[axis] - k), axis=axis)
            out = (hi - lo) / k
    return out


def smooth_noise(rng, cell, shape=(H, W)):
    """Value noise: random values on a grid of `cell` pixels, bilinearly interpolated, -1..1."""
    gh, gw = shape[0] // cell + 2, shape[1] // cell + 2
    g = rng.uniform(-1, 1, (gh, gw))
    y = np.arange(shape[0]) / cell
    x = np.arange(shape[1]) / cell
    y0, x0 = y.astype(int), x.astype(int)
    fy, fx = (y - y0)[:, None], (x - x0)[None, :]
    fy, fx = fy * fy * (3 - 2 * fy), fx * fx * (3 - 2 * fx)
    a = g[y0][:, x0]
    b = g[y0][:, x0 + 1]
    c = g[y0 + 1][:, x0]
    d = g[y0 + 1][:, x0 + 1]
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy


def streaks(rng, u, scale, octaves=4):
    """Fine one-dimensional noise of the coordinate u: lines along which u is constant."""
    out = np.zeros_like(u)
    amp, total = 1.0, 0.0
    for o in range(octaves):
        f = scale * (2.1 ** o)
        for _ in range(6):
            out += amp * np.sin(u * f * rng.uniform(0.7, 1.3) + rng.uniform(0, 2 * np.pi))
            total += amp
        amp *= 0.62
    return out / np.sqrt(total * 3.0)


def coverage_of(edge):
    """Alpha of a shape from its signed distance (negative inside), anti-aliased."""
    return np.clip(0.5 - edge, 0.0, 1.0)


def round_intersection(a, b, r):
    """Signed distance of the intersection of two shapes, its corner rounded by radius r."""
    return np.minimum(-r, np.maximum(a, b)) + np.hypot(np.maximum(r + a, 0), np.maximum(r + b, 0))


def over(img, colour, alpha):
    a = alpha[..., None]
    return img * (1 - a) + colour * a


def ellipse_sd(x, y, cx, cy, rx, ry):
    """Approximate signed distance to an ellipse, in pixels."""
    q = np.sqrt(((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2)
    return (q - 1.0) * min(rx, ry)


# ---- the picture ----

def draw():
    rng = np.random.default_rng(SEED)
    y, x = np.mgrid[0:H, 0:W].astype(np.float64)

    # The backdrop: a cloth lit from the front, brightest a little above the middle, with the
    # faint unevenness of fabric.
    r2 = ((x - W * 0.5) / (W * 0.62)) ** 2 + ((y - H * 0.42) / (H * 0.70)) ** 2
    light = 1.06 - 0.30 * np.clip(r2, 0, 1.6) ** 1.2
    light *= 1.0 + 0.025 * smooth_noise(rng, 180) + 0.012 * smooth_noise(rng, 40)
    img = BACKDROP[None, None, :] * light[..., None]

    cx = W * 0.5
    # The jumper: shoulders that slope from the neck, round over at the arms, and leave the
    # picture at the bottom.
    dx = np.abs(x - cx)
    top = 585 + 150 * np.clip(dx / 470.0, 0, 1.2) ** 2.2
    shoulders = round_intersection((top - y) * 0.85, dx - 478, 70)
    rise = np.clip((y - 585) / 150.0, 0, 1)
    # The hair: the back of the head, and the long fall of hair down the back, a little wider
    # where it lies on the shoulders, its ends uneven.
    head = ellipse_sd(x, y, cx, 330, 140, 165)
    t = np.clip((y - 330) / 400.0, 0, 1)
    half = 140 + 38 * np.sin(t * np.pi * 0.75)
    sway = 8 * np.sin(y / 53.0) * t
    ragged = 16 * np.sin((x - cx) / 41.0) + 26 * streaks(rng, x, 0.35, 3) + 10 * streaks(rng, x, 1.4, 2)
    fall = np.maximum(np.abs(x - cx - sway) - half, np.maximum(330 - y, y - (720 + ragged)))
    hair_sd = np.minimum(head, fall)

    # Strand lines: on the head they run away from the crown at its top, lower down they fall.
    crown_x, crown_y = cx + 14, 150.0
    ang = np.arctan2(y - crown_y, x - crown_x)
    along_head = streaks(rng, ang * 170.0, 0.8, 5)
    along_fall = streaks(rng, (x - cx - sway) + 5 * np.sin(y / 61.0), 0.6, 5)
    blend_t = np.clip((y - 360) / 140.0, 0, 1)
    strand = along_head * (1 - blend_t) + along_fall * blend_t
    clumps = (streaks(rng, ang * 170.0, 0.09, 2) * (1 - blend_t) + streaks(rng, x - cx - sway, 0.07, 2) * blend_t)
    fine = streaks(rng, (x - cx - sway) * blend_t + ang * 170 * (1 - blend_t), 2.6, 2)

    # The hair's outline is not a line but the tips of strands.
    hair_alpha = coverage_of((hair_sd + 3.5 * (strand + 0.7 * fine)) / 1.4)
    hair_alpha = np.maximum(hair_alpha * 0.96, coverage_of(hair_sd + 4.0))

    # Jumper: a warm rust knit, ribs running down, lit from the upper left, with soft folds.
    jumper_alpha = coverage_of(shoulders / 1.2)
    u = np.clip((x - cx) / 480.0, -1, 1)
    shade = 0.70 + 0.30 * np.sqrt(np.clip(1 - u * u, 0, 1)) - 0.16 * u - 0.10 * (1 - rise)
    shade *= 1.0 + 0.07 * smooth_noise(rng, 70)
    rib = 0.5 + 0.5 * np.sin(x * 2 * np.pi / 9.0 + 1.2 * np.sin(y / 90.0))
    stitch = 0.5 + 0.5 * np.sin(y * 2 * np.pi / 7.0 + (np.floor(x / 9.0) % 2) * np.pi)
    knit = 0.80 + 0.14 * rib + 0.08 * stitch * rib + 0.05 * smooth_noise(rng, 3)
    jumper = np.array([168.0, 70.0, 48.0])[None, None, :] * (shade * knit)[..., None]
    # the hair's shadow on the jumper
    hair_shadow = blur(np.roll(coverage_of(hair_sd + 2.0), 6, axis=0), 9)
    jumper *= (1 - 0.38 * hair_shadow)[..., None]

    # The figure's soft shadow on the cloth behind, down and to the right.
    figure = np.maximum(jumper_alpha, hair_alpha)
    shadow = blur(np.roll(np.roll(figure, 22, axis=1), 14, axis=0), 18)
    img *= (1 - 0.16 * shadow)[..., None]
    img = over(img, jumper, jumper_alpha)

    # Hair: dark chestnut, lighter where the strands catch the light, with a broken sheen
    # across the head where it turns towards the light.
    depth = np.clip(-hair_sd / 60.0, 0, 1)
    base = np.array([74.0, 46.0, 30.0])
    streak_light = 0.74 + 0.22 * strand + 0.12 * fine + 0.14 * clumps
    sheen_band = np.exp(-((y - 255 - 0.0025 * (x - cx) ** 2) / 30.0) ** 2) * (head < 0)
    sheen_band += 0.45 * np.exp(-((y - 520 - 0.0015 * (x - cx) ** 2) / 45.0) ** 2) * (y > 330)
    sheen_band *= np.clip(0.45 + 0.9 * strand + 0.4 * clumps, 0, 1.5)
    side = np.clip(0.80 + 0.28 * (-(x - cx) / 180.0), 0.55, 1.1)
    # the fall is rounded like the back it lies on: darker towards its sides
    across = np.clip((x - cx - sway) / (half + 1), -1, 1)
    side *= 0.72 + 0.28 * np.sqrt(np.clip(1 - across * across, 0, 1))
    # the ends are thinner, so lighter
    side *= 1 + 0.25 * np.clip((y - 640) / 90.0, 0, 1)
    lum = streak_light * side * (0.84 + 0.16 * depth) + 0.50 * sheen_band
    hair = base[None, None, :] * lum[..., None] + np.array([44.0, 32.0, 20.0]) * (0.6 * sheen_band)[..., None]
    # a little of the blue backdrop shows through and lights the thin outer hair
    rim = np.clip(1 - hair_alpha, 0, 1) * (hair_alpha > 0.02)
    hair = hair + (BACKDROP * 0.25)[None, None, :] * rim[..., None]
    img = over(img, hair, hair_alpha)

    # Stray strands: thin curling hairs from the outline into the air.
    img = stray_hairs(rng, img, head_centre=(cx, 330.0))

    # The camera: a touch of lens softness, then sensor noise, a little stronger in the darks.
    img = blur(img, 1) * 0.55 + img * 0.45
    lumin = img.mean(axis=2, keepdims=True)
    noise = rng.normal(0, 1, (H, W, 1)) * (2.2 + 2.5 * (1 - lumin / 255.0))
    chroma = rng.normal(0, 1.1, (H, W, 3))
    img = img + noise + chroma
    return np.clip(img + 0.5, 0, 255).astype(np.uint8)


def stray_hairs(rng, img, head_centre):
    """Strands leave the hair's outline outward and curl down under their weight."""
    cov = np.zeros((H, W))
    col = np.zeros((H, W, 3))
    hx, hy = head_centre
    for _ in range(260):
        if rng.uniform() < 0.45:
            # from the head, mostly its sides
            a = rng.uniform(-np.pi, 0) if rng.uniform() < 0.3 else rng.choice(
                [rng.uniform(-2.8, -2.0), rng.uniform(-1.1, -0.35)])
            px = hx + np.cos(a) * 140 * rng.uniform(0.95, 1.0)
            py = hy + np.sin(a) * 165 * rng.uniform(0.95, 1.0)
            heading = a + rng.normal(0, 0.3)
        else:
            # from the sides of the fall
            s = rng.choice([-1, 1])
            py = rng.uniform(360, 700)
            px = hx + s * (138 + 38 * np.sin((py - 330) / 400 * np.pi * 0.75))
            heading = (0.0 if s > 0 else np.pi) + s * rng.normal(0.35, 0.35)
        length = rng.uniform(20, 110)
        curl = rng.normal(0, 0.012)
        n = int(length * 2.5)
        d = np.empty((n, 2))
        x, y = px, py
        for i in range(n):
            d[i] = (x, y)
            heading += curl + 0.003 * np.cos(heading)    # gravity turns strands downward
            x += np.cos(heading) * 0.4
            y += np.sin(heading) * 0.4
        fade = np.linspace(1.0, 0.1, n) * rng.uniform(0.25, 0.55)
        tone = np.array([96.0, 66.0, 42.0]) * rng.uniform(0.8, 1.6)
        splat(cov, col, d, fade, tone)
    alpha = 1 - np.exp(-cov * 1.6)
    colour = col / np.maximum(cov, 1e-6)[..., None]
    return over(img, colour, alpha)


def splat(cov, col, pts, weight, tone):
    """Adds points with bilinear weights: a strand about a pixel wide."""
    x, y = pts[:, 0], pts[:, 1]
    ok = (x >= 0) & (x < W - 1) & (y >= 0) & (y < H - 1)
    x, y, weight = x[ok], y[ok], weight[ok] * 0.4
    x0, y0 = np.floor(x).astype(int), np.floor(y).astype(int)
    fx, fy = x - x0, y - y0
    for dx, dy, wgt in ((0, 0, (1 - fx) * (1 - fy)), (1, 0, fx * (1 - fy)), (0, 1, (1 - fx) * fy), (1, 1, fx * fy)):
        w = wgt * weight
        np.add.at(cov, (y0 + dy, x0 + dx), w)
        for k in range(3):
            np.add.at(col[..., k], (y0 + dy, x0 + dx), w * tone[k])


# ---- output ----

def write_jpeg(path, pixels, size=None):
    header = b'P6 %d %d 255\n' % (pixels.shape[1], pixels.shape[0])
    resize = ['-resize', size + '!'] if size else []
    subprocess.run(['convert', 'ppm:-'] + resize + ['-quality', '92', '-sampling-factor', '2x2', path],
                   input=header + pixels.tobytes(), check=True)


def read_rgb(path):
    data = subprocess.run(['convert', path, '-depth', '8', 'ppm:-'], stdout=subprocess.PIPE, check=True).stdout
    # P6 <w> <h> <max>\n then the bytes
    fields, pos = [], 2
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(int(data[start:pos]))
    w, h = fields[0], fields[1]
    return np.frombuffer(data[pos + 1:pos + 1 + w * h * 3], dtype=np.uint8).reshape(h, w, 3)


def dominant_colour(p):
    """The picture's most common colour (in steps of 16 per channel), as the mean of its
    pixels in that step."""
    q = (p >> 4).reshape(-1, 3)
    keys = (q[:, 0] << 8) | (q[:, 1] << 4) | q[:, 2]
    top = np.bincount(keys, minlength=4096).argmax()
    return p.reshape(-1, 3)[keys == top].mean(axis=0)


def share_near(p, colour, radius=28):
    return float((np.abs(p - colour).max(axis=2) <= radius).mean())


def shows(shot_path, picture_path):
    """Whether the screenshot shows the picture, judged by its most common colour (for the
    sample, the backdrop's blue): that colour has to cover at least half of what the picture
    would give it, shown fitted into half of the screen or at its own size when smaller."""
    pic = read_rgb(picture_path).astype(np.int32)
    shot = read_rgb(shot_path).astype(np.int32)
    colour = dominant_colour(pic)
    area = min(1.0, 0.5, pic.shape[0] * pic.shape[1] / float(shot.shape[0] * shot.shape[1]))
    needed = 0.5 * share_near(pic, colour) * area
    found = share_near(shot, colour)
    return found >= needed, found, needed, colour


def main():
    if len(sys.argv) == 4 and sys.argv[1] == '--shows':
        ok, found, needed, colour = shows(sys.argv[2], sys.argv[3])
        print('colour %s covers %.3f of the screen, %.3f needed' % (
            '#%02x%02x%02x' % tuple(int(c) for c in colour), found, needed))
        sys.exit(0 if ok else 1)
    if len(sys.argv) == 4 and sys.argv[1] == '--size':
        w, _, h = sys.argv[2].partition('x')
        if not (w.isdigit() and h.isdigit() and 0 < int(w) <= 8000 and 0 < int(h) <= 8000):
            sys.exit(__doc__)
        write_jpeg(sys.argv[3], draw(), '%dx%d' % (int(w), int(h)))
        return
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write_jpeg(sys.argv[1], draw())


if __name__ == '__main__':
    main()
