#pragma once

#include "limbfit/saturn/RingPlaneModel.h"

#include <opencv2/core/mat.hpp>

#include <functional>
#include <vector>

// Levenberg-Marquardt on a picture model whose levels are solved linearly for each set of
// its nonlinear parameters (the residuals are those after that solve), the Jacobian by
// forward differences.
// Our own rather than Ceres's: its trust region and differences step otherwise than these
// forward differences and this damping, and the rendered sets' results must not move.
using TModelEvaluation = std::function<TRingModelFit(const std::vector<double>&)>;

// Steps, at most, of the ring and globe fits: a bound on the work of a few hundred model
// evaluations.
inline constexpr int ModelIterations = 25;

struct TModelProblem {
    TModelEvaluation Evaluate;
    std::vector<double> Steps;  // forward-difference step per parameter
    std::vector<double> Lowest; // bound below per parameter (-inf: none)
};

struct TModelRun {
    std::vector<double> Params;
    TRingModelFit Fit;
    cv::Mat Normal; // J^T W J at the end: its inverse times the residuals' variance is the
                    // parameters' covariance
    bool Settled = false;
};

// From `start`, at most `iterations` steps; settled when a step moves every parameter by
// less than a twentieth of its difference step, or none lowers the cost.
TModelRun MinimiseModel(const TModelProblem& problem, std::vector<double> start,
                        const TRingPixels& pixels, int iterations);

double WeightedCost(const TRingModelFit& fit, const TRingPixels& pixels);
// The residuals' weighted variance, the fitted parameters and levels taken off the count.
double ResidualVariance(const TRingModelFit& fit, const TRingPixels& pixels, int parameters);
// Tukey's biweights from the residuals' median absolute deviation, as a map of the crop
// (1 outside `pixels`).
std::vector<double> RobustWeights(const cv::Mat& crop, const TRingPixels& pixels,
                                  const TRingModelFit& fit);
