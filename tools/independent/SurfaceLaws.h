#pragma once

#include "tools/independent/IndependentScene.h"

// The light a surface element sends towards the observer, as a radiance factor I/F (the Sun's:
// its intensity over the disk centre's). mu0 and mu are the cosines of the incidence and the
// emission angles, phase the Sun-body-observer angle (radians); 0 where the element is unlit.

// The Sun's centre-to-limb variation at the channel's wavelength: Neckel & Labs' fifth-degree
// polynomial in mu, interpolated between their wavelengths.
double PhotosphereIntensity(double mu, double wavelength_nm);

double MinnaertRadiance(double mu0, double mu, double k, double albedo);

// Isotropic scattering in a semi-infinite atmosphere of single-scattering albedo w.
double CloudDeckRadiance(double mu0, double mu, double w);

// Hapke's model with the opposition surge and macroscopic roughness.
double RegolithRadiance(double mu0, double mu, double phase, const THapkeParameters& p);

// Chandrasekhar's H function for isotropic scatterers, in Hapke's closed approximation.
double ChandrasekharH(double x, double w);

// The radiance of the channel's law; mu0 is ignored by the photosphere.
double SurfaceRadiance(TSurfaceLaw law, const TChannel& channel, double mu0, double mu,
                       double phase);
