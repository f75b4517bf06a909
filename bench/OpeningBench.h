#pragma once

#include <algorithm>
#include <string>
#include <vector>

// The repetitions' spread beside their median.
inline double MinimumOf(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
inline double MaximumOf(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

// Benchmark names shared with the summary that pairs them.
inline const std::string kDecodePrefix = "Decode/";
inline const std::string kOpenPrefix = "Open/";
inline const std::string kOpenAndShowPrefix = "OpenAndShow/"; // with the window's shown copy
inline const std::string kFitPrefix = "FitLimb/";             // the precise limb fit alone
// The same decode and loading, each after 2 s idle: a first opening's fresh memory.
inline const std::string kDecodeColdPrefix = "DecodeCold/";
inline const std::string kOpenColdPrefix = "OpenCold/";
inline const std::string kPeakPrefix = "PeakMemory/";
inline const char* const kPeakCounter = "peak_MB";
inline const char* const kGoalCounter = "goal_MB";
inline const std::string kDragPrefix = "DragStep";
inline const std::string kScrollPrefix = "ScrollRedraw";
inline const std::string kScrollStepPrefix = "ScrollStep"; // the bar moved, content and all

// Registers, for each benchmark picture, a bare decode, the window's loading, its whole
// opening with the shown copy and the repaint, and the precise limb fit alone; the steps of
// an opening alone on the 24-megapixel pictures; and the peak memory of opening the 16-bit
// TIFF. The window needs a QApplication.
void RegisterOpeningBenchmarks();

// One drag step of a manual measurement and one scroll redraw in the window, each with its
// repaint, at 640 x 480 and 6000 x 4000 (arguments width, height); one step of the scroll bar
// at 6000 x 4000.
void RegisterOverlayBenchmarks();

// The whole opening of 24-megapixel pictures of specks and of sky noise at the threshold
// (names kOpenHostilePrefix...), and the peak memory of opening the picture bombs.
inline const std::string kOpenHostilePrefix = "OpenHostile/";
inline constexpr double kOpenHostileGoal_ms = 3000;
// A hostile file refused: its opening in a new window, the first of three cold.
inline const std::string kRefusePrefix = "Refuse/";
inline constexpr double kRefuseGoal_ms = 1000;
void RegisterHostileBenchmarks();

// The window's event loop while the 24-megapixel 16-bit TIFF opens through OpenPictureFile:
// the time until the result shows (manual time, kOpenings openings) and the longest gap
// between the ticks of a 1 ms timer over the whole opening and its precise fit (counter
// kStallCounter, ms).
inline const std::string kResponsivePrefix = "ShownWhileResponsive/";
inline const char* const kStallCounter = "stall_ms";
inline const char* const kSettledCounter = "settled_ms"; // median, to the precise result shown
inline constexpr double kStallGoal_ms = 100;
void RegisterResponsivenessBenchmarks();

struct BenchPicture;
// A 6000 x 4000 16-bit colour TIFF of a 1400 px Jupiter that the window's fit measures, and
// the path of any benchmark picture, written on the first call.
const BenchPicture& FittedPicture();
const std::string& PathOf(const BenchPicture& picture);

// The precise limb fit alone on the 24-megapixel pictures of TimingCases but Saturn's (names
// kLimbFit24MPPrefix and the picture's name; median of three, wall time); goal 0.5 s each.
inline const std::string kLimbFit24MPPrefix = "LimbFit24MP/";
inline constexpr double kLimbFit24MPGoal_ms = 500;
void RegisterLimbFitBenchmarks();
