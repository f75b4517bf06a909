#include "limbfit/saturn/RingPlaneModel.h"

#include "limbfit/ellipse/EllipseFit.h"
#include "limbfit/saturn/RingPlaneLight.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The Gaussian kernel's half-width: 4 sigmas hold all but 6e-5 of its light.
constexpr double BlurKernelSigmas = 4;
// The spread light's widths: a sharpened rim's moat and a seeing's wings within 2 and 4 blur
// sigmas, a haze's glow over a tenth of the rings.
constexpr double SpreadNearSigmas = 2;
constexpr double SpreadFarSigmas = 4;
constexpr double SpreadFarShare = 0.1; // of the outer radius

int KernelHalf(double sigma) {
    return std::max(1, int(std::ceil(BlurKernelSigmas * sigma)));
}

// The part of the crop whose light reaches the pixels fitted through the blur.
cv::Rect Reached(const TRingCrop& crop, const TRingPixels& pixels, double sigma) {
    int x0 = crop.Luma.cols, y0 = crop.Luma.rows, x1 = -1, y1 = -1;
    for (int index : pixels.Index) {
        const int x = index % crop.Luma.cols, y = index / crop.Luma.cols;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    const int half = KernelHalf(sigma) + 1;
    const cv::Rect roi(x0 - half, y0 - half, x1 - x0 + 1 + 2 * half, y1 - y0 + 1 + 2 * half);
    return roi & cv::Rect(0, 0, crop.Luma.cols, crop.Luma.rows);
}

cv::Mat Blurred(const cv::Mat& map, double sigma) {
    cv::Mat out;
    const int half = KernelHalf(sigma);
    cv::GaussianBlur(map, out, cv::Size(2 * half + 1, 2 * half + 1), sigma, sigma,
                     cv::BORDER_CONSTANT);
    return out;
}

// The levels by least squares, no zone darker than the sky: a zone whose level comes out
// negative is taken dark and the rest solved again. The pseudo-inverse lets zones too thin or
// too far to tell apart share their light.
bool SolveLevels(const cv::Mat& normal, const cv::Mat& right, std::vector<double>& levels) {
    const int count = normal.rows;
    std::vector<bool> free(count, true);
    for (int pass = 0; pass <= RingZoneCount; ++pass) {
        std::vector<int> kept;
        for (int i = 0; i < count; ++i) {
            if (free[i]) {
                kept.push_back(i);
            }
        }
        const int n = int(kept.size());
        cv::Mat sub(n, n, CV_64F), rhs(n, 1, CV_64F), solved;
        for (int i = 0; i < n; ++i) {
            rhs.at<double>(i) = right.at<double>(kept[i]);
            for (int j = 0; j < n; ++j) {
                sub.at<double>(i, j) = normal.at<double>(kept[i], kept[j]);
            }
        }
        if (!cv::solve(sub, rhs, solved, cv::DECOMP_SVD)) {
            return false;
        }
        levels.assign(count, 0.0);
        int darkest = -1;
        for (int i = 0; i < n; ++i) {
            levels[kept[i]] = solved.at<double>(i);
            if (kept[i] < RingZoneCount && levels[kept[i]] < 0 &&
                (darkest < 0 || levels[kept[i]] < levels[darkest])) {
                darkest = kept[i];
            }
        }
        if (darkest < 0) {
            return true;
        }
        free[darkest] = false;
    }
    return true;
}

// The linear solve's columns at a crop pixel: each light map blurred, then the sky's level
// and slopes.
class TLevelColumns {
public:
    TLevelColumns(const TRingCrop& crop, std::vector<cv::Mat> blurred, cv::Rect roi,
                  const std::vector<cv::Mat>& spread)
        : FBlurred(std::move(blurred)), FSpread(spread), FRoi(roi), FCols(crop.Luma.cols),
          FHalfW(std::max(1.0, crop.Luma.cols / 2.0)), FHalfH(std::max(1.0, crop.Luma.rows / 2.0)),
          FValues(FBlurred.size() + SkyLevelCount + spread.size()) {}

    int Count() const { return int(FValues.size()); }

    const std::vector<double>& At(int index) {
        const int x = index % FCols, y = index / FCols, lights = int(FBlurred.size());
        for (int k = 0; k < lights; ++k) {
            FValues[k] = FBlurred[k].at<double>(y - FRoi.y, x - FRoi.x);
        }
        FValues[lights] = 1;
        FValues[lights + 1] = x / FHalfW - 1;
        FValues[lights + 2] = y / FHalfH - 1;
        for (std::size_t k = 0; k < FSpread.size(); ++k) {
            FValues[lights + SkyLevelCount + k] = FSpread[k].ptr<double>()[index];
        }
        return FValues;
    }

    double Model(int index, const std::vector<double>& levels) {
        const std::vector<double>& a = At(index);
        double model = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            model += a[i] * levels[i];
        }
        return model;
    }

private:
    std::vector<cv::Mat> FBlurred;
    const std::vector<cv::Mat>& FSpread;
    cv::Rect FRoi;
    int FCols;
    double FHalfW, FHalfH;
    std::vector<double> FValues;
};

bool IsBound(const TRingPixels& pixels, std::size_t n) {
    return !pixels.Bound.empty() && pixels.Bound[n];
}

