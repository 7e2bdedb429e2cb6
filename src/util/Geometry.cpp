// Geometry.cpp
//
// Angle conversion, the closest point of a segment, spherical distances and the
// even-odd point-in-polygon test on longitude/latitude points.
#include "util/Geometry.h"

#include <algorithm>
#include <cmath>

bool MyRect::Contains(const MyPoint* point, double dx, double dy) const
{
    // Written as four ordered comparisons so that a NaN fails the first one it meets.
    return x1 - dx <= point->x && y1 - dy <= point->y && point->x <= x2 + dx && point->y <= y2 + dy;
}

double DegreesToRadians(double degrees)
{
    return degrees * kGeometryPi / 180.0;
}

double RadiansToDegrees(double radians)
{
    return radians * 180.0 / kGeometryPi;
}

double MercatorLatToWorldLat(double y)
{
    return (2.0 * std::atan(std::exp(y * kGeometryPi / 180.0)) - kGeometryPi / 2.0) * 57.29577951308232;
}

double DistanceFromLineSegmentToPoint(double x1, double y1, double x2, double y2, double px, double py,
                                      double* closestX, double* closestY)
{
    double dx = x2 - x1;
    double dy = y2 - y1;
    double lengthSquared = dx * dx + dy * dy;
    double cx = x1;
    double cy = y1;
    if (lengthSquared != 0.0) {
        double t = ((px - x1) * dx + (py - y1) * dy) / lengthSquared;
        if (t > 1.0) {
            cx = x2;
            cy = y2;
        } else if (t >= 0.0) {
            cx = x1 + t * dx;
            cy = y1 + t * dy;
        }
    }
    if (closestX && closestY) {
        *closestX = cx;
        *closestY = cy;
    }
    return std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
}

namespace {

// Spherical law of cosines, all arguments in radians. The cosine is clamped so
// that rounding for two equal points gives 0 rather than NaN.
double GreatCircleArc(double lambda1, double phi1, double lambda2, double phi2)
{
    double c = std::sin(phi1) * std::sin(phi2) + std::cos(phi1) * std::cos(phi2) * std::cos(lambda2 - lambda1);
    c = std::max(-1.0, std::min(1.0, c));
    return std::acos(c) * kEarthRadiusMetres;
}

// The arc between the smaller and the larger coordinates of two points in degrees.
double ArcBetweenOrderedCorners(const MyPoint& a, const MyPoint& b)
{
    return GreatCircleArc(DegreesToRadians(std::min(a.x, b.x)), DegreesToRadians(std::min(a.y, b.y)),
                          DegreesToRadians(std::max(a.x, b.x)), DegreesToRadians(std::max(a.y, b.y)));
}

}  // namespace

double DistanceBetweenWorldPoints(const MyPoint* a, const MyPoint* b, bool mercator, bool direct)
{
    double smallY = std::min(a->y, b->y);
    double largeY = std::max(a->y, b->y);
    if (mercator) {
        smallY = MercatorLatToWorldLat(smallY);
        largeY = MercatorLatToWorldLat(largeY);
    }
    double lambda1 = DegreesToRadians(std::min(a->x, b->x));
    double lambda2 = DegreesToRadians(std::max(a->x, b->x));
    double phi1 = DegreesToRadians(smallY);
    double phi2 = DegreesToRadians(largeY);
    double dLambda = lambda2 - lambda1;
    double dPhi = phi2 - phi1;

    if (direct || (dPhi < 0.7853981633974483 && dLambda < std::cos((phi1 + phi2) / 2.0) * 6.283185307179586 * 0.25))
        return GreatCircleArc(lambda1, phi1, lambda2, phi2);

    // A long way: four shorter arcs along the straight line in longitude/latitude.
    double total = 0.0;
    MyPoint previous(RadiansToDegrees(lambda1), RadiansToDegrees(phi1));
    for (int k = 1; k <= 4; k++) {
        MyPoint next(RadiansToDegrees(lambda1 + k * dLambda / 4.0), RadiansToDegrees(phi1 + k * dPhi / 4.0));
        total += ArcBetweenOrderedCorners(previous, next);
        previous = next;
    }
    return total;
}

bool IsPointInPolygon(const MyPoint& point, const std::vector<MyPoint>& points, int start, int count)
{
    long long size = static_cast<long long>(points.size());
    if (start < 0 || start >= size)
        return false;
    long long end;
    if (count == 0 || static_cast<long long>(start) + count > size)
        end = size;
    else if (count < 0)
        return false;
    else
        end = static_cast<long long>(start) + count;

    bool inside = false;
    for (long long i = start, j = end - 1; i < end; j = i++) {
        const MyPoint& pi = points[i];
        const MyPoint& pj = points[j];
        if ((pi.y > point.y) != (pj.y > point.y)) {
            double x = (pj.x - pi.x) * (point.y - pi.y) / (pj.y - pi.y) + pi.x;
            if (x > point.x)
                inside = !inside;
        }
    }
    return inside;
}
