#pragma once

#include "tools/independent/IndependentScenes.h"

#include <functional>
#include <random>

// The draws the independent set is made of, shared by its bodies (IndependentBodies.cpp) and
// its common parts (IndependentScenes.cpp).

class TDraw {
public:
    TDraw(unsigned seed, TIndependentBody body, int index, bool rings);
    double Uniform(double low, double high);
    double LogUniform(double low, double high);
    bool Chance(double probability);
    double Sign() { return Chance(0.5) ? 1 : -1; }

private:
    std::mt19937_64 Rng_;
};

// What a body tells the common parts: the size measured and the sky it is seen in.
struct TBodyFrame {
    double Diameter_px = 100;      // of the outline measured
    double ExtentOverDiameter = 1; // the light's reach over it (the rings' span for the globe)
    double LowestAltitude_deg = 15;
    double HighestAltitude_deg = 70;
    bool Twilight = false; // seen in a bright sky
    bool Sun = false;
    // The surface law's parameters at one channel's wavelength.
    std::function<void(TDraw&, TChannel&)> Light = [](TDraw&, TChannel&) {};
};

// The picture's size, the camera, the optics, the air and the channels, for a case whose
// body is set: the flaws chosen by the index, their strengths drawn.
void FinishCase(TDraw& draw, int index, const TBodyFrame& frame, TIndependentCase& c);

// The Sun's direction for a sub-solar latitude (the Sun's elevation over the equator) near
// the sub-observer one, at the phase angle: the azimuth of TBody.
double SunAzimuthFor(double phase_deg, double subObserver_deg, double subSolar_deg, double side);
