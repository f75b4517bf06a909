#include "tools/accuracy/AccuracyDocs.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <set>

namespace {

// The precise fit's goals, for disks of 30 px and more, every body, the flaws of real nights
// mixed in; errors relative to the focal length.
constexpr double GoalMedian = 0.0005;
constexpr double GoalLargest = 0.005;
constexpr double GoalNoResultShare = 1.0 / 20;
// A normal error lies within 1 sigma 68 % of the time and within 3 sigma 99.7 %: the stated
// error may be a little loose or tight, not wrong.
constexpr double GoalWithinOneLow = 0.60;
constexpr double GoalWithinOneHigh = 0.80;
constexpr double GoalWithinThree = 0.97;

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Printf(const char* format, ...) {
    va_list arguments, again;
    va_start(arguments, format);
    va_copy(again, arguments);
    std::string text(std::size_t(std::vsnprintf(nullptr, 0, format, arguments)), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    va_end(arguments);
    return text;
}

const char* const Introduction = R"(# Accuracy

<!-- Written by `orvalis-accuracy --write-docs docs/accuracy.md`: change the program, not
this file. The test AccuracyDocs.MatchTheProgram fails when the two differ. -->

How close the window's focal length and the precise one come to the truth, on pictures
rendered with a known diameter by `orvalis-accuracy`. The ephemeris is exact in these
pictures, so the errors are those of the measurement alone. How the precise fit works, its
models, its uncertainty and its assumptions, and the ephemeris' own accuracy:
[precise-measurement.md](precise-measurement.md).

## The pictures

)";

const char* const PictureFlaws = R"(
The pictures carry the flaws of real nights, each in a share of every category (chosen by the
picture's index, so every set spreads them alike; their strengths drawn):

- the limb law of the night: half the pictures Minnaert's law I = mu0^k mu^(k-1) (k 0.5 to 1
  for Mercury and Mars, 0.55 to 0.9 for Venus, 0.75 to 1.05 for Jupiter and Saturn; its rim at
  most twice the disk's centre), the others the body's own law with its coefficient drawn
  (lunar-Lambert L 0.5 to 1 for the rocky planets, the Sun's linear u 0.45 to 0.85, the gas
  giants' u 0.3 to 0.7);
- seeing of sigma 0.5 to 3 px, Gaussian or (half the pictures) of the Moffat kind with beta 2.5
  to 4.5 and the same FWHM;
- a twilight or daylight sky (a third): 0.05 to 0.35 of the full scale, up to 0.15 more across
  the frame, the planet exposed short of the full scale over it;
- clipping (a quarter of the planets, all of them under Moffat seeing): the disk's centre 1.3
  to 3 times the full scale;
- haze (a quarter): 3 to 15 % of the light scattered into a glow of 0.1 to 0.5 radii;
- a sharpened stack (a third of the planets): an unsharp mask of amount 0.3 to 1, its bright
  rim and dark moat at the limb;
- atmospheric dispersion (a sixth of the planets, in colour): blue and red 0.3 to 1.2 px either
  way of green;
- a one-shot colour camera (half the colour pictures): each pixel keeps only its RGGB filter's
  colour with its own noise, the other two demosaiced by OpenCV as the FITS reader does, with
  the colour noise and zippered edges that gives;
- JPEG (half the 8-bit pictures, a third of them also mosaicked): encoded and decoded at
  quality 75 to 95, its 8 x 8 blocks, coarser colour and ringing at the limb;
- albedo features (two thirds of every category), drawn on the sphere in the body's own frame
  (so they foreshorten towards the limb and turn with the body), their edges fading over a
  third of their size, in half of them one reaching the limb: sunspots (umbra 50-70 % and
  penumbra 25-45 % darker, in a brighter facula), Mercury's bright (+10-30 %) and dark
  (-10-20 %) spots 5-20 degrees across, Venus's faint clouds (2-8 %), Mars's maria 20-40 %
  darker and a polar cap 30-60 % brighter (the pole tilted up to 25 degrees), Jupiter's Great
  Red Spot (10-30 % darker), white ovals and dark barges, Saturn's faint white storms;
- Jupiter's moons in transit (half of Jupiter's pictures, half of those with two): a Galilean
  moon in front of the globe, 1.05 to 1.35 times the light behind it (Io, Europa) or 0.4 to 1
  times (Ganymede, Callisto), at least 1.5 px across, and its black shadow on the globe, in a
  third of them at the limb;
- Saturn's shadows (half of Saturn's pictures, every ring opening): the globe's on the rings
  behind it and the rings' on the globe, along the Sun's direction at the picture's phase.

## What the columns mean

- **window**: the window's own focal length, "FL = ...": the box of the pixels above grey 25
  in the working picture (a 16-bit picture whose disk fills less than about half its range,
  or whose sky is bright, on its own levels: the README's levels rule), the two points across
  its longer side, their distance truncated to whole pixels, the diameter rounded to 0.1".
- **precise**: the precise fit's focal length.
- **median**, **max**: of the absolute error of the focal length against the truth, relative,
  over the pictures with a result.
- **within 1 sigma**, **within 3 sigma**: the precise results whose error is at most 1 or 3 of
  the standard errors they report, of all precise results.
- **no precise result**: pictures for which the fit gave none; it says why (below).

)";

const char* const Reproducing = R"(
## Reproducing the figures

`build/tools/orvalis-accuracy` prints the default set's table, then the limb fit's time on
24-megapixel pictures. `--seed N` draws another set, `--verbose` adds one line per picture
(its size, blur, phase, both errors, the fit's sigma, points, residual and blur, the flaws it
carries by the names above and, without a result, the reason), `--case N` writes picture N to
`orvalis-case.png` and prints its line, `--no-timing` leaves out the times, and
`--write-docs FILE` writes this document. The times depend on the machine, so they are not
here: the benchmark `LimbFit24MP` (`bench/README.md`) holds them against the goal of 0.5 s on
24 megapixels on 2 cores.
)";

