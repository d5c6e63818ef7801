#!/usr/bin/env python3
"""Stages the app's asset bundle from assets/asset_sources.json.

Every staged file is made from a source named there, never copied by hand:
SVG icons from npm @tabler/icons, emoji pictures from npm emoji-datasource-google
(WebP made by the vips command), fonts from Debian fonts-manrope and npm
@fontsource/fuzzy-bubbles (TrueType made with fontTools), and the rest drawn by
quorvel-asset-maker (libvips) and encoded by ffmpeg. Only what changed is made
again: each file's recipe and inputs are hashed and kept in <root>/.stage_state.json.

Run by the CMake target quorvel_assets; python3's standard library plus the
Debian tools only (fontTools is Debian's python3-fonttools, hence /usr/bin/python3).
"""

import argparse
import concurrent.futures
import copy
import hashlib
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

BUNDLE = "lib/domains/shared/assets"
STATE = ".stage_state.json"
TABLER = "@tabler/icons/icons"
EMOJI = "emoji-datasource-google/img/google/64"
EMOJI_CANVAS = 80
EMOJI_FRAMES = 12

# The letters each app language writes, all of which the handwriting font must hold.
LETTERS = {
    "en": "abcdefghijklmnopqrstuvwxyz",
    "fr": "àâæçéèêëîïôœùûüÿ",
    "es": "áéíñóúü",
    "de": "äöüß",
    "nl": "áéíóúàèëïöü",
    "it": "àèéìíîòóùú",
}
CAPITALS = {"ß": "ẞ"}

LICENSES = {
    "tabler-icons.txt": "node:@tabler/icons/LICENSE",
    "emoji-datasource-google.txt": "node:emoji-datasource-google/LICENSE",
    "fuzzy-bubbles.txt": "node:@fontsource/fuzzy-bubbles/LICENSE",
    "manrope.txt": "/usr/share/doc/fonts-manrope/copyright",
}


class StageError(Exception):
    pass


def letters_of(languages):
    wanted = set()
    for language in languages:
        if language not in LETTERS:
            raise StageError(f"no letter list for language {language!r}")
        for letter in LETTERS[language]:
            wanted.add(letter)
            wanted.add(CAPITALS.get(letter, letter.upper()))
    return sorted(wanted)


