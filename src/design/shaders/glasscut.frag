#version 440
// The blurred region behind a piece of glass, cut to the glass's rounded shape: `source` holds the
// region behind the item and a margin around it; the rounded rectangle's distance field gives the
// edge its antialiasing.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // The item's size in points.
    vec2 itemSize;
    // How far the source reaches past the item on each side, in points.
    float margin;
    float cornerRadius;
};

layout(binding = 1) uniform sampler2D source;

float roundedBoxDistance(vec2 point, vec2 halfSize, float radius)
{
    vec2 q = abs(point) - halfSize + radius;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

void main()
{
    vec2 point = qt_TexCoord0 * itemSize;
    vec4 color = texture(source, (point + margin) / (itemSize + 2.0 * margin));
    float distance = roundedBoxDistance(point - itemSize * 0.5, itemSize * 0.5, cornerRadius);
    float coverage = clamp(0.5 - distance, 0.0, 1.0);
    // The texture is premultiplied: scaling the whole colour keeps it so.
    fragColor = color * (coverage * qt_Opacity);
}
