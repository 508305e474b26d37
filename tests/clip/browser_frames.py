#!/usr/bin/env python3
"""The clip of a recording (dotrun --export), opened in a real browser.

    browser_frames.py BIN_DIR RECORDING

The recording is shifted so that the name comes 2.345 s after the program's
start (a game's clock counts from the name). dotrun --export writes a clip of
it from --from to --to with no display at all; headless Chromium decodes the
GIF (ImageDecoder) and compares the frame it shows at each chosen moment with
the board dotrun-replay writes for the recording cut at that moment (its
lines up to the first event after it). Chromium also checks that no two
frames in a row are equal (equal ones are merged) and that the frames last
as long as the clip. A second export on the offscreen platform must give the
same bytes, and an export over an existing file is refused without --force.
"""
import base64
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

BIN, RECORDING = sys.argv[1], sys.argv[2]
SHIFT = 2345
FROM, TO = 1000, 7500  # game time, ms
STEP = 20

failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text)


def run(args, env=None, **kw):
    return subprocess.run(args, env=env, capture_output=True, timeout=120, **kw)


work = tempfile.mkdtemp(prefix="dotrun-clip.")
try:
    # The shifted recording: the program starts at 0, the name comes later.
    lines = open(RECORDING, encoding="utf-8").read().split("\n")
    first_at = next(k for k, line in enumerate(lines) if line.startswith("at "))
    shifted = lines[:first_at] + ["at 0"]
    for line in lines[first_at:]:
        m = re.fullmatch(r"at (\d+)", line)
        shifted.append("at %d" % (int(m.group(1)) + SHIFT) if m else line)
    rec = os.path.join(work, "game.rec")
    with open(rec, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(shifted))

    # Where the name is and which events follow it, on the game's clock.
    name_at = None
    clock = 0
    events = []  # (game time, line index) of each at after the name
    for k, line in enumerate(shifted):
        m = re.fullmatch(r"at (\d+)", line)
        if m:
            clock = int(m.group(1))
            if name_at is not None:
                events.append((clock - name_at, k))
        elif line.startswith("name") and name_at is None:
            name_at = clock
    boxes = [t for (t, k) in events if k + 1 < len(shifted) and shifted[k + 1] == "box"]

    home = os.path.join(work, "home")
    os.mkdir(home)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "data"), LC_ALL="C.UTF-8")
    clip = os.path.join(work, "clip.gif")
    span = ["--from", "0:01", "--to", "0:07.5"]
    r = run([os.path.join(BIN, "dotrun"), "--export", rec, clip] + span, env=env)
    if r.returncode != 0 or not os.path.isfile(clip):
        fail("export without a display: status %d, %s" % (r.returncode, r.stderr.decode(errors="replace")))
        raise SystemExit(1)
    again = os.path.join(work, "again.gif")
    r = run([os.path.join(BIN, "dotrun"), "--export", rec, again] + span, env=dict(env, QT_QPA_PLATFORM="offscreen"))
    if r.returncode != 0 or open(again, "rb").read() != open(clip, "rb").read():
        fail("the offscreen export differs: status %d, %s" % (r.returncode, r.stderr.decode(errors="replace")))
    before = open(again, "rb").read()
    r = run([os.path.join(BIN, "dotrun"), "--export", rec, again], env=env)
    if r.returncode != 1 or open(again, "rb").read() != before or "--force" not in r.stderr.decode():
        fail("an existing file was not refused: status %d, %s" % (r.returncode, r.stderr.decode(errors="replace")))

    # The moments: the clip's ends, each box, and around a few events (the
    # slot that holds the event and the one before it).
    def slot(t):  # the moment of the slot that shows an event at t
        return FROM + -(-(t - FROM) // STEP) * STEP

    moments = {FROM, TO}
    inside = [t for (t, k) in events if FROM < t <= TO]
    for t in boxes + inside[:: max(1, len(inside) // 6)]:
        if FROM < t <= TO:
            moments.update({slot(t), slot(t) - STEP})
    moments = sorted(m for m in moments if FROM <= m <= TO)

    # dotrun-replay's board for the recording cut at each moment.
    pictures = {}
    for m in moments:
        cut = []
        for line in shifted:
            a = re.fullmatch(r"at (\d+)", line)
            if a and name_at is not None and int(a.group(1)) > name_at + m and any(l.startswith("name") for l in cut):
                break
            cut.append(line)
        png = os.path.join(work, "board-%d.png" % m)
        directory = os.path.join(work, "replay-%d" % m)
        os.mkdir(directory)
        shutil.copy(os.path.join(BIN, "map.dat"), directory)
        r = run([os.path.join(BIN, "dotrun-replay"), directory],
                input=("\n".join(cut) + "\nimage " + png + "\n").encode(), env=dict(env, QT_QPA_PLATFORM="offscreen"))
        if not os.path.isfile(png):
            fail("dotrun-replay gave no board at %d ms: %s" % (m, r.stderr.decode(errors="replace")))
            raise SystemExit(1)
        pictures[m] = base64.b64encode(open(png, "rb").read()).decode()

    page = os.path.join(work, "page.html")
    with open(page, "w") as f:
        f.write("""<!DOCTYPE html><html><body><script>
const clip = Uint8Array.from(atob("%s"), c => c.charCodeAt(0));
const boards = %s;
const from = %d;
function pixels(source, w, h) {
  const canvas = new OffscreenCanvas(w, h);
  const g = canvas.getContext("2d");
  g.drawImage(source, 0, 0);
  return g.getImageData(0, 0, w, h).data;
}
function differ(a, b) {
  let n = 0;
  for (let k = 0; k < a.length; k += 4)
    if (a[k] != b[k] || a[k + 1] != b[k + 1] || a[k + 2] != b[k + 2]) ++n;
  return n;
}
(async () => {
  try {
    const decoder = new ImageDecoder({data: clip, type: "image/gif"});
    await decoder.tracks.ready;
    await decoder.completed;
    const count = decoder.tracks.selectedTrack.frameCount;
    const frames = [];
    let total = 0;
    for (let k = 0; k < count; ++k) {
      const {image} = await decoder.decode({frameIndex: k});
      frames.push({start: total, duration: image.duration / 1000,
                   data: pixels(image, image.displayWidth, image.displayHeight),
                   width: image.displayWidth, height: image.displayHeight});
      total += image.duration / 1000;
      image.close();
    }
    let repeats = 0;
    for (let k = 1; k < count; ++k)
      if (differ(frames[k - 1].data, frames[k].data) == 0) ++repeats;
    const moments = [];
    for (const [m, png] of Object.entries(boards)) {
      const img = new Image();
      img.src = "data:image/png;base64," + png;
      await img.decode();
      const t = Number(m) - from;
      const k = frames.findIndex(f => f.start <= t && t < f.start + f.duration);
      moments.push({moment: Number(m), frame: k,
                    differ: k < 0 ? -1 : differ(frames[k].data, pixels(img, img.width, img.height))});
    }
    console.log("RESULT " + JSON.stringify({count, total, repeats, width: frames[0].width,
                                            height: frames[0].height, moments}));
  } catch (e) {
    console.log("RESULT " + JSON.stringify({error: String(e)}));
  }
})();
</script></body></html>""" % (base64.b64encode(open(clip, "rb").read()).decode(), json.dumps(pictures), FROM))

    chromium = shutil.which("chromium")
    if not chromium:
        fail("no chromium: the browser check needs Debian's chromium (scripts/test.sh installs it)")
        raise SystemExit(1)
    # The page logs its result on the console, which Chromium prints on
    # standard error; the browser is ended once it has.
    args = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--user-data-dir=" + os.path.join(work, "browser"),
            "--enable-logging=stderr", "--v=0", "file://" + page]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")
    # Its own session (process group), so that the browser and all its
    # helpers end together. Its temporary folder holds its sockets, whose
    # paths must be short (a build tree's may not be); it goes afterwards.
    browser_tmp = tempfile.mkdtemp(prefix="dotrun-chromium.", dir="/tmp")
    browser = subprocess.Popen(args, env=dict(env, HOME=home, TMPDIR=browser_tmp), stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, start_new_session=True)
    group = browser.pid
    timer = threading.Timer(120, lambda: os.killpg(group, signal.SIGKILL))
    timer.start()
    found = None
    log = []
    for raw in browser.stderr:
        line = raw.decode(errors="replace")
        log.append(line)
        found = re.search(r"RESULT (\{.*\})", line)
        if found:
            break
    timer.cancel()
    # Asked to end, the browser removes its own temporary files; what is
    # left after 10 s is ended outright.
    try:
        os.killpg(group, signal.SIGTERM)
        for _ in range(100):
            browser.poll()  # a leader not yet waited for still counts in its group
            os.killpg(group, 0)
            time.sleep(0.1)
        os.killpg(group, signal.SIGKILL)
    except ProcessLookupError:
        pass
    browser.stderr.close()
    browser.wait()
    shutil.rmtree(browser_tmp, ignore_errors=True)
    if not found:
        fail("chromium gave no result: " + "".join(log)[-2000:])
        raise SystemExit(1)
    result = json.loads(found.group(1))
    if "error" in result:
        fail("chromium: " + result["error"])
        raise SystemExit(1)
    print("chromium: %d frames, %d ms, %d moments compared" % (result["count"], result["total"], len(moments)))
    if (result["width"], result["height"]) != (440, 360):
        fail("the clip is %dx%d, not the board's 440x360" % (result["width"], result["height"]))
    if result["total"] != TO - FROM + STEP:
        fail("the frames last %d ms, not the clip's %d ms" % (result["total"], TO - FROM + STEP))
    if result["repeats"]:
        fail("%d frames equal the one before them" % result["repeats"])
    if not 2 <= result["count"] <= (TO - FROM) // STEP + 1:
        fail("%d frames" % result["count"])
    for m in result["moments"]:
        if m["differ"] != 0:
            fail("at %d ms the clip's frame %d differs from dotrun-replay's board in %d pixels"
                 % (m["moment"], m["frame"], m["differ"]))
finally:
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print("kept " + work)
sys.exit(1 if failures else 0)
