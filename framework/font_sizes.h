// The sizes, in tenths of a point, of the fonts that the product's dialogs draw with.
// Up to a 1920-pixel-wide screen they keep their design sizes; a wider screen divides
// a fixed numerator by its width, so the text shrinks as the screen grows.
#pragma once

int TitleFontTenths(int screenWidth);
int BodyFontTenths(int screenWidth);
int VersionFontTenths(int screenWidth);  // the installer's version line
