#version 440
// Crosses out a symbol's glyph: a stroke from its top left to its bottom right, with a clear band
// on each side cut out of the glyph, so that the stroke shows over a filled glyph of its colour.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 strokeColor;
    vec2 size;
    float halfWidth;
    float gap;
    float halfLength;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    // In points from the centre: across and along the diagonal.
    vec2 p = qt_TexCoord0 * size - 0.5 * size;
    float across = abs(p.x - p.y) * 0.70710678;
    float along = abs(p.x + p.y) * 0.70710678;
    float within = 1.0 - smoothstep(halfLength - 0.5, halfLength + 0.5, along);
    float band = (1.0 - smoothstep(halfWidth + gap - 0.5, halfWidth + gap + 0.5, across)) * within;
    float line = (1.0 - smoothstep(halfWidth - 0.5, halfWidth + 0.5, across)) * within;
    // Both the glyph's texture and the colour (as a shader effect passes it) are premultiplied.
    vec4 glyph = texture(source, qt_TexCoord0) * (1.0 - band);
    vec4 stroke = strokeColor * line;
    fragColor = (stroke + glyph * (1.0 - stroke.a)) * qt_Opacity;
}
