// Writes wide_gamut.icc: an RGB matrix-shaper profile with D65 white, wider primaries than sRGB
// and gamma 2.2. Build: cc wide_gamut_icc.c -llcms2
#include <lcms2.h>
int main(void) {
  cmsCIExyY white = {0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* gamma = cmsBuildGamma(NULL, 2.2);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsSaveProfileToFile(p, "wide_gamut.icc");
  return 0;
}