std::string PictureSpread(const std::vector<TAccuracySet>& sets) {
    double smallest = INFINITY, largest = 0;
    std::set<std::string> categories;
    for (const TAccuracySet& set : sets) {
        for (std::size_t i = 0; i < set.Cases.size(); ++i) {
            smallest = std::min(smallest, set.Results[i].Truth_px);
            largest = std::max(largest, set.Results[i].Truth_px);
            categories.insert(set.Cases[i].Category);
        }
    }
    const std::size_t pictures = sets.front().Cases.size();
    return Printf(R"(Each set holds %zu pictures, %zu of each of %zu categories, spread over
flattening, orientation, phase with the terminator in any direction, bands, Saturn's rings
(C ring, B ring, Cassini division, A ring) open 2 to 27 degrees, moons near the limb, read
and shot noise, 8 and 16 bits, grey and colour; the diameter measured is %.0f to %.0f px
across these sets. `--seed N` draws another set of the same spread, so that a change to the
fit can be told from one fitted to the default set's pictures.
)",
                  pictures, pictures / categories.size(), categories.size(), smallest, largest);
}

std::string SummaryRow(const std::string& name, const std::vector<TCaseResult>& results) {
    const TRowFigures f = RowFigures(results);
    return Printf("| %s | %zu | %.2f %% | %.3f %% | %.3f %% | %zu/%zu | %zu/%zu | %zu |\n",
                  name.c_str(), f.Pictures, 100 * f.WindowMedian, 100 * f.PreciseMedian,
                  100 * f.PreciseMax, f.WithinOneSigma, f.Fitted, f.WithinThreeSigmas, f.Fitted,
                  f.NoResult());
}

const char* const SummaryColumns = " | pictures | window median | precise median | precise max | "
                                   "within 1 sigma | within 3 sigma | no precise result |\n"
                                   "|---|---|---|---|---|---|---|---|\n";

std::string SetsTable(const std::vector<TAccuracySet>& sets) {
    std::string table = std::string(R"(## Every set

Every category together. The last two sets were never used to calibrate a constant of the fit.

)") + "| set" + SummaryColumns;
    for (const TAccuracySet& set : sets) {
        table += SummaryRow(set.Name, set.Results);
    }
    return table;
}

// One goal: its text, the figure a set shows, and whether the set meets it.
struct TGoal {
    std::string Text;
    std::function<std::string(const TRowFigures&)> Figure;
    std::function<bool(const TRowFigures&)> Met;
};

double Share(std::size_t part, std::size_t whole) {
    return whole ? double(part) / double(whole) : 0;
}

const std::vector<TGoal>& Goals() {
    using F = const TRowFigures&;
    static const std::vector<TGoal> goals{
        {Printf("precise median at most %g %%", 100 * GoalMedian),
         [](F f) { return Printf("%.3f %%", 100 * f.PreciseMedian); },
         [](F f) { return f.PreciseMedian <= GoalMedian; }},
        {Printf("precise max at most %g %%", 100 * GoalLargest),
         [](F f) { return Printf("%.3f %%", 100 * f.PreciseMax); },
         [](F f) { return f.PreciseMax <= GoalLargest; }},
        {Printf("no precise result in at most 1 picture in %g", 1 / GoalNoResultShare),
         [](F f) { return Printf("%zu/%zu", f.NoResult(), f.Pictures); },
         [](F f) { return Share(f.NoResult(), f.Pictures) <= GoalNoResultShare; }},
        {Printf("within 1 sigma: %g to %g %%", 100 * GoalWithinOneLow, 100 * GoalWithinOneHigh),
         [](F f) { return Printf("%.1f %%", 100 * Share(f.WithinOneSigma, f.Fitted)); },
         [](F f) {
             const double share = Share(f.WithinOneSigma, f.Fitted);
             return share >= GoalWithinOneLow && share <= GoalWithinOneHigh;
         }},
        {Printf("within 3 sigma: at least %g %%", 100 * GoalWithinThree),
         [](F f) { return Printf("%.1f %%", 100 * Share(f.WithinThreeSigmas, f.Fitted)); },
         [](F f) { return Share(f.WithinThreeSigmas, f.Fitted) >= GoalWithinThree; }},
    };
    return goals;
}

