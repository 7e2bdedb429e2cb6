// GeometryTest.cpp
//
// Angle conversion, rectangle containment with margins, the closest point of a
// segment, great-circle distances and the even-odd point-in-polygon test.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "util/Geometry.h"

TEST(Geometry, AngleConversions)
{
    EXPECT_DOUBLE_EQ(DegreesToRadians(180), kGeometryPi);
    EXPECT_DOUBLE_EQ(RadiansToDegrees(kGeometryPi), 180);
    EXPECT_DOUBLE_EQ(MercatorLatToWorldLat(0), 0);
    // 45 degrees of latitude lies at a Mercator y of 50.4990 degrees.
    EXPECT_NEAR(MercatorLatToWorldLat(50.49898671052621), 45.0, 1e-9);
    EXPECT_NEAR(MercatorLatToWorldLat(-50.49898671052621), -45.0, 1e-9);
}

TEST(Geometry, RectContainsWithMargins)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MyRect rect(0, 0, 10, 10);
    const struct {
        double x, y, dx, dy;
        bool expected;
    } cases[] = {
        {10.5, 5, 0.5, 0, true}, {10.5, 5, 0.4, 0, false}, {-0.5, 5, 0.5, 0, true},
        {5, 10.5, 0, 0.5, true}, {5, -0.6, 0, 0.5, false}, {0, 0, 0, 0, true},
        {10, 10, 0, 0, true},    {nan, 5, 1, 1, false},    {5, nan, 1, 1, false},
    };
    for (const auto& c : cases) {
        MyPoint p(c.x, c.y);
        EXPECT_EQ(rect.Contains(&p, c.dx, c.dy), c.expected) << c.x << "," << c.y << " margins " << c.dx << "," << c.dy;
    }
    // The constructor does not sort: a reversed rectangle contains nothing.
    MyPoint middle(5, 5);
    EXPECT_FALSE(MyRect(10, 10, 0, 0).Contains(&middle, 0, 0));
}

TEST(Geometry, DistanceFromLineSegmentToPoint)
{
    const struct {
        double x1, y1, x2, y2, px, py, distance, cx, cy;
    } cases[] = {
        {0, 0, 10, 0, 5, 5, 5, 5, 0},     // foot of the perpendicular
        {0, 0, 0, 0, 3, 4, 5, 0, 0},      // a segment of length 0
        {0, 0, 10, 0, -3, 4, 5, 0, 0},    // before the start
        {0, 0, 10, 0, 13, -4, 5, 10, 0},  // past the end
        {0, 0, 10, 10, 0, 10, std::sqrt(50.0), 5, 5},
    };
    for (const auto& c : cases) {
        double cx = -1, cy = -1;
        EXPECT_DOUBLE_EQ(DistanceFromLineSegmentToPoint(c.x1, c.y1, c.x2, c.y2, c.px, c.py, &cx, &cy), c.distance)
            << "point " << c.px << "," << c.py;
        EXPECT_DOUBLE_EQ(cx, c.cx) << "point " << c.px << "," << c.py;
        EXPECT_DOUBLE_EQ(cy, c.cy) << "point " << c.px << "," << c.py;
    }
    // Without out-pointers (or with only one) nothing is stored.
    double cx = -1;
    EXPECT_DOUBLE_EQ(DistanceFromLineSegmentToPoint(0, 0, 10, 0, 5, 5, &cx, nullptr), 5);
    EXPECT_EQ(cx, -1);
    EXPECT_DOUBLE_EQ(DistanceFromLineSegmentToPoint(0, 0, 10, 0, 5, 5, nullptr, nullptr), 5);
}

