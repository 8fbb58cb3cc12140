"""Reading screenshots without extra Python packages: ImageMagick turns a PNG
(or a crop of it) into a plain PPM, read here into rows of (r, g, b)."""

import re
import subprocess

from desktop import patient


class Image:
    def __init__(self, width, height, pixels):
        self.width = width
        self.height = height
        self.pixels = pixels  # bytes, RGB, row after row

    @classmethod
    def load(cls, path, box=None):
        """The image at path, or its part box = (x, y, width, height)."""
        args = ["convert", str(path)]
        if box:
            x, y, w, h = box
            args += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        data = subprocess.run(args + ["-depth", "8", "ppm:-"], capture_output=True, check=True,
                              timeout=patient(20)).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not header:
            raise ValueError(f"not a binary PPM: {data[:16]!r}")
        width, height = int(header.group(1)), int(header.group(2))
        rest = data[header.end() - 1:]
        return cls(width, height, rest[1:1 + width * height * 3])

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def crop(self, box):
        x0, y0, w, h = box
        rows = [self.pixels[((y0 + y) * self.width + x0) * 3:((y0 + y) * self.width + x0 + w) * 3]
                for y in range(h)]
        return Image(w, h, b"".join(rows))

    def save(self, path):
        header = f"P6\n{self.width} {self.height}\n255\n".encode()
        subprocess.run(["convert", "ppm:-", str(path)], input=header + self.pixels, check=True, timeout=patient(20))


def luminance(rgb):
    """Relative luminance (0 black .. 1 white) of an sRGB colour."""
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    """Contrast ratio of two colours, 1 (same) .. 21 (black on white)."""
    la, lb = sorted((luminance(a), luminance(b)))
    return (lb + 0.05) / (la + 0.05)


def median_colour(colours):
    colours = sorted(colours, key=luminance)
    return colours[len(colours) // 2]


def lettering(image, background, min_contrast=1.5):
    """What is drawn on a plain background: the rows that hold drawn pixels,
    grouped into bands (lines of text), and the drawn pixels' strongest colour.
    Returns (bands as (first row, last row), colour or None)."""
    rows, drawn = [], []
    for y in range(image.height):
        row = [image.at(x, y) for x in range(image.width)]
        marked = [c for c in row if contrast(c, background) >= min_contrast]
        if marked:
            rows.append(y)
            drawn += marked
    bands = []
    for y in rows:
        if bands and y == bands[-1][1] + 1:
            bands[-1][1] = y
        else:
            bands.append([y, y])
    if not drawn:
        return [], None
    # The lettering's own colour: the most distinct tenth of its pixels, not the anti-aliased edges.
    drawn.sort(key=lambda c: contrast(c, background))
    strongest = drawn[len(drawn) * 9 // 10:]
    return [tuple(b) for b in bands], median_colour(strongest)


def column_groups(box_image, before, threshold=24, gap=4):
    """Spans (first x, last x) of the columns where box_image differs from before,
    split where gap or more unchanged columns lie between."""
    columns = [x for x in range(box_image.width)
               if any(max(abs(a - b) for a, b in zip(box_image.at(x, y), before.at(x, y))) > threshold
                      for y in range(box_image.height))]
    groups = []
    for x in columns:
        if groups and x - groups[-1][1] <= gap:
            groups[-1][1] = x
        else:
            groups.append([x, x])
    return [tuple(g) for g in groups]


def ring(image, box, distance=3):
    """The colours on a square ring distance pixels outside box."""
    x, y, w, h = box
    left, top, right, bottom = x - distance, y - distance, x + w - 1 + distance, y + h - 1 + distance
    points = [(px, top) for px in range(left, right + 1)] + [(px, bottom) for px in range(left, right + 1)]
    points += [(left, py) for py in range(top, bottom + 1)] + [(right, py) for py in range(top, bottom + 1)]
    return [image.at(px, py) for px, py in points if 0 <= px < image.width and 0 <= py < image.height]


class IconReading:
    """How the count reads in a tray icon: the lines of lettering in the icon's
    square, their height against the icon's, and their contrast with the bar."""

    def __init__(self, image, box):
        self.image = image
        self.box = box
        self.size = box[3]
        self.background = median_colour(ring(image, box))
        self.bands, self.colour = lettering(image.crop(box), self.background)
        self.contrast = contrast(self.colour, self.background) if self.colour else 1.0

    def drawn(self):
        """Whether anything at all is drawn in the icon's square."""
        return bool(lettering(self.image.crop(self.box), self.background, min_contrast=1.1)[0])

    @property
    def tallest(self):
        return max((last - first + 1 for first, last in self.bands), default=0)

    def __str__(self):
        return (f"{len(self.bands)} line(s) of lettering at rows {self.bands} of a {self.size} px icon, "
                f"colour {self.colour} on {self.background}, contrast {self.contrast:.2f}:1")
