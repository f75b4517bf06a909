#!/usr/bin/env python3
"""Writes reference.csv: distances and apparent diameters from the Swiss Ephemeris.

Run once by hand (Debian 12: apt-get install swetest swe-basic-data); the tests only read the
CSV. The Swiss Ephemeris (swetest 2.10.03, file sepl_18.se1, a compression of JPL DE431 good to
about a milliarcsecond) is independent of ERFA's series. Input instants are TT; the ephemeris's
own Delta T is recorded so that the Earth's rotation of a topocentric row can be matched.
Distances are those of the light-time corrected (apparent) position and of the true position
(-true); diameters are 2 asin(R / distance) with the radii below, the same as the program's.
"""
import math
import subprocess

EPHEMERIS_DIR = "/usr/share/libswe/ephe"
KM_PER_AU = 149597870.7
ARCSEC_PER_RADIAN = 180 * 3600 / math.pi

# target index of the window's list, swetest planet number, radius of the visible limb (km)
TARGETS = [(0, 0, 696342), (1, 2, 2440.53), (2, 3, 6122), (3, 4, 3396.19),
           (4, 5, 71492), (5, 6, 60268), (6, 6, 136775)]

# TT instants (Julian dates) spread over 1900-2100, with Venus near inferior conjunction at
# the transits of 2004 and 2012 and the leap-second day of 2016.
INSTANTS = [2415093.75, 2422902.25, 2432509.5, 2439952.0, 2447799.625, 2453164.847,
            2456084.5625, 2457754.4993, 2464738.333, 2473279.9167, 2480314.0833, 2488025.9167]

# observers (longitude east +, latitude north +, degrees), taken in turn
PLACES = [(10.0, 50.0), (-70.4, -24.6), (139.7, 35.7), (-155.5, 19.8), (0.0, 0.0),
          (18.5, -33.9)]


def swetest(*args):
    out = subprocess.run(["swetest", "-edir" + EPHEMERIS_DIR, "-head", *args],
                         check=True, capture_output=True, text=True).stdout
    return float(out.split()[-1])


def main():
    rows = []
    for n, jd in enumerate(INSTANTS):
        delta_t = swetest(f"-bj{jd}", "-pq", "-fl")
        lon, lat = PLACES[n % len(PLACES)]
        for target, planet, radius in TARGETS:
            for topo in (None, (lon, lat)):
                where = [f"-topo{topo[0]},{topo[1]},0"] if topo else []
                common = [f"-bj{jd}", f"-p{planet}", "-fR", *where]
                apparent = swetest(*common) * KM_PER_AU
                geometric = swetest(*common, "-true") * KM_PER_AU
                diameter = 2 * math.asin(radius / apparent) * ARCSEC_PER_RADIAN
                place = f"{topo[0]},{topo[1]}" if topo else "geo,geo"
                rows.append(f"{target},{jd},{delta_t:.4f},{place},{apparent:.3f},"
                            f"{geometric:.3f},{diameter:.6f}")
    with open("reference.csv", "w") as f:
        f.write("# Swiss Ephemeris 2.10.03 (swetest, sepl_18.se1 from JPL DE431): see make_reference.py\n")
        f.write("# target,jd_tt,delta_t_s,longitude_deg,latitude_deg,distance_km,"
                "geometric_distance_km,diameter_arcsec\n")
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
