#include "tools/disc_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const int cellSize = 64;
const int cellCount = 8;
// Samples per pixel along each axis; the shapes have hairline edges.
const int supersampling = 8;
const double pi = 3.14159265358979323846;

// Cell coordinates: the cell centre is the origin and its edges are at +-1.
struct CellPoint {
    double u;
    double v;
    double radius() const { return std::sqrt(u * u + v * v); }
    double angle() const { return std::atan2(v, u); }
};

double clamp01(double x) { return std::min(1.0, std::max(0.0, x)); }

double smoothstep(double edge0, double edge1, double x) {
    double t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

double gaussian(double x, double sigma) { return std::exp(-0.5 * (x / sigma) * (x / sigma)); }

// Keeps every shape but the rings off the cell border, so neighbouring cells
// never bleed into each other when the strip is mipmapped.
double inCell(const CellPoint& p) { return smoothstep(0.98, 0.84, p.radius()); }

// A stroke through the cell as a polyline, each point with the half width of
// the stroke there.
struct Stroke {
    std::vector<CellPoint> points;
    std::vector<double> halfWidths;
};

template <typename Curve, typename Width>
Stroke traceStroke(Curve at, Width halfWidth, int segments) {
    Stroke stroke;
    for (int i = 0; i <= segments; ++i) {
        double t = static_cast<double>(i) / segments;
        stroke.points.push_back(at(t));
        stroke.halfWidths.push_back(halfWidth(t));
    }
    return stroke;
}

// How far p lies inside the stroke: 1 well inside, 0 outside, with a soft rim
// of `softness` cell units.
double strokeCover(const Stroke& stroke, const CellPoint& p, double softness) {
    double best = 1e9;
    for (size_t i = 1; i < stroke.points.size(); ++i) {
        const CellPoint& a = stroke.points[i - 1];
        const CellPoint& b = stroke.points[i];
        double du = b.u - a.u, dv = b.v - a.v;
        double lengthSquared = du * du + dv * dv;
        double s =
            lengthSquared > 0 ? clamp01(((p.u - a.u) * du + (p.v - a.v) * dv) / lengthSquared) : 0;
        double eu = p.u - (a.u + s * du), ev = p.v - (a.v + s * dv);
        double halfWidth =
            stroke.halfWidths[i - 1] + s * (stroke.halfWidths[i] - stroke.halfWidths[i - 1]);
        best = std::min(best, std::sqrt(eu * eu + ev * ev) - halfWidth);
    }
    return smoothstep(softness, -softness, best);
}

double star(const CellPoint& p) {
    // An astroid: concave sides meeting in four long points on the axes.
    const double reach = 0.95, sharpness = 0.6;
    double s =
        std::pow(std::fabs(p.u) / reach, sharpness) + std::pow(std::fabs(p.v) / reach, sharpness);
    double body = std::pow(clamp01(1.0 - s), 0.55);
    double halo = 0.3 * gaussian(p.radius(), 0.3);
    return clamp01(body + halo) * inCell(p);
}

double glow(const CellPoint& p) { return gaussian(p.radius(), 0.36) * inCell(p); }

double ring(const CellPoint& p) { return gaussian(p.radius() - 0.62, 0.16); }

double hookedDisc(const CellPoint& p) {
    double disc = smoothstep(0.88, 0.80, p.radius()) * (1.0 - 0.25 * p.radius() * p.radius());
    static const Stroke hook = traceStroke(
        [](double t) {
            double r = 0.08 + 0.86 * t;
            double a = 0.6 + 1.7 * pi * t;
            return CellPoint{r * std::cos(a), r * std::sin(a)};
        },
        [](double t) { return 0.03 + 0.09 * t; }, 160);
    return disc * (1.0 - strokeCover(hook, p, 0.03));
}

double pinwheel(const CellPoint& p) {
    double r = p.radius();
    double turn = (p.angle() + 1.9 * r) * 4.0 / (2.0 * pi);
    double phase = turn - std::floor(turn);
    // Each blade rises sharply on its leading edge and fades behind it.
    double blade = smoothstep(0.0, 0.06, phase) * std::pow(1.0 - phase, 1.3);
    double hub = gaussian(r, 0.12);
    double reach = smoothstep(0.9, 0.7, r);
    return clamp01(blade * reach * 1.15 + hub) * inCell(p);
}

double coredGlow(const CellPoint& p) {
    double r = p.radius();
    return clamp01(0.55 * gaussian(r, 0.38) + 0.5 * gaussian(r, 0.075)) * inCell(p);
}

double swirledRing(const CellPoint& p) {
    double r = p.radius();
    double strands = 0.5 + 0.5 * std::cos(5.0 * p.angle() + 9.0 * (r - 0.6));
    return gaussian(r - 0.6, 0.17) * (0.2 + 0.8 * std::pow(strands, 1.4));
}

double spiral(const CellPoint& p) {
    const double turns = 3.0;
    static const Stroke arm = traceStroke(
        [turns](double t) {
            double r = 0.86 * t;
            double a = 2.0 * pi * turns * t;
            return CellPoint{r * std::cos(a), r * std::sin(a)};
        },
        [](double t) { return 0.035 + 0.02 * t; }, 720);
    return strokeCover(arm, p, 0.035) * (1.0 - 0.15 * p.radius()) * inCell(p);
}

using Shape = double (*)(const CellPoint&);

void drawCell(GrayImage& strip, int cell, Shape shape) {
    const double half = cellSize / 2.0;
    for (int y = 0; y < cellSize; ++y) {
        for (int x = 0; x < cellSize; ++x) {
            double sum = 0;
            for (int sy = 0; sy < supersampling; ++sy) {
                for (int sx = 0; sx < supersampling; ++sx) {
                    CellPoint p{(x + (sx + 0.5) / supersampling - half) / half,
                                (y + (sy + 0.5) / supersampling - half) / half};
                    sum += shape(p);
                }
            }
            double level = sum / (supersampling * supersampling);
            strip.at(cell * cellSize + x, y) =
                static_cast<unsigned char>(std::lround(255.0 * clamp01(level)));
        }
    }
}

}  // namespace

GrayImage drawDiscStrip() {
    const Shape shapes[cellCount] = {star,     glow,      ring,        hookedDisc,
                                     pinwheel, coredGlow, swirledRing, spiral};
    GrayImage strip(cellSize * cellCount, cellSize);
    for (int cell = 0; cell < cellCount; ++cell) {
        drawCell(strip, cell, shapes[cell]);
    }
    return strip;
}
