#include "measure/Readout.h"

#include "astro/AstroAngleUnit.h"
#include "astro/AstropyUnit.h"
#include "astro/NumberFormat.h"
#include "astro/OrvalisError.h"

#include <QDate>
#include <QTime>

namespace {

constexpr int SunPlanetNumber = 0;
constexpr long double SunPhasePercent = 100.0L;
constexpr long double PercentPerUnit = 100;
constexpr long double ArcSecondsPerDegree = 3600;
constexpr long double ArcSecondsPerMinute = 60;
constexpr int DegreesMinutesSecondsMode = 2; // "32' 18.30""
constexpr int DegreesDecimalMinutesMode = 1; // "20° 50.64'"

const TTarget& TargetAt(int index) {
    if (index < 0 || index >= TargetCount) {
        throw OrvalisError(
            Format("Target index %d is out of range", {static_cast<long long>(index)}));
    }
    return Targets()[index];
}

// The long time format without its zone field ("t"), which a UT instant must not show.
QString TimeWithoutZone(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    bool quoted = false;
    QString result;
    for (const QChar c : format) {
        quoted = (c == u'\'') ? !quoted : quoted;
        if (quoted || c != u't') {
            result += c;
        }
    }
    return result.simplified();
}

std::string SystemText(int planet_number, const TPhysicalEphemeris& e) {
    switch (planet_number) {
    case 1:
    case 2:
    case 4:
        return Format(" CM I : %.1f°", {e.CentralMeridian1});
    case 5:
        return Format(" CM I : %.1f° CM II : %.1f° CM III : %.1f°",
                      {e.CentralMeridian1, e.CentralMeridian2, e.CentralMeridian3});
    case 6:
        return Format(" CM I : %.1f° CM III : %.1f°", {e.CentralMeridian1, e.CentralMeridian3});
    default:
        return " ";
    }
}

// The diameter exactly as its text shows it: seconds rounded to a tenth, with carry.
double ArcSecondsAsShown(long double diameter_deg) {
    const TDegMinSec split = SplitDegMinSec(diameter_deg);
    return static_cast<double>(split.Degrees * ArcSecondsPerDegree +
                               split.Minutes * ArcSecondsPerMinute + split.Seconds);
}

} // namespace

std::optional<TReadoutInstant> ReadoutInstant(int year, int month, int day, int hour, int minute) {
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, 0, 0, time)) {
        return std::nullopt;
    }
    const TDateTime local = EncodeDateTime({year, month, day, hour, minute, 0, 0});
    TReadoutInstant instant;
    instant.Day = static_cast<double>(DayNumber(local));
    instant.UT = DecodeDateTime(LocalTimeToUT(local));
    return instant;
}

TReadoutInstant ReadoutInstantAt(TDateTime ut) {
    return {static_cast<double>(UTDayNumber(ut)), DecodeDateTime(ut)};
}

namespace {

// Qt counts years as historians do: the year before 1 is -1, where the astronomers' year 0
// (a UT just before 0001-01-01 local time east of Greenwich) would otherwise print no date.
QDate CalendarDate(const TDateTimeFields& ut) {
    return QDate(ut.Year > 0 ? ut.Year : ut.Year - 1, ut.Month, ut.Day);
}

} // namespace

std::string UniversalTimeText(const TDateTimeFields& ut, const QLocale& locale) {
    QString text = locale.toString(CalendarDate(ut), QLocale::ShortFormat);
    const QTime time(ut.Hour, ut.Minute, ut.Second, ut.Millisecond);
    if (time != QTime(0, 0)) {
        text += u' ' + locale.toString(time, TimeWithoutZone(locale));
    }
    return Format(" %s", {text.toStdString()});
}

TReadout ComputeReadout(const TReadoutInstant& instant, int target_index,
                        const std::string& longitude_text, const std::string& latitude_text) {
    const TTarget& target = TargetAt(target_index);
    const std::unique_ptr<TPlanets> body = target.CreateBody();
    const long double day = instant.Day;
    TReadout r;
    r.DiameterDeg = target.AngularDiameterDeg(*body, day);
    TPhysicalEphemeris ephemeris;
    const TDateTimeFields& ut = instant.UT;
    PhysicalEphemeris(target.PlanetNumber, ut.Year, ut.Month, ut.Day, ut.Hour, ut.Minute,
                      ephemeris);
    r.Magnitude = body->VisualMagnitude(day);
    const long double longitude = StrToFloat(longitude_text);
    const long double latitude = StrToFloat(latitude_text);
    r.Illumination = ephemeris.Illumination;
    r.PhasePercent =
        target.PlanetNumber == SunPlanetNumber ? SunPhasePercent : r.Illumination * PercentPerUnit;
    r.AltitudeDeg =
        body->HorizontalCoordinates(day, MakeSpherical(longitude, latitude, 0)).altitude;
    r.Physical = Format(" Diameter : %s  Magnitude : %.2f  Phase : %.1f%%  Alt : %s",
                        {Declination(DegreesMinutesSecondsMode, r.DiameterDeg), r.Magnitude,
                         r.PhasePercent, Declination(DegreesDecimalMinutesMode, r.AltitudeDeg)});
    r.ADArcSec = ArcSecondsAsShown(r.DiameterDeg);
    r.System = SystemText(target.PlanetNumber, ephemeris);
    r.CentralMeridian1 = ephemeris.CentralMeridian1;
    r.CentralMeridian2 = ephemeris.CentralMeridian2;
    r.CentralMeridian3 = ephemeris.CentralMeridian3;
    return r;
}
