#include "limbfit/rays/SkyPlane.h"

#include "limbfit/Statistics.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// About 16 tiles a side, each at least 4 px: a disk filling most of the frame still leaves
// its corners' tiles to the sky, each holding enough pixels for a percentile.
constexpr int TilesPerSide = 16;
constexpr int MinimumTileSide_px = 4;
// The tile's percentile taken for its sky: its dark end, clear of stars and a limb's edge.
constexpr double TileDarkShare = 0.10;
// Of the tiles, the darkest, to start the plane from: a disk covers at most the rest.
constexpr double StartShare = 0.25;
// Robust scatters above the plane: not sky (a normal scatter's tail there is 0.1 %).
constexpr double RejectSpreads = 3;
constexpr int MinimumSkyTiles = 6; // for the three parameters and their spread
// Rounds of tiles left out and the plane fitted again: a bound on the work, each round one
// plane through at most 256 tiles.
constexpr int Rounds = 6;
// Of the tiles' range: the least scatter, as an 8-bit sky of one level shows none.
constexpr double SpreadFloorShare = 0.002;

struct TTile {
    double X = 0, Y = 0; // centre, pixels
    double Sky = 0;
};

double Quantile(std::vector<double> values, double share) {
    const auto at = values.begin() + std::ptrdiff_t(share * double(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

std::vector<TTile> DarkTiles(const cv::Mat& grey) {
    const int side = std::max(MinimumTileSide_px, std::max(grey.cols, grey.rows) / TilesPerSide);
    std::vector<TTile> tiles;
    std::vector<float> values;
    for (int y0 = 0; y0 < grey.rows; y0 += side) {
        for (int x0 = 0; x0 < grey.cols; x0 += side) {
            const int x1 = std::min(grey.cols, x0 + side), y1 = std::min(grey.rows, y0 + side);
            // Floats order as their doubles do: the same value, from half the copying.
            values.clear();
            for (int y = y0; y < y1; ++y) {
                const float* row = grey.ptr<float>(y);
                values.insert(values.end(), row + x0, row + x1);
            }
            const auto at =
                values.begin() + std::ptrdiff_t(TileDarkShare * double(values.size() - 1));
            std::nth_element(values.begin(), at, values.end());
            tiles.push_back({0.5 * (x0 + x1 - 1), 0.5 * (y0 + y1 - 1), double(*at)});
        }
    }
    return tiles;
}

// Least squares through the kept tiles; false when they cannot hold a plane.
bool SolvePlane(const std::vector<TTile>& tiles, const std::vector<bool>& kept, TSkyPlane& plane) {
    cv::Matx33d normal = cv::Matx33d::zeros();
    cv::Vec3d right(0, 0, 0);
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        if (kept[k]) {
            const cv::Vec3d row(1, tiles[k].X, tiles[k].Y);
            normal += row * row.t();
            right += row * tiles[k].Sky;
        }
    }
    cv::Vec3d solution;
    if (!cv::solve(normal, right, solution, cv::DECOMP_SVD) || !std::isfinite(solution[0])) {
        return false;
    }
    plane = {solution[0], solution[1], solution[2]};
    return true;
}

} // namespace

TSkyPlane FitSkyPlane(const cv::Mat& grey) {
    const std::vector<TTile> tiles = DarkTiles(grey);
    std::vector<double> skies;
    for (const TTile& tile : tiles) {
        skies.push_back(tile.Sky);
    }
    const double darkest = Quantile(skies, 0.0);
    const double start = Quantile(skies, StartShare);
    const double floor = SpreadFloorShare * (Quantile(skies, 1.0) - darkest);
    TSkyPlane plane{darkest, 0, 0};
    std::vector<bool> kept;
    for (const TTile& tile : tiles) {
        kept.push_back(tile.Sky <= start);
    }
    for (int round = 0; round < Rounds; ++round) {
        if (std::count(kept.begin(), kept.end(), true) < MinimumSkyTiles ||
            !SolvePlane(tiles, kept, plane)) {
            return {darkest, 0, 0};
        }
        std::vector<double> residuals;
        for (std::size_t k = 0; k < tiles.size(); ++k) {
            if (kept[k]) {
                residuals.push_back(tiles[k].Sky - plane.At(tiles[k].X, tiles[k].Y));
            }
        }
        const double median = Quantile(residuals, 0.5);
        for (double& r : residuals) {
            r = std::abs(r - median);
        }
        const double spread = std::max(MadToSigma * Quantile(residuals, 0.5), floor);
        const double limit = median + RejectSpreads * spread;
        for (std::size_t k = 0; k < tiles.size(); ++k) {
            kept[k] = tiles[k].Sky - plane.At(tiles[k].X, tiles[k].Y) <= limit;
        }
    }
    return plane;
}
