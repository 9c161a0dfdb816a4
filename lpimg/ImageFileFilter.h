// The file dialogs' filter for the pictures the codec library reads: all of them in the first
// entry, then each format on its own, in the "name|patterns|...||" form of the dialogs.
#pragma once

inline constexpr char kImageFileFilter[] =
    "All Image Files|*.bmp;*.jpg;*.jpeg;*.gif;*.pcx;*.tif;*.tiff;*.tga;*.png|Windows Bitmap Files(*.bmp)|*.bmp|"
    "Jpeg Files(*.jpg;*.jpeg)|*.jpg;*.jpeg|Tagged Image File Format(*.tif;*.tiff)|*.tif;*.tiff|"
    "Compuserve GIF(*.gif)|*.gif|Portable Network Graphics(*.png)|*.png|Zsoft PaintBrush Fils(*.pcx)|*.pcx|"
    "Truevision Targa(*.tga)|*.tga||";
