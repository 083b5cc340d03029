// Window shapes for the frame art: the photo opening and the mat and slip windows around it,
// each as a signed distance (negative inside) in design units. A mat window is the opening
// grown by a margin (`Distance - margin`), so every band around an opening follows its shape.
// Straight-sided windows measure distance the way a mat cutter's offset does: corners stay
// sharp and their bevels meet in a mitre.
#pragma once

namespace artgen {

enum class WindowKind {
    Rectangle,  // sharp corners
    Rounded,    // corners of `radius`
    Oval,       // the ellipse inside the half extents
    Arch,       // a round top of height `rise` over straight sides
    Gothic,     // a pointed top of height `rise` over straight sides
    Octagon,    // corners cut by `radius` along each side
    Notched,    // corners cut inwards by quarter circles of `radius`
    Heart,      // a heart inside the half extents
    Scalloped,  // edges of round bumps of `radius`, like a cookie cutter
};

struct Window {
    WindowKind kind = WindowKind::Rectangle;
    double centerX = 0.0, centerY = 0.0;
    double halfWidth = 100.0, halfHeight = 100.0;
    double radius = 0.0;  // Rounded, Octagon, Notched, Scalloped
    double rise = 0.0;    // Arch, Gothic

    // Signed distance from (x, y) to the outline; negative inside.
    double Distance(double x, double y) const;
};

Window MakeWindow(WindowKind kind, double centerX, double centerY, double halfWidth, double halfHeight,
                  double radius = 0.0, double rise = 0.0);

}  // namespace artgen
