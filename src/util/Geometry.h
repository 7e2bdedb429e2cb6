// Geometry.h
//
// Plain geometry on longitude and latitude in decimal degrees: a point and a
// rectangle, angle conversion, the inverse Mercator latitude, the closest point
// of a segment, great-circle distances in metres and the even-odd polygon test.
#pragma once

#include <vector>

constexpr double kGeometryPi = 3.141592653589793;
constexpr double kEarthRadiusMetres = 6371000.0;

// A point; in geographic use x is the longitude and y the latitude, in degrees.
struct MyPoint {
    MyPoint() : x(0), y(0) {}
    MyPoint(double x, double y) : x(x), y(y) {}
    double x;
    double y;
};

// A rectangle: the smaller x, the smaller y, the larger x, the larger y (west,
// south, east, north). The constructor keeps the values as given, unsorted.
struct MyRect {
    MyRect() : x1(0), y1(0), x2(0), y2(0) {}
    MyRect(double x1, double y1, double x2, double y2) : x1(x1), y1(y1), x2(x2), y2(y2) {}

    // True when the point lies in the rectangle widened by dx on the west and
    // east and by dy on the south and north; edges count as inside and a NaN
    // coordinate is never inside.
    bool Contains(const MyPoint* point, double dx, double dy) const;

    double x1;
    double y1;
    double x2;
    double y2;
};

double DegreesToRadians(double degrees);
double RadiansToDegrees(double radians);

// The latitude in degrees whose Mercator y coordinate, expressed in degrees, is y.
double MercatorLatToWorldLat(double y);

// The plane distance from (px, py) to the segment (x1, y1)-(x2, y2), in the
// inputs' units. When both out-pointers are given they receive the segment's
// point closest to (px, py).
double DistanceFromLineSegmentToPoint(double x1, double y1, double x2, double y2, double px, double py,
                                      double* closestX, double* closestY);

// Metres between two (longitude, latitude) places. mercator: the y values are
// Mercator y coordinates in degrees. direct: one great-circle arc; otherwise a
// long distance is measured as the sum of four arcs along the way.
double DistanceBetweenWorldPoints(const MyPoint* a, const MyPoint* b, bool mercator, bool direct);

// Whether the point lies inside the closed ring of count points from index
// start (even-odd rule). A count of 0, or one that runs past the end, takes the
// rest of the vector; a negative start or count, or an empty run, gives false.
bool IsPointInPolygon(const MyPoint& point, const std::vector<MyPoint>& points, int start, int count);
