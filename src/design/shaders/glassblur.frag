#version 440
// The blur of what lies behind a piece of glass, drawn small: a Gaussian of 5 x 5 bilinear taps
// over `source`, the region behind the glass, at the size of `source` itself.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // The size of one texel of the source, in texture coordinates.
    vec2 texel;
};

layout(binding = 1) uniform sampler2D source;

// The weight of the tap `index` texels from the centre: a Gaussian with a sigma of 1.2 texels,
// over -2..2.
float weight(float index)
{
    float away = abs(index);
    return away < 0.5 ? 0.3434 : (away < 1.5 ? 0.2427 : 0.0856);
}

void main()
{
    vec4 color = vec4(0.0);
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column) {
            vec2 offset = vec2(float(column) - 2.0, float(row) - 2.0);
            color += texture(source, qt_TexCoord0 + offset * texel) * (weight(offset.x) * weight(offset.y));
        }
    }
    fragColor = color * qt_Opacity;
}
