#pragma once

#include "astro/DateTime.h"

// The time scales an ephemeris needs, from a UTC instant: Terrestrial Time for the planets'
// positions and UT1 for the Earth's rotation.

// A UTC calendar instant; Second may reach 60 within a leap second.
struct TUtcInstant {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    double Second = 0;
};

// One instant as two-part Julian dates (day number plus fraction, as ERFA takes them).
struct TTimeScales {
    double TT1 = 0, TT2 = 0;          // Terrestrial Time, days
    double UT11 = 0, UT12 = 0;        // UT1, days
    bool FromLeapSecondTable = false; // false: TT - UT1 from the Delta T model
};

// TT - UT1 of `when`, seconds.
double TtMinusUt1_s(const TTimeScales& when);

// Where ERFA's leap-second table knows the year (1960 to its end), TT = UTC + (TAI - UTC) +
// 32.184 s and UT1 = UTC (UTC keeps within 0.9 s of UT1); elsewhere the clock reading is taken
// as UT1 and TT = UT1 + DeltaT_s. Throws OrvalisError for a date or time that does not exist.
TTimeScales TimeScalesFromUtc(const TUtcInstant& utc);

// The same for the program's date-time value (days since 1899-12-30) read as UTC.
TTimeScales TimeScalesFromUtc(TDateTime utc);

// TT - UT1 in seconds for a decimal year outside the leap-second table: the polynomials of
// Espenak and Meeus (Five Millennium Canon of Solar Eclipses, NASA TP-2006-214141), those
// after the table shifted to meet the table's last value so that TT never jumps.
double DeltaT_s(double decimalYear);
