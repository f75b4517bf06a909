#include "astro/TimeScales.h"

#include "astro/OrvalisError.h"

#include <erfa.h>

#include <cmath>

namespace {

constexpr double SecondsPerDay = 86400;
constexpr double TtMinusTai_s = 32.184;
constexpr int DubiousYear = 1; // eraDat's warning: a year outside its table

// Espenak and Meeus's long-term parabola, u in centuries from 1820.
double LongTermDeltaT_s(double year) {
    const double u = (year - 1820) / 100;
    return -20 + 32 * u * u;
}

// Espenak and Meeus's polynomials for the years this program may meet, seconds.
double CanonDeltaT_s(double y) {
    if (y < 1800) {
        return LongTermDeltaT_s(y);
    }
    if (y < 1860) {
        const double t = y - 1800;
        return 13.72 +
               t * (-0.332447 +
                    t * (0.0068612 +
                         t * (0.0041116 +
                              t * (-0.00037436 + t * (0.0000121272 +
                                                      t * (-0.0000001699 + t * 0.000000000875))))));
    }
    if (y < 1900) {
        const double t = y - 1860;
        return 7.62 +
               t * (0.5737 + t * (-0.251754 + t * (0.01680668 + t * (-0.0004473624 + t / 233174))));
    }
    if (y < 1920) {
        const double t = y - 1900;
        return -2.79 + t * (1.494119 + t * (-0.0598939 + t * (0.0061966 - t * 0.000197)));
    }
    if (y < 1941) {
        const double t = y - 1920;
        return 21.20 + t * (0.84493 + t * (-0.076100 + t * 0.0020936));
    }
    if (y < 1961) {
        const double t = y - 1950;
        return 29.07 + t * (0.407 + t * (-1.0 / 233 + t / 2547));
    }
    if (y < 2005) { // inside the table; kept for continuity of the function
        const double t = y - 1975;
        return 45.45 + t * (1.067 + t * (-1.0 / 260 - t / 718));
    }
    if (y < 2050) {
        const double t = y - 2000;
        return 62.92 + t * (0.32217 + t * 0.005589);
    }
    if (y < 2150) {
        return LongTermDeltaT_s(y) - 0.5628 * (2150 - y);
    }
    return LongTermDeltaT_s(y);
}

// The first year this ERFA build's leap-second table no longer vouches for.
int FirstYearAfterTable() {
    static const int year = [] {
        double deltat = 0;
        int y = 2000;
        while (eraDat(y, 1, 1, 0, &deltat) != DubiousYear) {
            ++y;
        }
        return y;
    }();
    return year;
}

// The calendar year and its elapsed fraction, so that 1 January starts the year exactly.
double DecimalYear(int year, double ut1, double ut2) {
    double start1 = 0, start2 = 0, end1 = 0, end2 = 0;
    eraCal2jd(year, 1, 1, &start1, &start2);
    eraCal2jd(year + 1, 1, 1, &end1, &end2);
    return year + ((ut1 - start1) + (ut2 - start2)) / ((end1 - start1) + (end2 - start2));
}

TTimeScales FromModel(int year, double ut1, double ut2) {
    TTimeScales when;
    when.UT11 = ut1;
    when.UT12 = ut2;
    when.TT1 = ut1;
    when.TT2 = ut2 + DeltaT_s(DecimalYear(year, ut1, ut2)) / SecondsPerDay;
    return when;
}

} // namespace

double DeltaT_s(double decimalYear) {
    const int end = FirstYearAfterTable();
    if (decimalYear < end) {
        return CanonDeltaT_s(decimalYear);
    }
    double taiMinusUtc = 0;
    eraDat(end - 1, 12, 31, 0, &taiMinusUtc);
    return CanonDeltaT_s(decimalYear) - CanonDeltaT_s(end) + taiMinusUtc + TtMinusTai_s;
}

double TtMinusUt1_s(const TTimeScales& when) {
    return ((when.TT1 - when.UT11) + (when.TT2 - when.UT12)) * SecondsPerDay;
}

TTimeScales TimeScalesFromUtc(const TUtcInstant& utc) {
    double utc1 = 0, utc2 = 0;
    const int status = eraDtf2d("UTC", utc.Year, utc.Month, utc.Day, utc.Hour, utc.Minute,
                                utc.Second, &utc1, &utc2);
    if (status < 0 || (status & 2) != 0) { // 2: a 60th second where no leap second is
        throw OrvalisError("No such UTC instant");
    }
    double taiMinusUtc = 0; // ERFA's conversions keep quiet about a year outside the table
    if (eraDat(utc.Year, utc.Month, utc.Day, 0.0, &taiMinusUtc) != 0) {
        double ut1 = 0, ut2 = 0;
        eraDtf2d("UT1", utc.Year, utc.Month, utc.Day, utc.Hour, utc.Minute, utc.Second, &ut1, &ut2);
        return FromModel(utc.Year, ut1, ut2);
    }
    double tai1 = 0, tai2 = 0;
    eraUtctai(utc1, utc2, &tai1, &tai2);
    TTimeScales when;
    eraTaitt(tai1, tai2, &when.TT1, &when.TT2);
    eraUtcut1(utc1, utc2, 0.0, &when.UT11, &when.UT12);
    when.FromLeapSecondTable = true;
    return when;
}

TTimeScales TimeScalesFromUtc(TDateTime utc) {
    const TDateTimeFields f = DecodeDateTime(utc);
    return TimeScalesFromUtc(
        TUtcInstant{f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second + f.Millisecond / 1000.0});
}
