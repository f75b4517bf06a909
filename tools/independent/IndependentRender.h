#pragma once

#include "tools/independent/IndependentScene.h"

#include <opencv2/core/mat.hpp>

#include <vector>

// A picture rendered from first principles, with its truth in the scene (IndependentScene.h):
// each pixel's light integrated by supersampling through the air's refraction, convolved with
// the diffraction and seeing of its channel's wavelength, then counted by the camera and
// stored as its file would hold it. Same scene, same pixels, on every run.
cv::Mat RenderIndependent(const TIndependentScene& scene);

// The light reaching the camera per channel (CV_64F, in I/F of the body's own law: the Sun's
// disk centre is 1), before the sky and the camera; without the seeing and diffraction when
// `spread` is false.
std::vector<cv::Mat> ObservedLight(const TIndependentScene& scene, bool spread = true);
