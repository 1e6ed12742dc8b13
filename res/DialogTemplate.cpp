/*
 * Converts dialog units to pixels with the window system's rounding and finds templates by id
 * across the shell and views lists.
 */
#include "res/DialogTemplate.h"

#include <cstdlib>

namespace {
// Win32 MulDiv: a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
    const long long num = static_cast<long long>(a) * b;
    const long long half = std::llabs(c) / 2;
    const bool negative = (num < 0) != (c < 0);
    // Adding half the divisor before dividing the magnitudes rounds halves away from zero: 10 * 7
    // / 4 is (70 + 2) / 4 = 18, and -10 * 7 / 4 gives -18.
    const long long q = (std::llabs(num) + half) / std::llabs(c);
    return static_cast<int>(negative ? -q : q);
}
}  // namespace

int DluToPixelsX(int dlu, const DialogBaseUnits& base) {
    return MulDiv(dlu, base.avgCharWidth, 4);
}
int DluToPixelsY(int dlu, const DialogBaseUnits& base) {
    return MulDiv(dlu, base.fontHeight, 8);
}

PixelRect DluToPixels(int x, int y, int cx, int cy, const DialogBaseUnits& base) {
    return {DluToPixelsX(x, base), DluToPixelsY(y, base), DluToPixelsX(cx, base),
            DluToPixelsY(cy, base)};
}

int AverageCharWidthFromLetters(int advanceOf52Letters) {
    // Dividing by 26 and then halving with +1 rounds sum / 52 to the nearest integer: a sum of 364
    // gives 14, then (14 + 1) / 2 = 7.
    return (advanceOf52Letters / 26 + 1) / 2;
}

const DialogTemplate* FindDialogTemplate(int id) {
    // The shell list is searched first, and the first match wins.
    for (auto list : {ShellDialogTemplates(), ViewsDialogTemplates()})
        for (const DialogTemplate* t : list)
            if (t->id == id) return t;
    return nullptr;
}
