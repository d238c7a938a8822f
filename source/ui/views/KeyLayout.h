// The geometry of a piano's white keys inside its keyboard rectangle; black keys are placed from it.
#pragma once

#include <vector>

namespace mup
{

/** Design proportions: white keys 48 × 240, black keys 30 × 150, 1-px margins and gaps, so n white
    keys make a keyboard 49n + 1 wide and 242 high. All coordinates are relative to the keyboard
    rectangle's top-left corner. */
struct KeyLayout
{
    int marginX = 1;
    int marginY = 1;
    int gap = 1;
    int offsetX = 0; // centres the keyboard in its rectangle
    int offsetY = 0;
    int whiteKeyHeight = 0;
    int blackKeyWidth = 0;
    int blackKeyHeight = 0;
    float cornerRadius = 3.0f; // of the rounded lower key corners
    std::vector<int> whiteX;   // left edge of each white key, in key order
    std::vector<int> whiteWidth;
    int totalWidth = 0;  // 2·marginX + n·white width + (n − 1)·gap
    int totalHeight = 0; // 2·marginY + whiteKeyHeight

    /** The largest keyboard of n white keys at design proportions that fits width × height; an
        empty layout when nothing fits. */
    static KeyLayout compute (int width, int height, int whiteKeyCount);

    bool isEmpty() const { return whiteX.empty(); }
    int keyTop() const { return offsetY + marginY; }
};

} // namespace mup