// The weighted normal equations of the levels; clipped pixels left out, or with `levels` only
// those the model falls short of.
void NormalEquations(const TRingCrop& crop, const TRingPixels& pixels, TLevelColumns& columns,
                     const std::vector<double>* levels, cv::Mat& normal, cv::Mat& right) {
    const int count = columns.Count();
    normal = cv::Mat::zeros(count, count, CV_64F);
    right = cv::Mat::zeros(count, 1, CV_64F);
    for (std::size_t n = 0; n < pixels.Index.size(); ++n) {
        const int index = pixels.Index[n];
        const double b = crop.Luma.ptr<double>()[index];
        if (IsBound(pixels, n) && (!levels || columns.Model(index, *levels) >= b)) {
            continue;
        }
        const std::vector<double>& a = columns.At(index);
        const double w = pixels.Weight[n];
        for (int i = 0; i < count; ++i) {
            right.at<double>(i) += w * a[i] * b;
            for (int j = 0; j < count; ++j) {
                normal.at<double>(i, j) += w * a[i] * a[j];
            }
        }
    }
}

} // namespace

TRingCrop CropAround(const TLumaSampler& sampler, double cx, double cy, double semiMajor,
                     double margin, double maxSemiMajor) {
    TRingCrop crop;
    crop.Factor = std::max(1, int(std::ceil(semiMajor / maxSemiMajor)));
    const double half = semiMajor + margin;
    const int x0 = std::max(0, int(std::floor(cx - half)));
    const int y0 = std::max(0, int(std::floor(cy - half)));
    const int x1 = std::min(sampler.Width(), int(std::ceil(cx + half)) + 1);
    const int y1 = std::min(sampler.Height(), int(std::ceil(cy + half)) + 1);
    const int w = (std::max(0, x1 - x0) / crop.Factor) * crop.Factor;
    const int h = (std::max(0, y1 - y0) / crop.Factor) * crop.Factor;
    cv::Mat luma(std::max(h, 0), std::max(w, 0), CV_64F), clipped(luma.size(), CV_64F);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            luma.at<double>(y, x) = sampler.At(x0 + x, y0 + y);
            clipped.at<double>(y, x) = sampler.Clipped(x0 + x, y0 + y) ? 1.0 : 0.0;
        }
    }
    if (crop.Factor > 1 && w > 0 && h > 0) {
        const cv::Size reduced(w / crop.Factor, h / crop.Factor);
        cv::resize(luma, luma, reduced, 0, 0, cv::INTER_AREA);
        cv::resize(clipped, clipped, reduced, 0, 0, cv::INTER_AREA);
    }
    crop.Luma = luma;
    cv::compare(clipped, 0.0, crop.Clipped, cv::CMP_GT);
    // A reduced pixel's centre lies amid the picture pixels it averages.
    crop.OriginX = x0 + (crop.Factor - 1) / 2.0;
    crop.OriginY = y0 + (crop.Factor - 1) / 2.0;
    return crop;
}

std::vector<cv::Mat> SpreadLight(const TRingCrop& crop, const TRingOutline& o, double axisRatio,
                                 const std::vector<double>& levels,
                                 const std::vector<double>& widths_px, const TGlobeView* globe) {
    const cv::Rect whole(0, 0, crop.Luma.cols, crop.Luma.rows);
    const std::vector<cv::Mat> maps =
        RingLightMaps(whole, crop.Zones, o, std::max(axisRatio, LeastAxisRatio), globe);
    cv::Mat light = cv::Mat::zeros(whole.size(), CV_64F);
    for (std::size_t k = 0; k < maps.size() && k < levels.size(); ++k) {
        light += levels[k] * maps[k];
    }
    std::vector<cv::Mat> spread;
    for (const double width : widths_px) {
        spread.push_back(Blurred(light, width));
    }
    return spread;
}

std::vector<double> SpreadWidths(const TRingOutline& o) {
    return {SpreadNearSigmas * o.Sigma_px,
            std::max(SpreadFarSigmas * o.Sigma_px, SpreadFarShare * o.SemiMajor)};
}

double RingPlaneRadius(const TRingOutline& o, double axisRatio, double x, double y) {
    const double s = std::max(axisRatio, LeastAxisRatio);
    const double dx = x - o.CenterX, dy = y - o.CenterY;
    const double c = std::cos(o.Angle_rad), sn = std::sin(o.Angle_rad);
    return std::hypot(dx * c + dy * sn, (-dx * sn + dy * c) / s) / o.SemiMajor;
}

TRingModelFit SolveRingModel(const TRingCrop& crop, const TRingOutline& o, double axisRatio,
                             const TRingPixels& pixels, const TGlobeView* globe) {
    TRingModelFit fit;
    if (pixels.Index.empty()) {
        return fit;
    }
    const cv::Rect roi = Reached(crop, pixels, o.Sigma_px);
    std::vector<cv::Mat> blurred =
        RingLightMaps(roi, crop.Zones, o, std::max(axisRatio, LeastAxisRatio), globe);
    for (cv::Mat& map : blurred) {
        map = Blurred(map, o.Sigma_px);
    }
    TLevelColumns columns(crop, std::move(blurred), roi, pixels.Spread);
    // A clipped pixel counts where the model falls short of it: first the others alone, then
    // with those the first solution leaves below their bound.
    for (int pass = 0; pass < 2; ++pass) {
        cv::Mat normal, right;
        NormalEquations(crop, pixels, columns, pass == 0 ? nullptr : &fit.Levels, normal, right);
        if (!SolveLevels(normal, right, fit.Levels)) {
            return fit;
        }
        if (pixels.Bound.empty()) {
            break;
        }
    }
    for (std::size_t n = 0; n < pixels.Index.size(); ++n) {
        const int index = pixels.Index[n];
        const double residual = crop.Luma.ptr<double>()[index] - columns.Model(index, fit.Levels);
        fit.Residuals.push_back(IsBound(pixels, n) ? std::max(residual, 0.0) : residual);
        fit.ACoverage.push_back(columns.At(index)[0]);
    }
    fit.Solved = true;
    return fit;
}