class Stager:
    def __init__(self, args):
        self.sources = os.path.abspath(args.sources)
        self.node_modules = os.path.abspath(args.node_modules)
        self.maker = os.path.abspath(args.maker) if args.maker else None
        self.root = os.path.abspath(args.root)
        self.font_manifest = os.path.abspath(args.font_manifest) if args.font_manifest else None
        self.translations = os.path.abspath(args.translations) if args.translations else None
        self.workers = max(1, args.jobs)
        self._hashes = {}
        self._tools = {}
        self.inputs = set()

    # --- inputs -------------------------------------------------------------

    def node_file(self, relative):
        path = os.path.join(self.node_modules, relative)
        if not os.path.isfile(path):
            package = relative.split("/")[0] if not relative.startswith("@") else "/".join(relative.split("/")[:2])
            raise StageError(f"{path} not found: npm package {package} missing (scripts/install-deps.sh runs npm ci)")
        return path

    def tool(self, name):
        if name not in self._tools:
            path = shutil.which(name)
            if path is None:
                raise StageError(f"{name} not found (scripts/install-deps.sh installs it)")
            self._tools[name] = path
        return self._tools[name]

    def digest(self, path):
        if path not in self._hashes:
            sha = hashlib.sha256()
            with open(path, "rb") as f:
                for block in iter(lambda: f.read(1 << 20), b""):
                    sha.update(block)
            self._hashes[path] = sha.hexdigest()
        return self._hashes[path]

    # --- recipes ------------------------------------------------------------

    def tasks(self):
        with open(self.sources, encoding="utf-8") as f:
            table = json.load(f)
        tasks = []
        for entry in table["entries"] + table.get("dataIcons", []) + table.get("toolkitIcons", []):
            tasks.append(self.entry_task(entry))
        for font in table.get("fonts", []):
            tasks.append(self.font_task(font))
        if self.font_manifest:
            tasks.append({"path": f"{BUNDLE}/fonts/font_manifest.json", "how": "copy", "inputs": [self.font_manifest]})
        if self.translations:
            for name in sorted(os.listdir(self.translations)):
                if name.endswith(".json"):
                    source = os.path.join(self.translations, name)
                    tasks.append({"path": f"{BUNDLE}/translations/{name}", "how": "copy", "inputs": [source]})
        for name, source in LICENSES.items():
            path = self.node_file(source[5:]) if source.startswith("node:") else source
            if os.path.isfile(path):
                tasks.append({"path": f"{BUNDLE}/licenses/{name}", "how": "copy", "inputs": [path]})
        seen = set()
        for task in tasks:
            if not task["path"].startswith(BUNDLE + "/") or ".." in task["path"].split("/"):
                raise StageError(f"{task['path']} is not a path inside {BUNDLE}")
            if task["path"] in seen:
                raise StageError(f"{task['path']} is staged twice")
            seen.add(task["path"])
        return tasks

    def entry_task(self, entry):
        path = entry["path"]
        extension = os.path.splitext(path)[1]
        if "tabler" in entry:
            return {"path": path, "how": "svg", "flip": entry.get("flip"),
                    "inputs": [self.node_file(f"{TABLER}/{entry['tabler']}.svg")]}
        if "emoji" in entry:
            source = self.node_file(f"{EMOJI}/{entry['emoji']}.png")
            if "motion" in entry:
                return {"path": path, "how": "emoji_animation", "motion": entry["motion"], "inputs": [source],
                        "tool": self.tool_version("vips")}
            if extension == ".png":
                return {"path": path, "how": "copy", "inputs": [source]}
            return {"path": path, "how": "emoji_webp", "inputs": [source], "tool": self.tool_version("vips")}
        if "make" in entry:
            if not self.maker:
                raise StageError(f"{entry['name']} needs quorvel-asset-maker (--maker)")
            make = copy.deepcopy(entry["make"])
            inputs = [self.maker]
            for glyph in make.get("glyphs", []):
                glyph["file"] = self.node_file(f"{TABLER}/{glyph['icon']}.svg")
                inputs.append(glyph["file"])
            task = {"path": path, "how": "make", "make": make, "inputs": inputs}
            if make["kind"] == "video":
                task["how"] = "video"
                task["tool"] = self.tool_version("ffmpeg")
            return task
        raise StageError(f"{entry.get('name', path)} names no source")

    def font_task(self, font):
        if "file" in font:
            return {"path": font["path"], "how": "copy", "inputs": [font["file"]]}
        inputs = [self.node_file(font["woff"])]
        if "borrow" in font:
            inputs.append(self.node_file(font["borrow"]))
        return {"path": font["path"], "how": "woff", "letters": font.get("letters", []), "inputs": inputs,
                "tool": self.fonttools_version()}

    def tool_version(self, name):
        key = name + "-version"
        if key not in self._tools:
            flag = "-version" if name == "ffmpeg" else "--version"
            result = subprocess.run([self.tool(name), flag], capture_output=True, text=True, check=True)
            self._tools[key] = result.stdout.splitlines()[0] if result.stdout else name
        return self._tools[key]

    def fonttools_version(self):
        try:
            import fontTools
        except ImportError as error:
            raise StageError("fontTools not found: run this with Debian's python3 (python3-fonttools)") from error
        return "fontTools " + fontTools.version

    def key(self, task):
        recipe = {k: v for k, v in task.items() if k != "inputs"}
        sha = hashlib.sha256(json.dumps(recipe, sort_keys=True).encode())
        for path in task["inputs"]:
            if not os.path.isfile(path):
                raise StageError(f"{task['path']}: input {path} not found")
            self.inputs.add(path)
            sha.update(self.digest(path).encode())
        return sha.hexdigest()

    # --- makers -------------------------------------------------------------

    def out(self, task):
        return os.path.join(self.root, task["path"])

    def seal(self, task):
        """The staged file's size and time, so a file changed or removed in the bundle is made again."""
        try:
            info = os.stat(self.out(task))
        except FileNotFoundError:
            return None
        return [info.st_size, info.st_mtime_ns]

    def finish(self, task, partial):
        os.replace(partial, self.out(task))

    def partial(self, task):
        target = self.out(task)
        base, extension = os.path.splitext(os.path.basename(target))
        return os.path.join(os.path.dirname(target), f".partial-{base}{extension}")

    def run(self, command, **kwargs):
        result = subprocess.run(command, capture_output=True, text=True, **kwargs)
        if result.returncode != 0:
            raise StageError(f"{' '.join(command)} failed:\n{result.stderr.strip()}")
        return result

    def make_copy(self, task):
        partial = self.partial(task)
        shutil.copyfile(task["inputs"][0], partial)
        self.finish(task, partial)

    def make_svg(self, task):
        with open(task["inputs"][0], encoding="utf-8") as f:
            text = f.read()
        if task.get("flip") == "x":
            # Mirror left to right within the icon's 24-wide box.
            start = text.index(">", text.index("<svg")) + 1
            end = text.rindex("</svg>")
            text = text[:start] + '<g transform="matrix(-1 0 0 1 24 0)">' + text[start:end] + "</g>" + text[end:]
        elif task.get("flip"):
            raise StageError(f"{task['path']}: unknown flip {task['flip']!r}")
        partial = self.partial(task)
        with open(partial, "w", encoding="utf-8") as f:
            f.write(text)
        self.finish(task, partial)

    def make_emoji_webp(self, task):
        partial = self.partial(task)
        self.run([self.tool("vips"), "webpsave", task["inputs"][0], partial, "--Q", "90", "--strip"])
        self.finish(task, partial)

    def make_emoji_animation(self, task):
        # Frames of the emoji moved on a fixed canvas, joined into one strip that
        # webpsave writes as pages.
        vips = self.tool("vips")
        motion = task["motion"]
        with tempfile.TemporaryDirectory(prefix="quorvel-emoji-") as work:
            frames = []
            for index in range(EMOJI_FRAMES):
                wave = math.sin(2 * math.pi * index / EMOJI_FRAMES)
                rise = (1 - math.cos(2 * math.pi * index / EMOJI_FRAMES)) / 2
                scale, angle, dx, dy = 1.0, 0.0, 0, 0
                if motion == "pulse":
                    scale = 1 + 0.12 * rise
                elif motion == "wobble":
                    angle = 12 * wave
                elif motion == "wave":
                    angle = 20 * wave
                elif motion == "bounce":
                    dy = round(-6 * rise)
                elif motion == "push":
                    dx = round(6 * rise)
                else:
                    raise StageError(f"{task['path']}: unknown motion {motion!r}")
                moved = os.path.join(work, f"moved{index}.v")
                centred = os.path.join(work, f"centred{index}.v")
                frame = os.path.join(work, f"frame{index}.v")
                self.run([vips, "similarity", task["inputs"][0], moved, "--scale", f"{scale:.4f}",
                          "--angle", f"{angle:.4f}"])
                self.run([vips, "gravity", moved, centred, "centre", str(EMOJI_CANVAS), str(EMOJI_CANVAS)])
                # "--": offsets may be negative.
                self.run([vips, "embed", "--", centred, frame, str(dx), str(dy), str(EMOJI_CANVAS), str(EMOJI_CANVAS)])
                frames.append(frame)
            # One join at a time: 8.14's arrayjoin command crashes on a list of files.
            strip = frames[0]
            for index, frame in enumerate(frames[1:]):
                joined = os.path.join(work, f"strip{index}.v")
                self.run([vips, "join", strip, frame, joined, "vertical"])
                strip = joined
            partial = self.partial(task)
            self.run([vips, "webpsave", strip, partial, "--page-height", str(EMOJI_CANVAS), "--Q", "90", "--strip"])
            self.finish(task, partial)

    def make_woff(self, task):
        from fontTools.ttLib import TTFont

        font = TTFont(task["inputs"][0])
        font.flavor = None
        donor = TTFont(task["inputs"][1]) if len(task["inputs"]) > 1 else None
        wanted = letters_of(task["letters"])
        missing = [c for c in wanted if ord(c) not in font.getBestCmap()]
        if missing and donor is not None:
            for letter in missing:
                if ord(letter) in donor.getBestCmap():
                    borrow_glyph(font, donor, letter)
        missing = [c for c in wanted if ord(c) not in font.getBestCmap()]
        if missing:
            raise StageError(f"{task['path']}: the font lacks {''.join(missing)}")
        partial = self.partial(task)
        font.save(partial)
        with open(partial, "rb") as f:
            if f.read(4) != b"\x00\x01\x00\x00":
                raise StageError(f"{task['path']}: not written as TrueType")
        self.finish(task, partial)

    def make_batch(self, tasks):
        """The maker's jobs in one run; videos come back as frames for ffmpeg."""
        if not tasks:
            return
        with tempfile.TemporaryDirectory(prefix="quorvel-maker-") as work:
            jobs = []
            for task in tasks:
                out = os.path.join(work, f"video{len(jobs)}") if task["how"] == "video" else self.out(task)
                task["_out"] = out
                jobs.append({"out": out, "make": task["make"]})
            jobs_file = os.path.join(work, "jobs.json")
            with open(jobs_file, "w", encoding="utf-8") as f:
                json.dump({"jobs": jobs}, f)
            self.run([self.maker, jobs_file])
            for task in tasks:
                if task["how"] == "video":
                    partial = self.partial(task)
                    fps = str(task["make"].get("fps", 30))
                    self.run([self.tool("ffmpeg"), "-nostdin", "-loglevel", "error", "-y", "-framerate", fps,
                              "-i", os.path.join(task["_out"], "frame_%03d.png"), "-c:v", "libx264",
                              "-pix_fmt", "yuv420p", "-threads", "1", "-movflags", "+faststart",
                              "-map_metadata", "-1", "-fflags", "+bitexact", partial])
                    self.finish(task, partial)
                elif not os.path.isfile(task["_out"]):
                    raise StageError(f"{task['path']}: the maker wrote nothing")

    # --- the run ------------------------------------------------------------

    def stage(self):
        os.makedirs(self.root, exist_ok=True)
        state_path = os.path.join(self.root, STATE)
        try:
            with open(state_path, encoding="utf-8") as f:
                old = json.load(f)
        except (OSError, ValueError):
            old = {}
        tasks = self.tasks()
        new = {}
        todo = []
        for task in tasks:
            key = self.key(task)
            new[task["path"]] = key
            if old.get(task["path"]) != [key, self.seal(task)]:
                todo.append(task)
        for task in todo:
            os.makedirs(os.path.dirname(self.out(task)), exist_ok=True)
        # Files of entries that left the table go too.
        for path in sorted(set(old) - set(new)):
            try:
                os.remove(os.path.join(self.root, path))
            except FileNotFoundError:
                pass
        # Whatever fails leaves its key out, so the next run makes it again.
        pending = {task["path"] for task in todo}
        done = {task["path"]: old[task["path"]] for task in tasks if task["path"] not in pending}
        failures = []
        makers = {"copy": self.make_copy, "svg": self.make_svg, "emoji_webp": self.make_emoji_webp,
                  "emoji_animation": self.make_emoji_animation, "woff": self.make_woff}
        with concurrent.futures.ThreadPoolExecutor(max_workers=self.workers) as pool:
            futures = {pool.submit(makers[t["how"]], t): t for t in todo if t["how"] in makers}
            batch = [t for t in todo if t["how"] not in makers]
            try:
                self.make_batch(batch)
                for task in batch:
                    done[task["path"]] = [new[task["path"]], self.seal(task)]
            except (StageError, OSError) as error:
                failures.append(str(error))
            for future in concurrent.futures.as_completed(futures):
                task = futures[future]
                try:
                    future.result()
                    done[task["path"]] = [new[task["path"]], self.seal(task)]
                except (StageError, OSError, subprocess.SubprocessError) as error:
                    failures.append(f"{task['path']}: {error}")
        with open(state_path + ".partial", "w", encoding="utf-8") as f:
            json.dump(done, f, sort_keys=True)
        os.replace(state_path + ".partial", state_path)
        if failures:
            raise StageError("\n".join(failures))
        print(f"assets: {len(todo)} made, {len(tasks) - len(todo)} unchanged, in {self.root}")

    def write_depfile(self, depfile, stamp):
        def escaped(path):
            return path.replace("\\", "\\\\").replace(" ", "\\ ").replace("#", "\\#").replace("$", "$$")

        inputs = sorted(self.inputs | {self.sources})
        with open(depfile, "w", encoding="utf-8") as f:
            f.write(escaped(stamp) + ": " + " \\\n  ".join(escaped(p) for p in inputs) + "\n")
        with open(stamp, "w", encoding="utf-8") as f:
            f.write("staged\n")


