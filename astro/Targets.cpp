#include "astro/Targets.h"

namespace {

template <class TBody> std::unique_ptr<TPlanets> Create() {
    return std::make_unique<TBody>();
}

long double EquatorialDiameter(const TPlanets& body, long double day) {
    return body.EquatorialAngularDiameter(day);
}

long double RingDiameter(const TPlanets& body, long double day) {
    return static_cast<const TSaturn&>(body).RingAngularDiameter(day);
}

} // namespace

const std::array<TTarget, TargetCount>& Targets() {
    static const std::array<TTarget, TargetCount> targets{{
        {"Sun", "sun", 0, Create<TSun>, EquatorialDiameter},
        {"Mercury", "mercury", 1, Create<TMercury>, EquatorialDiameter},
        {"Venus", "venus", 2, Create<TVenus>, EquatorialDiameter},
        {"Mars", "mars", 4, Create<TMars>, EquatorialDiameter},
        {"Jupiter", "jupiter", 5, Create<TJupiter>, EquatorialDiameter},
        {"Saturn(excludes rings)", "saturn", 6, Create<TSaturn>, EquatorialDiameter},
        {"Saturn(includes rings)", "saturn-rings", 6, Create<TSaturn>, RingDiameter},
    }};
    return targets;
}