std::string HeaderOfSets(const char* first, const std::vector<TAccuracySet>& sets,
                         const char* last = nullptr) {
    std::string header = Printf("| %s |", first), rule = "|---|";
    for (const TAccuracySet& set : sets) {
        header += " " + set.Name + " |";
        rule += "---|";
    }
    if (last) {
        header += Printf(" %s |", last);
        rule += "---|";
    }
    return header + "\n" + rule + "\n";
}

std::string GoalsTable(const std::vector<TAccuracySet>& sets) {
    std::string table = std::string(R"(## Against the goals

The goals for disks of 30 px and more, every body, these flaws mixed in; each figure is marked
yes where its set meets the goal. The goal for the time on 24-megapixel pictures is the
benchmark's (below).

)") + HeaderOfSets("goal", sets, "sets meeting it");
    for (const TGoal& goal : Goals()) {
        table += "| " + goal.Text + " |";
        int meeting = 0;
        for (const TAccuracySet& set : sets) {
            const TRowFigures f = RowFigures(set.Results);
            meeting += goal.Met(f);
            table += " " + goal.Figure(f) + (goal.Met(f) ? " yes |" : " no |");
        }
        table += Printf(" %d of %zu |\n", meeting, sets.size());
    }
    return table;
}

std::string ReasonsTable(const std::vector<TAccuracySet>& sets) {
    std::set<TLimbNoFit> reasons;
    for (const TAccuracySet& set : sets) {
        for (const TCaseResult& r : set.Results) {
            if (r.NoFit) {
                reasons.insert(*r.NoFit);
            }
        }
    }
    std::string table = std::string(R"(## Why no precise result

The fit's reason, as `--verbose` names it; what each means and the window's word for it:
[precise-measurement.md](precise-measurement.md#when-the-fit-gives-no-result).

)") + HeaderOfSets("reason", sets, "all");
    for (const TLimbNoFit why : reasons) {
        table += "| " + NoFitName(why) + " |";
        std::size_t all = 0;
        for (const TAccuracySet& set : sets) {
            const auto count =
                std::count_if(set.Results.begin(), set.Results.end(),
                              [why](const TCaseResult& r) { return r.NoFit == why; });
            all += std::size_t(count);
            table += Printf(" %zu |", std::size_t(count));
        }
        table += Printf(" %zu |\n", all);
    }
    return table;
}

// The results of every set's pictures for which `keep` holds.
std::vector<TCaseResult> Pooled(const std::vector<TAccuracySet>& sets,
                                const std::function<bool(const TSynthScene&)>& keep) {
    std::vector<TCaseResult> pooled;
    for (const TAccuracySet& set : sets) {
        for (std::size_t i = 0; i < set.Cases.size(); ++i) {
            if (keep(set.Cases[i].Scene)) {
                pooled.push_back(set.Results[i]);
            }
        }
    }
    return pooled;
}

std::string FlawsTable(const std::vector<TAccuracySet>& sets) {
    std::string table = std::string(R"(## What each flaw does

Every set together: the pictures that carry the flaw, whatever else they carry. Why the fit
errs under each: [precise-measurement.md](precise-measurement.md#known-biases).

)") + "| flaw (`--verbose`)" +
                        SummaryColumns;
    for (const TFlaw& flaw : Flaws()) {
        table +=
            SummaryRow(Printf("%s (`%s`)", flaw.Description, flaw.Key), Pooled(sets, flaw.Carries));
    }
    const auto flawless = [](const TSynthScene& scene) {
        return std::none_of(Flaws().begin(), Flaws().end(),
                            [&scene](const TFlaw& f) { return f.Carries(scene); });
    };
    return table + SummaryRow("none of these", Pooled(sets, flawless)) +
           SummaryRow("all", Pooled(sets, [](const TSynthScene&) { return true; }));
}

} // namespace

std::string AccuracyDocument(const std::vector<TAccuracySet>& sets) {
    const TAccuracySet& first = sets.front();
    return Introduction + PictureSpread(sets) + PictureFlaws + "## The default set\n\n" +
           CategoryTable(first.Cases, first.Results) + "\n" + SetsTable(sets) + "\n" +
           GoalsTable(sets) + "\n" + ReasonsTable(sets) + "\n" + FlawsTable(sets) + Reproducing;
}
