#include "limbfit/saturn/ModelLevenberg.h"

#include "limbfit/Statistics.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Of each parameter's difference step: a step that moves every one by less has settled.
constexpr double SettledShare = 0.05;
// Marquardt's damping: from a thousandth, grown four times on a refused step and cut to a
// third on a kept one (Nielsen 1999, IMM-REP-1999-05, cuts by at most that), never below a
// millionth, where the damped matrix stays invertible; eight tries grow it 6.6e4 times.
constexpr double StartDamping = 1e-3;
constexpr double DampingGrowth = 4;
constexpr double DampingCut = 3;
constexpr double LeastDamping = 1e-6;
constexpr int MaxAttempts = 8; // dampings tried per iteration
// The residuals' least robust scale: a model that fits exactly still weighs its pixels.
constexpr double LeastScale = 1e-12;

// The weighted Jacobian's normal equations at `p`.
void NormalEquations(const TModelProblem& problem, const std::vector<double>& p,
                     const TRingPixels& pixels, const TRingModelFit& at, cv::Mat& normal,
                     cv::Mat& gradient) {
    const int count = int(p.size());
    std::vector<std::vector<double>> columns(count);
    for (int j = 0; j < count; ++j) {
        std::vector<double> q = p;
        q[j] += problem.Steps[j];
        const TRingModelFit moved = problem.Evaluate(q);
        columns[j].resize(at.Residuals.size());
        for (std::size_t n = 0; n < at.Residuals.size(); ++n) {
            columns[j][n] =
                moved.Solved ? (moved.Residuals[n] - at.Residuals[n]) / problem.Steps[j] : 0;
        }
    }
    normal = cv::Mat::zeros(count, count, CV_64F);
    gradient = cv::Mat::zeros(count, 1, CV_64F);
    for (std::size_t n = 0; n < at.Residuals.size(); ++n) {
        const double w = pixels.Weight[n];
        for (int i = 0; i < count; ++i) {
            gradient.at<double>(i) += w * columns[i][n] * at.Residuals[n];
            for (int j = 0; j < count; ++j) {
                normal.at<double>(i, j) += w * columns[i][n] * columns[j][n];
            }
        }
    }
}

// One damped step from `p`: true when it lowered the cost; `settled` when it moved little.
bool DampedStep(const TModelProblem& problem, const TRingPixels& pixels, const cv::Mat& normal,
                const cv::Mat& gradient, double& lambda, std::vector<double>& p, double& cost,
                TModelRun& run, bool& settled) {
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        cv::Mat damped = normal.clone(), step;
        for (int i = 0; i < damped.rows; ++i) {
            damped.at<double>(i, i) *= 1 + lambda;
        }
        if (!cv::solve(damped, -gradient, step, cv::DECOMP_SVD)) {
            return false;
        }
        std::vector<double> q = p;
        settled = true;
        for (std::size_t i = 0; i < q.size(); ++i) {
            q[i] = std::max(q[i] + step.at<double>(int(i)), problem.Lowest[i]);
            settled = settled && std::abs(q[i] - p[i]) < SettledShare * problem.Steps[i];
        }
        const TRingModelFit trial = problem.Evaluate(q);
        const double trialCost = trial.Solved ? WeightedCost(trial, pixels) : INFINITY;
        if (trialCost < cost) {
            p = q, cost = trialCost, run.Fit = trial;
            lambda = std::max(lambda / DampingCut, LeastDamping);
            return true;
        }
        lambda *= DampingGrowth;
    }
    return false;
}

} // namespace

TModelRun MinimiseModel(const TModelProblem& problem, std::vector<double> p,
                        const TRingPixels& pixels, int iterations) {
    TModelRun run;
    run.Fit = problem.Evaluate(p);
    run.Params = p;
    if (!run.Fit.Solved) {
        return run;
    }
    double cost = WeightedCost(run.Fit, pixels);
    double lambda = StartDamping;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        cv::Mat gradient;
        NormalEquations(problem, p, pixels, run.Fit, run.Normal, gradient);
        bool settled = false;
        if (!DampedStep(problem, pixels, run.Normal, gradient, lambda, p, cost, run, settled) ||
            settled) {
            run.Settled = true; // no step lowers the cost, or the last barely moved
            break;
        }
    }
    run.Params = p;
    return run;
}

double WeightedCost(const TRingModelFit& fit, const TRingPixels& pixels) {
    double cost = 0;
    for (std::size_t n = 0; n < fit.Residuals.size(); ++n) {
        cost += pixels.Weight[n] * fit.Residuals[n] * fit.Residuals[n];
    }
    return cost;
}

double ResidualVariance(const TRingModelFit& fit, const TRingPixels& pixels, int parameters) {
    double sum = 0, weights = 0;
    for (std::size_t n = 0; n < fit.Residuals.size(); ++n) {
        sum += pixels.Weight[n] * fit.Residuals[n] * fit.Residuals[n];
        weights += pixels.Weight[n];
    }
    return sum / std::max(weights - parameters - double(fit.Levels.size()), 1.0);
}

std::vector<double> RobustWeights(const cv::Mat& crop, const TRingPixels& pixels,
                                  const TRingModelFit& fit) {
    std::vector<double> weights(crop.total(), 1.0);
    if (fit.Residuals.empty()) {
        return weights;
    }
    const double scale = std::max(RobustSigma(fit.Residuals), LeastScale);
    for (std::size_t n = 0; n < pixels.Index.size(); ++n) {
        weights[pixels.Index[n]] = TukeyWeight(fit.Residuals[n] / (TukeyTuning * scale));
    }
    return weights;
}
