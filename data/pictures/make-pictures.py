#!/usr/bin/env python3
"""Draws the pictures of the picture panel with ImageMagick.

The panel shows one of the "RedUdado<n>.jpg" pictures of this folder at each
start. They are numbered from 101 so that the panel shows them without a
caption. Run from this folder: ./make-pictures.py
"""
import math
import random
import subprocess

W, H = 1243, 1116


def wave(y0, amp, period, phase, x0=0, x1=W, step=8):
    """An open curve as short segments (polyline and path get closed by
    some ImageMagick builds)."""
    pts = []
    for x in range(x0, x1 + step, step):
        y = y0 + amp * math.sin(2 * math.pi * x / period + phase)
        pts.append(f"{x},{y:.1f}")
    return " ".join(f"line {a} {b}" for a, b in zip(pts, pts[1:]))


def note(x, y, r=22, stem=True, fill="#f4d27a"):
    cmds = [f"fill {fill} stroke none ellipse {x},{y:.1f} {r},{r * 0.7:.1f} 0,360"]
    if stem:
        cmds.append(f"stroke {fill} stroke-width 4 line {x + r - 3},{y:.1f} {x + r - 3},{y - 5 * r:.1f}")
    return cmds


def render(name, background, draws):
    args = ["convert", "-size", f"{W}x{H}"] + background
    for d in draws:
        args += ["-draw", d]
    args += ["-quality", "88", name]
    subprocess.run(args, check=True)


def staff_waves():
    draws = []
    for i in range(5):
        draws.append(f"fill none stroke #e8ecff stroke-width 3 {wave(420 + i * 42, 90, 1100, 0.6)}")
    rnd = random.Random(3)
    for k in range(9):
        x = 120 + k * 118
        y = 420 + 90 * math.sin(2 * math.pi * x / 1100 + 0.6) + rnd.choice([0, 21, 42, 63, 84, 105, 126, 147])
        draws += note(x, y)
    for i in range(5):
        draws.append(f"fill none stroke #9fb4ff66 stroke-width 2 {wave(760 + i * 30, 40, 700, 2.0)}")
    return draws


def sound_rings():
    draws = []
    cx, cy = 300, 820
    for i, r in enumerate(range(80, 1500, 70)):
        alpha = max(0x18, 0xd0 - i * 9)
        draws.append(f"fill none stroke #fff3e0{alpha:02x} stroke-width {max(2, 10 - i // 3)} circle {cx},{cy} {cx + r},{cy}")
    for k in range(7):
        x = 700 + k * 70
        h = 140 + 90 * math.sin(k * 1.3)
        draws.append(f"fill #ffffffb0 stroke none roundrectangle {x},{420 - h:.0f} {x + 34},{420 + h:.0f} 14,14")
    return draws


def keyboard_bubbles():
    draws = []
    top = 820
    white = 54
    for i in range(W // white + 1):
        x = i * white
        draws.append(f"fill #fbfbf7 stroke #2f4f4f stroke-width 2 rectangle {x},{top} {x + white - 2},{H}")
    for i in range(W // white + 1):
        if i % 7 in (0, 1, 3, 4, 5):
            x = i * white + white * 0.66
            draws.append(f"fill #1d2b2b stroke none rectangle {x:.0f},{top} {x + white * 0.62:.0f},{top + 170}")
    rnd = random.Random(7)
    for _ in range(38):
        x = rnd.randint(30, W - 30)
        y = rnd.randint(90, top - 60)
        r = rnd.randint(8, 46)
        draws.append(f"fill #ffffff30 stroke #ffffffaa stroke-width 2 circle {x},{y} {x + r},{y}")
    return draws


def spectrum():
    draws = []
    n = 31
    bw = W / n
    for i in range(n):
        h = 180 + 520 * abs(math.sin(i * 0.37) * math.cos(i * 0.11 + 0.4))
        hue = int(360 * i / n)
        x0 = i * bw + 6
        draws.append(f"fill hsl({hue},70%,58%) stroke none roundrectangle {x0:.0f},{H - 140 - h:.0f} {x0 + bw - 12:.0f},{H - 140} 8,8")
    draws.append(f"fill none stroke #ffffffd0 stroke-width 5 {wave(300, 120, 620, 0.0)}")
    draws.append(f"fill none stroke #ffffff70 stroke-width 3 {wave(300, 60, 310, 1.0)}")
    return draws


render("RedUdado101.jpg", ["radial-gradient:#3b4cc0-#151a3d"], staff_waves())
render("RedUdado102.jpg", ["gradient:#f7a35c-#b6425a"], sound_rings())
render("RedUdado103.jpg", ["gradient:#2a9d8f-#264653"], keyboard_bubbles())
render("RedUdado104.jpg", ["gradient:#1b1b2f-#3a2b5f"], spectrum())
