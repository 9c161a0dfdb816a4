// Small pictures made by the scenarios: distinctive colours that no part of the editor's own
// drawing uses, so that they can be found again on the screen.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

// 0x00RRGGBB
const DWORD kRed = 0xE0283C;
const DWORD kGreen = 0x28C850;
const DWORD kBlue = 0x3246DC;
const DWORD kYellow = 0xF0D21E;

// A 24-bit BMP file of w x h whose four quarters are red (top left), green (top right), blue
// (bottom left) and yellow (bottom right).
std::vector<unsigned char> QuartersBmp(int w, int h);

struct Shot;
// Whether the shot shows the quarters picture upright: all four colours, each in its own
// quarter of their common box. why says what is wrong otherwise.
bool ShowsQuarters(const Shot& shot, std::string* why);
// Whether any of the four colours is in the shot.
bool ShowsAnyQuarter(const Shot& shot);

// Bytes that no picture reader takes: a PNG signature followed by text.
std::vector<unsigned char> BrokenPicture();

}  // namespace e2e
