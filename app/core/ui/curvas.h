#pragma once

// The easing curves the interface's motion follows, computed here rather than through
// QEasingCurve so that each direction of an animation can take its own curve and a part of an
// animation can run through a sub-interval of one.
//
//   kCurvaEstandar      standard easing, the cubic Bézier (0.2, 0.0, 0.0, 1.0)
//   kCurvaConRebote     overshoot, (0.34, 1.4, 0.64, 1.0): passes above 1 before settling
//   kCurvaAceleradaEnfatizada  emphasized accelerate, (0.3, 0.0, 0.8, 0.15)

namespace tolvan {

// A cubic Bézier from (0, 0) to (1, 1) with control points (x1, y1) and (x2, y2); x1 and x2
// lie in 0..1, so x grows with the curve's parameter and each t has one value.
struct CurvaBezier {
    double x1;
    double y1;
    double x2;
    double y2;

    // The curve's height at abscissa t (t clamped to 0..1).
    double operator()(double t) const;
};

inline constexpr CurvaBezier kCurvaEstandar{0.2, 0.0, 0.0, 1.0};
inline constexpr CurvaBezier kCurvaConRebote{0.34, 1.4, 0.64, 1.0};
inline constexpr CurvaBezier kCurvaAceleradaEnfatizada{0.3, 0.0, 0.8, 0.15};

// One of the curves above, or its flip t ↦ 1 − c(1 − t), over the interval [desde, hasta] of
// the animation: 0 before it, 1 after it, c((t − desde) / (hasta − desde)) inside.
struct TramoDeCurva {
    CurvaBezier curva = kCurvaEstandar;
    bool volteada = false;
    double desde = 0.0;
    double hasta = 1.0;

    double operator()(double t) const;
};

}  // namespace tolvan
