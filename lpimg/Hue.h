// The hue byte on a 0..255 circle (red 0, green 85, blue 170, sectors of 255/6), shared by
// the HSB pixel form and the colour-key matting so that both agree on every key colour.
#pragma once

namespace lpimg {

inline int HueByte(int r, int g, int b)
{
    const int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    if (mx == mn)
        return 0;
    const int d = 6 * (mx - mn);
    int h;
    if (r == mx)
        h = (g - b) * 255 / d;
    else if (g == mx)
        h = (b - r) * 255 / d + 85;
    else
        h = (r - g) * 255 / d - 86;
    return h & 255;
}

}  // namespace lpimg
