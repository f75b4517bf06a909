#pragma once

// Angle conversions of the whole astro layer, as 80-bit literals to the digits the models use.
constexpr long double DegreesToRadians = 0.017453292519943295769L; // pi/180
constexpr long double HoursToRadians = 0.26179938779914943653L;    // pi/12
constexpr long double RadiansToDegrees = 57.295779513082320877L;   // 180/pi
constexpr long double RadiansToHours = 3.8197186342054880585L;     // 12/pi
constexpr long double Pi = 3.1415926535897932385L;
// Arc seconds in a radian: 180 x 3600 / pi, and the rounded figure of the window's image
// scale relation (its focal length keeps it).
constexpr long double ArcsecondsPerRadian = 206264.80624709636L;
constexpr long double ImageScaleArcsecondsPerRadian = 206265;
