#include "framework/font_sizes.h"

namespace {
constexpr int kDesignScreenWidth = 1920;
constexpr int kTitleTenths = 122, kVersionTenths = 114, kBodyTenths = 94;
constexpr int kTitleNumerator = 184320, kVersionNumerator = 172032, kBodyNumerator = 141312;

int Scaled(int screenWidth, int designTenths, int numerator) {
    return screenWidth <= kDesignScreenWidth ? designTenths : numerator / screenWidth;
}
}  // namespace

int TitleFontTenths(int screenWidth) { return Scaled(screenWidth, kTitleTenths, kTitleNumerator); }
int BodyFontTenths(int screenWidth) { return Scaled(screenWidth, kBodyTenths, kBodyNumerator); }
int VersionFontTenths(int screenWidth) { return Scaled(screenWidth, kVersionTenths, kVersionNumerator); }
