#pragma once

// The detector's rotated rectangle, single precision, fields in the order the window and
// the overlays read them. `angle` (degrees) runs from the image's x axis to the side
// measured by `width`, turning clockwise on the screen (y down).
struct TCvPoint2D32f {
    float x = 0;
    float y = 0;
};

struct TCvSize2D32f {
    float width = 0;
    float height = 0;
};

struct TCvBox2D {
    TCvPoint2D32f center;
    TCvSize2D32f size;
    float angle = 0;
};
