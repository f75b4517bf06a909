#pragma once

#include "tools/independent/IndependentScene.h"

#include <opencv2/core/mat.hpp>

// The picture of a point: the telescope's diffraction pattern seen through the air's seeing,
// each integrated over the pixel and summing to 1 (CV_64F, odd sizes, centred).

// The seeing of a long exposure (Moffat 1969, A&A 3, 455): (beta - 1) / (pi alpha^2)
// (1 + r^2 / alpha^2)^-beta, alpha from the FWHM; cut where its wings hold 1e-3 of the light.
cv::Mat MoffatKernel(double fwhm_px, double beta);
double MoffatEncircledEnergy(double radius_px, double fwhm_px, double beta);

// The diffraction of a circular aperture with a central obstruction (Born & Wolf, "Principles
// of Optics", 8.5 and 8.6.3), lambda / D in pixels; cut 20 lambda / D out.
cv::Mat AiryKernel(double lambdaOverD_px, double obstruction);
// Rayleigh's encircled energy of the unobstructed pattern: 1 - J0(x)^2 - J1(x)^2.
double AiryEncircledEnergy(double radius_px, double lambdaOverD_px);

// lambda / D of the channel's wavelength and the optics' aperture, in pixels; 0 without one.
double LambdaOverD_px(const TChannel& channel, const TOptics& optics);

// Diffraction convolved with the seeing.
cv::Mat PointSpreadKernel(const TChannel& channel, const TOptics& optics);

// The light convolved with the kernel; light beyond the frame counts as none.
cv::Mat Spread(const cv::Mat& light, const cv::Mat& kernel);
