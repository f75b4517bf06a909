#pragma once

#include "tools/independent/IndependentScene.h"

#include <opencv2/core/mat.hpp>

#include <vector>

// What the camera and the file make of the light: photons counted with Poisson's noise, read
// noise and a bias, the converter's bits, frames averaged by a stacking program, then the
// file's tone curve, a colour mosaic's demosaicing and JPEG's loss.

// The sky's light per frame in electrons at each pixel (CV_64F), for one plane.
cv::Mat SkyElectrons(const TCamera& camera, int width, int height);

// The picture from the expected electrons per frame of each channel (blue, green, red order):
// CV_8U when the converter or the tone curve gives 8 bits, CV_16U otherwise.
cv::Mat RecordPicture(const TCamera& camera, const std::vector<cv::Mat>& electrons);

// The file's bits per sample: 8 for an 8-bit frame or a tone-mapped file, 16 otherwise.
int FileDepth(const TCamera& camera);

// The converter's counts of one plane of expected electrons (CV_64F, not rounded for a stack).
cv::Mat ConvertedCounts(const TCamera& camera, const cv::Mat& electrons, unsigned streamSeed);

// Linear (0 to 1) to the file's encoding: IEC 61966-2-1's sRGB curve, or a power law.
double EncodeTone(TToneCurve curve, double gamma, double linear);