TEST(Geometry, DistanceBetweenWorldPoints)
{
    MyPoint origin(0, 0), east(1, 0);
    EXPECT_NEAR(DistanceBetweenWorldPoints(&origin, &east, false, true), 111194.93, 0.01);
    EXPECT_EQ(DistanceBetweenWorldPoints(&origin, &origin, false, true), 0);
    MyPoint denver(-104.9903, 39.7392), same(-104.9903, 39.7392);
    EXPECT_EQ(DistanceBetweenWorldPoints(&denver, &same, false, false), 0);  // no NaN from rounding

    // Denver to New York along the great circle: about 2,619 km.
    MyPoint newYork(-74.0060, 40.7128);
    double direct = DistanceBetweenWorldPoints(&denver, &newYork, false, true);
    EXPECT_NEAR(direct, 2619055.4, 1.0);
    // Order and corners do not matter: (west, north)-(east, south) measures as (west, south)-(east, north).
    EXPECT_DOUBLE_EQ(DistanceBetweenWorldPoints(&newYork, &denver, false, true), direct);
    MyPoint westNorth(-104.9903, 40.7128), eastSouth(-74.0060, 39.7392);
    EXPECT_DOUBLE_EQ(DistanceBetweenWorldPoints(&westNorth, &eastSouth, false, true),
                     DistanceBetweenWorldPoints(&eastSouth, &westNorth, false, true));
    // Short enough for one arc without direct as well.
    EXPECT_DOUBLE_EQ(DistanceBetweenWorldPoints(&denver, &newYork, false, false), direct);

    // A long way is measured in four arcs, never shorter than the one great circle.
    MyPoint anchorage(-149.9, 61.2), miami(-80.2, 25.8);
    double oneArc = DistanceBetweenWorldPoints(&anchorage, &miami, false, true);
    double fourArcs = DistanceBetweenWorldPoints(&anchorage, &miami, false, false);
    EXPECT_GT(fourArcs, oneArc);
    EXPECT_LT(fourArcs, oneArc * 1.2);

    // Mercator y values are turned into latitudes first.
    MyPoint mercatorA(10, 0), mercatorB(11, 50.49898671052621), worldB(11, 45);
    MyPoint worldA(10, 0);
    EXPECT_NEAR(DistanceBetweenWorldPoints(&mercatorA, &mercatorB, true, true),
                DistanceBetweenWorldPoints(&worldA, &worldB, false, true), 1e-3);
}

TEST(Geometry, IsPointInPolygonSquare)
{
    std::vector<MyPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const struct {
        double x, y;
        bool expected;
    } cases[] = {
        {5, 5, true},       {0, 5, true},       {5, 0, true},    // left and bottom edges are inside
        {10, 5, false},     {5, 10, false},     {15, 5, false},  // right and top edges are outside
        {-0.001, 5, false}, {5, -0.001, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPointInPolygon(MyPoint(c.x, c.y), square, 0, 4), c.expected) << c.x << "," << c.y;
}

TEST(Geometry, IsPointInPolygonRunRanges)
{
    // Two rings one after the other: a unit square at the origin and a square at 100.
    std::vector<MyPoint> points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {100, 100}, {110, 100}, {110, 110}, {100, 110}};
    MyPoint inFirst(0.5, 0.5), inSecond(105, 105);
    EXPECT_TRUE(IsPointInPolygon(inFirst, points, 0, 4));
    EXPECT_FALSE(IsPointInPolygon(inSecond, points, 0, 4));
    EXPECT_TRUE(IsPointInPolygon(inSecond, points, 4, 4));
    EXPECT_TRUE(IsPointInPolygon(inSecond, points, 4, 0));    // count 0: the rest of the vector
    EXPECT_TRUE(IsPointInPolygon(inSecond, points, 4, 99));   // past the end: the rest as well
    EXPECT_FALSE(IsPointInPolygon(inSecond, points, 8, 0));   // start at the end
    EXPECT_FALSE(IsPointInPolygon(inSecond, points, 9, 4));   // start beyond the end
    EXPECT_FALSE(IsPointInPolygon(inSecond, points, -1, 4));  // negative start
    EXPECT_FALSE(IsPointInPolygon(inSecond, points, 4, -2));  // negative count
    EXPECT_FALSE(IsPointInPolygon(inFirst, std::vector<MyPoint>(), 0, 0));
}

TEST(Geometry, IsPointInPolygonMultiPartRunWithJoints)
{
    // Two closed rings, each followed by a (0, 0) joint. The connecting edges
    // run out to the joint and back along the same line, so they cancel: points
    // between the parts, in the triangle the joints span, stay outside.
    std::vector<MyPoint> run = {
        {-100, 40}, {-99, 40}, {-99, 41}, {-100, 41}, {-100, 40}, {0, 0},
        {-90, 30},  {-89, 30}, {-89, 31}, {-90, 31},  {-90, 30},  {0, 0},
    };
    const struct {
        double x, y;
        bool expected;
    } cases[] = {
        {-99.5, 40.5, true}, {-89.5, 30.5, true}, {-95, 35.2, false},  // between the two parts
        {-60, 22, false},  // inside the triangle the parts' first points and the joint span
        {0, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPointInPolygon(MyPoint(c.x, c.y), run, 0, static_cast<int>(run.size())), c.expected)
            << c.x << "," << c.y;
}