def borrow_glyph(font, donor, letter):
    """Copies a letter's glyph (and the parts it is built of) from another subset of the same family."""
    def take(name):
        if name in font["glyf"].glyphs:
            return
        glyph = donor["glyf"][name]
        if glyph.isComposite():
            for component in glyph.components:
                take(component.glyphName)
        font.setGlyphOrder(font.getGlyphOrder() + [name])
        font["glyf"][name] = copy.deepcopy(glyph)
        font["hmtx"][name] = donor["hmtx"][name]

    name = donor.getBestCmap()[ord(letter)]
    take(name)
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap[ord(letter)] = name


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sources", required=True, help="assets/asset_sources.json")
    parser.add_argument("--node-modules", required=True, help="the root node_modules folder")
    parser.add_argument("--maker", help="the quorvel-asset-maker program")
    parser.add_argument("--root", required=True, help="the staging root; files go to <root>/" + BUNDLE)
    parser.add_argument("--font-manifest", help="the app's font manifest, staged beside the fonts")
    parser.add_argument("--translations", help="the app's translation files, staged as they are")
    parser.add_argument("--depfile", help="write the inputs as a Makefile-style depfile of --stamp")
    parser.add_argument("--stamp", help="the file touched after a complete run")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1), help="tools run at once")
    args = parser.parse_args()
    stager = Stager(args)
    try:
        stager.stage()
        if args.stamp:
            stager.write_depfile(args.depfile or args.stamp + ".d", os.path.abspath(args.stamp))
    except StageError as error:
        print(f"stage_assets: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
