/*
 * Supplies two fixed texts for a web front end: an HTML page with its script, and the screen font
 * as JSON. The script loads the font first, then the top entries, which it shows both as a table
 * and as an 80 by 25 text screen painted glyph by glyph. A file dropped or chosen there is posted,
 * then its state is polled until it is no longer queued, and a verdict refreshes the entries. The
 * JSON keys height, glyphs and unicode are a contract with that script and must change on both
 * sides together.
 */
#include "hall/hall_page.h"

#include <nlohmann/json.hpp>

#include "platform/codepage437.h"
#include "platform/font_data.h"

namespace hall {
namespace {

// Packs each three bytes into 24 bits and cuts these into four digits of six bits. The bytes 4D 61
// 6E hex make the digit values 19, 22, 5 and 46, giving "TWFu". The single byte 4D gives 19 and
// 16, then two signs of padding: "TQ==". A size of zero gives an empty text.
std::string base64(const std::uint8_t* bytes, std::size_t size) {
    // The page decodes with atob, which knows this alphabet; the URL variant with - and _ would
    // make it throw.
    static constexpr char DIGITS[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < size; i += 3) {
        // Bytes beyond the end count as zero, and the tests keep the last, partial group from
        // reading past the array.
        const std::uint32_t group = std::uint32_t(bytes[i]) << 16 |
                                    (i + 1 < size ? std::uint32_t(bytes[i + 1]) << 8 : 0) |
                                    (i + 2 < size ? bytes[i + 2] : 0);
        // Shifts bind tighter than &, so each digit is the shifted group masked to its low six
        // bits, a value from 0 to 63 that always falls inside DIGITS.
        text += DIGITS[group >> 18 & 63];
        text += DIGITS[group >> 12 & 63];
        // The first two digits are always real, as even one byte reaches into the second. The
        // third needs a second byte and the fourth a third byte; padding stands in for each that
        // is lacking.
        text += i + 1 < size ? DIGITS[group >> 6 & 63] : '=';
        text += i + 2 < size ? DIGITS[group & 63] : '=';
    }
    return text;
}

// The names are set as textContent and drawn glyph by glyph: never read as markup.
constexpr const char* PAGE = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Kelvox Hall of Fame</title>
<style>
  body { background: #000; color: #aaa; font-family: monospace; margin: 0; padding: 1em; }
  main { max-width: 960px; margin: 0 auto; }
  canvas { width: 100%; image-rendering: pixelated; display: block; background: #0000aa; }
  table { border-collapse: collapse; margin-top: 1em; width: 100%; }
  td, th { padding: 0 0.6em; text-align: left; white-space: pre; }
  th { color: #ffff55; background: #aa0000; }
  tbody tr:nth-child(odd) { background: #000055; }
  a { color: #55ffff; }
  #drop { margin-top: 1em; padding: 1.5em; border: 2px dashed #555; text-align: center; }
  #drop.over { border-color: #ffff55; color: #ffff55; }
  #verdict { white-space: pre-wrap; }
</style>
</head>
<body>
<main>
<canvas id="screen" width="640" height="350" aria-hidden="true"></canvas>
<table>
  <thead><tr><th>#</th><th>SCORE</th><th>LVL</th><th>PLAYER'S NAME</th><th></th></tr></thead>
  <tbody id="entries"></tbody>
</table>
<div id="drop">Drop a recording here to send it to the Hall, or
  <input type="file" id="file"> as <input id="name" maxlength="20" placeholder="your name"></div>
<p id="verdict"></p>
</main>
<script>
"use strict";
const COLOURS = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500",
  "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55",
  "#ffffff"];
const BLUE = 1, RED = 4, LIGHTGRAY = 7, YELLOW = 14, BLACK = 0, WHITE = 15;
let font = null;
const cells = [];

function put(col, row, text, fg, bg) {
  for (const ch of text) {
    if (col > 80) break;
    cells[(row - 1) * 80 + col - 1] = { code: font.bytes.get(ch.codePointAt(0)) ?? 0x3f, fg, bg };
    ++col;
  }
}

function draw() {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d");
  const image = context.createImageData(640, 25 * font.height);
  for (let i = 0; i < 80 * 25; ++i) {
    const cell = cells[i] ?? { code: 32, fg: WHITE, bg: BLUE };
    const fg = COLOURS[cell.fg], bg = COLOURS[cell.bg];
    const rgb = (c) => [1, 3, 5].map((k) => parseInt(c.substr(k, 2), 16));
    const [f, b] = [rgb(fg), rgb(bg)];
    for (let y = 0; y < font.height; ++y) {
      const bits = font.glyphs[cell.code * font.height + y];
      for (let x = 0; x < 8; ++x) {
        const on = bits & (0x80 >> x);
        const at = (((Math.floor(i / 80) * font.height + y) * 640) + (i % 80) * 8 + x) * 4;
        const c = on ? f : b;
        image.data.set([c[0], c[1], c[2], 255], at);
      }
    }
  }
  canvas.height = 25 * font.height;
  context.putImageData(image, 0, 0);
}

function pad(value, width) { return String(value).padStart(width, " "); }

function showScreen(entries) {
  cells.length = 0;
  const blank = " ".repeat(80);
  for (let row = 1; row <= 25; ++row) put(1, row, blank, WHITE, BLUE);
  for (let row = 1; row <= 3; ++row) put(1, row, blank, BLACK, LIGHTGRAY);
  put(20, 2, "Kelvox's Hall of Fame: the Greatest Top Forty Scores", BLACK, LIGHTGRAY);
  put(1, 4, "        SCORE LVL  PLAYER'S NAME                SCORE LVL  PLAYER'S NAME        ",
      YELLOW, RED);
  entries.slice(0, 40).forEach((entry, i) => {
    const col = i < 20 ? 3 : 43, row = (i % 20) + 5;
    put(col, row, `${pad(entry.place, 2)}- ${pad(entry.score, 7)} ${pad(entry.level, 3)}  `,
        WHITE, BLUE);
    put(col + 17, row, entry.name, WHITE, BLUE);
  });
  draw();
}

function watchUrl(entry) {
  const file = new URL(`/api/recordings/${entry.recording}/file`, location.href);
  return `/play/index.html?replay=${encodeURIComponent(file.href)}`;
}

function showTable(entries) {
  const body = document.getElementById("entries");
  body.replaceChildren();
  for (const entry of entries) {
    const row = document.createElement("tr");
    row.className = "entry";
    for (const value of [entry.place, entry.score, entry.level, entry.name]) {
      const cell = document.createElement("td");
      cell.textContent = String(value);
      row.append(cell);
    }
    row.children[3].className = "name";
    const link = document.createElement("a");
    link.textContent = "Watch";
    link.className = "watch";
    link.href = watchUrl(entry);
    const cell = document.createElement("td");
    cell.append(link);
    row.append(cell);
    body.append(row);
  }
}

async function refresh() {
  const entries = await (await fetch("/api/top?n=40")).json();
  showTable(entries);
  if (font) showScreen(entries);
}

async function send(file) {
  const verdict = document.getElementById("verdict");
  const name = document.getElementById("name").value;
  const query = name ? `?name=${encodeURIComponent(name)}` : "";
  const sent = await fetch(`/api/recordings${query}`, { method: "POST", body: await file.text() });
  const answer = await sent.json();
  if (!sent.ok) { verdict.textContent = `Refused: ${answer.error}`; return; }
  verdict.textContent = "Sent: replaying it...";
  for (let i = 0; i < 600; ++i) {
    const state = await (await fetch(`/api/recordings/${answer.id}`)).json();
    if (state.status !== "queued") {
      verdict.textContent = state.status === "verified"
        ? `Verified: ${state.games.map((g) => `${g.name} ${g.score} (level ${g.level})`).join(", ") || "no game"}`
        : `Refused: ${state.reason}`;
      verdict.dataset.status = state.status;
      await refresh();
      return;
    }
    await new Promise((done) => setTimeout(done, 200));
  }
}

const drop = document.getElementById("drop");
drop.addEventListener("dragover", (event) => { event.preventDefault(); drop.classList.add("over"); });
drop.addEventListener("dragleave", () => drop.classList.remove("over"));
drop.addEventListener("drop", (event) => {
  event.preventDefault();
  drop.classList.remove("over");
  if (event.dataTransfer.files.length > 0) send(event.dataTransfer.files[0]);
});
document.getElementById("file").addEventListener("change", (event) => {
  if (event.target.files.length > 0) send(event.target.files[0]);
});

(async () => {
  const loaded = await (await fetch("/hall-font.json")).json();
  const glyphs = Uint8Array.from(atob(loaded.glyphs), (c) => c.charCodeAt(0));
  const bytes = new Map(loaded.unicode.map((code, byte) => [code, byte]));
  font = { height: loaded.height, glyphs, bytes };
  await refresh();
  document.body.dataset.ready = "1";
})();
</script>
</body>
</html>
)html";

} // namespace

// The literal is copied into a string on the first call only. Callers share that one object by
// reference, and it lasts until the program's static objects are destroyed.
const std::string& hall_page() {
    static const std::string page = PAGE;
    return page;
}

const std::string& hall_font_json() {
    // The lambda runs once, when the first call initialises the static; the language makes calls
    // from other threads wait for it to finish. Later calls return the finished text without
    // encoding the font again.
    static const std::string json = [] {
        nlohmann::json unicode = nlohmann::json::array();
        // The position in the array is the code page byte, so the order must be kept: the page
        // turns the array round into a map from code point to byte, and a character it can't find
        // there is drawn as byte 3F hex, the question mark. The counter is an int because an 8-bit
        // one would wrap from 255 to 0 and the loop would not end.
        for (int byte = 0; byte < 256; ++byte)
            unicode.push_back(std::uint32_t(pc::cp437_to_unicode(std::uint8_t(byte))));
        // A braced list of pairs that each start with a string becomes a JSON object. The glyph
        // bytes go in as base64 because a JSON string has to be valid UTF-8, which raw bitmap
        // bytes need not be. The page looks up row y of a glyph at code * height + y, so the table
        // must hold height bytes for each code, in code order: with a height of 14, glyph 65
        // starts at byte 910.
        return nlohmann::json{{"height", pc::FONT14_HEIGHT},
                              {"glyphs", base64(pc::FONT_8X14.data(), pc::FONT_8X14.size())},
                              {"unicode", unicode}}
            .dump();
    }();
    return json;
}

} // namespace hall
